// What a blind person hears taking a test with the keyboard alone: the built program on a
// private display and accessibility bus, the real screen reader (Orca) speaking through
// speech-dispatcher, and what it said read back from the speech log, step by step: the
// menus, the chooser with the question count, every question with its first option, every
// choice, the question box read whole, the wrap-up and the result.

#include "platform/files/inputfile.h"
#include "support/accessibilitybus.h"
#include "support/programonx.h"
#include "support/screenreader.h"
#include "support/xsession.h"
#include "testfile/scorebands.h"
#include "testfile/testrecord.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace orvista;
using namespace orvista::testsupport;

namespace {

// A sample whose first question wraps in the question box.
const QString sampleName = QStringLiteral("stress.tst");
const QString samplePath = QStringLiteral(ORVISTA_SOURCE_DIR "/data/tests/stress.tst");

struct Screen {
    QString text;
    QStringList captions;
};

// The sample as the program's reader takes it: its screens, and the result that answers
// give, by the file's own scores and bands.
struct Sample {
    QList<TestRecord> records; // header, questions, wrap-up, closing
    QList<Screen> questions;
    QString wrapUp;

    // Answers are 1 to 3, one per question.
    QString resultFor(const QList<int>& answers) const {
        const TestRecord& header = records.first();
        const ScoreBands bands{header.field(3).toNumber(), header.field(4).toNumber(),
                               header.field(5).toNumber(), header.field(6).toNumber(),
                               header.field(7).toNumber()};
        double score = 0;
        // The scores of question i stand in the record after it.
        for (qsizetype i = 0; i < answers.size(); ++i)
            score += records[i + 2].field(1 + 2 * answers[i]).toNumber();
        const int band = selectedResult(score, bands);
        return band == 0 ? closingMarker : records.last().field(1 + band).toText();
    }
};

std::optional<Sample> readSample() {
    OpenStatus status = OpenStatus::Ok;
    auto in = InputFile::open(samplePath, status, EncodingDetection::AtOpen);
    if (!in)
        return std::nullopt;
    Sample sample;
    TestRecord record;
    while (!in->atEnd() && readRecord(*in, record))
        sample.records << record;
    for (const TestRecord& r : sample.records) {
        if (kindOf(r) == RecordKind::QuestionOrWrapUp)
            sample.questions << Screen{
                r.field(1).toText(),
                {r.field(2).toText(), r.field(4).toText(), r.field(6).toText()}};
    }
    if (sample.records.size() < 4 || kindOf(sample.records.last()) != RecordKind::Closing)
        return std::nullopt;
    sample.wrapUp = sample.questions.takeLast().text;
    return sample;
}

} // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT
private slots:
    void testTakeSampleByKeyboard();

private:
    // Presses the keys, then waits until Orca has said the texts, in order; false with
    // failure_ when it has not.
    bool says(const QString& keys, const QStringList& texts);
    // The key with Alt held, as a hand presses it: Alt first, the key once the reader has
    // had Alt. Qt hands each key to the reader before it acts on it, but an access key acts
    // at once, so an Alt pressed together with it would come after the menu it opened.
    bool saysWithAlt(const QString& key, const QStringList& texts);

    XSession* x_ = nullptr;
    ScreenReader* reader_ = nullptr;
    QString failure_;
};

bool ScreenReaderTest::says(const QString& keys, const QStringList& texts) {
    const qsizetype mark = reader_->spoken().size();
    for (const QString& key : keys.split(QLatin1Char(' ')))
        x_->key(key);
    if (reader_->waitToHear(texts, mark))
        return true;
    failure_ = QStringLiteral("after %1 Orca did not say: %2\n%3")
                   .arg(keys, texts.join(QStringLiteral(" / ")), reader_->report(mark));
    return false;
}

bool ScreenReaderTest::saysWithAlt(const QString& key, const QStringList& texts) {
    const QString alt = QStringLiteral("Alt_L");
    const qsizetype mark = reader_->spoken().size();
    x_->run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), alt});
    const bool pressed = reader_->waitToHear({QStringLiteral("left alt")}, mark);
    const bool heard = pressed && says(key, texts);
    x_->run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), alt});
    if (!pressed)
        failure_ = QStringLiteral("Orca did not hear Alt\n") + reader_->report(mark);
    return heard;
}

void ScreenReaderTest::testTakeSampleByKeyboard() {
    ORVISTA_REQUIRE_TOOLS(screenReaderTools());
    const std::optional<Sample> sample = readSample();
    QVERIFY2(sample && sample->questions.size() >= 3, "the sample test cannot be read");

    XSession x;
    QVERIFY2(x.start(), qPrintable(x.error()));
    AccessibilityBus bus(x);
    QVERIFY2(bus.start(), qPrintable(bus.error()));
    ScreenReader reader(bus);
    QVERIFY2(reader.start(), qPrintable(reader.error()));
    x_ = &x;
    reader_ = &reader;

    // The keyboard of the program's users, with the letters of its access keys on it.
    QVERIFY2(x.run(QStringLiteral("setxkbmap"), {QStringLiteral("ru")}).ok,
             "the display's keyboard cannot be made Russian");
    ProgramOnX program(x);
    QVERIFY(QFile::copy(samplePath, QDir(program.folder()).filePath(sampleName)));
    // Without Qt's accessibility switch: the running reader turns it on.
    const qsizetype atStart = reader.spoken().size();
    QVERIFY2(program.start(bus.environment()), qPrintable(program.error()));
    QVERIFY2(reader.waitToHear({QStringLiteral("Программа оболочка"),
                                QStringLiteral("Открыть файл теста push button")},
                               atStart),
             qPrintable(reader.report(atStart)));

    // The menus, from the keyboard: F10 opens the first, an access key its own; Escape
    // goes back to the menu bar, then to the window. Each key waits until the one before
    // has been heard, as a listener does.
    const QString back = QStringLiteral("Открыть файл теста push button");
    QVERIFY2(says(QStringLiteral("F10"), {QStringLiteral("Файл")}), qPrintable(failure_));
    QVERIFY2(says(QStringLiteral("Down"), {QStringLiteral("Открыть файл теста")}),
             qPrintable(failure_));
    QVERIFY2(says(QStringLiteral("Escape"), {QStringLiteral("Файл")}), qPrintable(failure_));
    QVERIFY2(says(QStringLiteral("Escape"), {back}), qPrintable(failure_));
    QVERIFY2(saysWithAlt(QStringLiteral("Cyrillic_o"), {QStringLiteral("Цвета")}),
             qPrintable(failure_));
    QVERIFY2(says(QStringLiteral("Escape"), {QStringLiteral("Опции")}), qPrintable(failure_));
    QVERIFY2(says(QStringLiteral("Escape"), {back}), qPrintable(failure_));

    // The chooser names its lists and what stands under the keyboard in each: the open
    // folder, the test; a pick says its count, Enter takes the test.
    QVERIFY2(
        says(QStringLiteral("space"), {QStringLiteral("Загрузка тестов"), QStringLiteral("Папки"),
                                       QFileInfo(program.folder()).fileName()}),
        qPrintable(failure_));
    QVERIFY2(says(QStringLiteral("Tab"), {QStringLiteral("Тесты"), sampleName}),
             qPrintable(failure_));
    QVERIFY2(says(QStringLiteral("space"),
                  {sampleName, QStringLiteral("Вопросов %1").arg(sample->questions.size())}),
             qPrintable(failure_));
    QVERIFY2(says(QStringLiteral("Return"), {QStringLiteral("Начать тестирование push button")}),
             qPrintable(failure_));

    // Each screen: the question, then the first option, not yet chosen. Each choice by its
    // digit: the option and "selected", also for the option the keyboard is on already.
    const QList<int> answers = [&] {
        QList<int> list;
        for (qsizetype i = 0; i < sample->questions.size(); ++i)
            list << static_cast<int>(i % 3) + 1;
        return list;
    }();
    const auto firstOption = [](const Screen& s) {
        return s.captions.first() + QStringLiteral(" not selected");
    };
    QVERIFY2(says(QStringLiteral("Return"),
                  {sample->questions.first().text, firstOption(sample->questions.first())}),
             qPrintable(failure_));
    for (qsizetype i = 0; i < sample->questions.size(); ++i) {
        const Screen& question = sample->questions[i];
        const QString digit = QString::number(answers[i]);
        if (i == 0) {
            // The question box: reached by Shift+Tab and read whole, and the digit answers
            // there as well.
            QVERIFY2(says(QStringLiteral("shift+Tab"), {QStringLiteral("Вопрос"), question.text}),
                     qPrintable(failure_));
        }
        QVERIFY2(says(digit, {question.captions[answers[i] - 1] + QStringLiteral(" selected")}),
                 qPrintable(failure_));
        if (i + 1 < sample->questions.size()) {
            const Screen& next = sample->questions[i + 1];
            QVERIFY2(says(QStringLiteral("Return"), {next.text, firstOption(next)}),
                     qPrintable(failure_));
        }
    }
    QVERIFY2(says(QStringLiteral("Return"), {QStringLiteral("Вопрос"), sample->wrapUp}),
             qPrintable(failure_));

    // The result, read whole as the window opens; its menus open with F10 as well.
    QVERIFY2(says(QStringLiteral("Return"), {QStringLiteral("Ответ"), QStringLiteral("Результат"),
                                             sample->resultFor(answers)}),
             qPrintable(failure_));
    QVERIFY2(says(QStringLiteral("F10"), {QStringLiteral("Редактирование")}), qPrintable(failure_));
    QVERIFY2(program.isRunning(), qPrintable(program.report()));
}

QTEST_GUILESS_MAIN(ScreenReaderTest)
#include "tst_screenreader.moc"
