#pragma once
// FluidSynth, loaded on the first Play instead of with the program: the library and the
// sound libraries it pulls in (PulseAudio, JACK, SDL, libsndfile...) would add a third to
// the program's start-up time and several megabytes, for music most runs never play.

#include <QLibrary>
#include <QString>
#include <fluidsynth.h>
#include <memory>

namespace orvista {

// Every FluidSynth function the player calls.
#define ORVISTA_FLUIDSYNTH_FUNCTIONS(F)                                                            \
    F(new_fluid_settings)                                                                          \
    F(delete_fluid_settings)                                                                       \
    F(fluid_settings_setnum)                                                                       \
    F(fluid_settings_setstr)                                                                       \
    F(fluid_settings_getint)                                                                       \
    F(fluid_settings_getnum)                                                                       \
    F(new_fluid_synth)                                                                             \
    F(delete_fluid_synth)                                                                          \
    F(fluid_synth_sfload)                                                                          \
    F(new_fluid_player)                                                                            \
    F(delete_fluid_player)                                                                         \
    F(fluid_player_add_mem)                                                                        \
    F(fluid_player_play)                                                                           \
    F(fluid_player_stop)                                                                           \
    F(fluid_player_get_status)                                                                     \
    F(new_fluid_audio_driver)                                                                      \
    F(delete_fluid_audio_driver)                                                                   \
    F(new_fluid_file_renderer)                                                                     \
    F(delete_fluid_file_renderer)                                                                  \
    F(fluid_file_renderer_process_block)                                                           \
    F(fluid_set_log_function)                                                                      \
    F(fluid_default_log_function)

class FluidSynthLibrary {
public:
    // The library the program was built against. Null, with the reason in Russian, when the
    // library or one of its functions is missing.
    static std::unique_ptr<FluidSynthLibrary> load(QString& error);
    static std::unique_ptr<FluidSynthLibrary> load(const QString& fileName, QString& error);

#define ORVISTA_FLUIDSYNTH_POINTER(name) decltype(&::name) name = nullptr;
    ORVISTA_FLUIDSYNTH_FUNCTIONS(ORVISTA_FLUIDSYNTH_POINTER)
#undef ORVISTA_FLUIDSYNTH_POINTER

private:
    FluidSynthLibrary() = default;

    // Never unloaded: audio threads of the library may outlive the objects that use it.
    QLibrary library_;
};

} // namespace orvista
