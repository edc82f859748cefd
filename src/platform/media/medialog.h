#pragma once
// FluidSynth's error messages, gathered while the player works on a command so the reason
// of a failure can quote the library's own words. FluidSynth has one log for the whole process;
// a Capture holds it only for the length of one call on the interface thread, and the
// library's default logging is back as soon as the call is over.

#include <QStringList>
#include <mutex>

namespace orvista {

class FluidSynthLibrary;

class MediaLog {
public:
    class Capture {
    public:
        Capture(MediaLog& log, const FluidSynthLibrary& fs);
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

    private:
        const FluidSynthLibrary& fs_;
    };

    // The messages gathered since the last take.
    QStringList take();

private:
    static void receive(int level, const char* message, void* data);

    // An audio thread of a tune already playing may log while a command is captured.
    std::mutex mutex_;
    QStringList lines_;
};

} // namespace orvista
