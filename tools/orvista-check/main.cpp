// orvista-check [--quiet] [--explain] [--map PICTURE] [--] FILE...: what the program will make
// of each test file; "-" is the test on standard input. With --table or --from-table, a test as
// a spreadsheet table and back.
//
// A check needs Qt's core alone and starts in a fraction of the time Qt's GUI part takes to
// load; a map needs fonts and painting, so a command that asks for one is handed, arguments,
// standard input and all, to the drawing checker installed beside the program.

#include "checkcommand.h"
#include "maphelper.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    if (orvista::asksForMap(argc, argv))
        return orvista::runMapHelper(argv);
    const QCoreApplication app(argc, argv);
    // Every command with a map went to the helper above.
    const auto noMap = [](const QString&, const QString&, const orvista::CheckReport&, QString&) {
        return false;
    };
    return orvista::runCheckCommand(QCoreApplication::arguments(), noMap);
}
