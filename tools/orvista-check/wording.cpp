#include "wording.h"

#include "checker.h"

#include <QLocale>
#include <cmath>

namespace orvista {

QString shortText(const QString& text) {
    QString s = text.simplified();
    if (s.size() > 40)
        s = s.left(37) + QStringLiteral("...");
    return s;
}

QString quoteShort(const QString& text) {
    return QStringLiteral("«") + shortText(text) + QStringLiteral("»");
}

QString questionsPhrase(qint64 n) {
    const qint64 mod10 = n % 10;
    const qint64 mod100 = n % 100;
    QString word;
    if (mod10 == 1 && mod100 != 11)
        word = QStringLiteral("вопрос");
    else if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14))
        word = QStringLiteral("вопроса");
    else
        word = QStringLiteral("вопросов");
    return QLocale(QLocale::Russian).toString(n) + QLatin1Char(' ') + word;
}

QString percentText(double share) {
    const double percent = share * 100;
    if (share <= 0)
        return QStringLiteral("0 %");
    if (share >= 1)
        return QStringLiteral("100 %");
    if (percent < 0.1)
        return QStringLiteral("меньше 0,1 %");
    if (percent > 99.9)
        return QStringLiteral("больше 99,9 %");
    // The findings are for a share below the first mark or above the second.
    const double rare = rareShare * 100;
    const double common = commonShare * 100;
    QString text;
    for (int decimals = 1; decimals <= 3; ++decimals) {
        const double scale = std::pow(10, decimals);
        const double shown = std::round(percent * scale) / scale;
        text = QString::number(percent, 'f', decimals);
        if ((shown < rare) == (percent < rare) && (shown > common) == (percent > common))
            break;
    }
    return text.replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" %");
}

} // namespace orvista
