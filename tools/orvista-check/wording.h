#pragma once
// Small pieces of the checker's Russian wording.

#include <QString>

namespace orvista {

// A text on one line, cut to about 40 characters; and the same in «».
QString shortText(const QString& text);
QString quoteShort(const QString& text);

// «1 вопрос», «3 вопроса», «12 вопросов», «392 089 вопросов».
QString questionsPhrase(qint64 n);

// A share (0 to 1) in per cent with a decimal comma: «0,3 %». Shown with as many decimals as
// keep it on its own side of the 1 % and 90 % marks, and never as 0 or 100 when it is not.
QString percentText(double share);

} // namespace orvista
