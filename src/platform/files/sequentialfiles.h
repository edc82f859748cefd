#pragma once
// Numbered sequential files: the program's table of open files, each under a number that
// is fixed per use (1 the test being taken, 75 the file being counted, and so on).
//
// The table also remembers what it last wrote under each of the program's own names. Two
// copies of the program may work in one folder at once (two people in one share): each then
// stands by what it wrote itself while the other rewrites or removes the file.

#include "platform/files/inputfile.h"
#include "platform/files/openstatus.h"
#include "platform/files/outputfile.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>

namespace orvista {

class SequentialFiles {
public:
    static constexpr int lowestNumber = 1;
    static constexpr int highestNumber = 511;

    SequentialFiles() = default;
    SequentialFiles(const SequentialFiles&) = delete;
    SequentialFiles& operator=(const SequentialFiles&) = delete;
    ~SequentialFiles();

    OpenStatus openInput(int number, const QString& path,
                         EncodingDetection detection = EncodingDetection::AtOpen,
                         NameUse use = NameUse::Given);
    // Creates the file or replaces an existing one once the number is closed; placed only if
    // the name is free, a file that took the name meanwhile stays and the close fails.
    OpenStatus openOutput(int number, const QString& path, NameUse use = NameUse::Given,
                          Placing placing = Placing::Replace);

    bool isOpen(int number) const;
    // The input file under the number, or nullptr when the number is not open for input.
    InputFile* input(int number);
    // True when nothing is left to read, and also when the number is not open for input:
    // there is then nothing to read either.
    bool atEnd(int number);

    enum class LineEncoding {
        Ansi,      // Windows-1251; a line it cannot hold is not written
        AnsiOrUtf8 // Windows-1251 when it can hold the line, otherwise UTF-8
    };
    // Writes the text and a CR LF line end. A line that cannot be written spoils the whole
    // output: closing the number then fails and leaves an earlier file of the name alone.
    bool printLine(int number, const QString& text, LineEncoding encoding = LineEncoding::Ansi);

    // Closes the number; for an output file this is when its content is put in place, so a
    // false result means the file was not written.
    bool close(int number);
    void closeAll();
    // The lowest number not in use, or 0 when every number is taken.
    int freeFile() const;

    // Why the last failing operation failed, as a plain Russian phrase.
    QString errorString() const { return error_; }
    // Whether the last close that failed found its name taken by another file meanwhile.
    bool nameTaken() const { return nameTaken_; }

    static bool removeFile(const QString& path);

    // Where a file of the program's own name stands for this table.
    enum class OwnFile {
        NotWritten, // the table has not written it (or not since it forgot it)
        AsWritten,  // the file there is the one the table put there last
        Changed,    // another hand has rewritten or removed it since
        Removed     // the table removed it itself; whatever is there now is another's
    };
    // The state of the name, and for Changed what the table had written there.
    OwnFile ownFile(const QString& path, QByteArray* written = nullptr) const;
    // Removes the file of the program's own name unless another hand has put it there since
    // the table wrote it; true when a file was removed.
    bool removeOwnFile(const QString& path);

private:
    struct Entry {
        std::unique_ptr<InputFile> input;
        std::unique_ptr<OutputFile> output;
        QString ownPath;  // of an output under the program's own name; empty for others
        QByteArray bytes; // what was written to it
    };
    struct Written {
        ReplacingFile::Identity identity;
        QByteArray bytes;
        bool removed = false;
    };
    OpenStatus checkFree(int number);

    std::map<int, Entry> files_;
    std::map<QString, Written> ownFiles_; // by absolute path
    QString error_;
    bool nameTaken_ = false;
};

} // namespace orvista
