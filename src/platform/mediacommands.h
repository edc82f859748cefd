#pragma once
// The media command interface the tune menu talks to: one command string, "Play <path>" or
// "Stop <path>", carried out by FluidSynth. A command that fails shows the player's own
// message box saying what failed, and the caller goes on as if it had succeeded.

#include <QString>

namespace orvista {

class MediaCommands {
public:
    MediaCommands();
    virtual ~MediaCommands();
    MediaCommands(const MediaCommands&) = delete;
    MediaCommands& operator=(const MediaCommands&) = delete;

    // Returns true when the command was carried out. Returns at once: a tune plays on in
    // the background, once, to its end.
    virtual bool execute(const QString& command);
};

} // namespace orvista
