// Arbitrary bytes as a test file, taken through the program's press and read by the checker:
// they must agree on the number of questions, on the total a run of answers comes to and on
// the result it selects, and the checker's list of totals must give that total the same
// result.
//
// Input layout (missing bytes count as 0):
//   byte 0   length of the answers part, taken from the end of the input
//   then     the test file, then the answers part: one byte before each press, whose value
//            % 4 is the option chosen (0 none); when the answers run out, none is chosen.

#include "support/runnerandchecker.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace orvista;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("test.tst"));
    const char* bytes = reinterpret_cast<const char*>(data);
    const size_t body = size > 0 ? size - 1 : 0;
    const size_t answers = std::min<size_t>(size > 0 ? data[0] : 0, body);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes + std::min<size_t>(size, 1), qint64(body - answers)) !=
            qint64(body - answers))
        std::abort();
    file.close();

    const QString differs =
        testsupport::disagreement(path, QByteArray(bytes + (size - answers), qsizetype(answers)));
    if (!differs.isEmpty()) {
        std::fprintf(stderr, "the press and the checker disagree: %s\n", qPrintable(differs));
        std::abort();
    }
    return 0;
}
