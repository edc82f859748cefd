#pragma once
// A test file of the given bytes in a temporary folder, opened for reading as the program
// opens its tests, with the read buffer and the encoding check asked for.

#include "support/files.h"

#include "platform/files/inputfile.h"

#include <QByteArrayView>
#include <QTemporaryDir>
#include <memory>

namespace orvista::testsupport {

// Every call rewrites the one file "case.tst" of the folder.
inline std::unique_ptr<InputFile>
openBytes(const QTemporaryDir& dir, QByteArrayView bytes,
          qsizetype bufferSize = InputFile::defaultBufferSize,
          EncodingDetection detection = EncodingDetection::AtOpen) {
    const QString path = dir.filePath(QStringLiteral("case.tst"));
    if (!writeFile(path, bytes))
        return nullptr;
    OpenStatus status = OpenStatus::Failed;
    return InputFile::open(path, status, detection, bufferSize);
}

} // namespace orvista::testsupport
