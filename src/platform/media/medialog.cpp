#include "platform/media/medialog.h"

#include "platform/media/fluidsynthlibrary.h"

#include <cstdio>

namespace orvista {

namespace {
const int capturedLevels[] = {FLUID_PANIC, FLUID_ERR};
}

MediaLog::Capture::Capture(MediaLog& log, const FluidSynthLibrary& fs) : fs_(fs) {
    for (int level : capturedLevels)
        fs_.fluid_set_log_function(level, &MediaLog::receive, &log);
}

MediaLog::Capture::~Capture() {
    for (int level : capturedLevels)
        fs_.fluid_set_log_function(level, fs_.fluid_default_log_function, nullptr);
}

QStringList MediaLog::take() {
    std::lock_guard lock(mutex_);
    QStringList lines;
    lines.swap(lines_);
    return lines;
}

void MediaLog::receive(int, const char* message, void* data) {
    // The function and its data are swapped in two steps; a thread that saw one without
    // the other writes where the library's own output goes.
    if (!data) {
        std::fprintf(stderr, "fluidsynth: %s\n", message);
        return;
    }
    auto* log = static_cast<MediaLog*>(data);
    std::lock_guard lock(log->mutex_);
    log->lines_.append(QString::fromLocal8Bit(message).trimmed());
}

} // namespace orvista
