#pragma once
// The background music choices: builds the command for each tune and remembers the tune
// last started. Belongs to the main window's own variables, so it outlives a reload.

#include <QString>

namespace orvista {

class MediaCommands;

enum class Tune { Sailormoon, Daleko, Variete };

class TuneMenu {
public:
    TuneMenu(MediaCommands& media, QString programFolder);

    // Sends "Play " + the tune's full path, whatever the result; never stops another tune.
    void play(Tune tune);
    // Sends "Stop " + the full path of the tune last started; nothing before any was started.
    void off();

    QString fullPath(Tune tune) const;
    QString lastStarted() const { return lastStarted_; }

private:
    MediaCommands& media_;
    QString programFolder_;
    QString lastStarted_;
};

} // namespace orvista
