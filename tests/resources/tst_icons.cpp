// The program's pictures as the windows load them (QIcon from the resources, or drawn at build
// time), and the desktop entry that a desktop menu reads.

#include "resources/pictures.h"
#include "resources/rasterisedimages.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QSvgRenderer>
#include <QTest>

namespace {

// What a toolbar picture stands on, so that the button's face and the strip meet without a seam.
const QColor toolbarOrange(0xFF, 0x80, 0x00);

struct IconExpectation {
    QSize size;
    QColor backdrop; // invalid: transparent around the picture
};

// A picture added to :/icons needs an entry here, or rendersAtIntendedSize fails for it. The size
// must equal the default size that the SVG itself declares. The table is built on the first call
// and kept, so the references and iterators handed out stay valid.
const QHash<QString, IconExpectation>& expectations() {
    static const QHash<QString, IconExpectation> table{
        {"folder.svg", {{36, 32}, toolbarOrange}}, {"printer.svg", {{33, 31}, toolbarOrange}},
        {"info.svg", {{32, 32}, QColor()}},        {"trefoil.svg", {{32, 32}, QColor()}},
        {"orvista.svg", {{32, 32}, QColor()}},     {"results.svg", {{32, 32}, QColor()}},
    };
    return table;
}

bool isBackdrop(QRgb pixel, const QColor& backdrop) {
    // A transparent backdrop accepts alpha 0 only, whatever the colour bits say.
    if (!backdrop.isValid())
        return qAlpha(pixel) == 0;
    // No tolerance here: a slight difference in colour would already show as a seam. QColor(pixel)
    // drops the alpha, which is why it is checked separately.
    return qAlpha(pixel) == 255 && QColor(pixel).rgb() == backdrop.rgb();
}

QString desktopDir() {
    // Points into the source tree, so the desktop tests read the files there and not copies
    // compiled into the program.
    return QStringLiteral(ORVISTA_SOURCE_DIR "/data/desktop/");
}

// Keys of the [Desktop Entry] group; an empty map when the group is missing.
QHash<QString, QString> readDesktopEntry(const QString& text) {
    QHash<QString, QString> keys;
    // Starts false, so keys before the first group header are ignored, and another header switches
    // the collecting off again.
    bool inEntry = false;
    for (const QString& raw : text.split('\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // Only the first equals sign separates, so a value may contain more of them. A line
        // without one, or with nothing before it, is skipped; a repeated key keeps its last value.
        if (inEntry && eq > 0)
            keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return keys;
}

} // namespace

class IconsTest : public QObject {
    Q_OBJECT
private slots:
    void rendersAtIntendedSize_data();
    void rendersAtIntendedSize();
    void drawnAtBuildTimeAsAtRunTime_data();
    void drawnAtBuildTimeAsAtRunTime();
    void desktopEntry_data();
    void desktopEntry();
    void desktopEntryComment();
    void applicationIconIsWindowIcon();
};

void IconsTest::rendersAtIntendedSize_data() {
    QTest::addColumn<QString>("path");
    // Rows come from what is really compiled in, so a picture cannot be left out of the test by
    // forgetting to list it.
    const QStringList files = QDir(":/icons").entryList(QDir::Files, QDir::Name);
    QVERIFY2(!files.isEmpty(), "no pictures compiled into :/icons");
    for (const QString& file : files)
        QTest::newRow(qPrintable(file)) << ":/icons/" + file;
}

void IconsTest::rendersAtIntendedSize() {
    QFETCH(QString, path);
    const QString file = QFileInfo(path).fileName();
    const auto found = expectations().constFind(file);
    QVERIFY2(found != expectations().cend(), qPrintable("no intended size known for " + file));
    const IconExpectation& want = found.value();

    // The file is checked on its own first, for the size it declares, and then through QIcon, the
    // way the windows load it.
    QSvgRenderer renderer(path);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.defaultSize(), want.size);

    const QIcon icon(path);
    QVERIFY(!icon.isNull());
    const QImage image = icon.pixmap(want.size).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), want.size);

    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        QVERIFY2(isBackdrop(image.pixel(corner), want.backdrop),
                 qPrintable(QString("corner %1,%2 is #%3")
                                .arg(corner.x())
                                .arg(corner.y())
                                .arg(image.pixel(corner), 8, 16, QChar('0'))));

    // The subject itself must fill a fair part of the picture, not shrink to a speck.
    int subject = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Adds 1 for each fully opaque pixel that is not backdrop; half-transparent edge
            // pixels do not count.
            subject += qAlpha(pixel) == 255 && !isBackdrop(pixel, want.backdrop);
        }
    // At least a quarter of the picture: 256 of the 1024 pixels at 32 by 32, or 288 of 1152 at 36
    // by 32.
    QVERIFY2(subject * 4 >= image.width() * image.height(),
             qPrintable(QString("only %1 opaque pixels of the subject").arg(subject)));
}

void IconsTest::drawnAtBuildTimeAsAtRunTime_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QImage>("drawn");
    QVERIFY(!orvista::rasterisedImages().empty());
    for (const orvista::RasterisedImage& image : orvista::rasterisedImages()) {
        const QSize size(image.width, image.height);
        // The QImage refers to the compiled pixels without copying them, so they must outlive the
        // test rows. They have to be premultiplied 32-bit values in rows without padding.
        QTest::addRow("%s %dx%d", image.name, image.width, image.height)
            << QString::fromLatin1(image.name) << size
            << QImage(reinterpret_cast<const uchar*>(image.pixels), image.width, image.height,
                      QImage::Format_ARGB32_Premultiplied);
    }
}

void IconsTest::drawnAtBuildTimeAsAtRunTime() {
    // Every pixel as Qt's SVG icon engine draws the source at that size, and the window's
    // picture of that name offers it.
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QImage, drawn);
    // Converted to the format of the compiled picture, because images of different formats compare
    // as unequal even when they look the same.
    const QImage fromSvg = QIcon(":/icons/" + name + ".svg")
                               .pixmap(size)
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(drawn, fromSvg);
    const QIcon picture = orvista::rasterisedPicture(name);
    // The exact size must be on offer; otherwise the icon would hand out a scaled picture, not the
    // one drawn for that size.
    QVERIFY(picture.availableSizes().contains(size));
    QCOMPARE(picture.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
             fromSvg);
}

void IconsTest::desktopEntry_data() {
    // Values are compared whole, so a further category or a changed argument in the desktop entry
    // has to be repeated here.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("Type") << "Type"
                          << "Application";
    QTest::newRow("Name") << "Name"
                          << "Orvista";
    QTest::newRow("Exec") << "Exec"
                          << "orvista --user-folder %f";
    QTest::newRow("Icon") << "Icon"
                          << "orvista";
    QTest::newRow("Categories") << "Categories"
                                << "Education;";
}

void IconsTest::desktopEntry() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFile file(desktopDir() + "org.example.orvista.desktop");
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QStringDecoder utf8(QStringConverter::Utf8);
    // Converting to QString is what runs the decoder, so hasError() says something only after this
    // line.
    const QString text = utf8.decode(file.readAll());
    QVERIFY2(!utf8.hasError(), "a desktop entry must be UTF-8");
    // A missing key or group yields an empty string and fails here as well.
    QCOMPARE(readDesktopEntry(text).value(key), value);
}

void IconsTest::desktopEntryComment() {
    QFile file(desktopDir() + "org.example.orvista.desktop");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString comment =
        readDesktopEntry(QString::fromUtf8(file.readAll())).value("Comment[ru]");
    // One Cyrillic letter is enough, and a missing key fails because its value is empty. Ё and ё
    // are listed separately since they lie outside the ranges А-Я and а-я.
    QVERIFY2(comment.contains(QRegularExpression("[А-Яа-яЁё]")),
             qPrintable("Comment[ru] is not Russian: " + comment));
}

void IconsTest::applicationIconIsWindowIcon() {
    QFile installed(desktopDir() + "orvista.svg");
    QFile window(":/icons/orvista.svg");
    QVERIFY(installed.open(QIODevice::ReadOnly));
    QVERIFY(window.open(QIODevice::ReadOnly));
    // Compared byte for byte, so any edit to one file, even in its white space, has to be made in
    // the other too.
    QCOMPARE(installed.readAll(), window.readAll());
}

QTEST_MAIN(IconsTest)
#include "tst_icons.moc"
