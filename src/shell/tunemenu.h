#pragma once
// The background music choices: builds the command for each tune and remembers the tunes
// started. Belongs to the main window's own variables, so it outlives a reload.

#include <QString>
#include <QStringList>

namespace orvista {

class MediaCommands;

enum class Tune { Sailormoon, Daleko, Variete };

class TuneMenu {
public:
    TuneMenu(MediaCommands& media, QString programFolder);

    // Sends "Play " + the tune's full path, whatever the result; never stops another tune.
    void play(Tune tune);
    // Sends "Stop " + the full path of every tune started, the one last started first: a tune
    // chosen while another plays leaves both playing, and «Выключить» is to silence them
    // all. Nothing before any tune was started.
    void off();

    QString fullPath(Tune tune) const;

private:
    MediaCommands& media_;
    QString programFolder_;
    // Each tune once, the one started last first.
    QStringList started_;
};

} // namespace orvista
