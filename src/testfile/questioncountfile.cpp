#include "testfile/questioncountfile.h"

#include "platform/files/sequentialfiles.h"
#include "testfile/fieldreader.h"
#include "testfile/filenumbers.h"

namespace orvista {

QString QuestionCountFile::format(int count) {
    const QString digits = QString::number(count < 0 ? -static_cast<qint64>(count) : count);
    return (count < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digits + QLatin1Char(' ');
}

int QuestionCountFile::write(SequentialFiles& files, int count) {
    const int number = files.freeFile();
    if (number == 0 || files.openOutput(number, fileName) != OpenStatus::Ok)
        return 0;
    const bool printed = files.printLine(number, format(count));
    const bool closed = files.close(number);
    return printed && closed ? number : 0;
}

std::optional<FieldValue> QuestionCountFile::read(SequentialFiles& files) {
    if (files.openInput(FileNumber::questionCountRead, fileName, EncodingDetection::Lazy) !=
        OpenStatus::Ok)
        return std::nullopt;
    auto value = readField(files, FileNumber::questionCountRead);
    files.close(FileNumber::questionCountRead);
    return value;
}

bool QuestionCountFile::remove() {
    return SequentialFiles::removeFile(fileName);
}

} // namespace orvista
