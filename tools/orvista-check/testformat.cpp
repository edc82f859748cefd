/*
 * Reads a test file into a list of records, or gives the reason it could not be read; an empty
 * file gives an empty list and still counts as readable.
 */
#include "testformat.h"

#include "platform/files/inputfile.h"

namespace orvista::TestFormat {

RecordsRead readRecords(const QString& path) {
    RecordsRead read;
    OpenStatus status = OpenStatus::Failed;
    const auto in = InputFile::open(path, status, EncodingDetection::AtOpen);
    if (!in) {
        read.readable = false;
        read.error =
            status == OpenStatus::NotFound ? QStringLiteral("файл не найден") : describe(status);
        return read;
    }
    TestRecord record;
    while (!in->atEnd()) {
        // Overwritten on each pass, so the flag ends up describing the last record.
        read.lastCutShort = !readRecord(*in, record);
        read.records.append(record);
    }
    if (in->readFailed()) {
        read.readable = false;
        read.error = QStringLiteral("ошибка чтения файла");
    }
    return read;
}

} // namespace orvista::TestFormat
