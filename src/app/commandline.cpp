/*
 * Sorts the program's arguments in one left-to-right pass into a CommandLine, and holds the texts
 * for help and version. Qt's options are recognised only so that they, and the values after them,
 * are not taken for mistakes or file names; they leave no trace in the result. Help, version or a
 * mistake ends the pass at once, so the first of them wins, while the number of files is checked
 * only after it. Nothing is printed here: the caller acts on the action returned.
 */
#include "app/commandline.h"

#include "platform/files/quoted.h"

#include <QDir>
#include <algorithm>

namespace orvista {

namespace {

const QString userFolderOption = QStringLiteral("--user-folder");
const QString endOfOptions = QStringLiteral("--");

// The options Qt's application objects document and take off the command line themselves,
// written with one dash; Qt takes them with two as well.
const QStringList qtOptionsWithValue = {
    QStringLiteral("-platform"),        QStringLiteral("-platformpluginpath"),
    QStringLiteral("-platformtheme"),   QStringLiteral("-plugin"),
    QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowicon"),
    QStringLiteral("-qwindowtitle"),    QStringLiteral("-session"),
    QStringLiteral("-display"),         QStringLiteral("-geometry"),
    QStringLiteral("-style"),           QStringLiteral("-stylesheet")};
const QStringList qtFlags = {QStringLiteral("-reverse"), QStringLiteral("-widgetcount")};
const QStringList qtOptionsWithJoinedValue = {
    QStringLiteral("-style="), QStringLiteral("-stylesheet="), QStringLiteral("-qmljsdebugger=")};

// Takes off one dash at most, so "--style" is looked up as "-style", while "---style" becomes
// "--style" and matches nothing.
QString asQtOption(const QString& argument) {
    return argument.startsWith(QLatin1String("--")) ? argument.mid(1) : argument;
}

// These stand alone: "--style=fusion" starts with "-style=" once a dash is off and carries its
// value, so the next argument is not skipped.
bool isQtFlag(const QString& argument) {
    const QString option = asQtOption(argument);
    return qtFlags.contains(option) ||
           std::any_of(qtOptionsWithJoinedValue.begin(), qtOptionsWithJoinedValue.end(),
                       [&](const QString& prefix) { return option.startsWith(prefix); });
}

bool isQtOptionWithValue(const QString& argument) {
    return qtOptionsWithValue.contains(asQtOption(argument));
}

// Starts from a fresh CommandLine, so a user folder option seen earlier is dropped.
CommandLine mistake(const QString& what) {
    CommandLine line;
    line.action = CommandLine::Action::Mistake;
    line.mistake = what;
    return line;
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine line;
    QStringList files;
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A lone "-" names a file, as everywhere; nothing else that starts with a dash does
        // until "--".
        if (!options || argument == QLatin1String("-") || !argument.startsWith('-')) {
            // After "--" even "--help" lands here as a file name.
            files << argument;
        } else if (argument == endOfOptions) {
            options = false;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            line.action = CommandLine::Action::Help;
            return line;
        } else if (argument == QLatin1String("--version")) {
            line.action = CommandLine::Action::Version;
            return line;
        } else if (argument == userFolderOption) {
            line.userFolder = true;
        } else if (isQtOptionWithValue(argument)) {
            // Steps over the value unread, whatever it looks like: in "-style --help" the second
            // word is a value and shows no help. `argument` still refers to the option, so the
            // message names it.
            if (++i == arguments.size())
                return mistake(
                    QStringLiteral("после ключа %1 нужно значение").arg(quoted(argument)));
        } else if (!isQtFlag(argument)) {
            return mistake(QStringLiteral("неизвестный ключ %1").arg(quoted(argument)));
        }
    }
    if (files.size() > 1)
        return mistake(
            QStringLiteral("можно указать только один файл теста, а указано %1").arg(files.size()));
    // Depends on the current folder at the time of the call: from /home/u, "../a.tst" gives
    // "/home/a.tst". Whether the file exists is not checked.
    if (!files.isEmpty())
        line.testFile = QDir::cleanPath(QDir::current().absoluteFilePath(files.first()));
    return line;
}

QString helpText() {
    // The exit codes in this text repeat noDisplayStatus and commandLineMistakeStatus by hand, so
    // change them together.
    return QStringLiteral(
        "Использование: orvista [--user-folder] [ФАЙЛ.tst]\n"
        "Проводит психологические тесты-опросники по файлам теста .tst.\n"
        "\n"
        "  --user-folder  работать в папке «Orvista» в папке документов пользователя\n"
        "                 (её создаёт первый запуск и кладёт в неё примеры тестов); так\n"
        "                 программу запускает меню; без ключа — в папке, где её запустили\n"
        "  -h, --help     показать эту справку и выйти\n"
        "      --version  показать версию и выйти\n"
        "\n"
        "С ФАЙЛОМ программа открывает окно «Загрузка тестов» с этим тестом уже\n"
        "выбранным: останется нажать «Конечно !». Стандартные ключи Qt (-platform,\n"
        "-display, -style и другие) передаются Qt.\n"
        "\n"
        "Код выхода: 0 — программа завершена как обычно, 1 — нет дисплея,\n"
        "2 — ошибка в командной строке.\n"
        "Подробнее: man orvista; формат файла теста: man 5 orvista-tst.\n");
}

QString versionText() {
    // ORVISTA_VERSION must be a string literal, as it is joined to its neighbours at compile time.
    return QStringLiteral("orvista " ORVISTA_VERSION "\n");
}

} // namespace orvista
