/*
 * Words the table's columns, rows and problems in Russian for its author, tells which cells each
 * kind of row fills, and converts numbers and texts to and from what a spreadsheet cell holds. The
 * functions share no state and work from their arguments alone. A problem about a cell gets its
 * place from the table's own column map in problemAt, and describe later puts place and message
 * into one line, leaving out whatever part of the place is not set.
 */
#include "testtable.h"

#include "platform/files/quoted.h"
#include "platform/files/spreadsheetrow.h"

#include <QStringList>

#include <charconv>

namespace orvista {

QString columnName(TableColumn column) {
    switch (column) {
    case TableColumn::Kind:
        return QStringLiteral("Что в строке");
    case TableColumn::Text:
        return QStringLiteral("Текст");
    // Caption and score columns alternate, so the columns of neighbouring options lie two apart
    // and the distance is halved: Caption3 is 4 past Caption1, and 4 / 2 + 1 gives 3.
    case TableColumn::Caption1:
    case TableColumn::Caption2:
    case TableColumn::Caption3:
        return QStringLiteral("Вариант %1")
            .arg((static_cast<int>(column) - static_cast<int>(TableColumn::Caption1)) / 2 + 1);
    case TableColumn::Score1:
    case TableColumn::Score2:
    case TableColumn::Score3:
        return QStringLiteral("Баллы за вариант %1")
            .arg((static_cast<int>(column) - static_cast<int>(TableColumn::Score1)) / 2 + 1);
    case TableColumn::Limit1:
        return QStringLiteral("Граница 1: результат 1 при сумме меньше");
    case TableColumn::Limit2:
        return QStringLiteral("Граница 2: результат 2 при сумме от");
    case TableColumn::Limit3:
        return QStringLiteral("Граница 3: верхняя граница результата 2");
    case TableColumn::Limit4:
        return QStringLiteral("Граница 4: результат 3 при сумме от");
    case TableColumn::Limit5:
        return QStringLiteral("Граница 5: результат 4 при сумме от");
    }
    return {};
}

QString rowKindName(const TableRow& row) {
    const QString words = rowKindWords(row.kind);
    return isNumbered(row.kind) ? words + u' ' + QString::number(row.number) : words;
}

QString rowKindWords(RowKind kind) {
    switch (kind) {
    case RowKind::Limits:
        return QStringLiteral("Границы баллов");
    case RowKind::BeforeStart:
        return QStringLiteral("Баллы до начала теста");
    case RowKind::Question:
        return QStringLiteral("Вопрос");
    case RowKind::WrapUp:
        return QStringLiteral("Завершение");
    case RowKind::Result:
        return QStringLiteral("Результат");
    }
    return {};
}

bool usesColumn(RowKind kind, TableColumn column) {
    const int c = static_cast<int>(column);
    const bool options =
        c >= static_cast<int>(TableColumn::Caption1) && c <= static_cast<int>(TableColumn::Score3);
    // A score lies an even distance from Score1. For Caption1 the distance is -1, whose remainder
    // is -1 and not 0, so it does not pass for a score.
    const bool isScore = options && (c - static_cast<int>(TableColumn::Score1)) % 2 == 0;
    // Holds only while the limits stay the last columns of the enum.
    const bool limits = c >= static_cast<int>(TableColumn::Limit1);
    if (column == TableColumn::Kind)
        return true;
    switch (kind) {
    case RowKind::Limits:
        return limits;
    case RowKind::BeforeStart:
        return isScore;
    case RowKind::Question:
        return column == TableColumn::Text || options;
    case RowKind::WrapUp:
        // Its options are never scored: the result comes next.
        return column == TableColumn::Text || (options && !isScore);
    case RowKind::Result:
        return column == TableColumn::Text;
    }
    return false;
}

QString numberCell(const FieldValue& value) {
    // An empty value stays an empty cell and is kept apart from a written 0.
    if (value.isEmpty())
        return {};
    const double number = value.toNumber();
    if (number == 0)
        return QStringLiteral("0"); // -0 too
    // Fixed notation: the field syntax has no exponent, so 1e+20 would read as a text. The
    // largest double has 309 digits before the point.
    constexpr size_t longestFixed = 400;
    char buffer[longestFixed];
    const auto [last, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    if (ec != std::errc())
        return formatNumber(number);
    // to_chars adds no terminating zero, so the length is taken from the end it returned.
    return QString::fromLatin1(buffer, last - buffer);
}

TableProblem problemAt(const TestTable& table, int sheetRow, TableColumn column,
                       const QString& message) {
    // The position follows the author's own column order, while the name is the standard one
    // whatever the order.
    return {sheetRow, table.sheetColumns[size_t(column)], columnName(column), message};
}

QString describe(const TableProblem& problem) {
    QStringList place;
    if (problem.sheetRow > 0)
        place << QStringLiteral("строка %1").arg(problem.sheetRow);
    if (problem.sheetColumn >= 0) {
        QString column = QStringLiteral("столбец ") + columnLetters(problem.sheetColumn);
        if (!problem.columnName.isEmpty())
            column += QLatin1Char(' ') + quoted(problem.columnName);
        place << column;
    }
    if (place.isEmpty())
        return problem.message;
    return place.join(QStringLiteral(", ")) + QStringLiteral(": ") + problem.message;
}

QString columnLetters(int sheetColumn) {
    constexpr int letters = 26;
    QString name;
    // Letters come out last to first, and there is no zero digit, hence the n - 1 in both places.
    // Column 27 starts with n = 28: 27 % 26 gives B, 27 / 26 leaves n = 1, which gives A, so the
    // name is AB.
    for (int n = sheetColumn + 1; n > 0; n = (n - 1) / letters)
        name.prepend(QChar(u'A' + (n - 1) % letters));
    return name;
}

namespace {

// Whether the text, past any apostrophes at its start, begins as a formula would.
bool formulaAfterApostrophes(const QString& text) {
    // A text of nothing but apostrophes runs to its end and counts as no formula, so it is stored
    // unchanged.
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char('\''))
        ++i;
    return i < text.size() && startsFormula(text.at(i));
}

} // namespace

QString asCellText(const QString& text) {
    return formulaAfterApostrophes(text) ? QLatin1Char('\'') + text : text;
}

QString fromCellText(const QString& cell) {
    // The helper also accepts a formula start with no apostrophe before it, so the first character
    // is checked as well: a bare =1 stays whole, while '=1 loses its apostrophe.
    if (cell.startsWith(QLatin1Char('\'')) && formulaAfterApostrophes(cell))
        return cell.mid(1);
    return cell;
}

} // namespace orvista
