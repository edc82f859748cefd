/*
 * Builds one playing tune as a chain of FluidSynth objects: settings, synth, player, then an
 * output. start() fills in a MediaTune step by step, so a failure on the way returns null and the
 * destructor frees what exists so far. With an audio driver the sound then runs by itself, while
 * the file renderer moves only when renderBlock() is called. The destructor takes the chain apart
 * from the output back to the settings.
 */
#include "platform/media/mediatune.h"

namespace orvista {

namespace {

// Loading a soundfont gives every channel its instruments at once.
constexpr int assignPresets = 1;

QString noSynth() {
    return QStringLiteral("Не удаётся создать синтезатор.");
}

QString writeFailed(const QString& file) {
    return QStringLiteral("Не удаётся записать звук в файл:\n%1").arg(file);
}

} // namespace

std::unique_ptr<MediaTune> MediaTune::start(const FluidSynthLibrary& fs, const QByteArray& midi,
                                            const Setup& setup, QString& error) {
    // Owned from the first step, so that every early return below runs the destructor, which skips
    // the pointers still null.
    std::unique_ptr<MediaTune> tune(new MediaTune(fs));
    tune->midi_ = midi;
    fluid_settings_t* settings = tune->settings_ = fs.new_fluid_settings();
    if (!settings) {
        error = noSynth();
        return {};
    }
    fs.fluid_settings_setnum(settings, "synth.gain", setup.gain);
    // Timed by samples, the player advances with the sound rendered and not with the clock, so
    // blocks can be made faster than real time.
    if (setup.output == MediaOutput::WavRender)
        fs.fluid_settings_setstr(settings, "player.timing-source", "sample");
    // The file name and type have to be in the settings before the driver or renderer is created,
    // as both read them then.
    if (setup.output != MediaOutput::SoundCard) {
        fs.fluid_settings_setstr(settings, "audio.file.name",
                                 setup.wavFile.toLocal8Bit().constData());
        fs.fluid_settings_setstr(settings, "audio.file.type", "wav");
    }
    tune->synth_ = fs.new_fluid_synth(settings);
    if (!tune->synth_) {
        error = noSynth();
        return {};
    }
    if (fs.fluid_synth_sfload(tune->synth_, setup.soundfont.toLocal8Bit().constData(),
                              assignPresets) == FLUID_FAILED) {
        error = QStringLiteral("Не удаётся загрузить звуковой банк:\n%1").arg(setup.soundfont);
        return {};
    }
    tune->player_ = fs.new_fluid_player(tune->synth_);
    if (!tune->player_ ||
        fs.fluid_player_add_mem(tune->player_, tune->midi_.constData(),
                                static_cast<size_t>(tune->midi_.size())) != FLUID_OK) {
        error = QStringLiteral("Не удаётся передать мелодию проигрывателю.");
        return {};
    }

    switch (setup.output) {
    case MediaOutput::WavRender:
        tune->renderer_ = fs.new_fluid_file_renderer(tune->synth_);
        if (!tune->renderer_) {
            error = writeFailed(setup.wavFile);
            return {};
        }
        break;
    case MediaOutput::WavFile:
        fs.fluid_settings_setstr(settings, "audio.driver", "file");
        tune->audio_ = fs.new_fluid_audio_driver(settings, tune->synth_);
        if (!tune->audio_) {
            error = writeFailed(setup.wavFile);
            return {};
        }
        break;
    case MediaOutput::SoundCard:
        // The first driver that opens ends the loop; an empty list leaves audio_ null and ends in
        // the error below.
        for (const QString& name : setup.audioDrivers) {
            if (fs.fluid_settings_setstr(settings, "audio.driver", name.toUtf8().constData()) !=
                FLUID_OK)
                continue; // not built into this FluidSynth
            tune->audio_ = fs.new_fluid_audio_driver(settings, tune->synth_);
            if (tune->audio_)
                break;
        }
        if (!tune->audio_) {
            error = QStringLiteral("Нет вывода звука: не открылось ни одно звуковое "
                                   "устройство (%1).")
                        .arg(setup.audioDrivers.join(QStringLiteral(", ")));
            return {};
        }
        break;
    }

    // One block lasts blockFrames_ / sampleRate_ seconds: 64 frames at 44100 Hz, for example, are
    // about 1.45 ms of sound.
    fs.fluid_settings_getint(settings, "audio.period-size", &tune->blockFrames_);
    double rate = 0;
    fs.fluid_settings_getnum(settings, "synth.sample-rate", &rate);
    tune->sampleRate_ = static_cast<int>(rate);
    // Started last, so no note is played until the output stands and every earlier step has
    // succeeded.
    if (fs.fluid_player_play(tune->player_) != FLUID_OK) {
        error = QStringLiteral("Проигрыватель не запускается.");
        return {};
    }
    return tune;
}

MediaTune::~MediaTune() {
    // The output goes first: its thread is what drives the synth.
    if (audio_)
        fs_.delete_fluid_audio_driver(audio_);
    if (renderer_)
        fs_.delete_fluid_file_renderer(renderer_);
    // The player sends its events to the synth, so it has to be gone before the synth is deleted.
    if (player_) {
        fs_.fluid_player_stop(player_);
        fs_.delete_fluid_player(player_);
    }
    if (synth_)
        fs_.delete_fluid_synth(synth_);
    if (settings_)
        fs_.delete_fluid_settings(settings_);
}

bool MediaTune::finished() const {
    return fs_.fluid_player_get_status(player_) == FLUID_PLAYER_DONE;
}

bool MediaTune::renderBlock() {
    if (!renderer_ || finished())
        return false;
    return fs_.fluid_file_renderer_process_block(renderer_) == FLUID_OK;
}

} // namespace orvista
