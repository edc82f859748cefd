// The floor of start-up: the least a Qt Widgets program with a main window and a menu bar
// does before its first frame. It quits on that frame through the same watcher as Orvista,
// so the two are timed alike. Its window is the size of Orvista's main window.

#include "app/firstframequit.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace {

constexpr int clientWidth = 458;
constexpr int clientHeight = 309;

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("Файл"));
    file->addAction(QStringLiteral("Открыть"));
    file->addAction(QStringLiteral("Выход"));
    auto* area = new QWidget(&window);
    area->setFixedSize(clientWidth, clientHeight);
    window.setCentralWidget(area);
    window.show();
    orvista::quitAfterFirstFrameIfAsked(&window);
    return app.exec();
}
