#pragma once

#include <QString>

namespace orvista {

// Why opening a numbered file failed. AlreadyOpen is kept apart from the file's own
// failures because the chooser reacts to it by closing the number.
enum class OpenStatus { Ok, AlreadyOpen, BadNumber, NotFound, IsDirectory, NoPermission, Failed };

// A plain Russian sentence for a message box.
QString describe(OpenStatus status);

} // namespace orvista
