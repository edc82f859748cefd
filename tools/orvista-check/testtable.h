#pragma once
// A test as authors edit it in a spreadsheet: one row per question with each option's caption
// beside the score it counts for, a row of band limits, the wrap-up screen and the four result
// texts. Rows stand in the order of the file's records; the scores of the first question's
// own record, which count only for an option chosen before the test starts, have a row of
// their own.

#include "testfile/fieldvalue.h"

#include <QList>
#include <QString>
#include <array>

namespace orvista {

enum class TableColumn {
    Kind,
    Text,
    Caption1,
    Score1,
    Caption2,
    Score2,
    Caption3,
    Score3,
    Limit1,
    Limit2,
    Limit3,
    Limit4,
    Limit5,
};
inline constexpr int tableColumnCount = static_cast<int>(TableColumn::Limit5) + 1;

inline TableColumn captionColumn(int option) {
    return static_cast<TableColumn>(static_cast<int>(TableColumn::Caption1) + 2 * (option - 1));
}
inline TableColumn scoreColumn(int option) {
    return static_cast<TableColumn>(static_cast<int>(TableColumn::Score1) + 2 * (option - 1));
}
inline TableColumn limitColumn(int limit) {
    return static_cast<TableColumn>(static_cast<int>(TableColumn::Limit1) + limit - 1);
}

// The header row's names, as an author reads them in the spreadsheet.
QString columnName(TableColumn column);

enum class RowKind { Limits, BeforeStart, Question, WrapUp, Result };

struct TableRow {
    RowKind kind = RowKind::Question;
    int number = 0;   // of a question (1, 2, ...) or a result (1 to 4)
    int sheetRow = 0; // where it stands in the spreadsheet; 0 for a row made from a test file
    QString text;     // line breaks as LF alone
    std::array<QString, 3> captions;
    std::array<FieldValue, 3> scores; // empty or a number, each the score of its own option
    std::array<FieldValue, 5> limits; // empty or a number
};

struct TestTable {
    QList<TableRow> rows;
    // Where each column stands in the spreadsheet, 0 for its first; in this order unless
    // the author moved them.
    std::array<int, tableColumnCount> sheetColumns = [] {
        std::array<int, tableColumnCount> in{};
        for (int c = 0; c < tableColumnCount; ++c)
            in[size_t(c)] = c;
        return in;
    }();
};

// Why a table cannot become a test file, and where the author finds it.
struct TableProblem {
    int sheetRow = 0;     // 1-based; 0 where it concerns the whole table
    int sheetColumn = -1; // 0-based; -1 where it concerns the whole row
    QString columnName;   // as the header row names the column, where it has a name
    QString message;      // in Russian
};
// The problem about a cell of one of the table's own columns.
TableProblem problemAt(const TestTable& table, int sheetRow, TableColumn column,
                       const QString& message);
// «строка 5, столбец D «Баллы за вариант 1»: …».
QString describe(const TableProblem& problem);
// A, B, ..., Z, AA, AB, ... as spreadsheets name their columns.
QString columnLetters(int sheetColumn);

// What the first column says a row is: «Вопрос 3», «Результат 2», «Границы баллов»; the
// words alone, before the number of a question or a result.
QString rowKindName(const TableRow& row);
QString rowKindWords(RowKind kind);
inline constexpr RowKind rowKinds[] = {RowKind::Limits, RowKind::BeforeStart, RowKind::Question,
                                       RowKind::WrapUp, RowKind::Result};
inline bool isNumbered(RowKind kind) {
    return kind == RowKind::Question || kind == RowKind::Result;
}

// Which columns a row of that kind fills; the others stay empty.
bool usesColumn(RowKind kind, TableColumn column);

// A cell that holds a number, as a spreadsheet and a test file both read it: digits only, the
// shortest form that reads back as the same number, a point before a fraction.
QString numberCell(const FieldValue& value);

// A text as a cell holds it: one that a spreadsheet would take for a formula ("=", "+", "-",
// "@", a tab or a line break first) gets an apostrophe before it, so that opening the table
// never runs what a test file from anywhere put in its texts. One is added as well where
// apostrophes already stand before such a start, so that reading takes exactly one away and
// every text comes back as it was.
QString asCellText(const QString& text);
// The text that a cell so written stands for.
QString fromCellText(const QString& cell);

} // namespace orvista
