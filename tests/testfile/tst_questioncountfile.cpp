// "tempa", the scratch file with the question count, in a current folder of its own.

#include "platform/files/sequentialfiles.h"
#include "support/currentfolder.h"
#include "support/descriptors.h"
#include "support/files.h"
#include "support/otherusers.h"
#include "testfile/filenumbers.h"
#include "testfile/questioncountfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace orvista;
using namespace orvista::testsupport;

namespace {

QByteArray tempa() {
    return readFile(QStringLiteral("tempa")).value_or("<absent>");
}

// The count a table reads, or -1000 for none.
double countRead(SequentialFiles& files) {
    const auto value = QuestionCountFile::read(files);
    return value ? value->toNumber() : -1000;
}
constexpr double none = -1000;

} // namespace

class TestQuestionCountFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void writeAndRead_data();
    void writeAndRead();
    void writesUnderTheLowestFreeNumber();
    void absentOrEmpty();
    void failedWriteKeepsTheOldCount();
    void remove();
    void linkUnderTheName_data();
    void linkUnderTheName();
    void twoCopiesInOneFolder();

private:
    std::unique_ptr<TemporaryCurrentFolder> folder_;
};

void TestQuestionCountFile::init() {
    folder_ = std::make_unique<TemporaryCurrentFolder>();
    QVERIFY(folder_->isValid());
}

void TestQuestionCountFile::cleanup() {
    folder_.reset();
}

void TestQuestionCountFile::writeAndRead_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("12") << 12 << QByteArray(" 12 \r\n");
    QTest::newRow("0") << 0 << QByteArray(" 0 \r\n");
    QTest::newRow("-3, an empty test file") << -3 << QByteArray("-3 \r\n");
    QTest::newRow("largest") << 2147483647 << QByteArray(" 2147483647 \r\n");
    QTest::newRow("smallest") << (-2147483647 - 1) << QByteArray("-2147483648 \r\n");
}

void TestQuestionCountFile::writeAndRead() {
    QFETCH(int, count);
    QFETCH(QByteArray, bytes);

    SequentialFiles files;
    QVERIFY(QuestionCountFile::write(files, count) != 0);
    QCOMPARE(tempa(), bytes);

    // Read as often as the runner likes: the file stays as it is.
    for (int i = 0; i < 2; ++i) {
        const auto value = QuestionCountFile::read(files);
        QVERIFY(value);
        QVERIFY(value->isNumber());
        QCOMPARE(value->toNumber(), double(count));
    }
    QCOMPARE(tempa(), bytes);
    QVERIFY(!files.isOpen(FileNumber::questionCountRead));
}

void TestQuestionCountFile::writesUnderTheLowestFreeNumber() {
    SequentialFiles files;
    QFile test(QStringLiteral("a.tst"));
    QVERIFY(test.open(QIODevice::WriteOnly));
    test.close();
    QCOMPARE(files.openInput(1, QStringLiteral("a.tst")), OpenStatus::Ok);

    QCOMPARE(QuestionCountFile::write(files, 5), 2);
    QVERIFY(files.isOpen(1));
    QVERIFY(!files.isOpen(2));
    // The previous pick is overwritten, not appended to.
    QCOMPARE(QuestionCountFile::write(files, 7), 2);
    QCOMPARE(tempa(), QByteArray(" 7 \r\n"));
}

void TestQuestionCountFile::absentOrEmpty() {
    SequentialFiles files;
    QVERIFY(!QuestionCountFile::read(files));

    QFile empty(QStringLiteral("tempa"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QVERIFY(!QuestionCountFile::read(files));
    QVERIFY(!files.isOpen(FileNumber::questionCountRead));
}

void TestQuestionCountFile::failedWriteKeepsTheOldCount() {
    SequentialFiles files;
    QVERIFY(QuestionCountFile::write(files, 4) != 0);
    if (!allowOpenFiles(600))
        QSKIP("fewer than 600 file descriptors allowed");
    // Every number taken: nothing can be written, and the old file stays readable.
    for (int n = SequentialFiles::lowestNumber; n <= SequentialFiles::highestNumber; ++n)
        QCOMPARE(files.openInput(n, QStringLiteral("tempa"), EncodingDetection::Lazy),
                 OpenStatus::Ok);
    QCOMPARE(QuestionCountFile::write(files, 9), 0);
    files.closeAll();
    QCOMPARE(tempa(), QByteArray(" 4 \r\n"));

    // Removed by another hand (another copy's results window) and a folder put in its place:
    // the count this table wrote last stands.
    QVERIFY(QFile::remove(QStringLiteral("tempa")));
    QVERIFY(QDir().mkdir(QStringLiteral("tempa")));
    QCOMPARE(QuestionCountFile::write(files, 9), 0);
    const auto value = QuestionCountFile::read(files);
    QVERIFY(value);
    QCOMPARE(value->toNumber(), 4.0);
}

void TestQuestionCountFile::remove() {
    SequentialFiles files;
    QVERIFY(QuestionCountFile::write(files, 2) != 0);
    QVERIFY(QuestionCountFile::remove(files));
    QVERIFY(!QFile::exists(QStringLiteral("tempa")));
    QVERIFY(!QuestionCountFile::remove(files));
    QVERIFY(!QuestionCountFile::read(files));
}

void TestQuestionCountFile::linkUnderTheName_data() {
    QTest::addColumn<bool>("targetThere");
    QTest::addColumn<bool>("planted"); // by another user

    QTest::newRow("another user's link to the user's file") << true << true;
    QTest::newRow("another user's dangling link") << false << true;
    QTest::newRow("the user's own link") << true << false;
}

void TestQuestionCountFile::linkUnderTheName() {
    QFETCH(bool, targetThere);
    QFETCH(bool, planted);

    QTemporaryDir home;
    const QString thesis = home.filePath(QStringLiteral("thesis.txt"));
    const QByteArray text = "Глава 1\n";
    if (targetThere)
        QVERIFY(writeFile(thesis, text));
    QVERIFY(QFile::link(thesis, QStringLiteral("tempa")));
    if (planted) {
        ORVISTA_REQUIRE_ROOT();
        QVERIFY(giveToNobody(QStringLiteral("tempa")));
    }

    // Neither read nor written through: the pick replaces the link by the program's file.
    SequentialFiles files;
    QCOMPARE(countRead(files), none);
    QVERIFY(QuestionCountFile::write(files, 1) != 0);
    QCOMPARE(readFile(thesis), targetThere ? std::optional(text) : std::nullopt);
    QVERIFY(!QFileInfo(QStringLiteral("tempa")).isSymLink());
    QCOMPARE(tempa(), QByteArray(" 1 \r\n"));
    QCOMPARE(countRead(files), 1.0);
}

void TestQuestionCountFile::twoCopiesInOneFolder() {
    // Two copies of the program, each with its own table, in one folder.
    SequentialFiles a;
    SequentialFiles b;

    // b's pick leaves a's test alone, and b's results window too.
    QVERIFY(QuestionCountFile::write(a, 6) != 0);
    QVERIFY(QuestionCountFile::write(b, 2) != 0);
    QCOMPARE(tempa(), QByteArray(" 2 \r\n"));
    QCOMPARE(countRead(a), 6.0);
    QCOMPARE(countRead(b), 2.0);
    QVERIFY(QuestionCountFile::remove(b));
    QCOMPARE(tempa(), QByteArray("<absent>"));
    QCOMPARE(countRead(a), 6.0);

    // a's results window leaves the file b's runner reads, even one of the same count.
    for (const int count : {2, 6}) {
        QVERIFY(QuestionCountFile::write(b, count) != 0);
        QVERIFY(!QuestionCountFile::remove(a));
        QCOMPARE(tempa(), QuestionCountFile::format(count).toLatin1() + "\r\n");
        QCOMPARE(countRead(b), double(count));
        QVERIFY(QuestionCountFile::write(a, 6) != 0);
    }

    // Once a's test is over it reads no count, as a single copy finds none then; its next
    // pick is its own again.
    QVERIFY(QuestionCountFile::remove(a));
    QVERIFY(QuestionCountFile::write(b, 3) != 0);
    QCOMPARE(countRead(a), none);
    QVERIFY(QuestionCountFile::write(a, 5) != 0);
    QCOMPARE(countRead(a), 5.0);
    QCOMPARE(countRead(b), 3.0);
}

QTEST_GUILESS_MAIN(TestQuestionCountFile)
#include "tst_questioncountfile.moc"
