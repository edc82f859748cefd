#pragma once
// The command line of orvista-check, from the arguments to the exit status: the checks, the
// explanation, the tables, and the map through a writer that the executable drawing it
// gives. The checker itself starts without Qt's GUI part, which a map needs.

#include "checker.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace orvista {

// The exit status of a file not read, a map not drawn or a command line in error.
inline constexpr int commandFailureStatus = 2;

// Draws the map of `report` into `path`; false with the reason in `error`.
using MapWriter = std::function<bool(const QString& path, const QString& title,
                                     const CheckReport& report, QString& error)>;

// Whether the arguments ask for a map: what takes the part of the checker that draws.
bool asksForMap(int argc, char** argv);

// `arguments` as QCoreApplication::arguments() gives them, the program's name first.
int runCheckCommand(const QStringList& arguments, const MapWriter& writeMap);

} // namespace orvista
