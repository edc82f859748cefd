#pragma once
// The checker's report as the command prints it; the file name starts each line.

#include "checker.h"

#include <QString>

namespace orvista {

QString formatReport(const QString& name, const CheckReport& report);

// Each question with the scores its options count for, the one-record-late shift resolved:
// «вопрос 3 (строка 12) «…»: 1 → 2, 2 → 0, 3 → 1 (баллы в строке 15)».
QString formatExplanation(const QString& name, const CheckReport& report);

} // namespace orvista
