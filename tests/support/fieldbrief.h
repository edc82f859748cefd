#pragma once
// A field value in a few characters, so tables of fields read at a glance:
// "E" for empty, "N 2.5" for a number, "T text" for a text.

#include "testfile/fieldvalue.h"

#include <QString>

namespace orvista::testsupport {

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

} // namespace orvista::testsupport
