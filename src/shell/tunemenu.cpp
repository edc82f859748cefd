#include "shell/tunemenu.h"

#include "platform/media/mediacommands.h"

#include <QDir>

namespace orvista {

TuneMenu::TuneMenu(MediaCommands& media, QString programFolder)
    : media_(media), programFolder_(std::move(programFolder)) {}

void TuneMenu::play(Tune tune) {
    lastStarted_ = fullPath(tune);
    // The player reports a failure in its own box; the menu goes on as if it had played.
    media_.execute(QStringLiteral("Play ") + lastStarted_);
}

void TuneMenu::off() {
    if (lastStarted_.isEmpty())
        return;
    media_.execute(QStringLiteral("Stop ") + lastStarted_);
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
