#pragma once
// Numbered sequential files: the program's table of open files, each under a number that
// is fixed per use (1 the test being taken, 75 the file being counted, and so on).

#include "platform/files/inputfile.h"
#include "platform/files/openstatus.h"
#include "platform/files/outputfile.h"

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
                         EncodingDetection detection = EncodingDetection::AtOpen);
    // Creates the file or replaces an existing one once the number is closed.
    OpenStatus openOutput(int number, const QString& path);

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

    static bool removeFile(const QString& path);

private:
    struct Entry {
        std::unique_ptr<InputFile> input;
        std::unique_ptr<OutputFile> output;
    };
    OpenStatus checkFree(int number);

    std::map<int, Entry> files_;
    QString error_;
};

} // namespace orvista
