// The program's command line: what each one asks for, and the built program answering it as
// a terminal sees it, with no display where none is needed.

#include "app/commandline.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace orvista;

Q_DECLARE_METATYPE(CommandLine::Action)

namespace {

const QString program = QStringLiteral(ORVISTA_PROGRAM_DIR "/orvista");

// An X display no server listens on, and none can start on while the test runs. A client
// tries the abstract socket first and the socket file next; the abstract name is shared by
// everything in the machine's network namespace, containers and other checkouts included,
// so a missing file alone proves nothing. Binding that name without listening turns every
// client away at once and keeps any X server (ours or another suite's) off the number.
class ReservedDisplay {
public:
    ReservedDisplay() {
        for (int number = 240; number < 10000; ++number) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) ||
                QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (socket < 0)
                return;
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray name = "/tmp/.X11-unix/X" + QByteArray::number(number);
            std::memcpy(address.sun_path + 1, name.constData(), static_cast<size_t>(name.size()));
            const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 +
                                                       static_cast<size_t>(name.size()));
            if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
                socket_ = socket;
                display_ = QStringLiteral(":%1").arg(number);
                return;
            }
            ::close(socket);
        }
    }
    ~ReservedDisplay() {
        if (socket_ >= 0)
            ::close(socket_);
    }
    ReservedDisplay(const ReservedDisplay&) = delete;
    ReservedDisplay& operator=(const ReservedDisplay&) = delete;

    // Empty when no number could be held.
    const QString& display() const { return display_; }

private:
    int socket_ = -1;
    QString display_;
};

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void parsing_data();
    void parsing();
    void inATerminal_data();
    void inATerminal();

private:
    ReservedDisplay silentDisplay_;
};

void CommandLineTest::parsing_data() {
    QTest::addColumn<QStringList>("arguments"); // after the program's name
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<bool>("userFolder");
    QTest::addColumn<QString>("testFile"); // relative to the current folder; empty for none
    using A = CommandLine::Action;
    const QString none;

    QTest::newRow("nothing") << QStringList{} << A::Run << false << none;
    QTest::newRow("desktop menu") << QStringList{"--user-folder"} << A::Run << true << none;
    QTest::newRow("file manager") << QStringList{"--user-folder", "a/b.tst"} << A::Run << true
                                  << "a/b.tst";
    QTest::newRow("option after the file")
        << QStringList{"b.tst", "--user-folder"} << A::Run << true << "b.tst";
    QTest::newRow("-- ends the options")
        << QStringList{"--", "--user-folder.tst"} << A::Run << false << "--user-folder.tst";
    QTest::newRow("- is a file") << QStringList{"-"} << A::Run << false << "-";
    QTest::newRow("Qt's own options")
        << QStringList{"-platform", "offscreen", "--style=Fusion", "-reverse", "x.tst"} << A::Run
        << false << "x.tst";
    QTest::newRow("help") << QStringList{"x.tst", "--help"} << A::Help << false << none;
    QTest::newRow("-h") << QStringList{"-h"} << A::Help << false << none;
    QTest::newRow("version") << QStringList{"--version"} << A::Version << false << none;
    QTest::newRow("unknown long") << QStringList{"--bogus"} << A::Mistake << false << none;
    QTest::newRow("unknown short") << QStringList{"-x", "--help"} << A::Mistake << false << none;
    QTest::newRow("Qt option without its value")
        << QStringList{"-platform"} << A::Mistake << false << none;
    QTest::newRow("two files") << QStringList{"a.tst", "b.tst"} << A::Mistake << false << none;
}

void CommandLineTest::parsing() {
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(bool, userFolder);
    QFETCH(QString, testFile);

    const CommandLine line = parseCommandLine(QStringList{"orvista"} + arguments);
    QCOMPARE(line.action, action);
    QCOMPARE(line.userFolder, userFolder);
    QCOMPARE(line.testFile,
             testFile.isEmpty() ? QString() : QDir::current().absoluteFilePath(testFile));
    QCOMPARE(line.mistake.isEmpty(), action != CommandLine::Action::Mistake);
}

// The built program with no display at all, or one that does not answer: help and version
// need none; everything else says in one line what is missing, with its status.
void CommandLineTest::inATerminal_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("display"); // DISPLAY; empty for none
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output"); // a piece of standard output; empty when none
    QTest::addColumn<QString>("error");  // a piece of the one line on standard error

    QTest::newRow("help") << QStringList{"--help"} << QString() << 0
                          << QStringLiteral("Использование: orvista") << QString();
    QTest::newRow("version") << QStringList{"--version"} << QString() << 0 << versionText()
                             << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << QString() << 2 << QString()
                                    << QStringLiteral("неизвестный ключ «--bogus»");
    QTest::newRow("no display") << QStringList{} << QString() << 1 << QString()
                                << QStringLiteral("не задана переменная DISPLAY");
    const QString& gone = silentDisplay_.display();
    QVERIFY2(!gone.isEmpty(), "no X display number could be held for the test");
    QTest::newRow("display not answering")
        << QStringList{"--user-folder"} << gone << 1 << QString()
        << QStringLiteral("нет связи с дисплеем X11 «%1»").arg(gone);
}

void CommandLineTest::inATerminal() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    QFETCH(int, status);
    QFETCH(QString, output);
    QFETCH(QString, error);

    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("ORVISTA_RUNTIME_DIR"), runtime.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    QVERIFY(process.waitForFinished(10000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), status);
    if (output.isEmpty())
        QVERIFY2(out.isEmpty(), qPrintable(out));
    else
        QVERIFY2(out.startsWith(output) || out.contains(output), qPrintable(out));
    if (error.isEmpty()) {
        QVERIFY2(err.isEmpty(), qPrintable(err));
    } else {
        QVERIFY2(err.startsWith(QStringLiteral("orvista: ")) && err.contains(error),
                 qPrintable(err));
        // One line, and nothing of Qt's own complaint; a mistake adds where to read more.
        QCOMPARE(err.count('\n'), status == commandLineMistakeStatus ? 2 : 1);
    }
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
