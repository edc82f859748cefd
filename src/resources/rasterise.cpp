// Draws the program's SVG pictures while the program is built, into a C++ source that holds
// their pixels, so that a start neither loads the SVG renderer and parses every picture nor
// decodes an image. Each picture is drawn as Qt's SVG icon engine draws it at that size:
// transparent, the drawing scaled to fit with its proportions kept.
//
//   orvista-rasterise OUTPUT.cpp PICTURE.svg=WxH[,WxH...] ...

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QStringList>
#include <QSvgRenderer>
#include <QTextStream>
#include <cstdio>

namespace {

constexpr int valuesPerLine = 8;
// A pixel, 0xAARRGGBB, in as many hex digits as its 32 bits take.
constexpr int hexDigitsPerPixel = 8;
constexpr int hexBase = 16;
// The command line: the program, the file to write, then the pictures to draw.
constexpr qsizetype firstPicture = 2;
constexpr int usageError = 2;

QSize parseSize(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('x'));
    bool wide = false;
    bool high = false;
    const QSize size =
        parts.size() == 2 ? QSize(parts[0].toInt(&wide), parts[1].toInt(&high)) : QSize();
    return wide && high ? size : QSize();
}

QImage rasterise(const QString& svg, const QSize& size) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    QImage image(renderer.defaultSize().scaled(size, Qt::KeepAspectRatio),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

struct Drawn {
    QString name;
    QString array;
    QSize size;
};

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() <= firstPicture) {
        std::fprintf(stderr, "usage: orvista-rasterise OUTPUT.cpp PICTURE.svg=WxH[,WxH...]...\n");
        return usageError;
    }
    QString source;
    QTextStream out(&source);
    out << "// Drawn by orvista-rasterise from src/resources/icons; do not edit.\n"
           "#include \"resources/rasterisedimages.h\"\n\nnamespace orvista {\n\nnamespace {\n";
    QList<Drawn> drawn;
    for (const QString& job : arguments.mid(firstPicture)) {
        const qsizetype equals = job.lastIndexOf(QLatin1Char('='));
        const QString svg = job.left(equals);
        const QString name = QFileInfo(svg).completeBaseName();
        for (const QString& sizeText : job.mid(equals + 1).split(QLatin1Char(','))) {
            const QSize size = parseSize(sizeText);
            const QImage image = equals < 0 || size.isEmpty() ? QImage() : rasterise(svg, size);
            if (image.isNull()) {
                std::fprintf(stderr, "orvista-rasterise: cannot draw %s at %s\n", qPrintable(svg),
                             qPrintable(sizeText));
                return 1;
            }
            const Drawn picture{name, name + QLatin1Char('_') + sizeText, image.size()};
            out << "\nconst std::uint32_t " << picture.array << "[] = {";
            for (int y = 0; y < image.height(); ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    const int at = y * image.width() + x;
                    out << (at % valuesPerLine ? " " : "\n    ") << "0x"
                        << QString::number(row[x], hexBase)
                               .rightJustified(hexDigitsPerPixel, QLatin1Char('0'))
                        << "u,";
                }
            }
            out << "\n};\n";
            drawn.append(picture);
        }
    }
    out << "\nconst RasterisedImage images[] = {\n";
    for (const Drawn& picture : drawn)
        out << "    {\"" << picture.name << "\", " << picture.size.width() << ", "
            << picture.size.height() << ", " << picture.array << "},\n";
    out << "};\n\n} // namespace\n\nstd::span<const RasterisedImage> rasterisedImages() {\n"
           "    return images;\n}\n\n} // namespace orvista\n";
    out.flush();

    QFile file(arguments[1]);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(source.toUtf8()) != source.toUtf8().size()) {
        std::fprintf(stderr, "orvista-rasterise: cannot write %s\n", qPrintable(arguments[1]));
        return 1;
    }
    return 0;
}
