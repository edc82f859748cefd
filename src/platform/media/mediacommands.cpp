/*
 * Carries out the text commands Play and Stop for MIDI files. A Play command is parsed, its file
 * read and checked, a sound bank and the FluidSynth library found on first need, and a tune
 * started and kept in playing_ under the file's clean absolute path. Stop finds the tune by that
 * same key and erases it, and destroying a tune is what ends it. Finished tunes are dropped at
 * each command and, unless the output is WavRender, by a timer as well. Every failure goes through
 * one reporter and makes the command return false.
 */
#include "platform/media/mediacommands.h"

#include "platform/files/quoted.h"
#include "platform/media/fluidsynthlibrary.h"
#include "platform/media/mediamidicheck.h"
#include "platform/media/mediatune.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>

namespace orvista {

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::seconds reapInterval{1};

// The path as written, then with its backslashes read as separators, for a command that
// joins folder and file the Windows way.
QStringList spellings(const QString& path) {
    // The path as written comes first, so a Linux file whose name really holds a backslash wins
    // over the converted one.
    QStringList all{path};
    if (path.contains(QLatin1Char('\\')))
        all << QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return all;
}

// Works on the text of the path without resolving links, so "a/../b.mid" and "b.mid" give one key,
// and a file deleted while it plays can still be stopped.
QString keyOf(const QString& file) {
    return QDir::cleanPath(QFileInfo(file).absoluteFilePath());
}

} // namespace

struct MediaCommands::Playing {
    QString key; // the clean absolute path of the file
    std::unique_ptr<MediaTune> tune;
};

MediaCommands::MediaCommands(MediaOptions options) : options_(std::move(options)) {}

MediaCommands::~MediaCommands() {
    playing_.clear(); // stops every tune while the log they may write to still exists
}

// The word before the first blank is the verb, in any letter case; the rest is the path, so a path
// with blanks needs no quotes. Quotes, when present, must close and have nothing but blanks after
// them.
bool MediaCommands::execute(const QString& command) {
    reapFinished();
    const qsizetype blank = command.indexOf(QLatin1Char(' '));
    const QString verb = blank < 0 ? command : command.left(blank);
    QString path = blank < 0 ? QString() : command.mid(blank + 1);
    const bool isPlay = verb.compare(QLatin1String("play"), Qt::CaseInsensitive) == 0;
    const bool isStop = verb.compare(QLatin1String("stop"), Qt::CaseInsensitive) == 0;
    if (!isPlay && !isStop)
        return fail(QStringLiteral("Неизвестная команда %1.\nПроигрыватель понимает команды "
                                   "Play и Stop с путём к файлу MIDI.")
                        .arg(quoted(command)));
    if (path.startsWith(QLatin1Char('"'))) {
        const qsizetype close = path.indexOf(QLatin1Char('"'), 1);
        if (close < 0)
            return fail(QStringLiteral("В команде %1 не закрыта кавычка.").arg(quoted(command)));
        if (!path.mid(close + 1).trimmed().isEmpty())
            return fail(QStringLiteral("В команде %1 после имени файла стоит лишний текст.")
                            .arg(quoted(command)));
        // For "a b.mid" in quotes the closing quote is at index 8, so 7 characters are taken from
        // index 1.
        path = path.mid(1, close - 1);
    }
    if (path.isEmpty())
        return fail(QStringLiteral("В команде %1 не указан файл.").arg(quoted(command)));
    if (isStop) {
        // Stopping a file that is not playing counts as success too.
        stop(path);
        return true;
    }
    return play(path);
}

// The checks run in order of what the user can act on: the file, its contents, the sound bank,
// then the library. Nothing that is playing is touched until all of them pass.
bool MediaCommands::play(const QString& path) {
    QString file;
    for (const QString& spelling : spellings(path)) {
        if (QFileInfo(spelling).isFile()) {
            file = spelling;
            break;
        }
    }
    if (file.isEmpty())
        return fail(QStringLiteral("Файл не найден:\n%1").arg(path));
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return fail(
            QStringLiteral("Не удаётся прочитать файл:\n%1\n%2").arg(path, in.errorString()));
    const QByteArray midi = in.readAll();
    in.close();

    const MidiCheck check = checkMidiFile(midi);
    switch (check.verdict) {
    case MidiCheck::Playable:
        break;
    case MidiCheck::NotMidi:
        return fail(QStringLiteral("Это не файл MIDI:\n%1").arg(path));
    case MidiCheck::Damaged:
        return fail(
            QStringLiteral("Файл MIDI повреждён или обрезан:\n%1\n(%2)").arg(path, check.detail));
    case MidiCheck::Unsupported:
        return fail(QStringLiteral("Такой файл MIDI проигрыватель не играет:\n%1\n(%2)")
                        .arg(path, check.detail));
    }
    if (!findSoundfont())
        return fail(QStringLiteral("Не найден звуковой банк SoundFont (.sf2), без него мелодию "
                                   "не сыграть. Искали:\n%1\nДругой банк можно указать в "
                                   "переменной окружения ORVISTA_SOUNDFONT.")
                        .arg(options_.soundfonts.join(QLatin1Char('\n'))));

    // Kept for later commands once loaded. A failed load leaves the pointer null, so the next Play
    // tries again.
    if (!synthLibrary_) {
        QString error;
        synthLibrary_ = FluidSynthLibrary::load(error);
        if (!synthLibrary_)
            return fail(error);
    }

    const QString key = keyOf(file);
    // A WAV output is one file per tune, which the old start must close before the new one
    // writes it afresh. Through a sound card the old one plays on until the new one plays.
    if (options_.output != MediaOutput::SoundCard) {
        if (const auto again = find(key); again != playing_.end())
            playing_.erase(again);
    }

    MediaTune::Setup setup;
    setup.soundfont = soundfont_;
    setup.output = options_.output;
    setup.audioDrivers = options_.audioDrivers;
    // Only the last suffix is replaced: /music/a.b.mid is written to a.b.wav in the WAV folder.
    setup.wavFile = QDir(options_.wavFolder)
                        .filePath(QFileInfo(key).completeBaseName() + QStringLiteral(".wav"));
    setup.gain = options_.gain;
    QString error;
    std::unique_ptr<MediaTune> tune;
    {
        // The block ends the capture as soon as the start returns, before the log is read below.
        MediaLog::Capture capture(log_, *synthLibrary_);
        tune = MediaTune::start(*synthLibrary_, midi, setup, error);
    }
    const QStringList libraryText = log_.take();
    if (!tune) {
        if (!libraryText.isEmpty())
            error += QStringLiteral("\n\nFluidSynth: ") + libraryText.join(QLatin1Char('\n'));
        return fail(error); // the tune playing, if any, plays on
    }
    // Searched afresh, since the erase above may have removed the entry. Reusing an entry keeps
    // one tune per key.
    if (const auto again = find(key); again != playing_.end())
        (*again)->tune = std::move(tune); // the old start stops as the new one takes its place
    else
        playing_.push_back(std::make_unique<Playing>(Playing{key, std::move(tune)}));

    // With WavRender no timer is needed: render() drops the finished tunes itself.
    if (options_.output != MediaOutput::WavRender) {
        if (!reaper_) {
            reaper_ = std::make_unique<QTimer>();
            reaper_->setInterval(reapInterval);
            // The timer is also the context object, so the connection goes with it and the lambda
            // cannot run after the timer is destroyed.
            QObject::connect(reaper_.get(), &QTimer::timeout, reaper_.get(),
                             [this] { reapFinished(); });
        }
        reaper_->start();
    }
    return true;
}

// Looks only among the playing tunes, never on disk, and ends at the first spelling that matches.
void MediaCommands::stop(const QString& path) {
    for (const QString& spelling : spellings(path)) {
        if (const auto it = find(keyOf(spelling)); it != playing_.end()) {
            playing_.erase(it);
            return;
        }
    }
}

// Returns false so that a caller can report and leave in one statement. Without a reportError
// handler the text is dropped.
bool MediaCommands::fail(const QString& text) {
    if (reportError)
        reportError(text);
    return false;
}

// The first candidate that exists is remembered and not checked again. A failed search is not
// remembered, so a bank installed later is found by the next Play.
bool MediaCommands::findSoundfont() {
    if (!soundfont_.isEmpty())
        return true;
    for (const QString& candidate : options_.soundfonts) {
        if (QFileInfo(candidate).isFile()) {
            soundfont_ = candidate;
            return true;
        }
    }
    return false;
}

// Stops the timer once nothing plays; the next successful Play starts it again.
void MediaCommands::reapFinished() {
    std::erase_if(playing_, [](const auto& p) { return p->tune->finished(); });
    if (playing_.empty() && reaper_)
        reaper_->stop();
}

// The iterator holds only until playing_ next changes, so callers use it at once.
std::vector<std::unique_ptr<MediaCommands::Playing>>::iterator
MediaCommands::find(const QString& key) {
    return std::find_if(playing_.begin(), playing_.end(),
                        [&](const auto& p) { return p->key == key; });
}

// Finished tunes are dropped first, so one that has ended but not yet been reaped does not count
// as playing.
bool MediaCommands::TestSeam::isPlaying(const QString& path) {
    media_.reapFinished();
    for (const QString& spelling : spellings(path)) {
        if (media_.find(keyOf(spelling)) != media_.playing_.end())
            return true;
    }
    return false;
}

int MediaCommands::TestSeam::playingCount() {
    media_.reapFinished();
    return static_cast<int>(media_.playing_.size());
}

void MediaCommands::TestSeam::render(std::chrono::milliseconds span) {
    if (media_.options_.output != MediaOutput::WavRender)
        return;
    for (const auto& p : media_.playing_) {
        // Milliseconds times the rate, divided by one second, gives a plain count: 1500 ms at
        // 44100 frames a second is 66150 frames.
        const qint64 frames = span * p->tune->sampleRate() / 1s;
        // Whole blocks are made, so the last may pass the span: with 64 frames a block, 66150
        // frames take 1034 blocks, or 66176 frames.
        for (qint64 made = 0; made < frames; made += p->tune->blockFrames()) {
            // Ends this tune's loop only; the other tunes still get their full span.
            if (!p->tune->renderBlock())
                break;
        }
    }
    media_.reapFinished();
}

} // namespace orvista
