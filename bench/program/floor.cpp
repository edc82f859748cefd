// The floor of start-up: the least a Qt Widgets program with a main window and a menu bar
// does before its first frame, with nothing inside the window.

#include "floorwindow.h"

int main(int argc, char* argv[]) {
    return orvista::bench::runFloorWindow(argc, argv,
                                          [](QWidget* window) { return new QWidget(window); });
}
