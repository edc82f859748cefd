#include "platform/desktop/displaystart.h"

#include "platform/files/quoted.h"

#include <QRegularExpression>
#include <cstdio>
#include <unistd.h>

namespace orvista {

namespace {

DisplayStart* current = nullptr;

// Qt's plugin loader names the platform it tried: "Could not find the Qt platform plugin
// "wayland" in """ when there is no such plugin, "Could not load ... even though it was found"
// when the plugin found no display.
const QRegularExpression pluginNamed(QStringLiteral("platform plugin \"([^\"]+)\""));

struct PlatformTried {
    QString name;
    bool installed = true;
};

PlatformTried platformTried(const QList<HeldMessage>& said) {
    PlatformTried tried;
    for (const HeldMessage& message : said) {
        const QRegularExpressionMatch match = pluginNamed.match(message.text);
        if (!match.hasMatch())
            continue;
        // With a list of platforms to try, the last one tried is the one that counts.
        tried.name = match.captured(1);
        tried.installed = !message.text.contains(QLatin1String("Could not find"));
    }
    if (tried.name.isEmpty())
        tried.name = qEnvironmentVariable("QT_QPA_PLATFORM").section(QLatin1Char(';'), 0, 0);
    return tried;
}

} // namespace

DisplayStart::DisplayStart(const QString& program, int failureStatus, HeldBack heldBack)
    : program_(program), failureStatus_(failureStatus), heldBack_(heldBack) {
    current = this;
    previous_ = qInstallMessageHandler(&DisplayStart::hold);
}

DisplayStart::~DisplayStart() {
    release();
}

void DisplayStart::release() {
    if (released_)
        return;
    released_ = true;
    qInstallMessageHandler(previous_);
    current = nullptr;
    if (heldBack_ == HeldBack::Drop)
        return;
    for (const HeldMessage& message : held_) {
        const QByteArray category = message.category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
        qt_message_output(message.type, context, message.text);
    }
}

void DisplayStart::hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!current)
        return;
    current->held_.append(
        {type, QString::fromUtf8(context.category ? context.category : ""), text});
    if (type != QtFatalMsg)
        return;
    const QByteArray line =
        (current->program_ + QStringLiteral(": ") + missingDisplayReason(current->held_) + '\n')
            .toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
    // Qt would abort next; nothing of the program has started yet that an exit must end.
    ::_exit(current->failureStatus_);
}

QString missingDisplayReason(const QList<HeldMessage>& said) {
    const PlatformTried tried = platformTried(said);
    const QString x11 = qEnvironmentVariable("DISPLAY");
    if (tried.name == QLatin1String("xcb") || tried.name.isEmpty()) {
        if (x11.isEmpty())
            return QStringLiteral("нет дисплея: не задана переменная DISPLAY, а окнам программы "
                                  "нужен графический сеанс X11 или Wayland");
        return QStringLiteral("нет связи с дисплеем X11 %1 (переменная DISPLAY)").arg(quoted(x11));
    }
    if (!tried.installed)
        return QStringLiteral("графическая платформа Qt %1 не установлена").arg(quoted(tried.name));
    if (tried.name == QLatin1String("wayland")) {
        const QString wayland =
            qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
        return QStringLiteral("нет связи с дисплеем Wayland %1 (переменная WAYLAND_DISPLAY)")
            .arg(quoted(wayland));
    }
    return QStringLiteral("графическая платформа Qt %1 не запускается").arg(quoted(tried.name));
}

} // namespace orvista
