#pragma once
// What both start-up floors are: a main window the size of Orvista's, with a menu bar of two
// items over what the floor puts inside, quitting on its first frame through the same
// watcher as Orvista, so that all are timed alike.

#include "app/firstframequit.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace orvista::bench {

// Runs the floor with the widget `makeInside` makes for the window's inside.
template <typename MakeInside> int runFloorWindow(int argc, char* argv[], MakeInside makeInside) {
    constexpr int clientWidth = 458;
    constexpr int clientHeight = 309;
    QApplication app(argc, argv);
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("Файл"));
    file->addAction(QStringLiteral("Открыть"));
    file->addAction(QStringLiteral("Выход"));
    QWidget* inside = makeInside(&window);
    inside->setFixedSize(clientWidth, clientHeight);
    window.setCentralWidget(inside);
    window.show();
    quitAfterFirstFrameIfAsked(&window);
    return app.exec();
}

} // namespace orvista::bench
