// A test file as a spreadsheet table and back. A file built from a test's table must be taken
// by the program as the test itself: the same records as the runner reads them, and the same
// screens, total and result under the program's own press for every answer sequence tried;
// its own table must be the table it was built from. Tables come as spreadsheets write them,
// two of them written by LibreOffice Calc, and one of those is taken through the windows of
// the built program.

#include "csvdialect.h"
#include "support/ansibytes.h"
#include "support/csvreader.h"
#include "support/currentfolder.h"
#include "support/files.h"
#include "support/programonx.h"
#include "support/recordedview.h"
#include "support/xsession.h"
#include "tablereader.h"
#include "tabletotest.h"
#include "tablewriter.h"
#include "testformat.h"
#include "testtotable.h"

#include "platform/files/inputfile.h"
#include "platform/files/sequentialfiles.h"
#include "runner/testpress.h"
#include "testfile/filenumbers.h"
#include "testfile/questioncountfile.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>
#include <functional>
#include <memory>

using namespace orvista;
using namespace orvista::testsupport;

namespace {

// Both paths are string literals that the build passes in as macros and that are joined to a
// suffix at compile time, so neither depends on the current folder, which init() changes before a
// row runs.
const QString fixtures = QStringLiteral(ORVISTA_TEST_DATA "/table");
const QString samplesFolder = QStringLiteral(ORVISTA_SOURCE_DIR "/data/tests");

// Lines of a test file in Windows-1251, each ended by CR LF; written in UTF-8 here.
QByteArray testFile(const QStringList& lines) {
    // The last line gets its CR LF too, so a file ends as a complete line. An empty string in the
    // list becomes an empty line, which the format does not skip.
    return ansi(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// CR LF has to go first: were a lone CR replaced before it, CR LF would turn into two line breaks
// and a text of two lines would compare as three.
QString oneLineBreak(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString number(const FieldValue& value) {
    // Seventeen significant digits tell any two different doubles apart, so 0.1 + 0.2 comes out as
    // 0.30000000000000004 and does not pass for 0.3.
    return QString::number(value.toNumber(), 'g', 17);
}

// The records up to the closing one, down to what a press makes of each: texts as shown
// (a line break in a text, CR LF or LF, is one line break), scores and limits as added up.
QStringList recordsAsTaken(const QString& path) {
    // Each record becomes one string with its kind or texts in front, so that a difference can be
    // reported by record number. What a table does not carry over, such as the quoting of a field,
    // is left out of the comparison.
    QStringList out;
    for (const TestRecord& r : TestFormat::readRecords(path).records) {
        const RecordKind kind = kindOf(r);
        QStringList fields;
        if (kind == RecordKind::Header) {
            fields << QStringLiteral("header");
            // Fields are counted from 1: the marker is field 1 and the five limits are fields 3 to
            // 7. Field 2 is not compared.
            for (int i = 3; i <= 7; ++i)
                fields << number(r.field(i));
        } else if (kind == RecordKind::Closing) {
            fields << QStringLiteral("closing");
            // The four result texts are fields 2 to 5. What follows them in the closing record is
            // not compared.
            for (int i = 2; i <= 5; ++i)
                fields << oneLineBreak(r.field(i).toText());
        } else {
            // Fields 3, 5 and 7 are scores and are compared as numbers, so 2.50 equals 2.5. Fields
            // 1, 2, 4 and 6 are the question and its captions and are compared as texts.
            for (int i = 1; i <= 7; ++i)
                fields << (i % 2 == 1 && i > 1 ? number(r.field(i))
                                               : oneLineBreak(r.field(i).toText()));
        }
        out << fields.join(QLatin1Char('|'));
        // Later records are not looked at here, but recordCount() still counts them, so two files
        // that differ in such records are told apart by their counts.
        if (kind == RecordKind::Closing)
            break;
    }
    return out;
}

// Counts the whole file, with the records after the closing one; -1 stands for a file that does
// not open, a value no real count can have.
int recordCount(const QString& path) {
    OpenStatus status = OpenStatus::Failed;
    const auto in = InputFile::open(path, status, EncodingDetection::Lazy);
    return in ? countRecords(*in) : -1;
}

// One run of the test through the press, as after the chooser's confirmation ("tempa"
// holding its question count): every screen, then the total and the result handed on.
QString taken(const QString& path, const QList<int>& answers) {
    // Files, state and view are made anew for each run, so nothing of one answer sequence is left
    // for the next. "tempa" is the exception: it lies in the current folder, and
    // differenceInTaking() writes it before the first run.
    SequentialFiles files;
    if (files.openInput(FileNumber::test, path) != OpenStatus::Ok)
        return QStringLiteral("(the file does not open)");
    TestState state;
    state.startTest();
    RecordedView view;
    QStringList shown;
    for (const int answer : answers) {
        // The selection is made before the press, because a press takes the answer to the question
        // already on the screen and then shows the next one. The first entry of the answers
        // therefore comes before any question is shown.
        view.select(answer);
        pressCommand8(state, files, view);
        // The view is copied to text after each press, so a difference shows at the screen where
        // it begins and not just in the final result.
        shown << oneLineBreak(view.text) + u'|' + oneLineBreak(view.options[0]) + u'|' +
                     oneLineBreak(view.options[1]) + u'|' + oneLineBreak(view.options[2]) + u'|' +
                     QString::number(view.fillWidth, 'g', 17);
    }
    files.closeAll();
    // An empty score is kept apart from a score of 0. The count of results shown is part of the
    // text, so a result shown twice, or not at all, makes a difference even when the totals agree.
    shown << (state.score.isEmpty() ? QStringLiteral("no score") : number(state.score))
          << QString::number(view.resultsShown) << oneLineBreak(view.clipboard);
    return shown.join(QLatin1Char('\n'));
}

// Empty when the program takes the two files alike; else what differs.
QString differenceInTaking(const QString& original, const QString& built, quint32 seed) {
    // The counts are compared first because what follows leans on them: one "tempa" serves both
    // files, and the length of the answer sequences comes from this number.
    const int records = recordCount(original);
    if (records != recordCount(built))
        return QStringLiteral("records: %1 against %2").arg(records).arg(recordCount(built));
    const QStringList a = recordsAsTaken(original);
    const QStringList b = recordsAsTaken(built);
    // The loop runs to the end of the longer list. QList::value() gives an empty string past the
    // end of the shorter one, so a record that just one file has is reported as a difference and
    // is not read out of range.
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return QStringLiteral("record %1:\n%2\nagainst\n%3")
                .arg(i + 1)
                .arg(a.value(i), b.value(i));
    // "tempa" goes into the current folder, which is why init() has to have set up a temporary one
    // by now. It is written once, since both files have the same number of records.
    SequentialFiles files;
    if (QuestionCountFile::write(files, questionCountOf(records)) == 0)
        return QStringLiteral("\"tempa\" not written");
    // Before every press and one past the end, an option or none: no selection at all, each
    // option throughout, and answers at random.
    const qsizetype presses = records + 2;
    // 28 sequences in all: four with one choice throughout and 24 at random. A file of 5 records
    // gets 7 answers in each.
    QList<QList<int>> sequences;
    for (int option = 0; option <= 3; ++option)
        sequences << QList<int>(presses, option);
    // A fixed seed gives the same answers on each run, so a reported sequence comes up again when
    // the test is repeated.
    QRandomGenerator random(seed);
    for (int s = 0; s < 24; ++s) {
        QList<int> answers;
        for (qsizetype p = 0; p < presses; ++p)
            answers << int(random.bounded(4));
        sequences << answers;
    }
    // Both files get the same sequence, and the two runs are compared as whole texts. The first
    // sequence that differs ends the search and is quoted in the message with both runs.
    for (const QList<int>& answers : sequences) {
        const QString x = taken(original, answers);
        const QString y = taken(built, answers);
        if (x != y) {
            QStringList given;
            for (const int answer : answers)
                given << QString::number(answer);
            return QStringLiteral("answers %1:\n%2\nagainst\n%3").arg(given.join(u' '), x, y);
        }
    }
    return {};
}

// From CSV bytes to the bytes of a test file, in two stages that can each refuse. Problems from
// reading the table are returned at once with no bytes, and testFileOf() is not called on such a
// table; otherwise the problems are those of building the file.
BuiltTest built(const QByteArray& csv, TextEncoding encoding = TextEncoding::Windows1251) {
    const ReadTable read = readTable(readCsv(csv));
    if (!read.problems.isEmpty())
        return {{}, read.problems};
    return testFileOf(read.table, encoding);
}

QString problemsText(const QList<TableProblem>& problems) {
    QStringList out;
    for (const TableProblem& p : problems)
        out << describe(p);
    return out.join(QLatin1Char('\n'));
}

// Lets roundTrip() build in the original's own encoding. That matters for a UTF-8 test holding a
// character such as the arrow, which a Windows-1251 file would have no byte for.
TextEncoding encodingOf(const QString& path) {
    OpenStatus status = OpenStatus::Failed;
    const auto in = InputFile::open(path, status, EncodingDetection::AtOpen);
    return in ? in->encoding() : TextEncoding::Windows1251;
}

// Rows of cells as CSV in a spreadsheet's other choices of separator, line end and encoding.
QByteArray csvOf(const QList<QStringList>& rows, QChar separator, const QString& lineEnd,
                 const char* encoding, bool mark) {
    QString text;
    for (const QStringList& row : rows) {
        QStringList cells;
        // The cell is taken by value because quoting changes it, while the caller's rows are used
        // again for the next variant.
        for (QString cell : row) {
            // Quotes are added just where the chosen separator, a quote or a line feed makes them
            // necessary. So 1,5 is quoted in a table with commas and stays bare in one with
            // semicolons.
            if (cell.contains(separator) || cell.contains(u'"') || cell.contains(u'\n')) {
                cell.replace(QLatin1String("\""), QLatin1String("\"\""));
                cell = u'"' + cell + u'"';
            }
            cells << cell;
        }
        text += cells.join(separator) + lineEnd;
    }
    // The encoding goes by name because Windows-1251 has no entry in QStringConverter's own list.
    // With WriteBom the encoder puts the mark in front of the first text it encodes.
    QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom
                                          : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

// An empty list means that the CSV could not be parsed. The data functions check for it before
// they index into the rows.
QList<QStringList> rowsOf(const QByteArray& csv) {
    const Csv parsed = parseCsv(csv);
    return parsed.error.isEmpty() ? parsed.rows : QList<QStringList>{};
}

// The two-question example of the authors' guide, with a fractional score and a result text
// of two lines.
const QStringList guideExample = {
    QStringLiteral("\"Ответ\",0,6,6,12,12,17"),
    QStringLiteral("\"Первый вопрос?\",\"Вариант 1\",0,\"Вариант 2\",0,\"Вариант 3\",0"),
    QStringLiteral("\"Второй вопрос?\",\"Вариант 1\",2,\"Вариант 2\",1.5,\"Вариант 3\",0"),
    QStringLiteral("\"Вы ответили на все вопросы.\",\"\",0,\"\",1,\"\",2"),
    QStringLiteral("\"Теперь можно нажать Ответ\",\"Результат 1\",\"Результат 2\",\"Результат 3\","
                   "\"Результат 4,\r\nво второй строке\",\"\",\"\"")};

} // namespace

// The samples, the handmade files and the generated ones go through roundTrip(); dialects and
// refusals call built() on tables alone; the command line and the windows are tried on the built
// programs. QTest calls init() and cleanup() around each data row, while a _data function runs
// ahead of its rows and so can rely on files_ but not on folder_.
class TableTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void samples_data();
    void samples();
    void handMadeFiles_data();
    void handMadeFiles();
    void generatedFiles();
    void dialects_data();
    void dialects();
    void refusals_data();
    void refusals();
    void commandLine();
    void calcTableThroughTheWindows_data();
    void calcTableThroughTheWindows();

private:
    // An empty path means that the file was not written. Names are used again from row to row,
    // each time replacing what the previous row left.
    QString put(const QString& name, const QByteArray& bytes) {
        const QString path = files_.filePath(name);
        return writeFile(path, bytes) ? path : QString();
    }
    // The table of the file, the file built from it and that file's table; fails the test
    // where the program would take the built file otherwise than the original.
    void roundTrip(const QString& original, quint32 seed);

    // A plain member, so it exists before the first _data function runs and lasts until the test
    // object goes. The tables made in the data functions need it that early.
    QTemporaryDir files_;
    std::unique_ptr<TemporaryCurrentFolder> folder_; // where the press keeps "tempa"
};

void TableTest::init() {
    // A fresh current folder for each row, so that no "tempa" from the row before can supply a
    // question count.
    folder_ = std::make_unique<TemporaryCurrentFolder>();
    QVERIFY(folder_->isValid());
    QVERIFY(files_.isValid());
}

void TableTest::cleanup() {
    // Let go here and not by the assignment in init(): that would construct the new folder while
    // the old one still stood, and destroy the old one after it.
    folder_.reset();
}

// A failed QVERIFY returns from this function and not from its caller. A caller with more to do
// afterwards has to ask QTest::currentTestFailed().
void TableTest::roundTrip(const QString& original, quint32 seed) {
    const TableOfTest table = tableOfTest(original);
    QVERIFY2(table.readable, qPrintable(table.error));
    const QByteArray csv = tableCsv(table.table);
    // The rebuilt file takes the encoding of the original, so texts beyond Windows-1251 survive
    // the trip.
    const BuiltTest test = built(csv, encodingOf(original));
    QVERIFY2(test.problems.isEmpty(), qPrintable(problemsText(test.problems) + "\n" + csv));
    const QString rebuilt = put(QStringLiteral("built.tst"), test.bytes);
    const QString difference = differenceInTaking(original, rebuilt, seed);
    QVERIFY2(difference.isEmpty(), qPrintable(difference + "\ntable:\n" + csv));
    // Compared byte for byte. The rebuilt file may differ from the original in quoting or line
    // ends, but its table may not differ at all, so a second trip changes nothing more.
    QCOMPARE(tableCsv(tableOfTest(rebuilt).table), csv);
}

void TableTest::samples_data() {
    QTest::addColumn<QString>("name");
    // The row is named after the whole file name, while the column holds the name without its last
    // suffix, from which samples() forms both the .tst and the .csv path.
    for (const QString& name :
         QDir(samplesFolder).entryList({QStringLiteral("*.tst")}, QDir::Files))
        QTest::newRow(qPrintable(name)) << QFileInfo(name).completeBaseName();
}

// Each sample ships with its table, which is what --table makes of it.
void TableTest::samples() {
    QFETCH(QString, name);
    const QString test = QDir(samplesFolder).filePath(name + QStringLiteral(".tst"));
    const TableOfTest table = tableOfTest(test);
    // A sample has to be free of notes: a note tells of something the table could not carry over
    // as it stood.
    QVERIFY(table.notes.isEmpty());
    // A missing .csv reads as empty and so fails the comparison, which makes a sample without its
    // table show up here.
    QCOMPARE(tableCsv(table.table),
             readFile(QDir(samplesFolder).filePath(name + ".csv")).value_or(""));
    roundTrip(test, 1);
}

void TableTest::handMadeFiles_data() {
    QTest::addColumn<QByteArray>("file");
    // What --table says of the file, in part; empty: nothing.
    QTest::addColumn<QString>("note");
    // When the table leaves records out: the file it stands for.
    QTest::addColumn<QByteArray>("standsFor");

    // g[0] is the header, g[1] and g[2] the questions, g[3] the wrap-up and g[4] the closing
    // record. A question's scores stand in the record after it: 2, 1.5 and 0 in g[2] are those of
    // the first question, and 0, 1 and 2 in g[3] those of the second.
    const QStringList& g = guideExample;
    const QString closing = g[4];
    const auto row = [](const char* name, const QStringList& lines, const char* note = "",
                        const QStringList& standsFor = {}) {
        QTest::newRow(name) << testFile(lines) << QString::fromUtf8(note)
                            << (standsFor.isEmpty() ? QByteArray() : testFile(standsFor));
    };
    row("guide example", g);
    // The empty line is a field of its own. Record 3 therefore starts with it, the question text
    // moves to field 2 and the caption «Вариант 1» lands in field 3, where a score is read.
    row("empty line shifts the fields after it", {g[0], g[1], QString(), g[2], g[3], closing},
        "запись 3, поле 3: оценка «Вариант 1» не число");
    // Records are made of seven fields, however these are spread over lines. The closing record is
    // written out anew here because split() knows nothing of quotes and would cut the fourth
    // result text of g[4] at its comma.
    row("one field per line",
        QStringList{g[0], g[1], g[2], g[3],
                    QStringLiteral("\"Теперь можно нажать Ответ\",Итог 1,Итог 2,Итог 3,Итог 4,,")}
            .join(u',')
            .split(u','));
    // Fractions stand in the limits, in a question and in the wrap-up, whose 0.2, 0.05 and 0.125
    // are the scores of the last question. Sums such as 0.1 + 0.2 have to come out with the same
    // last digit from both files.
    row("fractional scores", {QStringLiteral("\"Ответ\",0,0.3,0.3,0.6,0.6,2.75"),
                              QStringLiteral("\"В1\",\"а\",0,\"б\",0,\"в\",0"),
                              QStringLiteral("\"В2\",\"а\",0.1,\"б\",0.25,\"в\",2.5"),
                              QStringLiteral("\"Конец\",,0.2,,0.05,,0.125"), closing});
    // In the guide example the limits pair up, 6 with 6 and 12 with 12, so each band begins where
    // the one before ends. Here 10 and 15 leave a gap and 15 comes before 12, and the table has to
    // keep the numbers as they are without sorting them.
    row("totals between bands and limits out of order",
        {QStringLiteral("\"Ответ\",0,10,15,12,20,30"), g[1], g[2], g[3], closing});
    row("markers that nearly match stay questions",
        {g[0], QStringLiteral("\"ответ\",\"а\",0,\"б\",0,\"в\",0"),
         QStringLiteral("\"Ответ \",\"а\",1,\"б\",2,\"в\",3"), g[3],
         QStringLiteral("\"Теперь можно нажать ответ\",\"1\",\"2\",\"3\",\"4\",,")});
    row("no header", {g[1], g[2], g[3], closing});
    row("no closing record", {g[0], g[1], g[2], g[3]});
    row("header in the middle and twice",
        {g[0], g[1], QStringLiteral("\"Ответ\",0,1,1,2,2,3"), g[2], g[3], closing});
    row("no questions", {g[0], g[3], closing});
    // The first question's record holds the scores for a choice made before anything is on the
    // screen. They belong to no question, yet a press with a selection can count them, so the
    // table has to keep them.
    row("scores before the start",
        {g[0], QStringLiteral("\"В1\",\"а\",1,\"б\",-2,\"в\",0.5"), g[2], g[3], closing});
    // The marker is field 1 and the 0 after it field 2, so the quoted 6 is field 3 and the word
    // beside it field 4, the one the note names.
    row("scores and limits that are texts",
        {QStringLiteral("\"Ответ\",0,\"6\",шесть,12,12,17"), g[1],
         QStringLiteral("\"В2\",\"а\",\"2\",\"б\",два,\"в\",1e3"), g[3], closing},
        "запись 1, поле 4: граница баллов «шесть» не число; в таблице 0");
    row("last record cut short",
        {g[0], g[1], g[2], g[3], QStringLiteral("\"Теперь можно нажать Ответ\",\"Итог 1\"")},
        "запись 5 обрывается концом файла");
    // The original has seven records and its table stands for five. The trip therefore starts from
    // the file without the last two, since the record counts would differ otherwise.
    row("records after the closing record", {g[0], g[1], g[2], g[3], closing, g[2], closing},
        "записи после итоговой (2) в таблицу не вошли", {g[0], g[1], g[2], g[3], closing});
    // Texts that a spreadsheet could take for a formula or a number, that begin with an
    // apostrophe, or that hold quotes, blanks or a line break. Of the last fields, '@г is a
    // caption and +1 stands in field 7, a score, which is why the note complains of it.
    row("texts that need care",
        {g[0], QStringLiteral("\"=ГИПЕРССЫЛКА(1)\",-да,2.50,\"  с пробелами  \",0,\"'=x\",0"),
         QStringLiteral("Он сказал \"нет\"?,\"а; б\",1,\"в\",2,'@г,+1"),
         QStringLiteral("\"Две\r\nстроки\",\"\",0,\"\",1,12,2"), closing},
        "запись 3, поле 7: оценка «+1» не число");
    row("options left out", {g[0], QStringLiteral("\"В1\",\"а\",,\"\",,,"),
                             QStringLiteral("\"В2\",,,,1,,"), g[3], closing});
}

void TableTest::handMadeFiles() {
    QFETCH(QByteArray, file);
    QFETCH(QString, note);
    QFETCH(QByteArray, standsFor);
    const QString original = put(QStringLiteral("original.tst"), file);
    const TableOfTest table = tableOfTest(original);
    // The notes are joined before the search, so the expected words may come from any one of them.
    // A row that expects nothing requires that there are no notes at all.
    QVERIFY2(note.isEmpty() ? table.notes.isEmpty() : table.notes.join(u'\n').contains(note),
             qPrintable(table.notes.join(u'\n')));
    roundTrip(standsFor.isEmpty() ? original : put(QStringLiteral("standsfor.tst"), standsFor), 2);
}

// Test files made at random from the pieces the format is made of, well and badly: texts of
// every kind, scores that are fractions, texts or nothing, records missing, doubled, cut
// short or shifted by an empty line, in either encoding.
void TableTest::generatedFiles() {
    // The pieces are written as they stand in the file, with their own quotes, since the fields
    // are joined by commas without further quoting. Some repeat a marker with a small change,
    // which has to stay an ordinary text.
    const QStringList textPieces = {QStringLiteral("\"Вопрос\""),
                                    QStringLiteral("\"с запятой, внутри\""),
                                    QStringLiteral("\"две\r\nстроки\""),
                                    QStringLiteral("\"одна\nстрока LF\""),
                                    QStringLiteral("\"  пробелы  \""),
                                    QStringLiteral("голый текст"),
                                    QStringLiteral("с \"кавычкой\""),
                                    QStringLiteral("12"),
                                    QStringLiteral("2.50"),
                                    QStringLiteral("\"ответ\""),
                                    QStringLiteral("\"Ответ \""),
                                    QStringLiteral("\"=1+1\""),
                                    QStringLiteral("\"-минус\""),
                                    QStringLiteral("\"'=апостроф\""),
                                    QStringLiteral("\"\""),
                                    QString(),
                                    QStringLiteral("\"а;б\tв\"")};
    const QStringList scores = {QString(),
                                QStringLiteral("0"),
                                QStringLiteral("1"),
                                QStringLiteral("-2"),
                                QStringLiteral("0.5"),
                                QStringLiteral("0.1"),
                                QStringLiteral("2.25"),
                                QStringLiteral("\"12\""),
                                QStringLiteral("abc"),
                                QStringLiteral("100000000000000000000")};
    constexpr int tests = 150;
    for (quint32 seed = 1; seed <= tests; ++seed) {
        // Each test has its own generator, so one seed alone gives the same file again. The draws
        // follow one another in a fixed order: a new draw put between them changes the files that
        // the seeds give.
        QRandomGenerator random(seed);
        const bool utf8 = random.bounded(100) < 20;
        const QStringList texts =
            utf8 ? textPieces +
                       QStringList{QStringLiteral("\"стрелка →, которой в Windows-1251 нет\"")}
                 : textPieces;
        const auto pick = [&](const QStringList& from) {
            return from[qsizetype(random.bounded(quint32(from.size())))];
        };
        const auto chance = [&](int percent) { return int(random.bounded(100)) < percent; };
        // One text and three pairs of caption and score make the seven fields of a record.
        const auto record = [&](const QString& first) {
            QStringList fields{first};
            for (int i = 0; i < 3; ++i)
                fields << pick(texts) << pick(scores);
            return fields;
        };
        const auto header = [&] {
            QStringList fields{QStringLiteral("\"Ответ\""), pick(scores)};
            for (int i = 0; i < 5; ++i)
                fields << pick(scores);
            return fields;
        };
        QList<QStringList> records;
        if (!chance(10))
            records << header();
        const int questions = int(random.bounded(5));
        // One to five records: the loop takes in its upper bound, because the last of them plays
        // the wrap-up and gives the scores of the question before it.
        for (int q = 0; q <= questions; ++q) {
            records << record(pick(texts));
            if (chance(5))
                records << header();
        }
        if (!chance(10)) {
            QStringList closing{QStringLiteral("\"Теперь можно нажать Ответ\"")};
            for (int i = 0; i < 6; ++i)
                closing << pick(texts);
            records << closing;
        }
        QStringList fields;
        for (const QStringList& r : records)
            fields << r.join(u',');
        QString text = fields.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        // The text ends in CR LF, so the search backwards starts three characters from the end to
        // pass over it. In "ab", CR LF, "cd", CR LF, which is 8 characters long, it starts at 5
        // and finds the break at 2. With a single line it gives -1.
        const qsizetype lastLine = text.lastIndexOf(QStringLiteral("\r\n"), text.size() - 3);
        // The search starts at a random place before that break, so it finds one at the latest
        // there, and a second CR LF goes in right behind it. When the break lies inside quotes,
        // the text gains a line and the fields do not shift.
        if (chance(10) && lastLine > 0) // an empty line, before the last record's line
            text.insert(
                text.indexOf(QStringLiteral("\r\n"), qsizetype(random.bounded(quint32(lastLine)))) +
                    2,
                QStringLiteral("\r\n"));
        // Takes off 0 to 19 characters, fewer for a very short text. That can leave a lone CR, a
        // record with fields missing or a quote left open.
        if (chance(10)) // the last record cut short
            text.chop(qsizetype(random.bounded(quint32(std::min<qsizetype>(text.size(), 20)))));
        const QString original =
            put(QStringLiteral("generated.tst"), utf8 ? text.toUtf8() : ansi(text));
        roundTrip(original, seed);
        // Without this check the loop would go on after a failure, as roundTrip() can end just
        // itself. The text is printed because generated.tst is overwritten by the next seed.
        if (QTest::currentTestFailed()) {
            qWarning().noquote() << "generated test" << seed << ":\n" << text;
            return;
        }
    }
}

void TableTest::dialects_data() {
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QByteArray>("standsFor"); // the table it must read as

    const QString example = put(QStringLiteral("example.tst"), testFile(guideExample));
    // The reference for the variants below: whatever the bytes look like, the row expects the same
    // test file as from this table.
    const QByteArray table = tableCsv(tableOfTest(example).table);
    const QList<QStringList> rows = rowsOf(table);
    QVERIFY(!rows.isEmpty());
    const auto variant = [&](const char* name, const QByteArray& bytes) {
        QTest::newRow(name) << bytes << table;
    };
    variant("as written", table);
    // The byte-order mark of UTF-8 is three bytes long.
    variant("without a byte-order mark", table.mid(3));
    // The replacement works on the whole of the bytes, not just on the ends of rows.
    variant("LF alone", QByteArray(table).replace("\r\n", "\n"));
    variant("CR alone", QByteArray(table).replace("\r\n", "\r"));
    variant("Excel under a Russian locale: semicolons, Windows-1251",
            csvOf(rows, u';', QStringLiteral("\r\n"), "windows-1251", false));
    variant("Excel's Unicode text: tabs, UTF-16 with a mark",
            csvOf(rows, u'\t', QStringLiteral("\r\n"), "UTF-16LE", true));
    variant("tabs, UTF-8", csvOf(rows, u'\t', QStringLiteral("\n"), "UTF-8", false));

    // Rearranged as an author might: the text column moved to the end, a column of notes,
    // kinds typed in lower case with blanks about and questions unnumbered, a decimal comma.
    QList<QStringList> edited = rows;
    for (qsizetype i = 0; i < edited.size(); ++i) {
        QStringList& row = edited[i];
        // With the text moved to the end, the other columns slide one place to the left. The table
        // can then be read by the names in its first row, but not by position.
        row.move(1, row.size() - 1);
        row << (i == 0 ? QStringLiteral("Примечание") : QStringLiteral("заметка"));
        if (i == 0)
            continue;
        const bool question = row[0].startsWith(QStringLiteral("Вопрос"));
        // The number goes from the question rows, and the other kinds keep their words in lower
        // case. The first row was passed over above, so the column names are still intact.
        row[0] =
            QStringLiteral("  ") + (question ? QStringLiteral("вопрос") : row[0].toLower()) + u' ';
        // Just the score 1.5 of the example matches. Its comma is also the separator in this
        // variant, so csvOf() puts the cell in quotes.
        for (QString& cell : row)
            cell.replace(QStringLiteral("1.5"), QStringLiteral("1,5"));
    }
    edited[0][0] = QStringLiteral("ЧТО В СТРОКЕ");
    variant("columns moved, a notes column, kinds typed loosely, a decimal comma",
            csvOf(edited, u',', QStringLiteral("\r\n"), "UTF-8", false));

    // The expected table is made afresh from tricky.tst, so the file that Calc saved is compared
    // by the test it builds and not by its own quoting or line ends.
    const QString tricky = QDir(fixtures).filePath(QStringLiteral("tricky.tst"));
    QTest::newRow("a table Calc opened and saved")
        << readFile(QDir(fixtures).filePath(QStringLiteral("tricky-calc.csv"))).value_or("")
        << tableCsv(tableOfTest(tricky).table);
}

// Whatever choices a spreadsheet saved with, the table builds the same test file.
void TableTest::dialects() {
    QFETCH(QByteArray, table);
    QFETCH(QByteArray, standsFor);
    const BuiltTest expected = built(standsFor);
    QVERIFY2(expected.problems.isEmpty(), qPrintable(problemsText(expected.problems)));
    const BuiltTest test = built(table);
    QVERIFY2(test.problems.isEmpty(), qPrintable(problemsText(test.problems)));
    // Compared as decoded text, so that a failure shows Russian letters and not byte values.
    QCOMPARE(decodeAnsi(test.bytes), decodeAnsi(expected.bytes));
}

void TableTest::refusals_data() {
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("problem"); // the first one, with its place

    const QString example = put(QStringLiteral("example.tst"), testFile(guideExample));
    const QList<QStringList> rows = rowsOf(tableCsv(tableOfTest(example).table));
    QVERIFY(rows.size() == 9); // header, limits, two questions, wrap-up, four results
    // Commas, CR LF and a mark throughout, so that the edit is what sets one refused table apart
    // from another.
    const auto utf8 = [](const QList<QStringList>& r) {
        return csvOf(r, u',', QStringLiteral("\r\n"), "UTF-8", true);
    };
    // Each case edits its own copy of the good table. Indices count from 0 and messages from 1
    // with column letters: r[3][6] is row 4, column G. The rows are 0 for the column names, 1 for
    // the limits, 2 and 3 for questions, 4 for the wrap-up and 5 to 8 for the results.
    const auto refused = [&](const char* name, const std::function<void(QList<QStringList>&)>& edit,
                             const char* problem) {
        QList<QStringList> r = rows;
        edit(r);
        QTest::newRow(name) << utf8(r) << QString::fromUtf8(problem);
    };
    // The cell is taken out of each row, so the columns that remain still match their names and
    // the missing one is the sole problem.
    refused(
        "a missing column",
        [](auto& r) {
            for (auto& row : r)
                row.removeAt(5);
        },
        "строка 1: нет столбца «Баллы за вариант 2»");
    refused(
        "a fourth option's column", [](auto& r) { r[0][12] = QStringLiteral("Вариант 4"); },
        "строка 1, столбец M «Вариант 4»: у вопроса ровно три варианта");
    // The row has 13 cells, A to M. The empty one added becomes N and passes without complaint,
    // and the 5 in O is what gets refused.
    refused(
        "a cell beyond the columns", [](auto& r) { r[3] << QString() << QStringLiteral("5"); },
        "строка 4, столбец O: ячейка правее последнего столбца таблицы");
    refused(
        "an option with neither caption nor score", [](auto& r) { r[3][6] = r[3][7] = QString(); },
        "строка 4, столбец G «Вариант 3»: у вопроса три варианта, а у варианта 3 нет ни "
        "подписи, ни баллов");
    refused(
        "a score that is no number", [](auto& r) { r[2][3] = QStringLiteral("два"); },
        "строка 3, столбец D «Баллы за вариант 1»: оценка «два» не число");
    refused(
        "a limit that is no number", [](auto& r) { r[1][9] = QStringLiteral("1e3"); },
        "строка 2, столбец J «Граница 2: результат 2 при сумме от»: граница «1e3» не число");
    refused(
        "a row of unknown kind", [](auto& r) { r[2][0] = QStringLiteral("Вопрс 1"); },
        "строка 3, столбец A «Что в строке»: неизвестно, что это за строка: «Вопрс 1»");
    refused(
        "a row that says nothing of its kind", [](auto& r) { r[2][0] = QString(); },
        "строка 3, столбец A «Что в строке»: не сказано, что это за строка");
    refused(
        "a result beyond the four", [](auto& r) { r[8][0] = QStringLiteral("Результат 5"); },
        "строка 9, столбец A «Что в строке»: неизвестно, что это за строка");
    // There is no row to point at for the missing text, so the message names row 6, where the
    // results begin.
    refused(
        "a result row missing", [](auto& r) { r.removeLast(); },
        "строка 6, столбец A «Что в строке»: нет строки «Результат 4»");
    // Two things are wrong in this table, as «Результат 4» is now missing too. The repeated row
    // has to be reported first.
    refused(
        "a result row twice", [](auto& r) { r[8][0] = QStringLiteral("Результат 3"); },
        "строка 9, столбец A «Что в строке»: строка «Результат 3» уже есть");
    refused(
        "a question after the results", [](auto& r) { r << r[2]; },
        "строка 10, столбец A «Что в строке»: после строк результатов идут только они");
    refused(
        "a question after the wrap-up", [](auto& r) { r.insert(5, r[3]); },
        "строка 6, столбец A «Что в строке»: вопрос после строки «Завершение» (строка 5)");
    // The wrap-up carries no row number once it is gone, so the place given is row 4, that of the
    // last question.
    refused(
        "questions without the wrap-up", [](auto& r) { r.removeAt(4); },
        "строка 4, столбец A «Что в строке»: после последнего вопроса нужна строка "
        "«Завершение»");
    refused(
        "scores on the wrap-up screen", [](auto& r) { r[4][3] = QStringLiteral("1"); },
        "строка 5, столбец D «Баллы за вариант 1»: выбор на экране завершения не "
        "засчитывается");
    refused(
        "a caption in the limits row", [](auto& r) { r[1][2] = QStringLiteral("да"); },
        "строка 2, столбец C «Вариант 1»: в строке «Границы баллов» этот столбец остаётся "
        "пустым");
    // built() writes Windows-1251 unless told otherwise, so the arrow has no place there. The
    // generated tests use the same character in UTF-8 files, where it passes.
    refused(
        "a text Windows-1251 cannot hold", [](auto& r) { r[2][1] = QStringLiteral("Да → нет"); },
        "строка 3, столбец B «Текст»: в кодировке Windows-1251 нет знака «→» (U+2192)");
    // csvOf() doubles the quotes, so the CSV itself reads well. It is the test file that has no
    // way to hold this text.
    refused(
        "a quote with a comma", [](auto& r) { r[3][2] = QStringLiteral("\"да\", конечно"); },
        "строка 4, столбец C «Вариант 1»: кавычку \" файл теста может хранить только");
    refused(
        "a question the program takes for the header",
        [](auto& r) { r[2][1] = QStringLiteral("Ответ"); },
        "строка 3, столбец B «Текст»: текст «Ответ» программа примет не за вопрос, а за "
        "заголовок");
    // The place is counted in table rows, not in lines of text: the fourth result has a line break
    // inside, so the open quote stands on the 11th line but in row 10.
    QTest::newRow("a quote left open")
        << QByteArray(utf8(rows)).append("\"конец") << QStringLiteral("строка 10: кавычка");
    QTest::newRow("nothing but the header")
        << utf8(rows.mid(0, 1)) << QStringLiteral("в таблице нет ни одной строки");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("таблица пуста");
}

// A table that cannot become a test file is refused with the place of each problem.
void TableTest::refusals() {
    QFETCH(QByteArray, table);
    QFETCH(QString, problem);
    const BuiltTest test = built(table);
    QVERIFY(!test.problems.isEmpty());
    QVERIFY(test.bytes.isEmpty());
    // Just the start is compared, so the expected words may leave out the end of a message.
    // Problems after the first are not checked.
    QVERIFY2(describe(test.problems.first()).startsWith(problem),
             qPrintable(problemsText(test.problems)));
}

void TableTest::commandLine() {
    const QString tool = QStringLiteral(ORVISTA_PROGRAM_DIR "/orvista-check");
    // Gives the exit code, or -1 when the tool does not start, does not finish within 30 seconds
    // or crashes. Output is fetched just for the pointers given, and with an early -1 they keep
    // what an earlier run put there.
    const auto run = [&](const QStringList& arguments, QString* out = nullptr,
                         QString* err = nullptr) {
        QProcess p;
        p.start(tool, arguments);
        if (!p.waitForFinished(30000))
            return -1;
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    QTemporaryDir own;
    const QString example = QDir(own.path()).filePath(QStringLiteral("example.tst"));
    QVERIFY(writeFile(example, testFile(guideExample)));
    const QString table = QDir(own.path()).filePath(QStringLiteral("example.csv"));
    const QString test = QDir(own.path()).filePath(QStringLiteral("built.tst"));
    QString out, err;

    QCOMPARE(run({QStringLiteral("--table"), table, example}), 0);
    const QByteArray written = readFile(table).value_or("");
    QCOMPARE(written, tableCsv(tableOfTest(example).table));
    // Never over an existing file, unless told.
    QVERIFY(writeFile(table, "edited"));
    // Status 2 stands for a refusal. The table was overwritten with "edited" beforehand, so the
    // comparison below proves that the refused run left the file alone.
    QCOMPARE(run({QStringLiteral("--table"), table, example}, nullptr, &err), 2);
    QVERIFY2(err.contains(QStringLiteral("--force")), qPrintable(err));
    QCOMPARE(readFile(table).value_or(""), QByteArray("edited"));
    QCOMPARE(run({QStringLiteral("--force"), QStringLiteral("--table"), table, example}), 0);
    QCOMPARE(readFile(table).value_or(""), written);

    // Windows-1251 by default, checked as the check would, with its report and exit status.
    const int status =
        run({QStringLiteral("--from-table"), table, QStringLiteral("--write"), test}, &out);
    // The two fallbacks differ, so two missing files cannot pass for equal. The built file has to
    // match the example byte for byte, quotes and line ends included.
    QCOMPARE(readFile(test).value_or(""), readFile(example).value_or("x"));
    QString check;
    // The status is not given as a number but compared with a plain check of the built file, so
    // the two ways of calling the tool have to agree.
    QCOMPARE(status, run({test}, &check));
    QCOMPARE(out, check);
    QVERIFY(out.contains(QStringLiteral("при случайных ответах")));
    QCOMPARE(run({QStringLiteral("--from-table"), table, QStringLiteral("--write"), test}, nullptr,
                 &err),
             2);
    QCOMPARE(
        run({QStringLiteral("--from-table"), table, QStringLiteral("--write"), test,
             QStringLiteral("--encoding"), QStringLiteral("utf-8"), QStringLiteral("--force")}),
        status);
    // The example's text encoded by Qt has no byte-order mark, so the equality also says that the
    // tool writes none.
    QCOMPARE(readFile(test).value_or(""), decodeAnsi(readFile(example).value_or("")).toUtf8());

    // Findings make the status 1; a refused table writes nothing and says where.
    QByteArray nearMarker = written;
    // In lower case the word is not the header marker, so the table is accepted and the report
    // merely warns. With the exact word, as in the refusals, the table would be turned down with
    // status 2.
    nearMarker.replace("Первый вопрос?", "ответ");
    QVERIFY(writeFile(table, nearMarker));
    QCOMPARE(run({QStringLiteral("--from-table"), table, QStringLiteral("--write"), test,
                  QStringLiteral("--force")},
                 &out),
             1);
    QVERIFY2(out.contains(QStringLiteral("похоже на метку")), qPrintable(out));
    QByteArray broken = written;
    // The commas around the number make sure that a whole cell is replaced. The score belongs to
    // the first question, which is row 3 of the table, after the column names and the limits.
    broken.replace(",1.5,", ",полтора,");
    QVERIFY(writeFile(table, broken));
    // The file from the runs above has to go first, or its presence at the end would say nothing
    // about this run.
    QVERIFY(QFile::remove(test));
    QCOMPARE(
        run({QStringLiteral("--from-table"), table, QStringLiteral("--write"), test}, &out, &err),
        2);
    QVERIFY2(err.contains(QStringLiteral("строка 3, столбец F «Баллы за вариант 2»: оценка "
                                         "«полтора» не число")),
             qPrintable(err));
    QVERIFY(!QFile::exists(test));
    QVERIFY(out.isEmpty());

    // An empty file has an empty table, which builds nothing: said, with status 1.
    const QString empty = QDir(own.path()).filePath(QStringLiteral("empty.tst"));
    QVERIFY(writeFile(empty, ""));
    QCOMPARE(run({QStringLiteral("--force"), QStringLiteral("--table"), table, empty}, &out), 1);
    QVERIFY2(out.contains(QStringLiteral("нет ни одной записи")), qPrintable(out));

    // A table and a test that are one file.
    QCOMPARE(run({QStringLiteral("--force"), QStringLiteral("--table"), example, example}, nullptr,
                 &err),
             2);
    // --force permits overwriting, but not overwriting the very file that is being read.
    QCOMPARE(readFile(example).value_or(""), testFile(guideExample));
    // --from-table without --write names no place for the test, which is refused as well.
    QCOMPARE(run({QStringLiteral("--from-table"), table}, nullptr, &err), 2);
}

void TableTest::calcTableThroughTheWindows_data() {
    // The bands follow from the limits: 3.5 lies from 2 up to 4, which is the second result, and 7
    // is past the last limit, 6, which is the fourth. The line break in the second text checks
    // that a cell of two lines comes through to the clipboard.
    QTest::addColumn<QString>("keys");   // the option picked for each question
    QTest::addColumn<QString>("result"); // the result text the table's scores give
    // Limits 2, 2, 4, 4, 6; the questions score 2/1/0, 2/0.5/0 and 3/1.5/0.
    QTest::newRow("0 + 0.5 + 3 = 3.5") << QStringLiteral("321")
                                       << QStringLiteral("Усталость заметна, но силы есть. "
                                                         "Берегите сон.");
    QTest::newRow("2 + 2 + 3 = 7")
        << QStringLiteral("111") << QStringLiteral("Вы полны сил!\nТак держать.");
}

// A table written in LibreOffice Calc and saved as CSV with its default choices (UTF-8
// without a mark, commas, LF, a decimal comma under a Russian locale, the author's notes in a
// column of their own) builds a test that the program takes to the result its scores give.
// The table was made from handmade.fods beside it: LC_ALL=ru_RU.UTF-8 soffice --headless
// --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' handmade.fods.
void TableTest::calcTableThroughTheWindows() {
    QFETCH(QString, keys);
    QFETCH(QString, result);
    const QByteArray calc =
        readFile(QDir(fixtures).filePath(QStringLiteral("handmade.csv"))).value_or("");
    // Checks the fixture and not the program: a file saved again with a mark, with CR LF or with a
    // decimal point would no longer try what this test is for.
    QVERIFY(!calc.startsWith(utf8Bom) && !calc.contains('\r') && calc.contains("\"0,5\""));
    const BuiltTest test = built(calc);
    QVERIFY2(test.problems.isEmpty(), qPrintable(problemsText(test.problems)));

    // The table has been read and built by this point, so that half of the test does its work
    // before the X tools are asked for.
    ORVISTA_REQUIRE_TOOLS(xTools());
    XSession x;
    QVERIFY2(x.start(), qPrintable(x.error()));
    ProgramOnX program(x);
    // Written before the program starts, so the test is already in its folder when the chooser
    // opens.
    QVERIFY(writeFile(QDir(program.folder()).filePath(QStringLiteral("handmade.tst")), test.bytes));
    QVERIFY2(program.start(), qPrintable(program.error()));
    QVERIFY(program.pickAndConfirm(program.openChooser()));
    // Keys sent before the main window has the keyboard would be lost or go elsewhere, and the
    // answers would then be off by one question.
    QVERIFY(program.waitForKeyboard(program.mainWindow()));
    x.key(QStringLiteral("Return")); // the header and question 1
    // Two keys for each question: the digit selects the option, and Return presses the button that
    // counts it and brings up the next screen.
    for (const QChar option : keys) {
        x.key(QString(option));
        x.key(QStringLiteral("Return"));
    }
    x.key(QStringLiteral("Return")); // from the wrap-up to the result
    QVERIFY2(x.waitForWindow(ProgramOnX::resultsTitle()), qPrintable(program.report()));
    QString shown;
    // The window may appear before the clipboard is filled, so the text is asked for again until
    // there is some.
    QVERIFY(waitUntil([&] {
        shown = x.selection(QStringLiteral("clipboard"));
        return !shown.isEmpty();
    }));
    QCOMPARE(oneLineBreak(shown), result);
}

// A core application is enough even for the test with windows, as these belong to the program
// under test, which gets its keys through the X session.
QTEST_GUILESS_MAIN(TableTest)
#include "tst_table.moc"
