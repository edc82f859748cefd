#include "app/firstframequit.h"
#include "app/program.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <csignal>

int main(int argc, char* argv[]) {
    // Under a file-size limit (ulimit -f) a write past it would kill the program with the
    // result still unsaved; ignored, the write fails and Save says the result is not saved.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    // Also the title of the message boxes that name none of their own. Not set as the
    // display name, which the platform would add to every window's title.
    QApplication::setApplicationName(QStringLiteral("Orvista"));

    // The buttons of Qt's own boxes (OK, Cancel) in Russian, like the rest of the program.
    QTranslator qtTranslation;
    if (qtTranslation.load(QStringLiteral("qtbase_ru"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslation);

    orvista::Program program(orvista::setupFromArguments(QApplication::arguments()));
    program.start();
    if (program.hasEnded())
        return 0;
    // Start-up benchmarks only; see the header.
    orvista::quitAfterFirstFrameIfAsked(program.form1().window());
    return app.exec();
}
