// The least Qt 6 Widgets program with a window worth the name: a main window with a menu bar
// and a label in it, quitting on its first frame through the same watcher as Orvista. Built
// with the project's compiler flags; its window is the size of Orvista's main window.

#include "app/firstframequit.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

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
    auto* label = new QLabel(QStringLiteral("Откройте файл теста"), &window);
    label->setFixedSize(clientWidth, clientHeight);
    window.setCentralWidget(label);
    window.show();
    orvista::quitAfterFirstFrameIfAsked(&window);
    return app.exec();
}
