/*
 * Carries one question count through a small scratch file, written under the lowest free number
 * and read back under a fixed one. A read first asks the file layer what became of this copy's own
 * write, and the answer decides between the bytes handed back, no value and the file itself.
 */
#include "testfile/questioncountfile.h"

#include "platform/files/sequentialfiles.h"
#include "testfile/fieldreader.h"
#include "testfile/filenumbers.h"

namespace orvista {

QString QuestionCountFile::format(int count) {
    // Widened before negating, since the lowest int has no positive counterpart in an int.
    const QString digits = QString::number(count < 0 ? -static_cast<qint64>(count) : count);
    return (count < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digits + QLatin1Char(' ');
}

int QuestionCountFile::write(SequentialFiles& files, int count) {
    const int number = files.freeFile();
    if (number == 0 || files.openOutput(number, fileName, NameUse::Own) != OpenStatus::Ok)
        return 0;
    const bool printed = files.printLine(number, format(count));
    // Closed even when printing failed, so the number is not left open; a failed close also makes
    // the write fail.
    const bool closed = files.close(number);
    return printed && closed ? number : 0;
}

std::optional<FieldValue> QuestionCountFile::read(SequentialFiles& files) {
    QByteArray written;
    switch (files.ownFile(fileName, &written)) {
    case SequentialFiles::OwnFile::Changed:
        // Another copy's count, or none: this copy's test goes on with its own.
        return FieldValue::number(QString::fromLatin1(written).trimmed().toDouble());
    case SequentialFiles::OwnFile::Removed:
        return std::nullopt;
    case SequentialFiles::OwnFile::NotWritten:
    case SequentialFiles::OwnFile::AsWritten:
        break;
    }
    if (files.openInput(FileNumber::questionCountRead, fileName, EncodingDetection::Lazy,
                        NameUse::Own) != OpenStatus::Ok)
        return std::nullopt;
    auto value = readField(files, FileNumber::questionCountRead);
    files.close(FileNumber::questionCountRead);
    return value;
}

bool QuestionCountFile::remove(SequentialFiles& files) {
    return files.removeOwnFile(fileName);
}

} // namespace orvista
