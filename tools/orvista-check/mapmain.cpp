// orvista-check-map: orvista-check with the map drawn, started by orvista-check in its place
// when the command asks for a map (--map), with the same arguments.

#include "checkcommand.h"
#include "platform/desktop/displaystart.h"
#include "totalsmap.h"

#include <QGuiApplication>
#include <memory>

int main(int argc, char* argv[]) {
    // A command-line tool needs no display, so the platform is the offscreen one unless set;
    // what Qt says while it starts its platform is no business of the checker's output.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QGuiApplication> app;
    {
        orvista::DisplayStart display(QStringLiteral("orvista-check"),
                                      orvista::commandFailureStatus,
                                      orvista::DisplayStart::HeldBack::Drop);
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    return orvista::runCheckCommand(QCoreApplication::arguments(), orvista::writeTotalsMap);
}
