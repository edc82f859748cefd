// Records of seven fields: their kinds, reading and counting, the records of a whole test, and
// which record scores which answer.

#include "support/ansibytes.h"
#include "support/fieldbrief.h"
#include "support/files.h"
#include "support/inputfilebytes.h"

#include "platform/files/inputfile.h"
#include "platform/files/sequentialfiles.h"
#include "testfile/fieldreader.h"
#include "testfile/testrecord.h"

#include <QRandomGenerator>
#include <QTest>

using namespace orvista;
using namespace orvista::testsupport;

namespace {

// Turns a record into strings in field order, so that QCOMPARE can check all seven fields, kinds
// included, in one step.
QStringList briefs(const TestRecord& record) {
    QStringList out;
    for (const FieldValue& value : record.fields)
        out << brief(value);
    return out;
}

// Records read one after another until the end of the file, the last one possibly short.
QList<QStringList> readRecords(InputFile& in) {
    QList<QStringList> records;
    while (!in.atEnd()) {
        // A new record for each pass keeps a short last one from showing fields of the record
        // before it. The result of readRecord is not needed: a record cut short is still added, as
        // countRecords counts it too.
        TestRecord record;
        readRecord(in, record);
        records << briefs(record);
    }
    return records;
}

// Writes the numbers 1 to count, with CR LF after each seventh and a comma after the others.
// fields(38) thus ends in "38,", and as a comma at the end of the file starts no field, it has
// exactly 38.
QByteArray fields(int count) {
    QByteArray out;
    for (int i = 1; i <= count; ++i)
        out += QByteArray::number(i) + (i % 7 == 0 ? "\r\n" : ",");
    return out;
}

// Gives every field a known text, so that a later read shows which fields it replaced and which it
// left alone.
TestRecord filledWith(const QString& text) {
    TestRecord record;
    for (FieldValue& value : record.fields)
        value = FieldValue::text(text);
    return record;
}

} // namespace

// The tests build on two rules of the format: seven fields make a record wherever the lines break,
// and a last record with fewer fields still counts as one.
class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void layoutsReadAlike();
    void emptyLineShiftsFields();
    void kinds_data();
    void kinds();
    void counts_data();
    void counts();
    void cutShortRecordKeepsOldFields();
    void sums_data();
    void sums();
    void exampleTestRecords();
    void largeFile();
    void scoreShift_data();
    void scoreShift();

private:
    QTemporaryDir dir_;
};

void TestRecords::layoutsReadAlike() {
    const QByteArray oneLine = ansi(QStringLiteral("\"Вопрос, первый\",Да,1,\"Нет\",2,,3\r\n"));
    const QByteArray onePerLine =
        ansi(QStringLiteral("\"Вопрос, первый\"\r\nДа\r\n1\r\n\"Нет\"\r\n2\r\n\r\n3\r\n"));
    // All separators in one input: blanks around the quotes, LF, CR, and no line end at the close.
    // In "2,\n3" the comma ends the fifth field and the LF ends an empty sixth.
    const QByteArray mixed = ansi(QStringLiteral("  \"Вопрос, первый\" ,Да\n1,\"Нет\"\r2,\n3"));
    const QStringList expected{"T Вопрос, первый", "T Да", "N 1", "T Нет", "N 2", "E", "N 3"};
    for (const QByteArray& input : {oneLine, onePerLine, mixed}) {
        auto in = openBytes(dir_, input);
        // The comparison is with a list of one record, so a stray eighth field would fail it as
        // well.
        QCOMPARE(readRecords(*in), QList<QStringList>{expected});
    }
}

// The empty line is a field of its own and pushes all later ones back by one. The 14 numbers
// become 15 fields, two full records and one left over, so 7 opens the second record and 14 stands
// alone in the third.
void TestRecords::emptyLineShiftsFields() {
    auto in = openBytes(dir_, "1,2\r\n\r\n3,4,5,6,7\r\n8,9,10,11,12,13,14\r\n");
    // One record read into again and again, as the runner does: the last read stops after
    // one field, and the other six keep what the read before left there.
    const QList<QStringList> expected{
        {"N 1", "N 2", "E", "N 3", "N 4", "N 5", "N 6"},
        {"N 7", "N 8", "N 9", "N 10", "N 11", "N 12", "N 13"},
        {"N 14", "N 8", "N 9", "N 10", "N 11", "N 12", "N 13"},
    };
    QList<QStringList> records;
    // Declared outside the loop on purpose, unlike in readRecords: the leftovers in the third
    // record are what is being tested.
    TestRecord record;
    while (!in->atEnd()) {
        readRecord(*in, record);
        records << briefs(record);
    }
    QCOMPARE(records, expected);
}

void TestRecords::kinds_data() {
    QTest::addColumn<QString>("field1");
    QTest::addColumn<int>("kind");

    // The kinds travel as int because QFETCH must name the very type given to addColumn.
    const int header = int(RecordKind::Header);
    const int closing = int(RecordKind::Closing);
    const int question = int(RecordKind::QuestionOrWrapUp);
    QTest::newRow("header") << QStringLiteral("\"Ответ\"") << header;
    QTest::newRow("header unquoted") << QStringLiteral("Ответ") << header;
    // Blanks outside the quotes are no part of the field's value, so this is still the header. The
    // next row has its blank inside the quotes, where it counts and spoils the match.
    QTest::newRow("header, blanks outside quotes") << QStringLiteral("  \"Ответ\"  ") << header;
    QTest::newRow("blank inside quotes") << QStringLiteral("\"Ответ \"") << question;
    QTest::newRow("lower case") << QStringLiteral("\"ответ\"") << question;
    QTest::newRow("closing") << QStringLiteral("\"Теперь можно нажать Ответ\"") << closing;
    QTest::newRow("closing, lower case")
        << QStringLiteral("\"Теперь можно нажать ответ\"") << question;
    QTest::newRow("closing, two blanks")
        << QStringLiteral("\"Теперь  можно нажать Ответ\"") << question;
    QTest::newRow("number") << QStringLiteral("0") << question;
    QTest::newRow("as long as the header") << QStringLiteral("Вопрос") << question;
    QTest::newRow("empty") << QString() << question;
}

void TestRecords::kinds() {
    QFETCH(QString, field1);
    QFETCH(int, kind);

    // The field is tried in both encodings, since the match must hold for the text and not for one
    // set of bytes.
    for (const QByteArray& input : {ansi(field1), field1.toUtf8()}) {
        // Six more fields make the record complete, without which readRecord would return false.
        // The raw check below reads just the first field and needs only a separator after it.
        auto in = openBytes(dir_, input + ",0,10,10,20,20,30\r\n");
        TestRecord record;
        QVERIFY(readRecord(*in, record));
        QCOMPARE(int(kindOf(record)), kind);
        // The checker's way, by the field's bytes, finds the same.
        auto again = openBytes(dir_, input + ",0\r\n");
        RawField raw;
        QVERIFY(readRawField(*again, raw));
        QCOMPARE(int(kindOfField(raw, *again)), kind);
    }
}

// A count of -1 stands for "not known beforehand": such a row checks only that counting and
// reading agree.
void TestRecords::counts_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("records");

    QTest::newRow("empty file") << QByteArray() << 0;
    QTest::newRow("7 x 5 fields") << fields(35) << 5;
    // 38 fields are five full records and three fields over, and the part record counts as a
    // sixth.
    QTest::newRow("7 x 5 + 3 fields") << fields(38) << 6;
    QTest::newRow("one field") << QByteArray("x") << 1;
    // Without its last CR LF the file still has 35 fields, as the end of the file ends the last
    // one.
    QTest::newRow("no final line end") << fields(35).chopped(2) << 5;
    // The extra line end is field 36, which is enough to start a sixth record.
    QTest::newRow("empty line after the last record") << fields(35) + "\r\n" << 6;
    // Fifteen line ends are fifteen empty fields: two records and one field over, so three.
    QTest::newRow("only line ends") << QByteArray("\r\n").repeated(15) << 3;
    QTest::newRow("only commas") << QByteArray(14, ',') << 2;
    // The open quote swallows all 30 numbers with their commas and line ends as one text. That is
    // field eight, the first of a second record.
    QTest::newRow("quote never closes") << fields(7) + "\"" + fields(30) << 2;

    // Arbitrary bytes, NULs and stray quotes among them: the counts follow the same rules.
    QRandomGenerator random(20240607);
    // The seed is fixed, so every run tests the same bytes and a failure can be repeated.
    QByteArray binary(64 * 1024, Qt::Uninitialized);
    for (char& c : binary) {
        const quint32 r = random.bounded(256);
        // Of 256 values, 8 give NUL, 4 a quote, 8 a comma and 4 an LF; from 24 up the byte is r
        // itself, which adds a few more quotes and commas. CR does not occur, as 13 falls in the
        // comma's range.
        c = r < 8 ? '\0' : r < 12 ? '"' : r < 20 ? ',' : r < 24 ? '\n' : static_cast<char>(r);
    }
    QTest::newRow("binary") << binary << -1;
}

void TestRecords::counts() {
    QFETCH(QByteArray, input);
    QFETCH(int, records);

    auto in = openBytes(dir_, input, InputFile::defaultBufferSize, EncodingDetection::Lazy);
    const int counted = countRecords(*in);
    auto again = openBytes(dir_, input);
    const int read = int(readRecords(*again).size());
    QCOMPARE(counted, read);
    if (records >= 0) {
        QCOMPARE(counted, records);
        // A test has three records that are not questions: the header, the wrap-up and the closing
        // one. The subtraction is not held at zero, so an empty file gives -3.
        QCOMPARE(questionCountOf(counted), records - 3);
    }
}

void TestRecords::cutShortRecordKeepsOldFields() {
    auto in = openBytes(dir_, "\"a\",2,c\r\n");
    TestRecord record = filledWith(QStringLiteral("old"));
    // The file ends after three of seven fields, so the read returns false although it did replace
    // those three. A false result therefore doesn't mean that the record is unchanged.
    QVERIFY(!readRecord(*in, record));
    QCOMPARE(briefs(record),
             (QStringList{"T a", "N 2", "T c", "T old", "T old", "T old", "T old"}));

    // At the very end nothing is read and nothing changes.
    QVERIFY(!readRecord(*in, record));
    QCOMPARE(record.field(1).toText(), QStringLiteral("a"));

    SequentialFiles files;
    TestRecord untouched = filledWith(QStringLiteral("old"));
    // No file is open under number 1. This form of readRecord then returns false and leaves the
    // record alone.
    QVERIFY(!readRecord(files, 1, untouched));
    QCOMPARE(untouched.field(1).toText(), QStringLiteral("old"));
}

void TestRecords::sums_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<double>("sum");

    QTest::newRow("numbers") << QByteArray("2,3.5,-1") << 4.5;
    QTest::newRow("empty counts as 0") << QByteArray("2,,3") << 5.0;
    // Quotes make "12" a text, but adding goes by what the text spells: 12 + 1 = 13.
    QTest::newRow("quoted number counts") << QByteArray("\"12\",1") << 13.0;
    QTest::newRow("quoted number with blanks") << QByteArray("\" 12 \",1") << 13.0;
    // Four fields, as the comma in "1,5" is quoted. The first three don't have the form of a
    // number and add 0 each, which leaves the final 1.
    QTest::newRow("other text counts as 0") << QByteArray("abc,1e3,\"1,5\",1") << 1.0;
}

void TestRecords::sums() {
    QFETCH(QByteArray, input);
    QFETCH(double, sum);

    auto in = openBytes(dir_, input);
    FieldValue total;
    while (const auto value = readField(*in))
        total = total + *value;
    // The total starts as a value that was given nothing, and must come out as a number even when
    // texts and empty fields were added.
    QVERIFY(total.isNumber());
    QCOMPARE(total.toNumber(), sum);
}

// A whole test of two questions, read record by record as the press reads it: the kinds in
// order, the header's limits and the result texts. What its answers score is the press's
// business (tst_testpress).
void TestRecords::exampleTestRecords() {
    // Each line holds seven fields. In the last one, the comma after "Итог 4" ends field 5, the
    // next comma ends an empty field 6 and the line end an empty field 7.
    const QByteArray input = ansi(QStringLiteral(
        "\"Ответ\",0,10,10,20,20,30\r\n"
        "\"Вопрос 1\",\"Да\",0,\"Нет\",0,\"Не знаю\",0\r\n"
        "\"Вопрос 2\",\"Да\",1,\"Нет\",7,\"Не знаю\",100\r\n"
        "\"Спасибо\",,1000,,10000,,11\r\n"
        "\"Теперь можно нажать Ответ\",\"Итог 1\",\"Итог 2\",\"Итог 3\",\"Итог 4\",,\r\n"));
    auto counting = openBytes(dir_, input, InputFile::defaultBufferSize, EncodingDetection::Lazy);
    const int records = countRecords(*counting);
    QCOMPARE(records, 5);
    QCOMPARE(questionCountOf(records), 2);

    auto in = openBytes(dir_, input);
    std::vector<TestRecord> file(5);
    for (TestRecord& record : file)
        QVERIFY(readRecord(*in, record));
    // Five full reads and then the end of the file: the count above is right and no field is left
    // over.
    QVERIFY(in->atEnd());
    QCOMPARE(int(kindOf(file[0])), int(RecordKind::Header));
    // The wrap-up record, file[3], has the same kind as the two questions; only its place before
    // the closing record sets it apart.
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(int(kindOf(file[i])), int(RecordKind::QuestionOrWrapUp));
    QCOMPARE(int(kindOf(file[4])), int(RecordKind::Closing));

    QCOMPARE(file[0].field(3).toNumber(), 10.0);
    QCOMPARE(file[0].field(7).toNumber(), 30.0);
    QCOMPARE(file[4].field(2).toText(), QStringLiteral("Итог 1"));
    QCOMPARE(file[4].field(5).toText(), QStringLiteral("Итог 4"));
    QVERIFY(file[3].field(2).isEmpty());
    QCOMPARE(file[3].field(7).toNumber(), 11.0);
}

// A file of several read buffers, larger than any test: counted exactly, quoted commas and
// all, wherever a buffer ends. How fast is bench_reader's business.
void TestRecords::largeFile() {
    const QByteArray record = ansi(QStringLiteral(
        "\"Часто ли вы, проснувшись, не помните сна?\",\"Да\",1,\"Нет\",2,\"Иногда\",3\r\n"));
    const qint64 target = 4 * InputFile::defaultBufferSize;
    // The division rounds down and 1 is added, so the file is larger than four default buffers
    // whatever the length of a record.
    const int count = int(target / record.size()) + 1;
    const QString path = dir_.filePath(QStringLiteral("large.tst"));
    QVERIFY(writeFile(path, record.repeated(count)));

    OpenStatus status = OpenStatus::Failed;
    auto in = InputFile::open(path, status, EncodingDetection::Lazy);
    QVERIFY(in);
    // Each first field has two commas inside its quotes. Taking even one of them for a separator
    // would add fields and change the count.
    QCOMPARE(countRecords(*in), count);

    in = InputFile::open(path, status, EncodingDetection::AtOpen);
    TestRecord first;
    QVERIFY(readRecord(*in, first));
    QCOMPARE(first.field(1).toText(), QStringLiteral("Часто ли вы, проснувшись, не помните сна?"));
    QVERIFY(QFile::remove(path));
}

void TestRecords::scoreShift_data() {
    QTest::addColumn<QString>("kinds"); // H header, Q question or wrap-up, C closing
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("questions");

    const int none = ScoreShift::noAnswer;
    // Each Q record gets the number of Q records before it, so the first gets 0 and the third 2.
    // The last of them is the wrap-up, which leaves two questions. After the closing record
    // nothing gets a number, and in "QHQQC" the header is passed over without disturbing the
    // numbering.
    QTest::newRow("two questions") << "HQQQC" << QList<int>{none, 0, 1, 2, none} << 2;
    QTest::newRow("after the closing record")
        << "HQQCQH" << QList<int>{none, 0, 1, none, none, none} << 1;
    QTest::newRow("header out of place") << "QHQQC" << QList<int>{0, none, 1, 2, none} << 2;
    QTest::newRow("nothing shown") << "HC" << QList<int>{none, none} << 0;
}

void TestRecords::scoreShift() {
    QFETCH(QString, kinds);
    QFETCH(QList<int>, answers);
    QFETCH(int, questions);

    // The shift carries its state from one record to the next, so one object must be given the
    // records in file order.
    ScoreShift shift;
    QList<int> got;
    for (const QChar k : kinds)
        got.append(shift.next(k == 'H'   ? RecordKind::Header
                              : k == 'C' ? RecordKind::Closing
                                         : RecordKind::QuestionOrWrapUp));
    QCOMPARE(got, answers);
    // Every row has a closing record, and the shift stays closed even when more records follow, as
    // in "HQQCQH".
    QVERIFY(shift.closed());
    QCOMPARE(shift.questions(), questions);
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
