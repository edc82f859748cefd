#include "testfile/fieldvalue.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace orvista {

namespace {

// A decimal of up to this many digits is read exactly by one division: the whole number of
// its digits and the power of ten of its fraction are both exact doubles.
constexpr int exactDigits = std::numeric_limits<double>::digits10;
// Longer than this a text is no number: no score comes near it, and a long text is not
// copied to find that out.
constexpr qsizetype longestNumberText = 4096;

} // namespace

FieldValue FieldValue::number(double value) {
    FieldValue v;
    v.kind_ = Kind::Number;
    v.number_ = value;
    return v;
}

FieldValue FieldValue::text(QString value) {
    FieldValue v;
    v.kind_ = Kind::Text;
    v.text_ = std::move(value);
    return v;
}

QString FieldValue::toText() const {
    switch (kind_) {
    case Kind::Empty:
        return QString();
    case Kind::Number:
        return formatNumber(number_);
    case Kind::Text:
        break;
    }
    return text_;
}

double FieldValue::toNumber() const {
    switch (kind_) {
    case Kind::Empty:
        return 0;
    case Kind::Number:
        return number_;
    case Kind::Text:
        break;
    }
    return parseDecimal(QStringView(text_).trimmed()).value_or(0);
}

bool FieldValue::operator==(const FieldValue& other) const {
    if (kind_ != other.kind_)
        return false;
    if (kind_ == Kind::Number)
        return number_ == other.number_;
    return text_ == other.text_;
}

FieldValue operator+(const FieldValue& a, const FieldValue& b) {
    return FieldValue::number(a.toNumber() + b.toNumber());
}

double decimalOrNan(const char* begin, const char* end) {
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    const char* p = begin;
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    // The digits are gathered as one whole number on the way (it wraps harmlessly when long).
    std::uint64_t whole = 0;
    const auto digitsFrom = [&](const char* from) {
        while (p < end && *p >= '0' && *p <= '9')
            whole = whole * 10 + static_cast<std::uint64_t>(*p++ - '0');
        return p - from;
    };
    qsizetype digits = digitsFrom(p);
    if (digits == 0)
        return notANumber;
    qsizetype places = 0;
    if (p < end && *p == '.') {
        ++p;
        places = digitsFrom(p);
        if (places == 0)
            return notANumber;
        digits += places;
    }
    if (p != end)
        return notANumber;
    // Up to exactDigits one division rounds correctly: the value from_chars gives, without its
    // cost on the short numbers scores are.
    static constexpr double powersOfTen[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    static_assert(std::size(powersOfTen) == exactDigits + 1);
    if (digits > exactDigits) {
        double value = 0;
        const auto [last, ec] = std::from_chars(begin, end, value);
        if (ec != std::errc() || last != end || !std::isfinite(value))
            return notANumber; // too large for a double: kept as text
        return value;
    }
    double value = static_cast<double>(whole);
    if (places > 0)
        value /= powersOfTen[places];
    return negative ? -value : value;
}

std::optional<double> parseDecimal(QStringView text) {
    if (text.isEmpty() || text.size() > longestNumberText)
        return std::nullopt;
    const QByteArray ascii = text.toLatin1();
    return parseDecimal(ascii.constData(), ascii.constData() + ascii.size());
}

QString formatNumber(double value) {
    if (value == 0)
        return QStringLiteral("0");
    // Shortest form that reads back as the same double, point as separator whatever the locale.
    char buffer[64];
    const auto [last, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return QString::number(value, 'g', std::numeric_limits<double>::max_digits10);
    return QString::fromLatin1(buffer, last - buffer);
}

} // namespace orvista
