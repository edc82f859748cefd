#pragma once
// Small test files written byte for byte, and a compact form of field values for tables.

#include "platform/ansitext.h"
#include "platform/inputfile.h"
#include "testfile/fieldvalue.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace orvista::test {

inline QString writeFile(const QTemporaryDir& dir, const QString& name, QByteArrayView bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), bytes.size()) != bytes.size())
        return QString();
    return path;
}

inline std::unique_ptr<InputFile>
openBytes(const QTemporaryDir& dir, QByteArrayView bytes,
          qsizetype bufferSize = InputFile::defaultBufferSize,
          EncodingDetection detection = EncodingDetection::AtOpen) {
    OpenStatus status = OpenStatus::Failed;
    return InputFile::open(writeFile(dir, QStringLiteral("case.tst"), bytes), status, detection,
                           bufferSize);
}

// "E" for empty, "N 2.5" for a number, "T text" for a text.
inline QString brief(const FieldValue& value) {
    switch (value.kind()) {
    case FieldValue::Kind::Empty:
        return QStringLiteral("E");
    case FieldValue::Kind::Number:
        return QStringLiteral("N ") + value.toText();
    case FieldValue::Kind::Text:
        break;
    }
    return QStringLiteral("T ") + value.toText();
}

inline QByteArray ansi(const QString& text) {
    QByteArray bytes;
    encodeAnsi(text, bytes);
    return bytes;
}

} // namespace orvista::test
