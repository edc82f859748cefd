// manpage TEMPLATE README NAME OUTPUT: the manual page TEMPLATE with its line
// ".\" @NAME@" replaced by the README's part marked NAME, turned into roff.

#include "markdownroff.h"

#include <QFile>
#include <QString>
#include <cstdio>

namespace {

bool readText(const char* path, QString& text) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Bytes that are not valid UTF-8 turn into replacement characters here; only a failed open
    // makes this return false.
    text = QString::fromUtf8(file.readAll());
    return true;
}

int fail(const QString& what) {
    std::fprintf(stderr, "manpage: %s\n", what.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 5)
        return fail(QStringLiteral("usage: manpage TEMPLATE README NAME OUTPUT"));
    QString page;
    QString readme;
    if (!readText(argv[1], page) || !readText(argv[2], readme))
        return fail(QStringLiteral("cannot read %1 or %2").arg(argv[1], argv[2]));
    const QString name = QString::fromLocal8Bit(argv[3]);
    // The line end belongs to the placeholder: for the name TESTS it is .\" @TESTS@ and a newline,
    // so a template whose last line lacks one does not match.
    const QString placeholder = QStringLiteral(".\\\" @%1@\n").arg(name);
    if (!page.contains(placeholder))
        return fail(QStringLiteral("%1 has no line %2").arg(argv[1], placeholder.trimmed()));
    QString error;
    // An empty part is no failure, so the error text is what tells the two apart.
    const QString part = orvista::markedPart(readme, name, error);
    if (!error.isEmpty())
        return fail(error);
    // The roff ends in a newline of its own, which makes up for the one taken out with the
    // placeholder.
    page.replace(placeholder, orvista::markdownToRoff(part));
    QFile out(QString::fromLocal8Bit(argv[4]));
    // Encoded first, because write() counts bytes and not characters.
    const QByteArray bytes = page.toUtf8();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        return fail(QStringLiteral("cannot write %1").arg(argv[4]));
    return 0;
}
