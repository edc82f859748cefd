// The least Qt 6 Widgets program with a window worth the name: the floor's main window and
// menu bar with a label of text inside. Built with the project's compiler flags.

#include "floorwindow.h"

#include <QLabel>

int main(int argc, char* argv[]) {
    return orvista::bench::runFloorWindow(argc, argv, [](QWidget* window) {
        return new QLabel(QStringLiteral("Откройте файл теста"), window);
    });
}
