#pragma once
// The media command interface the tune menu talks to: one command string, "Play <path>" or
// "Stop <path>", carried out by FluidSynth. A command that fails hands the reason, in
// Russian, to reportError, for the window that gave the command to show; the caller goes on
// as if it had succeeded. The player itself shows no window.
//
// Commands: the verb (any case), one blank, and the rest of the text is the path, blanks
// and all; a path may also be put in double quotes. A backslash in a path, as in a command
// that joins folder and file the Windows way ("folder\file"), is read as a folder
// separator when the path does not name a file as written.
//
// - Play starts the tune and returns at once; it plays once, to its end, in the
//   background. Other tunes still playing go on: a new Play never stops them. Playing the
//   path that is playing already starts that tune again from its beginning, the others
//   untouched: the same tune twice over itself is never what the user asked for. The old
//   start stops only once the new one plays: a new start that fails (no output opens, the
//   soundfont is gone) leaves what the user heard playing on, and the reason says why. (A WAV
//   output closes the old start first: both would write one file.)
// - Stop stops that tune at once and frees what it held; stopping a tune that is not
//   playing (finished, stopped, never started) does nothing and is no error.
// - Nothing of FluidSynth exists until the first Play, which also picks the soundfont;
//   every tune then loads it into its own synth. Tunes that have played to their end are
//   cleaned up at the next command and by a timer on the event loop.

#include "platform/media/medialog.h"
#include "platform/media/mediaoptions.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace orvista {

class FluidSynthLibrary;
class MediaTune;

class MediaCommands {
public:
    explicit MediaCommands(MediaOptions options = {});
    virtual ~MediaCommands();
    MediaCommands(const MediaCommands&) = delete;
    MediaCommands& operator=(const MediaCommands&) = delete;

    // Returns true when the command was carried out. Returns at once: a tune plays on in
    // the background, once, to its end.
    virtual bool execute(const QString& command);

    // Told why a command failed, once for each failed command; unset, a failure goes
    // untold.
    std::function<void(const QString& reason)> reportError;

    // The soundfont the tunes are played with; empty until a Play has found one.
    QString soundfont() const { return soundfont_; }

    // The one seam for tests, which the program never uses: it only gives commands, and the
    // user hears the tunes. A test asks what plays, and makes the sound of the WavRender
    // output (see mediaoptions.h).
    class TestSeam {
    public:
        // Whether the tune of that path (as in a command) is playing now.
        bool isPlaying(const QString& path);
        int playingCount();
        // WavRender only: makes the next span of sound of every tune playing, at once, into
        // its WAV file. Tunes that reach their end on the way are cleaned up.
        void render(std::chrono::milliseconds span);

    private:
        friend class MediaCommands;
        explicit TestSeam(MediaCommands& media) : media_(media) {}
        MediaCommands& media_;
    };
    TestSeam testSeam() { return TestSeam(*this); }

private:
    struct Playing;

    bool play(const QString& path);
    void stop(const QString& path);
    bool fail(const QString& text);
    bool findSoundfont();
    void reapFinished();
    std::vector<std::unique_ptr<Playing>>::iterator find(const QString& path);

    MediaOptions options_;
    QString soundfont_;
    // Loaded by the first Play; it outlives every tune.
    std::unique_ptr<FluidSynthLibrary> synthLibrary_;
    MediaLog log_;
    std::vector<std::unique_ptr<Playing>> playing_;
    std::unique_ptr<QTimer> reaper_;
};

} // namespace orvista
