#pragma once
// Printing tests print on a real CUPS queue: a cups-pdf printer that is the system's
// default, set up by scripts/services/cups, which writes every job as a PDF into
// /var/spool/cups-pdf/<user>/ (the "Out" folder of /etc/cups/cups-pdf.conf, read back
// here). A test reads the PDF back: its page count, its text, a picture of a page.
//
//     void TestResults::printsTheWindow() {
//         ORVISTA_REQUIRE_PRINT_QUEUE();            // skips without a queue; fails when CI=true
//         orvista::testsupport::PrintCapture capture; // before printing: see PrintCapture
//         QVERIFY(...print...);
//         const QString pdf = capture.waitForPdf();
//         QVERIFY2(!pdf.isEmpty(), qPrintable(capture.error()));
//         QCOMPARE(orvista::testsupport::pdfPageCount(pdf), 1);
//         const QImage page = orvista::testsupport::renderPdfPage(pdf); // 72 dpi: A4 595x842
//         QVERIFY(orvista::testsupport::pdfText(pdf).contains(...));
//     }

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLockFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace orvista::testsupport {

namespace printqueue_detail {

struct Run {
    bool ok = false;
    QByteArray out;
    QString err;
};

// The tools' output is read in their English wording.
inline Run run(const QString& program, const QStringList& arguments, int timeoutMs = 30000) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    if (!process.waitForStarted(timeoutMs)) {
        result.err = program + QStringLiteral(" did not start: ") + process.errorString();
        return result;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.err = program + QStringLiteral(" did not finish in time");
        return result;
    }
    result.out = process.readAllStandardOutput();
    result.err = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return result;
}

inline const passwd* account() {
    return getpwuid(geteuid());
}

} // namespace printqueue_detail

// The folder cups-pdf writes this user's jobs into: the last "Out" line of its
// configuration with ${USER} and ${HOME} (the account's home, as cups-pdf sees it, not the
// HOME of this process) filled in; cups-pdf's own default when there is none.
inline QString pdfOutputFolder() {
    QString out = QStringLiteral("/var/spool/cups-pdf/${USER}");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly | QIODevice::Text)) {
        static const QRegularExpression outLine(QStringLiteral("^Out\\s+(\\S.*?)\\s*$"));
        while (!conf.atEnd()) {
            const auto match = outLine.match(QString::fromUtf8(conf.readLine()));
            if (match.hasMatch())
                out = match.captured(1);
        }
    }
    const passwd* account = printqueue_detail::account();
    if (account) {
        out.replace(QStringLiteral("${USER}"), QString::fromLocal8Bit(account->pw_name));
        out.replace(QStringLiteral("${HOME}"), QString::fromLocal8Bit(account->pw_dir));
    }
    return QDir::cleanPath(out);
}

// Empty when printing tests can run: the tools are there and the default printer is a
// cups-pdf queue. Otherwise why not. Runs scripts/services/cups once per process when there
// is no default printer yet (it sets one up when run as root). A default printer that is
// not a cups-pdf queue is left alone: tests would print on paper.
inline QString printQueueProblem() {
    for (const char* tool : {"lp", "lpstat", "pdfinfo", "pdfimages", "pdftoppm", "pdftotext"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("no %1 here (scripts/bootstrap installs cups and poppler-utils)")
                .arg(QString::fromLatin1(tool));
    }
    QPrinterInfo printer = QPrinterInfo::defaultPrinter();
#ifdef ORVISTA_SOURCE_DIR
    static bool serviceRun = false;
    if (printer.isNull() && !serviceRun) {
        serviceRun = true;
        printqueue_detail::run(QStringLiteral(ORVISTA_SOURCE_DIR "/scripts/services/cups"), {},
                               60000);
        printer = QPrinterInfo::defaultPrinter();
    }
#endif
    if (printer.isNull()) {
        const QString server = qEnvironmentVariable("CUPS_SERVER");
        return QStringLiteral("no default printer%1 (scripts/services/cups sets up a cups-pdf "
                              "queue when run as root)")
            .arg(server.isEmpty() ? QString() : QStringLiteral(" on CUPS_SERVER=") + server);
    }
    const auto device = printqueue_detail::run(QStringLiteral("lpstat"),
                                               {QStringLiteral("-v"), printer.printerName()});
    if (!device.out.contains("cups-pdf:"))
        return QStringLiteral("the default printer %1 is not a cups-pdf queue (%2); printing "
                              "tests would print on paper")
            .arg(printer.printerName(), QString::fromLocal8Bit(device.out).trimmed());
    return {};
}

// Pages of a PDF (pdfinfo), -1 when it cannot be read.
inline int pdfPageCount(const QString& pdf) {
    const auto info = printqueue_detail::run(QStringLiteral("pdfinfo"), {pdf});
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)\\s*$"),
                                          QRegularExpression::MultilineOption);
    const auto match = pages.match(QString::fromUtf8(info.out));
    return info.ok && match.hasMatch() ? match.captured(1).toInt() : -1;
}

// One page of a PDF as a picture (pdftoppm), at 72 dpi one pixel to the point; a null
// image when it cannot be rendered.
inline QImage renderPdfPage(const QString& pdf, int page = 1, int dpi = 72) {
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    const QString number = QString::number(page);
    const auto render = printqueue_detail::run(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
         number, QStringLiteral("-l"), number, QStringLiteral("-singlefile"), pdf, base});
    if (!render.ok)
        return {};
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The text of a PDF (pdftotext, UTF-8), empty when it cannot be read.
inline QString pdfText(const QString& pdf) {
    const auto text = printqueue_detail::run(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    return text.ok ? QString::fromUtf8(text.out) : QString();
}

// One picture in a PDF, as pdfimages -list tells it.
struct PdfImage {
    QSize size;       // in its own pixels
    int ppi = 0;      // its pixels to the inch, as placed on the page
    QString encoding; // "jpeg", "image" (unpacked or flate), ...
    QString colour;   // "rgb", "gray", ...
};

// The pictures a PDF holds, their masks not counted; one with a null size when the list
// cannot be read.
inline QList<PdfImage> pdfImages(const QString& pdf) {
    const auto list =
        printqueue_detail::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    if (!list.ok)
        return {PdfImage{}};
    QList<PdfImage> images;
    // page num type width height color comp bpc enc interp object-ID x-ppi y-ppi size ratio,
    // after two lines of heading; the object ID is "[inline]" or two numbers.
    const QStringList lines =
        QString::fromUtf8(list.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).simplified().split(QLatin1Char(' '));
        if (fields.size() < 14 || fields.at(2) != QLatin1String("image"))
            continue;
        const int ppiField = fields.at(10) == QLatin1String("[inline]") ? 11 : 12;
        images << PdfImage{QSize(fields.at(3).toInt(), fields.at(4).toInt()),
                           fields.at(ppiField).toInt(), fields.at(8), fields.at(5)};
    }
    return images;
}

// Catches the PDF of one print job. Create it before printing: it takes the queue for
// this test (a lock shared by every test process, so that parallel tests do not take each
// other's PDFs) and notes the jobs already queued and the PDFs already in the output
// folder. waitForPdf() then waits until no job queued since is left and a PDF that was not
// there before (or was rewritten) is complete, and returns the newest such file. The lock goes with
// the object; the PDF is removed with it too, unless the test failed (then it stays for a look).
class PrintCapture {
public:
    explicit PrintCapture(int lockWaitMs = 300000)
        // In /tmp itself, not the process's temporary folder: a test may move its own.
        : lock_(QStringLiteral("/tmp/orvista-print-queue.lock")), folder_(pdfOutputFolder()) {
        // A holder that died is noticed by its process id; a slow one is never robbed.
        lock_.setStaleLockTime(0);
        if (!lock_.tryLock(lockWaitMs))
            error_ =
                QStringLiteral("the print queue lock stayed taken for %1 s").arg(lockWaitMs / 1000);
        before_ = snapshot();
        for (const QString& line : jobs())
            jobsBefore_ << jobId(line);
    }
    ~PrintCapture() {
        if (!caught_.isEmpty() && !QTest::currentTestFailed())
            QFile::remove(caught_);
    }
    PrintCapture(const PrintCapture&) = delete;
    PrintCapture& operator=(const PrintCapture&) = delete;

    QString folder() const { return folder_; }

    // The path of the job's PDF, or empty after timeoutMs with the reason in error().
    QString waitForPdf(int timeoutMs = 60000) {
        const QDeadlineTimer deadline(timeoutMs);
        QStringList pending;
        for (;;) {
            pending = newJobs();
            if (pending.isEmpty()) {
                const QString pdf = newestNewPdf();
                if (!pdf.isEmpty() && pdfPageCount(pdf) > 0) {
                    caught_ = pdf;
                    return pdf;
                }
            }
            if (deadline.hasExpired())
                break;
            QThread::msleep(100);
        }
        error_ =
            pending.isEmpty()
                ? QStringLiteral("no new PDF in %1 after %2 s").arg(folder_).arg(timeoutMs / 1000)
                : QStringLiteral("jobs still queued after %1 s: %2")
                      .arg(timeoutMs / 1000)
                      .arg(pending.join(QStringLiteral("; ")));
        return {};
    }

    QString error() const { return error_; }

private:
    QHash<QString, QDateTime> snapshot() const {
        QHash<QString, QDateTime> files;
        const auto entries = QDir(folder_).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files);
        for (const QFileInfo& file : entries)
            files.insert(file.fileName(), file.lastModified());
        return files;
    }

    // The queue's unfinished jobs, one line each; a failing lpstat is one line too, so
    // that waiting goes on and the reason shows if it lasts.
    static QStringList jobs() {
        const auto listing =
            printqueue_detail::run(QStringLiteral("lpstat"), {QStringLiteral("-o")});
        if (!listing.ok)
            return {QStringLiteral("lpstat -o failed: ") + listing.err};
        return QString::fromLocal8Bit(listing.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // A job stuck in the queue from before does not hold up this one.
    QStringList newJobs() const {
        QStringList fresh;
        for (const QString& line : jobs()) {
            if (!jobsBefore_.contains(jobId(line)))
                fresh << line;
        }
        return fresh;
    }

    static QString jobId(const QString& line) { return line.section(QLatin1Char(' '), 0, 0); }

    QString newestNewPdf() const {
        const auto entries =
            QDir(folder_).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
        for (const QFileInfo& file : entries) {
            const auto old = before_.constFind(file.fileName());
            if (old == before_.constEnd() || old.value() != file.lastModified())
                return file.absoluteFilePath();
        }
        return {};
    }

    QLockFile lock_;
    QString folder_;
    QHash<QString, QDateTime> before_;
    QStringList jobsBefore_;
    QString caught_;
    QString error_;
};

} // namespace orvista::testsupport

// In a test function: skips it with the reason when printing tests cannot run here, and
// fails it instead when the environment variable CI is "true" (there printing must run).
#define ORVISTA_REQUIRE_PRINT_QUEUE()                                                              \
    do {                                                                                           \
        const QString printQueueWhy_ = orvista::testsupport::printQueueProblem();                  \
        if (!printQueueWhy_.isEmpty()) {                                                           \
            if (qgetenv("CI") == "true")                                                           \
                QFAIL(qPrintable(QStringLiteral("printing must run in CI: ") + printQueueWhy_));   \
            QSKIP(qPrintable(printQueueWhy_));                                                     \
        }                                                                                          \
    } while (false)
