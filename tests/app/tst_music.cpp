// The tunes through a real sound server: the program's own menu items play into a
// PulseAudio null sink, by FluidSynth's default driver path, and the sink's monitor is
// recorded and measured. Heard while a tune plays, silence after «Выключить», a tune
// chosen again starting anew, and a new start that fails leaving the user told.

#include "app/program.h"
#include "support/modalboxes.h"
#include "support/soundserver.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace orvista;
using namespace orvista::testsupport;
using namespace std::chrono_literals;

namespace {

// Quieter than the softest second of any of our tunes through the sink.
constexpr double audible = 0.005;
// What a sink with nothing playing into it gives, with room for a reverb tail.
constexpr double silent = 0.0005;

QString rms(double value) {
    return QString::number(value, 'f', 5);
}

// A piano chord for a quarter of a second, then nothing until a last note at ten seconds:
// the tune is still playing, silently, in the seconds between.
QByteArray chordThenRest() {
    const QByteArray track = QByteArray::fromHex("00c000"               // piano
                                                 "00903c64004064004364" // C4, E4, G4 on
                                                 "30803c40004040004340" // off after 48 ticks
                                                 "8e50903c64"           // 1872 ticks later
                                                 "60803c40"
                                                 "00ff2f00");
    QByteArray file = QByteArray::fromHex("4d54686400000006000000010060"); // 96 ticks a beat
    file += "MTrk";
    file += QByteArray::fromHex(QByteArray::number(track.size(), 16).rightJustified(8, '0'));
    return file + track;
}

} // namespace

class MusicTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void tuneHeardUntilOff_data();
    void tuneHeardUntilOff();
    void choosingThePlayingTuneStartsItAnew();
    void failedNewStartKeepsTheTunePlaying();
    void serverGoneGivesTheBox();

private:
    // A running program with its main window up, playing through the sound server at
    // PULSE_SERVER.
    Form1& start(ProgramSetup setup = {}) {
        if (setup.programFolder.isEmpty())
            setup.programFolder = QStringLiteral(ORVISTA_PROGRAM_DIR);
        program_ = std::make_unique<Program>(std::move(setup));
        program_->start();
        return program_->form1();
    }
    // The program's own tune item by its name in the main window.
    QAction* item(const QString& name) {
        Form1& f = program_->form1();
        const QHash<QString, QAction*> items{
            {"off", f.off}, {"sail", f.sail}, {"daleko", f.daleko}, {"variete", f.variete}};
        return items.value(name);
    }

    QTemporaryDir runtime_;
    QString server_;
    std::unique_ptr<Program> program_;
};

void MusicTest::initTestCase() {
    QVERIFY(runtime_.isValid());
    qputenv("ORVISTA_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    server_ = suiteSoundServer();
    qputenv("PULSE_SERVER", server_.toLocal8Bit());
}

void MusicTest::cleanup() {
    program_.reset(); // stops whatever still plays
    qputenv("PULSE_SERVER", server_.toLocal8Bit());
}

// The tunes chosen one after another, each while the one before plays: choosing a tune
// stops none, and «Выключить» silences them all. "reload" reloads the main window, as the
// next test does: the tune plays on, and «Выключить» silences it still.
void MusicTest::tuneHeardUntilOff_data() {
    QTest::addColumn<QStringList>("tunes");
    QTest::newRow("Sailormoon") << QStringList{"sail"};
    QTest::newRow("Daleko") << QStringList{"daleko"};
    QTest::newRow("Variete") << QStringList{"variete"};
    QTest::newRow("Sailormoon, then Daleko") << QStringList{"sail", "daleko"};
    QTest::newRow("Variete, then a reload") << QStringList{"variete", "reload"};
}

void MusicTest::tuneHeardUntilOff() {
    QFETCH(QStringList, tunes);
    ORVISTA_REQUIRE_SOUND_SERVER(server_);
    SinkRecorder recorder(server_);
    QVERIFY2(recorder.start(), qPrintable(recorder.error()));
    QVERIFY2(recorder.listen(300ms) < silent, "something else plays into the test sink");
    ModalBoxes boxes; // none expected: any box is noted and closed
    start();

    for (const QString& tune : tunes) {
        if (tune == QLatin1String("reload")) {
            program_->form1().unload();
            program_->form1().show();
        } else {
            item(tune)->trigger();
        }
        QTest::qWait(300);
    }
    const double playing = recorder.listen(1500ms);
    item("off")->trigger();
    QTest::qWait(200); // what the sink had buffered
    const double after = recorder.listen(1000ms);

    QVERIFY2(boxes.seen().isEmpty(), qPrintable(boxes.seen().value(0).text));
    qInfo("RMS while playing %s, after «Выключить» %s", qPrintable(rms(playing)),
          qPrintable(rms(after)));
    QVERIFY2(playing > audible, qPrintable(rms(playing)));
    QVERIFY2(after < silent, qPrintable(rms(after)));
}

// The chord sounds, the rest is silent, and choosing the tune again in the middle of the
// rest brings the chord back: the tune starts from its beginning, in one copy.
void MusicTest::choosingThePlayingTuneStartsItAnew() {
    ORVISTA_REQUIRE_SOUND_SERVER(server_);
    QTemporaryDir folder;
    QFile tune(folder.filePath(QStringLiteral("mus.mid")));
    QVERIFY(tune.open(QIODevice::WriteOnly) && tune.write(chordThenRest()) > 0);
    tune.close();
    SinkRecorder recorder(server_);
    QVERIFY2(recorder.start(), qPrintable(recorder.error()));
    ModalBoxes boxes;
    ProgramSetup setup;
    setup.programFolder = folder.path();
    Form1& f = start(setup);

    // The chord lasts a quarter of a second; two seconds after it began, its echo has died away
    // too.
    f.sail->trigger();
    const auto first = recorder.listenFromOnset(audible, 250ms, 2000ms, 3000ms);
    f.sail->trigger();
    const auto again = recorder.listenFromOnset(audible, 250ms, 2000ms, 3000ms);

    QVERIFY2(boxes.seen().isEmpty(), qPrintable(boxes.seen().value(0).text));
    QVERIFY2(first, "the chord was never heard");
    QVERIFY2(again, "the tune chosen again was never heard");
    qInfo("RMS: chord %s, rest %s, chosen again %s, rest %s", qPrintable(rms(first->sound)),
          qPrintable(rms(first->quiet)), qPrintable(rms(again->sound)),
          qPrintable(rms(again->quiet)));
    QVERIFY2(first->sound > audible, qPrintable(rms(first->sound)));
    QVERIFY2(first->quiet < silent, qPrintable(rms(first->quiet)));
    QVERIFY2(again->sound > audible, qPrintable(rms(again->sound)));
    QVERIFY2(again->quiet < silent, qPrintable(rms(again->quiet)));
    QCOMPARE(program_->media().testSeam().playingCount(), 1);
    QVERIFY(f.sail->isChecked());
}

// The soundfont goes while a tune plays; choosing the tune again cannot start it anew.
// The box says why, and the tune the user hears plays on.
void MusicTest::failedNewStartKeepsTheTunePlaying() {
    ORVISTA_REQUIRE_SOUND_SERVER(server_);
    QTemporaryDir folder;
    const QString soundfont = folder.filePath(QStringLiteral("instruments.sf2"));
    QVERIFY(QFile::copy(QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"), soundfont));
    SinkRecorder recorder(server_);
    QVERIFY2(recorder.start(), qPrintable(recorder.error()));
    ModalBoxes boxes({ModalBoxes::accept()});
    ProgramSetup setup;
    setup.media.soundfonts = {soundfont};
    Form1& f = start(setup);

    f.daleko->trigger();
    const double before = recorder.listen(1000ms);
    QVERIFY(QFile::remove(soundfont));
    f.daleko->trigger();
    QTRY_VERIFY(boxes.allAnswered());
    const double after = recorder.listen(1000ms);

    QCOMPARE(boxes.seen().size(), 1);
    QCOMPARE(boxes.seen().first().title, QStringLiteral("Проигрыватель MIDI"));
    QCOMPARE(boxes.seen().first().over, f.window()->windowTitle());
    QVERIFY2(boxes.seen().first().text.contains(QStringLiteral("Не удаётся загрузить звуковой "
                                                               "банк")),
             qPrintable(boxes.seen().first().text));
    qInfo("RMS before the failed start %s, after it %s", qPrintable(rms(before)),
          qPrintable(rms(after)));
    QVERIFY2(before > audible, qPrintable(rms(before)));
    QVERIFY2(after > audible, qPrintable(rms(after)));
    QVERIFY(f.daleko->isChecked());
    // The tune the player plays is the one of the program's folder.
    QVERIFY(program_->media().testSeam().isPlaying(
        QDir(QStringLiteral(ORVISTA_PROGRAM_DIR)).filePath(QStringLiteral("Pdaleko.mid"))));
}

// The sound server goes away while a tune plays into it: choosing the tune again cannot
// reach it, and the player's box says so instead of leaving the user in silence. Only the
// server is offered as output, so a sound card of the machine cannot step in.
void MusicTest::serverGoneGivesTheBox() {
    ORVISTA_REQUIRE_SOUND_SERVER(server_); // the tools; the server is the test's own
    PrivateSoundServer server;
    QVERIFY(server.start());
    qputenv("PULSE_SERVER", server.address().toLocal8Bit());
    SinkRecorder recorder(server.address());
    QVERIFY2(recorder.start(), qPrintable(recorder.error()));
    ModalBoxes boxes({ModalBoxes::accept()});
    ProgramSetup setup;
    setup.media.audioDrivers = {QStringLiteral("pulseaudio")};
    Form1& f = start(setup);

    f.variete->trigger();
    const double playing = recorder.listen(1000ms);
    QVERIFY2(playing > audible, qPrintable(rms(playing)));
    server.stop();
    f.variete->trigger();
    QTRY_VERIFY(boxes.allAnswered());

    QCOMPARE(boxes.seen().size(), 1);
    QCOMPARE(boxes.seen().first().title, QStringLiteral("Проигрыватель MIDI"));
    qInfo("the box: %s", qPrintable(boxes.seen().first().text));
    QVERIFY2(boxes.seen().first().text.contains(QStringLiteral("Нет вывода звука")),
             qPrintable(boxes.seen().first().text));
    QVERIFY(f.variete->isChecked());
}

QTEST_MAIN(MusicTest)
#include "tst_music.moc"
