#pragma once
// The value of one field of a test file: empty, a number or a text.

#include <QString>
#include <QStringView>
#include <cmath>
#include <optional>

namespace orvista {

class FieldValue {
public:
    enum class Kind { Empty, Number, Text };

    FieldValue() = default; // a value never set is empty
    static FieldValue number(double value);
    static FieldValue text(QString value);

    Kind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == Kind::Empty; }
    bool isNumber() const { return kind_ == Kind::Number; }
    bool isText() const { return kind_ == Kind::Text; }

    // Empty gives the empty text, a number its decimal form with a point ("2.5", "-3").
    QString toText() const;
    // The value in sums and comparisons: empty is 0, a number itself; a text that reads as
    // a number (a quoted "12") counts as that number, any other text as 0.
    double toNumber() const;

    bool operator==(const FieldValue& other) const;

private:
    Kind kind_ = Kind::Empty;
    double number_ = 0;
    QString text_;
};

// Sums always give a number: adding to an empty score gives the field's value.
FieldValue operator+(const FieldValue& a, const FieldValue& b);

// Rule of the field syntax for numbers: optional minus, digits, optionally a point and
// digits; nothing else (no plus sign, exponent, hexadecimal or blanks inside).
std::optional<double> parseDecimal(QStringView text);
// The same for bytes, as a NaN when they are not a number (a number read is always finite):
// a double comes back in a register, where an optional is built in memory and read back
// more slowly than the short numbers of scores take to convert.
double decimalOrNan(const char* begin, const char* end);
// The same, with the commonest score (a few digits, no sign or point) read without a call.
inline double quickDecimalOrNan(const char* begin, const char* end) {
    constexpr qsizetype quickDigits = 9;
    if (end - begin > quickDigits || begin == end)
        return decimalOrNan(begin, end);
    unsigned whole = 0;
    for (const char* p = begin; p < end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit > 9)
            return decimalOrNan(begin, end);
        whole = whole * 10 + digit;
    }
    return static_cast<double>(whole);
}
inline std::optional<double> parseDecimal(const char* begin, const char* end) {
    const double value = decimalOrNan(begin, end);
    if (std::isnan(value))
        return std::nullopt;
    return value;
}

QString formatNumber(double value);

} // namespace orvista
