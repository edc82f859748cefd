#include "shell/tunemenu.h"

#include "platform/media/mediacommands.h"

#include <QDir>

namespace orvista {

TuneMenu::TuneMenu(MediaCommands& media, QString programFolder)
    : media_(media), programFolder_(std::move(programFolder)) {}

void TuneMenu::play(Tune tune) {
    const QString path = fullPath(tune);
    started_.removeAll(path);
    started_.prepend(path);
    // A failure is reported by the player; the menu goes on as if it had played.
    media_.execute(QStringLiteral("Play ") + path);
}

void TuneMenu::off() {
    // Stopping a tune that has ended, or never started, is no error.
    for (const QString& path : started_)
        media_.execute(QStringLiteral("Stop ") + path);
}

QString TuneMenu::fullPath(Tune tune) const {
    QString file;
    switch (tune) {
    case Tune::Sailormoon:
        file = QStringLiteral("mus.mid");
        break;
    case Tune::Daleko:
        file = QStringLiteral("Pdaleko.mid");
        break;
    case Tune::Variete:
        file = QStringLiteral("Entertnr.mid");
        break;
    }
    // A folder at the root of a drive already ends in the separator.
    const QChar separator = QDir::separator();
    if (programFolder_.endsWith(separator) || programFolder_.endsWith(u'/'))
        return programFolder_ + file;
    return programFolder_ + separator + file;
}

} // namespace orvista
