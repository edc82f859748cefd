// The field syntax of test files, read field by field and counted.

#include "support/fieldbrief.h"
#include "support/files.h"
#include "support/inputfilebytes.h"

#include "platform/files/inputfile.h"
#include "testfile/fieldcount.h"
#include "testfile/fieldreader.h"

#include <QTest>

using namespace orvista;
using namespace orvista::testsupport;

namespace {

// A literal with its NUL bytes kept.
template <size_t N> QByteArray bytes(const char (&literal)[N]) {
    // N includes the NUL that ends the literal, so N - 1 drops just that one. Built from the
    // pointer alone, the array would stop at the first embedded NUL, and "a\0b,\0" would shrink to
    // "a".
    return QByteArray(literal, N - 1);
}

// The loop ends when readField returns no value. An empty field is still a value, shown as "E", so
// "a,,b" gives three entries and doesn't stop at the second.
QStringList readAll(InputFile& in) {
    QStringList fields;
    while (const auto value = readField(in))
        fields << brief(*value);
    return fields;
}

// Walks the file one field at a time like readAll, but makes no values. That makes it the plain
// reference against which countingAgreesAcrossBlocks() holds the block counters.
qint64 skipAll(InputFile& in) {
    qint64 n = 0;
    while (skipField(in))
        ++n;
    return n;
}

// Each kernel must give the same count for the same bytes. fields() and
// countingAgreesAcrossBlocks() try every kernel with every number of parts, so a kernel added here
// is covered by both.
constexpr CountKernel kernels[] = {CountKernel::Best, CountKernel::Portable, CountKernel::Stepwise};
// As the file is read, and in parts counted at once, which meet at every block boundary
// somewhere in the cases below.
constexpr int partCounts[] = {1, 2, 3, 5};

// Buffers so small that terminators, quotes and blanks fall on refills.
constexpr qsizetype bufferSizes[] = {InputFile::defaultBufferSize, 1, 7};

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data fills the
// table for the slot it is named after, which then runs once for each row.
class TestFieldReader : public QObject {
    Q_OBJECT

private slots:
    void fields_data();
    void fields();
    void countingAgreesAcrossBlocks();
    void decoding_data();
    void decoding();
    void readingStopsAtTheEnd();
    void overlongFields_data();
    void overlongFields();

private:
    QTemporaryDir dir_;
};

// Each row pairs the bytes of a file with its fields in brief form, where "N" and "T" tell a
// number from a text of the same digits. The length of the list matters too: fields() uses it as
// the expected count.
void TestFieldReader::fields_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("whole number") << bytes("12") << QStringList{"N 12"};
    QTest::newRow("negative") << bytes("-3") << QStringList{"N -3"};
    QTest::newRow("fraction") << bytes("2.5") << QStringList{"N 2.5"};
    // The sign of a zero is lost: the value prints as "0", not "-0".
    QTest::newRow("minus zero") << bytes("-0") << QStringList{"N 0"};
    // Short numbers are converted by a quicker way than long ones: both round alike.
    QTest::newRow("tenth") << bytes("0.1,-0.3") << QStringList{"N 0.1", "N -0.3"};
    QTest::newRow("15 digits") << bytes("123456789012.345") << QStringList{"N 123456789012.345"};
    // The zeros count as digits here: one before the point and fourteen digits after it, eleven of
    // them zeros, make 15, though just three are significant.
    QTest::newRow("15 digits, fraction") << bytes("0.00000000000123") << QStringList{"N 1.23e-12"};
    // This is 2^53 + 1, which a double can't hold. It lies halfway between two doubles and rounds
    // to the even one, ending in 992.
    QTest::newRow("16 digits") << bytes("9007199254740993") << QStringList{"N 9007199254740992"};
    QTest::newRow("leading zeros") << bytes("007.50") << QStringList{"N 7.5"};
    QTest::newRow("blanks and tabs around") << bytes(" \t12 \t,x") << QStringList{"N 12", "T x"};
    QTest::newRow("quoted digits") << bytes("\"12\"") << QStringList{"T 12"};
    // A bare field is a number only as an optional minus, digits, and perhaps a point with digits
    // on both sides. This row and those down to "blank between digits" each break that form in one
    // way and stay text.
    QTest::newRow("exponent") << bytes("1e3") << QStringList{"T 1e3"};
    QTest::newRow("hexadecimal") << bytes("0x10") << QStringList{"T 0x10"};
    QTest::newRow("minus alone") << bytes("-") << QStringList{"T -"};
    QTest::newRow("point without fraction") << bytes("1.") << QStringList{"T 1."};
    QTest::newRow("point first") << bytes(".5") << QStringList{"T .5"};
    QTest::newRow("plus sign") << bytes("+1") << QStringList{"T +1"};
    QTest::newRow("blank between digits") << bytes("1 2") << QStringList{"T 1 2"};
    // A 1 with 400 zeros is far above the largest double, about 1.8e308. The field then stays text
    // with all its digits instead of becoming infinity.
    const QByteArray huge = "1" + QByteArray(400, '0');
    QTest::newRow("beyond a double") << huge << QStringList{"T " + QString::fromLatin1(huge)};

    QTest::newRow("comma in quotes") << bytes("\"a, b\",c") << QStringList{"T a, b", "T c"};
    QTest::newRow("two commas") << bytes("a,,b") << QStringList{"T a", "E", "T b"};
    // The comma ends "a" and the CR LF ends another field, with nothing in it. A line end is a
    // separator like the comma, so the two together enclose an empty field.
    QTest::newRow("comma before line end") << bytes("a,\r\nb") << QStringList{"T a", "E", "T b"};
    QTest::newRow("empty line") << bytes("a\r\n\r\nb") << QStringList{"T a", "E", "T b"};
    // The comma ends "a" and no byte follows, so no further field begins. In the next row two
    // blanks follow the comma; they do begin a field, which is empty once they are dropped.
    QTest::newRow("comma at end of file") << bytes("a,") << QStringList{"T a"};
    QTest::newRow("blanks at end of file") << bytes("a,  ") << QStringList{"T a", "E"};
    // CR LF counts as one line end, then LF and CR as one each: three terminators, three empty
    // fields.
    QTest::newRow("only line ends") << bytes("\r\n\n\r") << QStringList{"E", "E", "E"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};

    QTest::newRow("CR LF") << bytes("a\r\nb\r\n") << QStringList{"T a", "T b"};
    QTest::newRow("LF alone") << bytes("a\nb\n") << QStringList{"T a", "T b"};
    QTest::newRow("CR alone") << bytes("a\rb\r") << QStringList{"T a", "T b"};
    QTest::newRow("LF CR is two line ends") << bytes("a\n\rb") << QStringList{"T a", "E", "T b"};

    QTest::newRow("line end in quotes") << bytes("\"a\r\nb\",c") << QStringList{"T a\r\nb", "T c"};
    QTest::newRow("quote never closes") << bytes("\"a,b\r\nc, d") << QStringList{"T a,b\r\nc, d"};
    // Once the closing quote is passed, everything up to the next separator is dropped, even
    // another quoted part.
    QTest::newRow("after closing quote") << bytes("\"a\" x\"y\", b") << QStringList{"T a", "T b"};
    // Quotes make the field a text of length zero, which is not the same kind as an empty field:
    // "T " here, "E" without the quotes.
    QTest::newRow("quoted empty") << bytes("\"\",1") << QStringList{"T ", "N 1"};
    QTest::newRow("blanks around quotes") << bytes(" \t\"a \" ,b") << QStringList{"T a ", "T b"};
    // A quote has its meaning only where the field begins, blanks aside. Here it follows "ab", so
    // it is an ordinary character and the comma after "c" still separates.
    QTest::newRow("quote inside bare field")
        << bytes("ab\"c,d\"") << QStringList{"T ab\"c", "T d\""};
    QTest::newRow("NUL bytes") << bytes("a\0b,\0")
                               << QStringList{"T " + QString(bytes("a\0b")),
                                              "T " + QString(QChar(0))};
}

// The same rows go through three separate paths, reading, counting and skipping, which must agree
// on where each field ends.
void TestFieldReader::fields() {
    QFETCH(QByteArray, input);
    QFETCH(QStringList, expected);

    for (const qsizetype bufferSize : bufferSizes) {
        auto in = openBytes(dir_, input, bufferSize);
        QVERIFY(in);
        QCOMPARE(readAll(*in), expected);
    }
    for (const CountKernel kernel : kernels) {
        for (const int parts : partCounts) {
            auto in = openBytes(dir_, input);
            QCOMPARE(countFields(*in, kernel, parts), expected.size());
            // Counting has to use up the whole file, also when several parts were counted at once.
            QVERIFY(in->atEnd());
        }
    }
    // With a buffer of one byte, every look at a following byte, such as the LF after a CR, needs
    // a refill.
    auto in = openBytes(dir_, input, 1);
    QCOMPARE(skipAll(*in), expected.size());
}

// Counting works on 64-byte blocks and carries its state from one to the next; every
// snippet is placed at each offset around the first block boundaries and repeated past the
// next ones, and the counts must match what reading field by field finds.
void TestFieldReader::countingAgreesAcrossBlocks() {
    // The snippets are chosen so that a repeat starts in a state left by the one before. Forty
    // times "\"open" after the comma, for instance, holds no further separator, so the whole input
    // has two fields.
    const QByteArray snippets[] = {
        bytes("\r\n"),          bytes("a\r"),      bytes("\"q,\r\n\",x,"), bytes(" \t \"a,b\"c,"),
        bytes("\"a\"b\"c,d,"),  bytes("a\"b,c\n"), bytes("\"\"\"\","),     bytes("  ,\t\r\n"),
        bytes("\"x\r\"\n,y\r"), bytes("\"open"),   bytes("\r\r\n\n"),      bytes("   "),
    };
    const auto open = [](const QString& path, qsizetype bufferSize) {
        OpenStatus status = OpenStatus::Failed;
        return InputFile::open(path, status, EncodingDetection::Lazy, bufferSize);
    };
    for (const QByteArray& snippet : snippets) {
        // The comma takes one byte after the x's, so the snippets start at bytes 57 to 73 and 121
        // to 137, on both sides of the boundaries at 64 and 128.
        for (const int firstOffset : {56, 120}) {
            for (int offset = firstOffset; offset <= firstOffset + 16; ++offset) {
                // Even a snippet of two bytes fills 80 when repeated 40 times, more than a whole
                // block.
                const QByteArray input = QByteArray(offset, 'x') + "," + snippet.repeated(40);
                const QString path = dir_.filePath(QStringLiteral("case.tst"));
                QVERIFY(writeFile(path, input));
                const qint64 expected = skipAll(*open(path, 7));
                for (const CountKernel kernel : kernels) {
                    for (const int parts : partCounts) {
                        if (countFields(*open(path, 5), kernel, parts) == expected)
                            continue;
                        // QFAIL leaves the test at the first mismatch. Percent encoding keeps CR,
                        // LF and tabs readable in the message.
                        QFAIL(
                            qPrintable(QStringLiteral("kernel %1, %2 parts, offset %3, snippet %4")
                                           .arg(int(kernel))
                                           .arg(parts)
                                           .arg(offset)
                                           .arg(QString::fromLatin1(snippet.toPercentEncoding()))));
                    }
                }
            }
        }
    }
}

void TestFieldReader::decoding_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("expected");

    const QString word = QStringLiteral("Ответ");
    QTest::newRow("windows-1251") << bytes("\xce\xf2\xe2\xe5\xf2") << QStringList{"T " + word};
    QTest::newRow("utf-8") << word.toUtf8() << QStringList{"T " + word};
    QTest::newRow("utf-8 with BOM")
        << QByteArray(utf8Bom) + word.toUtf8() << QStringList{"T " + word};
    // The mark has to be gone before the field syntax is applied; otherwise the quote would not be
    // the field's first character and would not open a quoted text.
    QTest::newRow("BOM before a quote")
        << QByteArray(utf8Bom) + "\"" + word.toUtf8() + "\"" << QStringList{"T " + word};
    // Only the file's first mark says how it is encoded; any other is a character of its field.
    const QString mark(QChar(0xFEFF));
    QTest::newRow("BOM inside the quotes")
        << QByteArray(utf8Bom) + "\"" + utf8Bom + word.toUtf8() + "\""
        << QStringList{"T " + mark + word};
    QTest::newRow("two BOMs") << QByteArray(utf8Bom) + utf8Bom + word.toUtf8()
                              << QStringList{"T " + mark + word};
    QTest::newRow("BOM starting a later field")
        << word.toUtf8() + "," + utf8Bom + "1" << QStringList{"T " + word, "T " + mark + "1"};
    // The choice is made for the whole file, not field by field.
    QTest::newRow("utf-8 look-alike, then windows-1251")
        << bytes("\xd0\xb8,\xce\xf2\xe2\xe5\xf2") << QStringList{"T Рё", "T " + word};
    // The lone \xd0 at the end is half a character, so the file is not valid UTF-8 and the first
    // field, valid by itself, is read as windows-1251 too.
    QTest::newRow("utf-8 cut off at the end")
        << bytes("\xd0\xb8,\xd0") << QStringList{"T Рё", "T Р"};
    // These two bytes would spell "/" in a longer form than UTF-8 permits, so they are taken as
    // two windows-1251 letters.
    QTest::newRow("overlong utf-8") << bytes("\xc0\xaf") << QStringList{"T АЇ"};
}

void TestFieldReader::decoding() {
    QFETCH(QByteArray, input);
    QFETCH(QStringList, expected);

    for (const auto detection : {EncodingDetection::AtOpen, EncodingDetection::Lazy}) {
        // A buffer of two bytes can't hold the three-byte mark whole, and characters of two bytes
        // may be split between refills.
        auto in = openBytes(dir_, input, 2, detection);
        QVERIFY(in);
        QCOMPARE(readAll(*in), expected);
    }
}

// The CR LF ends the only field and starts no other, so the file is at its end right after the
// first read. Asking again must go on yielding nothing, whether by reading or skipping.
void TestFieldReader::readingStopsAtTheEnd() {
    auto in = openBytes(dir_, bytes("1\r\n"));
    QVERIFY(readField(*in));
    QVERIFY(in->atEnd());
    QVERIFY(!readField(*in));
    QVERIFY(!readField(*in));
    QVERIFY(!skipField(*in));
}

void TestFieldReader::overlongFields_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("text"); // of the first field, as kept
    QTest::addColumn<bool>("overlong");

    // A field of exactly fieldByteLimit bytes is not overlong; two bytes more make it so. The
    // extra bytes are "yz" rather than "x", so that any of them kept by mistake would show in the
    // text.
    const QByteArray atLimit(fieldByteLimit, 'x');
    QTest::newRow("quoted, at the limit") << "\"" + atLimit + "\",next" << atLimit << false;
    QTest::newRow("quoted, past it") << "\"" + atLimit + "yz\",next" << atLimit << true;
    QTest::newRow("bare, past it") << atLimit + "yz,next" << atLimit << true;
    // The blanks that end a bare field count towards its length, and are then dropped.
    QTest::newRow("bare, blanks past it")
        << "ab" + QByteArray(fieldByteLimit, ' ') + ",next" << QByteArray("ab") << true;
}

// The start of a field is kept up to the limit and the rest passed over to the field's end,
// whether the field lies in the buffer or spans refills; the next field is read as ever.
void TestFieldReader::overlongFields() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, text);
    QFETCH(bool, overlong);

    constexpr qsizetype spanningRefills = 4096;
    for (const qsizetype bufferSize : {InputFile::defaultBufferSize * 8, spanningRefills}) {
        for (const FieldBytes bytes : {FieldBytes::Kept, FieldBytes::Dropped}) {
            auto in = openBytes(dir_, input, bufferSize);
            RawField field;
            QVERIFY(readRawField(*in, field, bytes));
            QCOMPARE(field.overlong, overlong);
            // Dropped leaves no bytes in the field, yet overlong must still be reported, so the
            // length is followed either way.
            QCOMPARE(field.bytes.size(), bytes == FieldBytes::Kept ? text.size() : 0);
            // A single "next" shows that the read stopped just past the comma: neither the tail of
            // the long field nor an extra empty one is left.
            QCOMPARE(readAll(*in), QStringList{QStringLiteral("T next")});
        }
        auto in = openBytes(dir_, input, bufferSize);
        QCOMPARE(readField(*in)->toText(), QString::fromLatin1(text));
    }
}

// Qt Test supplies main() here, without a GUI application. The .moc file is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFieldReader)
#include "tst_fieldreader.moc"
