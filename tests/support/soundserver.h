#pragma once
// Sound tests play into a real PulseAudio daemon with a null sink and record the sink's
// monitor with parec, as a microphone at the loudspeaker would. The daemon of the suite is
// started and stopped around the sound tests by ctest (tests/app/music.cmake), with
// scripts/services/pulseaudio in a folder of that build tree's own, named to the test by
// ORVISTA_PULSE_DIR; a test that must see a server go starts one of its own with the same
// script and stops it.
//
//     ORVISTA_REQUIRE_SOUND_SERVER(address);  // skips without a server; fails when CI is set
//     qputenv("PULSE_SERVER", address.toLocal8Bit()); // where FluidSynth's driver connects
//     SinkRecorder recorder(address);
//     QVERIFY2(recorder.start(), qPrintable(recorder.error()));
//     ... play ...
//     QVERIFY(recorder.listen(1s) > audible); // RMS of the next second, full scale 1

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cmath>
#include <csignal>
#include <memory>
#include <optional>

#include <unistd.h>

namespace orvista::testsupport {

inline const QString sinkMonitor = QStringLiteral("orvista_null.monitor");
inline const QString pulseServiceScript =
    QStringLiteral(ORVISTA_SOURCE_DIR "/scripts/services/pulseaudio");

// The server address of the daemon in a folder of the service script's.
inline QString soundServerAddress(const QString& folder) {
    return QStringLiteral("unix:") + folder + QStringLiteral("/native");
}

// The suite's daemon: the folder ctest names, else the one the service script uses when not
// told otherwise.
inline QString suiteSoundServer() {
    const QString chosen = qEnvironmentVariable("ORVISTA_PULSE_DIR");
    return soundServerAddress(
        chosen.isEmpty() ? QStringLiteral("/tmp/orvista-pulse-%1").arg(getuid()) : chosen);
}

// Empty when a daemon answers at the address and the recorder is there; otherwise why not.
inline QString soundServerProblem(const QString& address) {
    if (QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
        return QStringLiteral("parec or pactl is missing (package pulseaudio-utils)");
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("-s"), address, QStringLiteral("info")});
    if (!pactl.waitForFinished(10000) || pactl.exitStatus() != QProcess::NormalExit ||
        pactl.exitCode() != 0)
        return QStringLiteral("no PulseAudio daemon answers at %1 (ctest starts the "
                              "suite's own before the sound tests; scripts/services/pulseaudio "
                              "starts one by hand)")
            .arg(address);
    return {};
}

#define ORVISTA_REQUIRE_SOUND_SERVER(address)                                                      \
    do {                                                                                           \
        const QString soundServerWhy_ = orvista::testsupport::soundServerProblem(address);         \
        if (!soundServerWhy_.isEmpty()) {                                                          \
            if (!qEnvironmentVariableIsEmpty("CI"))                                                \
                QFAIL(                                                                             \
                    qPrintable(QStringLiteral("sound must be heard in CI: ") + soundServerWhy_));  \
            QSKIP(qPrintable(soundServerWhy_));                                                    \
        }                                                                                          \
    } while (false)

// Records the null sink's monitor for as long as it lives, 16-bit stereo at 44.1 kHz.
class SinkRecorder {
public:
    explicit SinkRecorder(QString address) : address_(std::move(address)) {}
    ~SinkRecorder() {
        parec_.kill();
        parec_.waitForFinished();
    }

    // Waits until sound, or the silence of an idle sink, arrives.
    bool start() {
        parec_.start(QStringLiteral("parec"),
                     {QStringLiteral("--server=") + address_,
                      QStringLiteral("--device=") + sinkMonitor, QStringLiteral("--format=s16le"),
                      QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
                      QStringLiteral("--latency-msec=20")});
        if (!parec_.waitForStarted(10000)) {
            error_ = QStringLiteral("parec did not start: ") + parec_.errorString();
            return false;
        }
        for (int tries = 0; tries < 100 && parec_.bytesAvailable() == 0; ++tries)
            QTest::qWait(50);
        if (parec_.bytesAvailable() == 0) {
            error_ = QStringLiteral("parec records nothing: ") +
                     QString::fromLocal8Bit(parec_.readAllStandardError());
            return false;
        }
        parec_.readAllStandardOutput();
        return true;
    }
    QString error() const { return error_; }

    // The RMS (full scale 1) of what the sink plays during the next span, the event loop
    // running meanwhile.
    double listen(std::chrono::milliseconds span) {
        parec_.readAllStandardOutput();
        QTest::qWait(int(span.count()));
        const QByteArray bytes = parec_.readAllStandardOutput();
        return rmsOf(reinterpret_cast<const qint16*>(bytes.constData()), bytes.size() / 2);
    }

    // What the sink plays from the moment it first turns audible: the RMS of its first `sound`
    // and of the span from `quietFrom` to `quietTo` after that moment. The spans are counted
    // in recorded samples, not by the clock, so that a tune a loaded machine starts late is
    // still measured from its own start. Nothing audible within `timeout`: nothing.
    struct FromOnset {
        double sound = 0;
        double quiet = 0;
    };
    std::optional<FromOnset>
    listenFromOnset(double audible, std::chrono::milliseconds sound,
                    std::chrono::milliseconds quietFrom, std::chrono::milliseconds quietTo,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        // 16-bit stereo at 44.1 kHz; a span starts on a whole frame of two samples.
        const auto samplesIn = [](std::chrono::milliseconds span) {
            return qsizetype(span.count() * 44100 / 1000) * 2;
        };
        const qsizetype step = samplesIn(std::chrono::milliseconds(10));
        parec_.readAllStandardOutput();
        QByteArray bytes;
        qsizetype onset = -1;
        qsizetype scanned = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeout.count()) {
            QTest::qWait(20);
            bytes += parec_.readAllStandardOutput();
            const auto* samples = reinterpret_cast<const qint16*>(bytes.constData());
            const qsizetype count = bytes.size() / 2;
            for (; onset < 0 && scanned + step <= count; scanned += step)
                if (rmsOf(samples + scanned, step) > audible)
                    onset = scanned;
            if (onset >= 0 && count >= onset + samplesIn(quietTo))
                return FromOnset{rmsOf(samples + onset, samplesIn(sound)),
                                 rmsOf(samples + onset + samplesIn(quietFrom),
                                       samplesIn(quietTo) - samplesIn(quietFrom))};
        }
        return std::nullopt;
    }

private:
    static double rmsOf(const qint16* samples, qsizetype count) {
        double sum = 0;
        for (qsizetype i = 0; i < count; ++i)
            sum += double(samples[i]) * samples[i];
        return count ? std::sqrt(sum / double(count)) / 32768.0 : 0;
    }

    QString address_;
    QProcess parec_;
    QString error_;
};

// A daemon of one test's own, made by the service script in a temporary folder, so the
// test can take it away while something plays into it.
class PrivateSoundServer {
public:
    ~PrivateSoundServer() { stop(); }

    bool start() {
        if (!folder_.isValid())
            return false;
        QProcess script;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ORVISTA_PULSE_DIR"), folder_.path());
        script.setProcessEnvironment(environment);
        script.start(QStringLiteral("/bin/sh"), {pulseServiceScript});
        return script.waitForFinished(30000) && soundServerProblem(address()).isEmpty();
    }
    QString address() const { return soundServerAddress(folder_.path()); }

    // Ends the daemon and waits until it has taken its socket away.
    void stop() {
        QFile pidFile(folder_.filePath(QStringLiteral("pulse/pid")));
        if (!pidFile.open(QIODevice::ReadOnly))
            return;
        const pid_t pid = pid_t(pidFile.readAll().trimmed().toLong());
        if (pid <= 0 || ::kill(pid, SIGTERM) != 0)
            return;
        const QString socket = folder_.filePath(QStringLiteral("native"));
        for (int tries = 0; tries < 100 && QFile::exists(socket); ++tries)
            QTest::qWait(50);
    }

private:
    QTemporaryDir folder_;
};

} // namespace orvista::testsupport
