#pragma once
// The accessibility bus a screen reader reads programs through, private to one test: a D-Bus
// session of its own and at-spi2-core's bus launcher on it (which starts the accessibility
// bus and, when first asked, the registry), beside a private X display. A program started
// with environment() and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 shows itself there; read() walks
// it with pyatspi under the system's python3, as Orca does.
//
//     ORVISTA_REQUIRE_TOOLS(accessibilityTools());
//     AccessibilityBus bus(x);
//     QVERIFY2(bus.start(), qPrintable(bus.error()));
//     program.start(bus.environment());
//     const auto nodes = bus.read(QStringLiteral("Orvista"));

#include "support/xsession.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace orvista::testsupport {

// One accessible as a screen reader reads it.
struct AccessibleNode {
    QString window; // the top-level window it lies in
    QString role;   // AT-SPI's role name: "progress bar", "text", "radio button"
    QString name;
    QString description;
    QVariant text;  // invalid where it offers no text
    QVariant value; // invalid where it offers no value
    double minimum = 0;
    double maximum = 0;
};

inline const QString busLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
inline const QString systemPython = QStringLiteral("/usr/bin/python3");

inline QStringList accessibilityTools() {
    return xTools() << QStringLiteral("dbus-daemon") << QStringLiteral("dbus-send") << busLauncher
                    << systemPython;
}

class AccessibilityBus {
public:
    explicit AccessibilityBus(const XSession& x) : x_(x) {}
    ~AccessibilityBus() { stop(); }
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    bool start() {
        if (!runtime_.isValid())
            return fail(QStringLiteral("no temporary folder"));
        if (!x_.run(systemPython, {QStringLiteral("-c"), QStringLiteral("import pyatspi")}).ok)
            return fail(QStringLiteral("the system's python3 has no pyatspi (package "
                                       "python3-pyatspi)"));
        session_.setStandardErrorFile(QProcess::nullDevice());
        session_.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--nosyslog"), QStringLiteral("--print-address=1")});
        if (!session_.waitForStarted())
            return fail(QStringLiteral("dbus-daemon did not start"));
        QByteArray address;
        if (!waitUntil([&] {
                session_.waitForReadyRead(50);
                address += session_.readAllStandardOutput();
                return address.contains('\n') || session_.state() != QProcess::Running;
            }) ||
            !address.contains('\n'))
            return fail(QStringLiteral("dbus-daemon did not tell its address"));
        address_ = QString::fromUtf8(address.left(address.indexOf('\n')));

        // The launcher and what it starts (the accessibility bus, the registry) form one
        // process group, which stop() ends.
        launcher_.setProcessEnvironment(environment());
        launcher_.setStandardOutputFile(QProcess::nullDevice());
        launcher_.setStandardErrorFile(QProcess::nullDevice());
        launcher_.setChildProcessModifier([] { ::setpgid(0, 0); });
        launcher_.start(busLauncher, {QStringLiteral("--launch-immediately")});
        if (!launcher_.waitForStarted())
            return fail(QStringLiteral("at-spi-bus-launcher did not start"));
        // Ready once it owns its name on the session bus; asked before that, the session bus
        // would start a launcher of its own.
        if (!waitUntil([this] { return launcherReady(); }))
            return fail(QStringLiteral("at-spi-bus-launcher did not come up"));
        return true;
    }

    void stop() {
        // The group is named by the launcher's own pid; never 0, which would name ours.
        const auto group = static_cast<pid_t>(launcher_.processId());
        if (launcher_.state() != QProcess::NotRunning && group > 0) {
            ::kill(-group, SIGTERM);
            if (!launcher_.waitForFinished(5000)) {
                ::kill(-group, SIGKILL);
                launcher_.waitForFinished();
            }
        }
        if (session_.state() != QProcess::NotRunning) {
            session_.terminate();
            if (!session_.waitForFinished(5000)) {
                session_.kill();
                session_.waitForFinished();
            }
        }
    }

    const QString& error() const { return error_; }

    // The display's environment on this session bus, as a program or a reader is started.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = x_.environment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        return env;
    }

    // Everything the application shows on the bus; empty when it is not there.
    QList<AccessibleNode> read(const QString& application) const {
        QProcess reader;
        reader.setProcessEnvironment(environment());
        reader.start(
            systemPython,
            {QStringLiteral(ORVISTA_SOURCE_DIR "/tests/support/atspi_tree.py"), application});
        QList<AccessibleNode> nodes;
        if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
            return nodes;
        const QJsonArray list = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
        for (const QJsonValue& item : list) {
            const QJsonObject o = item.toObject();
            AccessibleNode node;
            node.window = o.value(QStringLiteral("window")).toString();
            node.role = o.value(QStringLiteral("role")).toString();
            node.name = o.value(QStringLiteral("name")).toString();
            node.description = o.value(QStringLiteral("description")).toString();
            if (o.contains(QStringLiteral("text")))
                node.text = o.value(QStringLiteral("text")).toString();
            if (o.contains(QStringLiteral("value"))) {
                node.value = o.value(QStringLiteral("value")).toDouble();
                node.minimum = o.value(QStringLiteral("minimum")).toDouble();
                node.maximum = o.value(QStringLiteral("maximum")).toDouble();
            }
            nodes << node;
        }
        return nodes;
    }

private:
    bool fail(const QString& why) {
        error_ = why;
        stop();
        return false;
    }

    bool launcherReady() const {
        QProcess ask;
        ask.setProcessEnvironment(environment());
        ask.start(QStringLiteral("dbus-send"),
                  {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                   QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/"),
                   QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                   QStringLiteral("string:org.a11y.Bus")});
        return ask.waitForFinished(5000) && ask.readAllStandardOutput().contains("boolean true");
    }

    const XSession& x_;
    QTemporaryDir runtime_;
    QProcess session_;
    QProcess launcher_;
    QString address_;
    QString error_;
};

} // namespace orvista::testsupport
