#include "platform/windowprinter.h"

// Stand-in until printing is written.
namespace orvista {
WindowPrinter::~WindowPrinter() = default;
bool WindowPrinter::printWindow(QWidget&, QString& error) {
    error = QStringLiteral("печать не готова");
    return false;
}
bool WindowPrinter::printText(const QString&, QString& error) {
    error = QStringLiteral("печать не готова");
    return false;
}
} // namespace orvista
