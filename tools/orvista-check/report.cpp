#include "report.h"

#include "testfile/fieldvalue.h"
#include "wording.h"

#include <QStringList>
#include <algorithm>

namespace orvista {

namespace {

QString span(double from, double to) {
    return from == to ? formatNumber(from)
                      : QStringLiteral("%1…%2").arg(formatNumber(from), formatNumber(to));
}

QString scoreLines(const ExplainedQuestion& q) {
    std::array<qint64, 3> lines = q.scoreLines;
    std::sort(lines.begin(), lines.end());
    if (lines[0] == lines[2])
        return QStringLiteral("баллы в строке %1").arg(lines[0]);
    QStringList distinct;
    for (size_t i = 0; i < lines.size(); ++i)
        if (i == 0 || lines[i] != lines[i - 1])
            distinct << QString::number(lines[i]);
    return QStringLiteral("баллы в строках %1").arg(distinct.join(QStringLiteral(", ")));
}

QString quote(const QString& text) {
    return QStringLiteral("«") + text + QStringLiteral("»");
}

QString optionScores(const ExplainedQuestion& q) {
    return QStringLiteral("1 → %1, 2 → %2, 3 → %3")
        .arg(formatNumber(q.scores[0]), formatNumber(q.scores[1]), formatNumber(q.scores[2]));
}

} // namespace

QString formatReport(const QString& name, const CheckReport& report) {
    QString out;
    const auto line = [&](const QString& text) {
        out += name + QStringLiteral(": ") + text + '\n';
    };
    if (!report.readable) {
        line(QStringLiteral("ошибка: %1").arg(report.readError));
        return out;
    }
    line(QStringLiteral("записей %1, вопросов %2")
             .arg(report.recordCount)
             .arg(report.questionCount));
    if (!report.layout.isEmpty())
        line(QStringLiteral("порядок записей: %1").arg(report.layout));
    if (report.totalsKnown || report.minimumTotal != 0 || report.maximumTotal != 0)
        line(QStringLiteral("сумма баллов от %1 до %2")
                 .arg(formatNumber(report.minimumTotal), formatNumber(report.maximumTotal)));
    for (const TotalsResult& t : report.totals) {
        const QString what = t.result == 0 ? QStringLiteral("нет результата")
                                           : QStringLiteral("результат %1 %2")
                                                 .arg(t.result)
                                                 .arg(quoteShort(report.resultTexts[t.result - 1]));
        line(QStringLiteral("  %1 → %2").arg(span(t.from, t.to), what));
    }
    if (report.sharesKnown) {
        if (!report.chances.exact)
            line(QStringLiteral("доли при случайных ответах приближённые (нормальное "
                                "распределение): точный подсчёт для этого теста слишком долог"));
        for (int r = 1; r <= 4; ++r)
            line(QStringLiteral("  результат %1: %2 при случайных ответах")
                     .arg(r)
                     .arg(percentText(report.shares[static_cast<size_t>(r)])));
        if (report.shares[0] > 0)
            line(QStringLiteral("  нет результата: %1 при случайных ответах")
                     .arg(percentText(report.shares[0])));
    }
    for (const Finding& f : report.findings) {
        const QString where =
            f.line > 0 ? QStringLiteral("%1:%2:%3")
                             .arg(name, QString::number(f.line), QString::number(f.column))
                       : name;
        out += QStringLiteral("%1: замечание: %2\n").arg(where, f.message);
    }
    if (report.findingsLeftOut > 0)
        line(QStringLiteral("и ещё замечаний: %1").arg(report.findingsLeftOut));
    return out;
}

QString formatExplanation(const QString& name, const CheckReport& report) {
    QString out;
    const auto line = [&](const QString& text) {
        out += name + QStringLiteral(": ") + text + '\n';
    };
    if (!report.readable)
        return out;
    const Explanation& e = report.explanation;
    // The first screen is question 1, unless it is the wrap-up screen already.
    const QString first = e.wrapUp.number > 0 && e.wrapUp.textOffset == e.beforeStart.textOffset
                              ? QStringLiteral("завершение")
                              : QStringLiteral("вопрос 1");
    if (e.scoresBeforeStart)
        line(QStringLiteral("%1 (строка %2) %3: баллы его собственной записи засчитываются, "
                            "только если вариант выбран до начала теста: %4 (%5)")
                 .arg(first)
                 .arg(e.beforeStart.textLine)
                 .arg(quote(e.beforeStart.text), optionScores(e.beforeStart),
                      scoreLines(e.beforeStart)));
    for (const ExplainedQuestion& q : e.questions)
        line(QStringLiteral("вопрос %1 (строка %2) %3: %4 (%5)")
                 .arg(q.number)
                 .arg(q.textLine)
                 .arg(quote(q.text), optionScores(q), scoreLines(q)));
    if (e.wrapUp.number > 0)
        line(QStringLiteral("завершение (строка %1) %2: выбор на этом экране не засчитывается")
                 .arg(e.wrapUp.textLine)
                 .arg(quote(e.wrapUp.text)));
    return out;
}

} // namespace orvista
