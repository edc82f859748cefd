#include "platform/mediacommands.h"

// Stand-in until the FluidSynth player is written.
namespace orvista {
MediaCommands::MediaCommands() = default;
MediaCommands::~MediaCommands() = default;
bool MediaCommands::execute(const QString&) {
    return false;
}
} // namespace orvista
