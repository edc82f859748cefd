#pragma once
// The real screen reader, private to one test: speech-dispatcher with its dummy module
// (which speaks nothing and logs every string it is sent) and Orca on a test's accessibility
// bus and display. What Orca says is read back from speech-dispatcher's log, as a blind user
// would hear it, one utterance at a time.
//
//     ORVISTA_REQUIRE_TOOLS(screenReaderTools());
//     ScreenReader reader(bus);
//     QVERIFY2(reader.start(), qPrintable(reader.error()));
//     program.start(bus.environment()); // Orca turns the program's accessibility on
//     const qsizetype mark = reader.spoken().size();
//     x.key(QStringLiteral("Return"));
//     QVERIFY2(reader.waitToHear({QStringLiteral("Вопрос 1")}, mark),
//              qPrintable(reader.report(mark)));
//
// Orca refuses to start while another process named orca runs for the same user, so one
// such reader runs at a time on the machine, across test suites too: start() waits for a
// lock that every reader takes in the temporary folder. Orca ignores SIGTERM while idle and
// is ended with SIGKILL; speech-dispatcher writes its log at once, so nothing said is lost.

#include "support/accessibilitybus.h"
#include "support/xsession.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace orvista::testsupport {

inline const QString orcaProgram = QStringLiteral("orca");
inline const QString speechDispatcher = QStringLiteral("speech-dispatcher");
inline const QString dummySpeechModule =
    QStringLiteral("/usr/lib/speech-dispatcher-modules/sd_dummy");

inline QStringList screenReaderTools() {
    return accessibilityTools() << orcaProgram << speechDispatcher << QStringLiteral("setxkbmap");
}

// The words of a text as a listener hears them: letters and digits, in order, in lower case.
// Orca reads punctuation as words of its own ("dot dot dot"), which a comparison of words
// leaves aside.
inline QStringList wordsOf(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[\\w]+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QStringList words;
    auto it = word.globalMatch(text);
    while (it.hasNext())
        words << it.next().captured().toLower();
    return words;
}

class ScreenReader {
public:
    // How long start() waits for another test's reader to end, and for Orca to speak.
    static constexpr int lockTimeoutMs = 480000;
    static constexpr int orcaStartMs = 30000;

    explicit ScreenReader(const AccessibilityBus& bus) : bus_(bus) {}
    ~ScreenReader() { stop(); }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    bool start() {
        if (!home_.isValid())
            return fail(QStringLiteral("no temporary folder"));
        if (!QFile::exists(dummySpeechModule))
            return fail(QStringLiteral("speech-dispatcher has no dummy module at ") +
                        dummySpeechModule + QStringLiteral(" (package speech-dispatcher)"));
        if (!takeMachineLock())
            return false;
        if (!startSpeechDispatcher() || !startOrca())
            return false;
        return true;
    }

    void stop() {
        // Orca first, so that it says nothing to a server that has gone.
        endGroup(orca_, SIGKILL);
        endGroup(speech_, SIGTERM);
        if (lock_ >= 0) {
            ::close(lock_); // releases the machine's lock
            lock_ = -1;
        }
    }

    const QString& error() const { return error_; }

    // Every utterance sent to the speech server so far, in order, its markup removed.
    QStringList spoken() const {
        QFile log(logPath());
        if (log.open(QIODevice::ReadOnly) && log.seek(logRead_)) {
            const QByteArray more = log.readAll();
            logRead_ += more.size();
            unparsed_ += more;
        }
        // A message ends where the server says with what priority it queued it; what follows
        // the last whole one waits for the next read.
        static const QByteArray start = "Queueing message |";
        static const QByteArray end = "| with priority";
        for (;;) {
            const qsizetype from = unparsed_.indexOf(start);
            if (from < 0) {
                unparsed_ = unparsed_.right(start.size()); // the start of one may be there
                break;
            }
            const qsizetype to = unparsed_.indexOf(end, from + start.size());
            if (to < 0)
                break;
            const qsizetype text = from + start.size();
            said_ << plainSpeech(QString::fromUtf8(unparsed_.mid(text, to - text)));
            unparsed_.remove(0, to + end.size());
        }
        return said_;
    }

    // Waits until the utterances from `since` on hold each of the texts, word for word, in
    // the order given; a text may span utterances. True once heard.
    bool waitToHear(const QStringList& texts, qsizetype since, int timeoutMs = 10000) const {
        return waitUntil([&] { return heard(texts, since); }, timeoutMs);
    }

    bool heard(const QStringList& texts, qsizetype since) const {
        QStringList words = wordsOf(spoken().mid(since).join(QLatin1Char(' ')));
        for (const QString& text : texts) {
            const QStringList part = wordsOf(text);
            qsizetype at = -1;
            for (qsizetype i = 0; i + part.size() <= words.size(); ++i) {
                if (std::equal(part.begin(), part.end(), words.begin() + i)) {
                    at = i;
                    break;
                }
            }
            if (at < 0)
                return false;
            words = words.mid(at + part.size());
        }
        return true;
    }

    // What was said from `since` on, one utterance a line, for a failure message.
    QString report(qsizetype since) const {
        const QStringList said = spoken().mid(since);
        return QStringLiteral("Orca said:\n  ") + said.join(QStringLiteral("\n  "));
    }

private:
    QString logPath() const { return home_.filePath(QStringLiteral("log/speech-dispatcher.log")); }
    QString socketPath() const { return home_.filePath(QStringLiteral("speechd.sock")); }

    static QString plainSpeech(QString ssml) {
        static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        ssml.remove(tag);
        ssml.replace(QLatin1String("&lt;"), QLatin1String("<"));
        ssml.replace(QLatin1String("&gt;"), QLatin1String(">"));
        ssml.replace(QLatin1String("&quot;"), QLatin1String("\""));
        ssml.replace(QLatin1String("&apos;"), QLatin1String("'"));
        ssml.replace(QLatin1String("&amp;"), QLatin1String("&"));
        return ssml.trimmed();
    }

    bool takeMachineLock() {
        const QByteArray path =
            QFile::encodeName(QDir::temp().filePath(QStringLiteral("orvista-screen-reader.lock")));
        lock_ = ::open(path.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (lock_ < 0)
            return fail(QStringLiteral("the screen reader's lock %1 cannot be opened")
                            .arg(QString::fromLocal8Bit(path)));
        if (!waitUntil([this] { return ::flock(lock_, LOCK_EX | LOCK_NB) == 0; }, lockTimeoutMs))
            return fail(QStringLiteral("another test's screen reader held the lock %1 too long")
                            .arg(QString::fromLocal8Bit(path)));
        return true;
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = bus_.environment();
        env.insert(QStringLiteral("HOME"), home_.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("SPEECHD_ADDRESS"),
                   QStringLiteral("unix_socket:") + socketPath());
        return env;
    }

    bool startSpeechDispatcher() {
        const QString config = home_.filePath(QStringLiteral("speechd"));
        const QString logs = home_.filePath(QStringLiteral("log"));
        QDir().mkpath(config);
        QDir().mkpath(logs);
        QFile conf(QDir(config).filePath(QStringLiteral("speechd.conf")));
        // Without an audio method the server loads no module at all, the dummy one included;
        // level 5 logs each string as it is queued.
        const QByteArray settings = QStringLiteral("LogLevel 5\n"
                                                   "LogDir \"%1\"\n"
                                                   "AudioOutputMethod \"libao\"\n"
                                                   "AddModule \"dummy\" \"sd_dummy\" \"\"\n"
                                                   "DefaultModule dummy\n")
                                        .arg(logs)
                                        .toUtf8();
        if (!conf.open(QIODevice::WriteOnly) || conf.write(settings) != settings.size())
            return fail(QStringLiteral("speech-dispatcher's settings cannot be written"));
        conf.close();
        speech_.setProcessEnvironment(environment());
        speech_.setProcessChannelMode(QProcess::MergedChannels);
        speech_.setChildProcessModifier(ownGroupDyingWithTest);
        speech_.start(speechDispatcher,
                      {QStringLiteral("--run-single"), QStringLiteral("--timeout"),
                       QStringLiteral("0"), QStringLiteral("--config-dir"), config,
                       QStringLiteral("--communication-method"), QStringLiteral("unix_socket"),
                       QStringLiteral("--socket-path"), socketPath(), QStringLiteral("--log-level"),
                       QStringLiteral("5"), QStringLiteral("--log-dir"), logs});
        if (!speech_.waitForStarted())
            return fail(QStringLiteral("speech-dispatcher did not start"));
        // waitForFinished(0) lets QProcess notice an end that has happened.
        if (!waitUntil(
                [this] { return QFile::exists(socketPath()) || speech_.waitForFinished(0); }) ||
            speech_.state() != QProcess::Running)
            return fail(QStringLiteral("speech-dispatcher did not come up: ") + said(speech_));
        return true;
    }

    bool startOrca() {
        orca_.setProcessEnvironment(environment());
        orca_.setProcessChannelMode(QProcess::MergedChannels);
        orca_.setChildProcessModifier(ownGroupDyingWithTest);
        orca_.start(orcaProgram, {QStringLiteral("-u"), home_.filePath(QStringLiteral("orca")),
                                  QStringLiteral("--debug-file=") +
                                      home_.filePath(QStringLiteral("orca.debug"))});
        if (!orca_.waitForStarted())
            return fail(QStringLiteral("orca did not start"));
        // Orca greets the user once it listens to the bus and speaks.
        if (!waitUntil([this] { return !spoken().isEmpty() || orca_.waitForFinished(0); },
                       orcaStartMs) ||
            orca_.state() != QProcess::Running)
            return fail(QStringLiteral("orca did not come up: ") + said(orca_));
        return true;
    }

    static QString said(QProcess& process) {
        process.waitForFinished(1000);
        return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    }

    // In a process group of its own, which stop() ends, and killed with the test if the
    // test dies first: an Orca left behind would keep every later one from starting.
    static void ownGroupDyingWithTest() {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    }

    // Ends the process and what it started, which share its process group.
    static void endGroup(QProcess& process, int signal) {
        const auto group = static_cast<pid_t>(process.processId());
        if (process.state() == QProcess::NotRunning || group <= 0)
            return;
        ::kill(-group, signal);
        if (!process.waitForFinished(5000)) {
            ::kill(-group, SIGKILL);
            process.waitForFinished();
        }
    }

    bool fail(const QString& why) {
        error_ = why;
        stop();
        return false;
    }

    const AccessibilityBus& bus_;
    QTemporaryDir home_;
    QProcess speech_;
    QProcess orca_;
    int lock_ = -1;
    QString error_;
    // The log as read so far.
    mutable qint64 logRead_ = 0;
    mutable QByteArray unparsed_;
    mutable QStringList said_;
};

} // namespace orvista::testsupport
