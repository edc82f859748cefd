#include "app/commandline.h"
#include "app/firstframequit.h"
#include "app/program.h"
#include "platform/desktop/displaystart.h"
#include "platform/widgets/fontconfigurationreader.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <csignal>
#include <cstdio>

namespace {

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

} // namespace

int main(int argc, char* argv[]) {
    // Under a file-size limit (ulimit -f) a write past it would kill the program with the
    // result still unsaved; ignored, the write fails and Save says the result is not saved.
    std::signal(SIGXFSZ, SIG_IGN);

    const orvista::CommandLine line = orvista::parseCommandLine(argumentsOf(argc, argv));
    switch (line.action) {
    case orvista::CommandLine::Action::Help:
        print(stdout, orvista::helpText());
        return 0;
    case orvista::CommandLine::Action::Version:
        print(stdout, orvista::versionText());
        return 0;
    case orvista::CommandLine::Action::Mistake:
        print(stderr, QStringLiteral("orvista: %1\nПодробнее: orvista --help\n").arg(line.mistake));
        return orvista::commandLineMistakeStatus;
    case orvista::CommandLine::Action::Run:
        break;
    }

    // Read while the application object connects to the display, which needs no font.
    orvista::FontConfigurationReader fontConfiguration;
    orvista::DisplayStart display(QStringLiteral("orvista"), orvista::noDisplayStatus,
                                  orvista::DisplayStart::HeldBack::HandOn);
    QApplication app(argc, argv);
    display.release();
    // Also the title of the message boxes that name none of their own. Not set as the
    // display name, which the platform would add to every window's title.
    QApplication::setApplicationName(QStringLiteral("Orvista"));
    // The desktop entry the windows belong to, named as installed (data/desktop): docks and
    // task bars show its icon and name for them, on Wayland as on X11.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.orvista"));

    // The buttons of Qt's own boxes (OK, Cancel) in Russian, like the rest of the program.
    QTranslator qtTranslation;
    if (qtTranslation.load(QStringLiteral("qtbase_ru"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslation);

    orvista::Program program(orvista::setupFrom(line));
    fontConfiguration.wait();
    program.start();
    if (program.hasEnded())
        return 0;
    // Start-up benchmarks only; see the header.
    orvista::quitAfterFirstFrameIfAsked(program.form1().window());
    return app.exec();
}
