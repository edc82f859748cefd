/*
 * Maps error numbers to Russian phrases through one switch, with several numbers sharing a phrase
 * where the user would see the same problem; two more phrases cover failures that have no number.
 */
#include "platform/files/systemerror.h"

#include <cerrno>

namespace orvista {

QString systemErrorReason(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("нет места на диске");
    case EFBIG:
        return QStringLiteral("файл превышает допустимый размер");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись");
    case EROFS:
        return QStringLiteral("диск доступен только для чтения");
    // Worded for an open that may create its file, where a missing folder in the path is the usual
    // cause.
    case ENOENT:
        return QStringLiteral("папка не существует");
    case ENOTDIR:
        return QStringLiteral("часть пути — файл, а не папка");
    case EISDIR:
        return QStringLiteral("это папка, а не файл");
    case ELOOP:
        return QStringLiteral("ссылки на файл ведут по кругу");
    case EIO:
        return QStringLiteral("ошибка чтения или записи на диске");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("открыто слишком много файлов");
    case EBUSY:
    case ETXTBSY:
    // On Linux this equals EWOULDBLOCK, which a non-blocking lock gives when another holds the
    // file.
    case EAGAIN:
        return QStringLiteral("файл занят");
    case EINVAL:
    case EILSEQ:
        return QStringLiteral("такое имя файла здесь недопустимо");
    case ESTALE:
    case ENXIO:
    case ENODEV:
        return QStringLiteral("диск или сетевая папка недоступны");
    default:
        break;
    }
    // The number stays in the text so that an unlisted error can still be looked up: 110 gives
    // "системная ошибка 110".
    return QStringLiteral("системная ошибка %1").arg(error);
}

QString notRegularFileReason() {
    return QStringLiteral("это не обычный файл");
}

QString notOpenForWritingReason() {
    return QStringLiteral("файл не открыт для записи");
}

} // namespace orvista
