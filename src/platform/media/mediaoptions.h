#pragma once
// Where the tunes get their instruments and where their sound goes. The defaults are the
// ones for real use; tests point the sound into WAV files.

#include <QString>
#include <QStringList>

namespace orvista {

enum class MediaOutput {
    SoundCard, // the first of audioDrivers that opens
    WavFile,   // FluidSynth's "file" driver: plays in real time into <wavFolder>/<tune>.wav
    WavRender, // the file renderer, in sample time: sound is made at once, only by the test
               // seam's render()
};

// FluidSynth's own 0.2 leaves the tunes too quiet beside other programs; 0.5 keeps the
// loudest chords of our tunes well clear of clipping.
inline constexpr double defaultGain = 0.5;

// The soundfont named in ORVISTA_SOUNDFONT when set, then the small General MIDI set, then
// the system's default link (which a larger set may have taken over).
QStringList defaultSoundfonts();

struct MediaOptions {
    // Tried in order at the first Play; the first file that exists is used from then on.
    QStringList soundfonts = defaultSoundfonts();
    // Tried in order for every tune; the first that opens plays it.
    QStringList audioDrivers = {QStringLiteral("pulseaudio"), QStringLiteral("alsa"),
                                QStringLiteral("oss")};
    MediaOutput output = MediaOutput::SoundCard;
    // For the WAV outputs: tune ".../mus.mid" writes "<wavFolder>/mus.wav".
    QString wavFolder;
    double gain = defaultGain;
};

} // namespace orvista
