#include "platform/medialog.h"

#include <fluidsynth.h>

namespace orvista {

namespace {
const int capturedLevels[] = {FLUID_PANIC, FLUID_ERR};
}

MediaLog::Capture::Capture(MediaLog& log) {
    for (int level : capturedLevels)
        fluid_set_log_function(level, &MediaLog::receive, &log);
}

MediaLog::Capture::~Capture() {
    for (int level : capturedLevels)
        fluid_set_log_function(level, fluid_default_log_function, nullptr);
}

QStringList MediaLog::take() {
    std::lock_guard lock(mutex_);
    QStringList lines;
    lines.swap(lines_);
    return lines;
}

void MediaLog::receive(int level, const char* message, void* data) {
    // The function and its data are swapped in two steps; a thread that saw one without
    // the other falls back to the library's own output.
    if (!data) {
        fluid_default_log_function(level, message, nullptr);
        return;
    }
    auto* log = static_cast<MediaLog*>(data);
    std::lock_guard lock(log->mutex_);
    log->lines_.append(QString::fromLocal8Bit(message).trimmed());
}

} // namespace orvista
