/*
 * Keeps a map from number to open file, each entry holding either an input or an output. Opening
 * checks the number first and adds an entry only once the file is really open, so a failed open
 * leaves the number free. Lines printed go to the output at once, but the result of the save is
 * known only when close commits it. For outputs under the program's own name, a successful close
 * also records the file's identity and bytes, which ownFile and removeOwnFile later compare with
 * the disk.
 */
#include "platform/files/sequentialfiles.h"

#include "platform/files/systemerror.h"

#include <QFile>
#include <QFileInfo>

namespace orvista {

SequentialFiles::~SequentialFiles() {
    closeAll();
}

// Both open methods call this before touching the disk, so a number in use keeps its file and no
// second file is opened for it.
OpenStatus SequentialFiles::checkFree(int number) {
    if (number < lowestNumber || number > highestNumber) {
        error_ = describe(OpenStatus::BadNumber);
        return OpenStatus::BadNumber;
    }
    if (files_.count(number)) {
        error_ = describe(OpenStatus::AlreadyOpen);
        return OpenStatus::AlreadyOpen;
    }
    return OpenStatus::Ok;
}

OpenStatus SequentialFiles::openInput(int number, const QString& path, EncodingDetection detection,
                                      NameUse use) {
    if (const OpenStatus s = checkFree(number); s != OpenStatus::Ok)
        return s;
    OpenStatus status = OpenStatus::Failed;
    auto in = InputFile::open(path, status, detection, InputFile::defaultBufferSize, use);
    if (!in) {
        error_ = describe(status);
        return status;
    }
    files_[number].input = std::move(in);
    return OpenStatus::Ok;
}

OpenStatus SequentialFiles::openOutput(int number, const QString& path, NameUse use,
                                       Placing placing) {
    if (const OpenStatus s = checkFree(number); s != OpenStatus::Ok)
        return s;
    QString error;
    OpenStatus status = OpenStatus::Failed;
    auto out = OutputFile::open(path, use, placing, error, status);
    if (!out) {
        error_ = error;
        return status;
    }
    Entry& entry = files_[number];
    entry.output = std::move(out);
    // The absolute path is taken at opening, so a later change of the working directory does not
    // alter the key under which close records the file.
    if (use == NameUse::Own)
        entry.ownPath = QFileInfo(path).absoluteFilePath();
    return OpenStatus::Ok;
}

bool SequentialFiles::isOpen(int number) const {
    return files_.count(number) != 0;
}

InputFile* SequentialFiles::input(int number) {
    const auto it = files_.find(number);
    return it == files_.end() ? nullptr : it->second.input.get();
}

bool SequentialFiles::atEnd(int number) {
    InputFile* in = input(number);
    return !in || in->atEnd();
}

bool SequentialFiles::printLine(int number, const QString& text, LineEncoding encoding) {
    // A number open for input has an entry but no output, and fails here just as an unused number
    // does.
    const auto it = files_.find(number);
    if (it == files_.end() || !it->second.output) {
        error_ = notOpenForWritingReason();
        return false;
    }
    QByteArray bytes;
    if (!encodeAnsi(text, bytes)) {
        if (encoding == LineEncoding::Ansi) {
            error_ = QStringLiteral("текст содержит знаки, которых нет в кодировке Windows-1251");
            // The file would lack the line: keep whatever was there before instead.
            it->second.output->abandon(error_);
            return false;
        }
        bytes = text.toUtf8();
    }
    bytes.append("\r\n");
    if (!it->second.output->write(bytes)) {
        error_ = it->second.output->errorString();
        return false;
    }
    // Only lines the output accepted are added, and only for own names, since nothing else reads
    // these bytes back.
    if (!it->second.ownPath.isEmpty())
        it->second.bytes += bytes;
    return true;
}

bool SequentialFiles::close(int number) {
    const auto it = files_.find(number);
    if (it == files_.end())
        return false;
    bool ok = true;
    Entry& entry = it->second;
    if (entry.output) {
        QString error;
        ok = entry.output->commit(error);
        if (!ok) {
            error_ = error;
            nameTaken_ = entry.output->nameTaken();
        }
        // A write that failed left the file as it was, and what the table knows of it too.
        const auto placed = entry.output->placed();
        if (ok && placed && !entry.ownPath.isEmpty())
            ownFiles_[entry.ownPath] = {*placed, entry.bytes};
    }
    files_.erase(it);
    return ok;
}

// close erases its entry even when the commit fails, so the loop ends; only the last failure's
// reason remains.
void SequentialFiles::closeAll() {
    while (!files_.empty())
        close(files_.begin()->first);
}

int SequentialFiles::freeFile() const {
    int candidate = lowestNumber;
    // The map runs in ascending order, so the first mismatch is the lowest gap: with 1, 2 and 4
    // open, the candidate is 3 when 4 is met.
    for (const auto& [number, entry] : files_) {
        if (number != candidate)
            break;
        ++candidate;
    }
    return candidate <= highestNumber ? candidate : 0;
}

bool SequentialFiles::removeFile(const QString& path) {
    if (QFileInfo(path).isDir())
        return false;
    return QFile::remove(path);
}

SequentialFiles::OwnFile SequentialFiles::ownFile(const QString& path, QByteArray* written) const {
    const auto it = ownFiles_.find(QFileInfo(path).absoluteFilePath());
    if (it == ownFiles_.end())
        return OwnFile::NotWritten;
    if (it->second.removed)
        return OwnFile::Removed;
    // A missing file has the identity with size -1, which matches no recorded file, so it counts
    // as Changed.
    if (ReplacingFile::identityOf(path) == it->second.identity)
        return OwnFile::AsWritten;
    if (written)
        *written = it->second.bytes;
    return OwnFile::Changed;
}

bool SequentialFiles::removeOwnFile(const QString& path) {
    const OwnFile state = ownFile(path);
    const bool removed =
        (state == OwnFile::NotWritten || state == OwnFile::AsWritten) && removeFile(path);
    // Set even when nothing was removed, adding an entry if there was none; the name stays Removed
    // until a later successful close records a new file.
    ownFiles_[QFileInfo(path).absoluteFilePath()].removed = true;
    return removed;
}

} // namespace orvista
