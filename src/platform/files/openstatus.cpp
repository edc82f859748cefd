/*
 * Turns the result of opening a file into the text shown to the user, empty for success.
 */
#include "platform/files/openstatus.h"

#include "platform/files/systemerror.h"

#include <cerrno>

namespace orvista {

QString describe(OpenStatus status) {
    switch (status) {
    case OpenStatus::Ok:
        return QString();
    case OpenStatus::AlreadyOpen:
        return QStringLiteral("файл под этим номером уже открыт");
    case OpenStatus::BadNumber:
        return QStringLiteral("недопустимый номер файла");
    case OpenStatus::NotFound:
        return QStringLiteral("файл или папка не найдены");
    case OpenStatus::IsDirectory:
        // In the words the system's reasons use, whichever way the file was opened.
        return systemErrorReason(EISDIR);
    case OpenStatus::NoPermission:
        return QStringLiteral("нет прав доступа");
    case OpenStatus::Failed:
        // With no default label the compiler can warn about an enumerator left out; Failed shares
        // the closing text with any value outside the enumeration.
        break;
    }
    return QStringLiteral("файл не удалось открыть");
}

} // namespace orvista
