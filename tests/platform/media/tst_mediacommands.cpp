// The MIDI player on real FluidSynth: the program's own tunes rendered into WAV files in
// sample time and measured, several tunes at once, and every way a command can fail.

#include "platform/media/mediacommands.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cmath>

using namespace orvista;
using namespace std::chrono_literals;

namespace {

const QString programDir = QStringLiteral(ORVISTA_PROGRAM_DIR);

// Quieter than the softest stretch of any of our tunes, far above the dither of silence.
constexpr double audible = 0.005;

struct Wav {
    int rate = 0;
    int channels = 0;
    QList<qint16> samples; // interleaved

    double seconds() const { return channels ? double(samples.size()) / channels / rate : 0; }
    double rms(double from, double to) const {
        const qsizetype first = qsizetype(from * rate) * channels;
        const qsizetype last = std::min(samples.size(), qsizetype(to * rate) * channels);
        double sum = 0;
        for (qsizetype i = first; i < last; ++i)
            sum += double(samples[i]) * samples[i];
        return last > first ? std::sqrt(sum / double(last - first)) / 32768.0 : 0;
    }
};

// 16-bit PCM, as FluidSynth writes it by default.
Wav readWav(const QString& file) {
    QFile f(file);
    Wav wav;
    if (!f.open(QIODevice::ReadOnly))
        return wav;
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return wav;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype length = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const char* body = bytes.constData() + at + 8;
        if (id == "fmt ") {
            wav.channels = qFromLittleEndian<quint16>(body + 2);
            wav.rate = int(qFromLittleEndian<quint32>(body + 4));
        } else if (id == "data") {
            const qsizetype count = std::min(length, bytes.size() - at - 8) / 2;
            for (qsizetype i = 0; i < count; ++i)
                wav.samples.append(qFromLittleEndian<qint16>(body + 2 * i));
        }
        at += 8 + length + (length & 1);
    }
    return wav;
}

QByteArray readFile(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray midiFile(const char* trackHex) {
    const QByteArray track = QByteArray::fromHex(trackHex);
    QByteArray file = QByteArray::fromHex("4d54686400000006000000010060"); // format 0, 96/q
    file += "MTrk";
    file += QByteArray::fromHex(QByteArray::number(track.size(), 16).rightJustified(8, '0'));
    return file + track;
}

// Half a second of a piano triad, written the way many files in the wild are: running
// status for every note after the first.
QByteArray shortTune() {
    return midiFile("00ff0103616263" // a text event
                    "00c000"         // piano
                    "00903c64"
                    "004064"
                    "004364" // C4, E4, G4 on
                    "60803c40"
                    "004040"
                    "004340" // off after 96 ticks
                    "00ff2f00");
}

// Running status carried over a text event: FluidSynth's player stops dead on it.
QByteArray runningStatusAfterText() {
    return midiFile("00c000"
                    "00903c64"
                    "00ff0103616263"
                    "004364"
                    "60803c40"
                    "00ff2f00");
}

// A block of rendered sound, the step in which the WAV files grow.
bool sameLength(double seconds, double expected) {
    return std::abs(seconds - expected) < 0.01;
}

} // namespace

class MediaCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void shippedTunesPlay_data();
    void shippedTunesPlay();
    void runningStatusFilePlaysAndIsCleanedUp();
    void secondTuneDoesNotStopFirst();
    void replayRestartsThatTuneOnly();
    void pathSpellings_data();
    void pathSpellings();
    void failures_data();
    void failures();
    void soundfontIsLookedUpAtFirstPlay();
    void damagedSoundfont();
    void noSoundOutput();
    void realTimeFileOutput();

private:
    MediaOptions renderOptions() const {
        MediaOptions o;
        o.output = MediaOutput::WavRender;
        o.wavFolder = wavs_->path();
        return o;
    }
    // A player whose failures land in errors_.
    std::unique_ptr<MediaCommands> player(const MediaOptions& options) {
        auto p = std::make_unique<MediaCommands>(options);
        p->reportError = [this](const QString& text) { errors_ << text; };
        return p;
    }
    QString tune(const char* name) const { return programDir + QLatin1Char('/') + name; }
    Wav wav(const char* name) const { return readWav(wavs_->filePath(QString::fromUtf8(name))); }

    std::unique_ptr<QTemporaryDir> wavs_;
    QStringList errors_;
};

void MediaCommandsTest::init() {
    wavs_ = std::make_unique<QTemporaryDir>();
    QVERIFY(wavs_->isValid());
    errors_.clear();
}

void MediaCommandsTest::shippedTunesPlay_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("mus") << QStringLiteral("mus");
    QTest::newRow("Pdaleko") << QStringLiteral("Pdaleko");
    QTest::newRow("Entertnr") << QStringLiteral("Entertnr");
}

// Sound from the first second on, then nothing once stopped: the WAV ends at the stop.
void MediaCommandsTest::shippedTunesPlay() {
    QFETCH(QString, file);
    auto media = player(renderOptions());
    const QString path = programDir + QLatin1Char('/') + file + QStringLiteral(".mid");
    QVERIFY(media->execute(QStringLiteral("Play ") + path));
    media->testSeam().render(3s);
    QVERIFY(media->testSeam().isPlaying(path));
    QVERIFY(media->execute(QStringLiteral("Stop ") + path));
    QVERIFY(!media->testSeam().isPlaying(path));
    media->testSeam().render(1s);
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));

    const Wav w = readWav(wavs_->filePath(file + QStringLiteral(".wav")));
    QCOMPARE(w.rate, 44100);
    QVERIFY2(sameLength(w.seconds(), 3.0), qPrintable(QString::number(w.seconds())));
    QVERIFY2(w.rms(0.5, 3.0) > audible, qPrintable(QString::number(w.rms(0.5, 3.0))));
}

void MediaCommandsTest::runningStatusFilePlaysAndIsCleanedUp() {
    const QString path = wavs_->filePath(QStringLiteral("short.mid"));
    QVERIFY(writeFile(path, shortTune()));
    auto media = player(renderOptions());
    QVERIFY(media->execute(QStringLiteral("Play ") + path));
    media->testSeam().render(500ms);
    QVERIFY(media->testSeam().isPlaying(path));
    // Half a second of notes, their release and FluidSynth's wait for silence.
    media->testSeam().render(5s);
    QVERIFY(!media->testSeam().isPlaying(path));
    QCOMPARE(media->testSeam().playingCount(), 0);
    QVERIFY(media->execute(QStringLiteral("Stop ") + path)); // finished: nothing to stop
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));

    const Wav w = wav("short.wav");
    QVERIFY2(w.rms(0, 0.5) > audible, qPrintable(QString::number(w.rms(0, 0.5))));
    QVERIFY(w.seconds() < 4.0); // ended by itself, not by the 5.5 s rendered
}

void MediaCommandsTest::secondTuneDoesNotStopFirst() {
    auto media = player(renderOptions());
    QVERIFY(media->execute(QStringLiteral("Play ") + tune("mus.mid")));
    media->testSeam().render(1s);
    QVERIFY(media->execute(QStringLiteral("Play ") + tune("Pdaleko.mid")));
    media->testSeam().render(1s);
    QCOMPARE(media->testSeam().playingCount(), 2);

    QVERIFY(media->execute(QStringLiteral("Stop ") + tune("mus.mid")));
    QVERIFY(!media->testSeam().isPlaying(tune("mus.mid")));
    QVERIFY(media->testSeam().isPlaying(tune("Pdaleko.mid")));
    media->testSeam().render(1s);
    QVERIFY(media->execute(QStringLiteral("Stop ") + tune("Pdaleko.mid")));
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));

    const Wav first = wav("mus.wav");
    const Wav second = wav("Pdaleko.wav");
    QVERIFY(sameLength(first.seconds(), 2.0));
    QVERIFY(first.rms(1.0, 2.0) > audible); // still sounding while the second one started
    QVERIFY(sameLength(second.seconds(), 2.0));
    QVERIFY(second.rms(1.0, 2.0) > audible); // and the second one sounds on after the stop
}

void MediaCommandsTest::replayRestartsThatTuneOnly() {
    MediaOptions fresh = renderOptions();
    fresh.wavFolder = wavs_->filePath(QStringLiteral("fresh"));
    QVERIFY(QDir().mkpath(fresh.wavFolder));
    auto reference = player(fresh);
    QVERIFY(reference->execute(QStringLiteral("Play ") + tune("mus.mid")));
    reference->testSeam().render(1s);
    reference.reset(); // closes its file
    const Wav opening = readWav(fresh.wavFolder + QStringLiteral("/mus.wav"));

    auto media = player(renderOptions());
    QVERIFY(media->execute(QStringLiteral("Play ") + tune("Entertnr.mid")));
    QVERIFY(media->execute(QStringLiteral("Play ") + tune("mus.mid")));
    media->testSeam().render(2s);
    QVERIFY(media->execute(QStringLiteral("Play ") + tune("mus.mid")));
    media->testSeam().render(1s);
    QCOMPARE(media->testSeam().playingCount(), 2);
    media.reset();
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));

    // The opening second again, sample for sample: played anew from the beginning.
    QCOMPARE(wav("mus.wav").samples, opening.samples);
    QVERIFY(sameLength(wav("Entertnr.wav").seconds(), 3.0)); // went on undisturbed
}

void MediaCommandsTest::pathSpellings_data() {
    QTest::addColumn<QString>("spelling"); // %1: a folder whose name has blanks
    QTest::newRow("blanks as they are") << QStringLiteral("%1/mus.mid");
    QTest::newRow("in double quotes") << QStringLiteral("\"%1/mus.mid\"");
    QTest::newRow("folder\\file joining") << QStringLiteral("%1\\mus.mid");
    QTest::newRow("quoted, joined") << QStringLiteral("\"%1\\mus.mid\"");
}

void MediaCommandsTest::pathSpellings() {
    QFETCH(QString, spelling);
    const QString folder = wavs_->filePath(QStringLiteral("Мои мелодии  2"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(tune("mus.mid"), folder + QStringLiteral("/mus.mid")));
    const QString path = spelling.arg(folder);

    auto media = player(renderOptions());
    QVERIFY(media->execute(QStringLiteral("Play ") + path));
    QVERIFY(media->testSeam().isPlaying(folder + QStringLiteral("/mus.mid")));
    QVERIFY(media->execute(QStringLiteral("sTOP ") + path));
    QCOMPARE(media->testSeam().playingCount(), 0);
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));
}

void MediaCommandsTest::failures_data() {
    QTest::addColumn<QString>("command"); // %1: the temporary folder, which holds bad files
    QTest::addColumn<QString>("expected");
    const QString damaged = QStringLiteral("повреждён или обрезан");

    QTest::newRow("missing file") << QStringLiteral("Play %1/nothing.mid")
                                  << QStringLiteral("Файл не найден");
    QTest::newRow("folder, not a file") << QStringLiteral("Play %1") << QStringLiteral("не найден");
    QTest::newRow("text file") << QStringLiteral("Play %1/text.mid")
                               << QStringLiteral("не файл MIDI");
    QTest::newRow("cut in a track") << QStringLiteral("Play %1/cut.mid") << damaged;
    QTest::newRow("tracks missing") << QStringLiteral("Play %1/fewer.mid") << damaged;
    QTest::newRow("header only") << QStringLiteral("Play %1/header.mid") << damaged;
    QTest::newRow("event past track end") << QStringLiteral("Play %1/overrun.mid") << damaged;
    QTest::newRow("running status after text") << QStringLiteral("Play %1/running.mid") << damaged;
    QTest::newRow("format 2") << QStringLiteral("Play %1/format2.mid")
                              << QStringLiteral("не играет");
    QTest::newRow("unknown verb") << QStringLiteral("Pause %1/mus.mid")
                                  << QStringLiteral("Неизвестная команда");
    QTest::newRow("no path") << QStringLiteral("Play") << QStringLiteral("не указан файл");
    QTest::newRow("no path to stop") << QStringLiteral("Stop ") << QStringLiteral("не указан файл");
    QTest::newRow("open quote") << QStringLiteral("Play \"%1/mus.mid")
                                << QStringLiteral("не закрыта кавычка");
    QTest::newRow("flags after quotes")
        << QStringLiteral("Play \"%1/mus.mid\" wait") << QStringLiteral("лишний текст");
}

void MediaCommandsTest::failures() {
    QFETCH(QString, command);
    QFETCH(QString, expected);
    const QByteArray good = readFile(tune("mus.mid"));
    QVERIFY(good.size() > 1000);
    const QString dir = wavs_->path();
    QVERIFY(writeFile(dir + QStringLiteral("/mus.mid"), good));
    QVERIFY(writeFile(dir + QStringLiteral("/text.mid"), "Play me, I am a tune.\n"));
    QVERIFY(writeFile(dir + QStringLiteral("/cut.mid"), good.first(good.size() / 2)));
    // Whole chunks only, one track short of the count in the header.
    const qsizetype lastTrack = good.lastIndexOf("MTrk");
    QVERIFY(writeFile(dir + QStringLiteral("/fewer.mid"), good.first(lastTrack)));
    QVERIFY(writeFile(dir + QStringLiteral("/header.mid"), good.first(14)));
    // The last track's end-of-track event cut off, its chunk length shortened to match:
    // every chunk fits the file, the event inside does not fit its chunk.
    QByteArray overrun = shortTune();
    overrun.chop(2);
    overrun[21] = char(overrun[21] - 2);
    QVERIFY(writeFile(dir + QStringLiteral("/overrun.mid"), overrun));
    QVERIFY(writeFile(dir + QStringLiteral("/running.mid"), runningStatusAfterText()));
    QByteArray format2 = shortTune();
    format2[9] = 2;
    QVERIFY(writeFile(dir + QStringLiteral("/format2.mid"), format2));

    auto media = player(renderOptions());
    QVERIFY(!media->execute(command.contains(QLatin1String("%1")) ? command.arg(dir) : command));
    QCOMPARE(errors_.size(), 1);
    QVERIFY2(errors_.first().contains(expected), qPrintable(errors_.first()));
    QCOMPARE(media->testSeam().playingCount(), 0);
    // The player goes on: the next good command works.
    QVERIFY(media->execute(QStringLiteral("Play %1/mus.mid").arg(dir)));
}

void MediaCommandsTest::soundfontIsLookedUpAtFirstPlay() {
    const QString soundfont = wavs_->filePath(QStringLiteral("instruments.sf2"));
    MediaOptions options = renderOptions();
    options.soundfonts = {soundfont};
    auto media = player(options); // the soundfont does not exist yet
    QVERIFY(media->soundfont().isEmpty());

    QVERIFY(!media->execute(QStringLiteral("Play ") + tune("mus.mid")));
    QCOMPARE(errors_.size(), 1);
    QVERIFY2(errors_.first().contains(QStringLiteral("Не найден звуковой банк")) &&
                 errors_.first().contains(soundfont),
             qPrintable(errors_.first()));

    QVERIFY(QFile::copy(QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"), soundfont));
    QVERIFY(media->execute(QStringLiteral("Play ") + tune("mus.mid")));
    QCOMPARE(media->soundfont(), soundfont);
}

void MediaCommandsTest::damagedSoundfont() {
    MediaOptions options = renderOptions();
    options.soundfonts = {wavs_->filePath(QStringLiteral("bad.sf2"))};
    QVERIFY(writeFile(options.soundfonts.first(), QByteArray("RIFF\0\0\0\0sfbk", 12)));
    auto media = player(options);
    QVERIFY(!media->execute(QStringLiteral("Play ") + tune("mus.mid")));
    QCOMPARE(errors_.size(), 1);
    QVERIFY2(errors_.first().contains(QStringLiteral("Не удаётся загрузить звуковой банк")),
             qPrintable(errors_.first()));
    QVERIFY(errors_.first().contains(QStringLiteral("FluidSynth:"))); // the library's words
    QCOMPARE(media->testSeam().playingCount(), 0);
}

void MediaCommandsTest::noSoundOutput() {
    MediaOptions options;
    options.audioDrivers = {QStringLiteral("no-such-driver")};
    auto media = player(options);
    QVERIFY(!media->execute(QStringLiteral("Play ") + tune("mus.mid")));
    QCOMPARE(errors_.size(), 1);
    QVERIFY2(errors_.first().contains(QStringLiteral("Нет вывода звука")),
             qPrintable(errors_.first()));
    QCOMPARE(media->testSeam().playingCount(), 0);
}

// The "file" driver keeps real time on its own thread, as a sound card would.
void MediaCommandsTest::realTimeFileOutput() {
    MediaOptions options;
    options.output = MediaOutput::WavFile;
    options.wavFolder = wavs_->path();
    auto media = player(options);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(media->execute(QStringLiteral("Play ") + tune("Pdaleko.mid")));
    QVERIFY(clock.elapsed() < 5000); // returns at once, long before the tune's half minute
    QTest::qWait(1500);
    QVERIFY(media->testSeam().isPlaying(tune("Pdaleko.mid")));
    QVERIFY(media->execute(QStringLiteral("Stop ") + tune("Pdaleko.mid")));
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));

    const Wav w = wav("Pdaleko.wav");
    // Whatever a busy machine let the driver's thread keep up with, and no more than the wait.
    QVERIFY2(w.seconds() > 0.5 && w.seconds() < 3.0, qPrintable(QString::number(w.seconds())));
    QVERIFY(w.rms(0.1, 0.5) > audible);
}

QTEST_GUILESS_MAIN(MediaCommandsTest)
#include "tst_mediacommands.moc"
