#pragma once
// One tune playing: its own FluidSynth settings, synth, player and output. Tunes never
// share a synth: two players on one synth fight over its channels, and stopping one would
// cut the other.

#include "platform/media/fluidsynthlibrary.h"
#include "platform/media/mediaoptions.h"

#include <QByteArray>
#include <QString>
#include <fluidsynth/types.h>
#include <memory>

namespace orvista {

class MediaTune {
public:
    struct Setup {
        QString soundfont;
        MediaOutput output = MediaOutput::SoundCard;
        QStringList audioDrivers; // for SoundCard
        QString wavFile;          // for WavFile and WavRender
        double gain = defaultGain;
    };

    // Starts the checked MIDI data from its beginning; the call returns at once while the
    // tune plays on (in WavRender, as far as renderBlock() takes it). Null, with the reason
    // in Russian, when the soundfont does not load or no output opens.
    // The library must outlive the tune.
    static std::unique_ptr<MediaTune> start(const FluidSynthLibrary& fs, const QByteArray& midi,
                                            const Setup& setup, QString& error);
    // Stops the sound at once and frees everything the tune holds.
    ~MediaTune();
    MediaTune(const MediaTune&) = delete;
    MediaTune& operator=(const MediaTune&) = delete;

    // Played to its end, a couple of seconds after the last note has died away.
    bool finished() const;
    // WavRender: renders the next block into the WAV file; false once finished.
    bool renderBlock();
    int blockFrames() const { return blockFrames_; }
    int sampleRate() const { return sampleRate_; }

private:
    explicit MediaTune(const FluidSynthLibrary& fs) : fs_(fs) {}

    const FluidSynthLibrary& fs_;
    QByteArray midi_;
    int blockFrames_ = 0;
    int sampleRate_ = 0;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* player_ = nullptr;
    fluid_audio_driver_t* audio_ = nullptr;
    fluid_file_renderer_t* renderer_ = nullptr;
};

} // namespace orvista
