/*
 * Runs FcInit() in a thread from construction on; joinable() lets the destructor repeat wait()
 * without a second join.
 */
#include "platform/widgets/fontconfigurationreader.h"

#include <fontconfig/fontconfig.h>

namespace orvista {

FontConfigurationReader::FontConfigurationReader() : reader_([] { FcInit(); }) {}

FontConfigurationReader::~FontConfigurationReader() {
    wait();
}

void FontConfigurationReader::wait() {
    if (reader_.joinable())
        reader_.join();
}

} // namespace orvista
