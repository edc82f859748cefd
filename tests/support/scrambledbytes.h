#pragma once
// Bytes that are no text of any kind: every value, NUL included, in a scrambled order that
// is the same on every run (xorshift from a fixed seed).

#include <QByteArray>
#include <QtGlobal>

namespace orvista::testsupport {

inline QByteArray scrambledBytes(int size, quint32 seed = 2463534242u) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = seed;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state & 0xff);
    }
    return bytes;
}

} // namespace orvista::testsupport
