#pragma once
// Why a file operation failed, as a plain Russian phrase for a message box, from the
// system's error number. The system's own words would come in English.

#include <QString>

namespace orvista {

QString systemErrorReason(int error);

// What no error number says: the name stands for a device, a pipe or the like; a file was
// written to that was never opened for writing.
QString notRegularFileReason();
QString notOpenForWritingReason();

} // namespace orvista
