#pragma once
// The display a program with windows needs. Without one, Qt's application object prints its
// platform plugin's English complaints and aborts the process. While a DisplayStart lives it
// holds back what Qt says: when Qt gives up, one Russian line naming what is missing goes to
// standard error and the process exits with the status given; otherwise what was held back
// is handed on (or dropped) when the application object is there.

#include <QList>
#include <QString>
#include <QtMessageHandler>

namespace orvista {

// One message Qt gave while the application object was being made.
struct HeldMessage {
    QtMsgType type;
    QString category;
    QString text;
};

class DisplayStart {
public:
    enum class HeldBack { HandOn, Drop };

    // `program` starts the line on standard error. One DisplayStart at a time.
    DisplayStart(const QString& program, int failureStatus, HeldBack heldBack);
    ~DisplayStart();
    DisplayStart(const DisplayStart&) = delete;
    DisplayStart& operator=(const DisplayStart&) = delete;

    // The application object is there: Qt's messages go their usual way again, and what was
    // held back goes with them or is dropped, as asked. The destructor does it too.
    void release();

private:
    QString program_;
    int failureStatus_;
    HeldBack heldBack_;
    QList<HeldMessage> held_;
    QtMessageHandler previous_ = nullptr;
    bool released_ = false;

    static void hold(QtMsgType type, const QMessageLogContext& context, const QString& text);
};

// What is missing, in Russian, from what Qt said before it gave up and the environment the
// platform plugins read (DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM).
QString missingDisplayReason(const QList<HeldMessage>& said);

} // namespace orvista
