#pragma once
// Why a file operation failed, as a plain Russian phrase for a message box, from the
// system's error number. The system's own words would come in English.

#include <QString>

namespace orvista {

QString systemErrorReason(int error);

} // namespace orvista
