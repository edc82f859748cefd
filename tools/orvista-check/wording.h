#pragma once
// Small pieces of the checker's Russian wording.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace orvista {

class InputFile;
struct RawField;

// A text of a test as the checker's lines show it: on one line, each line of the report and
// of the explanation being one finding or one question, and cut to about 40 characters with its
// start kept, as an author knows a question or a result by how it begins. The program's boxes
// shorten a name otherwise (shortened() in quoted.h keeps both ends): there the end of a file
// name is what tells one file from another.
QString shortText(const QString& text);
// shortText in the quotes of every message (quoted() in quoted.h).
QString quoteShort(const QString& text);
// A text as shortText gives it, in UTF-8, held without an allocation: at most 40 UTF-16
// characters of up to three bytes each, and the three points of a cut.
class ShortText {
public:
    static constexpr qsizetype capacity = 3 * 40 + 3;

    ShortText() = default;
    explicit ShortText(QByteArrayView utf8) { append(utf8.data(), utf8.size()); }

    void append(const char* bytes, qsizetype n) {
        n = std::min(n, capacity - length_);
        std::memcpy(bytes_ + length_, bytes, static_cast<size_t>(n));
        length_ += n;
    }
    QByteArrayView view() const { return QByteArrayView(bytes_, length_); }
    void clear() { length_ = 0; }
    // Where the text may be written whole, a word of room to spare, and how long it came out.
    char* room() { return bytes_; }
    void setLength(qsizetype length) { length_ = std::min(length, capacity); }

private:
    char bytes_[capacity + sizeof(std::uint32_t)];
    qsizetype length_ = 0;
};

// shortText of a field's text, worked out from its bytes where it can be: a line of the
// explanation for each question of a large test costs little more than reading it.
void shortFieldText(const RawField& field, InputFile& in, ShortText& text);

// «1 вопрос», «3 вопроса», «12 вопросов», «392 089 вопросов».
QString questionsPhrase(qint64 n);

// A share (0 to 1) in per cent with a decimal comma: «0,3 %». Shown with as many decimals as
// keep it on its own side of the 1 % and 90 % marks, and never as 0 or 100 when it is not.
QString percentText(double share);

} // namespace orvista
