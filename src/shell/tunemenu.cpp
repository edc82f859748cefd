#include "shell/tunemenu.h"

// Stand-in until the tune menu is written.
namespace orvista {
TuneMenu::TuneMenu(MediaCommands& media, QString programFolder)
    : media_(media), programFolder_(std::move(programFolder)) {}
void TuneMenu::play(Tune) {}
void TuneMenu::off() {}
QString TuneMenu::fullPath(Tune) const {
    return {};
}
} // namespace orvista
