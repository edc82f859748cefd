#pragma once
// Reads the system's font configuration (fontconfig's files: some fifty of XML and the font
// caches) in a thread of its own, begun before the application object connects to the
// display. Qt reads it when it resolves its first font, and then the window waits for it; read
// here, it is ready by then, or nearly. Where Qt asks first all the same, the two reads agree
// and the first one done is kept.

#include <thread>

namespace orvista {

class FontConfigurationReader {
public:
    FontConfigurationReader();
    // Waits, so that the thread never outlives the program's start.
    ~FontConfigurationReader();
    FontConfigurationReader(const FontConfigurationReader&) = delete;
    FontConfigurationReader& operator=(const FontConfigurationReader&) = delete;

    // Returns once the configuration is read: before the first window resolves a font, so
    // that Qt finds it read instead of reading it a second time. Later calls return at once.
    void wait();

private:
    std::thread reader_;
};

} // namespace orvista
