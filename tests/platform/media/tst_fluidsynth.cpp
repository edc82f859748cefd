// FluidSynth is opened on the first Play, not with the program, and a library that cannot
// be used says why instead of failing later.

#include "platform/media/fluidsynthlibrary.h"
#include "platform/media/mediacommands.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orvista;

namespace {

const QString programDir = QStringLiteral(ORVISTA_PROGRAM_DIR);

bool fluidSynthMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libfluidsynth");
}

} // namespace

class FluidSynthTest : public QObject {
    Q_OBJECT
private slots:
    void loadedByTheFirstPlayOnly();
    void unusableLibrary_data();
    void unusableLibrary();
};

// Also what keeps the library out of the program's start: nothing before a Play that gets
// as far as playing may map it.
void FluidSynthTest::loadedByTheFirstPlayOnly() {
    QVERIFY(!fluidSynthMapped());
    QTemporaryDir wavs;
    MediaOptions options;
    options.output = MediaOutput::WavRender;
    options.wavFolder = wavs.path();
    MediaCommands media(options);
    QStringList errors;
    media.reportError = [&](const QString& text) { errors << text; };

    const QString tune = programDir + QStringLiteral("/mus.mid");
    QVERIFY(media.execute(QStringLiteral("Stop ") + tune));
    QVERIFY(!media.execute(QStringLiteral("Play ") + programDir + QStringLiteral("/none.mid")));
    QCOMPARE(errors.size(), 1);
    QVERIFY(!fluidSynthMapped());

    QVERIFY2(media.execute(QStringLiteral("Play ") + tune), qPrintable(errors.join('\n')));
    QVERIFY(fluidSynthMapped());
    QVERIFY(media.testSeam().isPlaying(tune));
}

void FluidSynthTest::unusableLibrary_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QStringLiteral("libfluidsynth-none.so.0")
                             << QStringLiteral("Не удаётся загрузить библиотеку FluidSynth");
    QTest::newRow("not FluidSynth")
        << QStringLiteral("libm.so.6") << QStringLiteral("нет функции new_fluid_settings");
}

void FluidSynthTest::unusableLibrary() {
    QFETCH(QString, fileName);
    QFETCH(QString, reason);
    QString error;
    QVERIFY(!FluidSynthLibrary::load(fileName, error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

QTEST_GUILESS_MAIN(FluidSynthTest)
#include "tst_fluidsynth.moc"
