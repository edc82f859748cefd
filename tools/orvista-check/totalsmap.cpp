#include "totalsmap.h"

#include "testfile/fieldvalue.h"
#include "wording.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QSvgGenerator>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace orvista {

namespace {

constexpr double widestBar = 80;    // px, so that three totals still look like bars
constexpr double labelledBar = 56;  // px of room from which each bar carries its chance
constexpr double labelledTick = 26; // px of room from which every total is labelled
constexpr double tickRoom = 70;     // px between labelled totals, at least, when not all are
constexpr double legendSwatch = 20; // px from a legend's colour to its words
constexpr double legendGap = 12;    // px between legend entries, at least

const QColor ink(0x20, 0x20, 0x20);
const QColor gridColour(0xe4, 0xe4, 0xe4);
const QColor noteColour(0xa0, 0x20, 0x20);

// As a reader of Russian writes numbers: 1 200 000, 2,5.
QString numberText(double v) {
    if (v == std::trunc(v) && std::abs(v) < 1e15)
        return QLocale(QLocale::Russian).toString(static_cast<qlonglong>(v));
    return formatNumber(v).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString percentLabel(double share) {
    return QString::number(share * 100, 'g', 3).replace(QLatin1Char('.'), QLatin1Char(',')) +
           QStringLiteral(" %");
}

// The map's faces, best first; both are installed with the program. An SVG opened where
// neither is falls back to the viewer's own sans-serif face.
const QStringList mapFamilies = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")};

QFont font(double pixels, bool bold = false) {
    QFont f;
    f.setFamilies(mapFamilies + QStringList{QStringLiteral("Sans Serif")});
    f.setPixelSize(static_cast<int>(pixels));
    f.setBold(bold);
    return f;
}

QString svgFamilies() {
    QStringList quoted;
    for (const QString& family : mapFamilies)
        quoted << QStringLiteral("'%1'").arg(family);
    return (quoted + QStringList{QStringLiteral("sans-serif")}).join(QStringLiteral(", "));
}

// One text of the map as an SVG draws it: whole, at its anchor, so that a viewer with other
// fonts still starts, centres or ends it where it belongs.
struct MapText {
    QTransform transform;
    QPointF at;
    Qt::Alignment align;
    QFont font;
    QColor colour;
    QString text;

    QString svg() const {
        const QString anchor = align & Qt::AlignHCenter ? QStringLiteral("middle")
                               : align & Qt::AlignRight ? QStringLiteral("end")
                                                        : QStringLiteral("start");
        const QString placed = transform.isIdentity()
                                   ? QString()
                                   : QStringLiteral(" transform=\"matrix(%1 %2 %3 %4 %5 %6)\"")
                                         .arg(transform.m11())
                                         .arg(transform.m12())
                                         .arg(transform.m21())
                                         .arg(transform.m22())
                                         .arg(transform.dx())
                                         .arg(transform.dy());
        return QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"%3\" font-family=\"%4\" "
                              "font-size=\"%5\" font-weight=\"%6\" fill=\"%7\"%8 "
                              "xml:space=\"preserve\">%9</text>\n")
            .arg(at.x())
            .arg(at.y())
            .arg(anchor, svgFamilies())
            .arg(font.pixelSize())
            .arg(font.bold() ? QStringLiteral("bold") : QStringLiteral("normal"), colour.name(),
                 placed, text.toHtmlEscaped());
    }
};

struct LegendItem {
    int result;
    QString label;
};

QFont legendFont() {
    return font(13);
}

// The legend's entries, and how many columns they take: all in one row while they fit the
// plot's width, otherwise as many columns as fit, each as wide as the widest entry.
struct Legend {
    QList<LegendItem> items;
    qsizetype columns = 1;

    Legend(const CheckReport& report, QSizeF size) {
        for (int r = 1; r <= 4; ++r)
            items.append({r, QStringLiteral("результат %1 — %2")
                                 .arg(r)
                                 .arg(percentText(report.shares[static_cast<size_t>(r)]))});
        const MapLayout oneRow(report, size);
        const bool anyNone = std::any_of(oneRow.bars().begin(), oneRow.bars().end(),
                                         [](const MapBar& b) { return b.result == 0; });
        if (report.shares[0] > 0 || anyNone)
            items.append(
                {0, QStringLiteral("нет результата — %1").arg(percentText(report.shares[0]))});

        const QList<double> w = widths();
        const double room = oneRow.plot().width();
        const double total = std::accumulate(w.begin(), w.end(), 0.0);
        const double widest = *std::max_element(w.begin(), w.end());
        columns = total + legendGap * static_cast<double>(w.size() - 1) <= room
                      ? w.size()
                      : std::max<qsizetype>(
                            1, static_cast<qsizetype>((room + legendGap) / (widest + legendGap)));
    }

    int rows() const { return static_cast<int>((items.size() + columns - 1) / columns); }

    QList<double> widths() const {
        const QFontMetricsF metrics(legendFont());
        QList<double> w;
        for (const LegendItem& item : items)
            w << legendSwatch + metrics.horizontalAdvance(item.label);
        return w;
    }
};

} // namespace

QColor resultColour(int result) {
    static const QColor colours[] = {QColor(0xa6, 0xa6, 0xa6), QColor(0xd5, 0x5e, 0x00),
                                     QColor(0xe6, 0x9f, 0x00), QColor(0x00, 0x9e, 0x73),
                                     QColor(0x00, 0x72, 0xb2)};
    return colours[std::clamp(result, 0, 4)];
}

namespace {

class MapPainter {
public:
    // With `texts`, the texts are handed there instead of being painted.
    MapPainter(QPainter& p, QSizeF size, const QString& title, const CheckReport& report,
               QList<MapText>* texts = nullptr)
        : p_(p), size_(size), title_(title), report_(report), texts_(texts), legend_(report, size),
          layout_(report, size, legend_.rows()) {}

    void paint() {
        p_.fillRect(QRectF(QPointF(0, 0), size_), Qt::white);
        p_.setRenderHint(QPainter::Antialiasing, false);
        headings();
        grid();
        bars();
        axis();
        limits();
        legend();
    }

private:
    QRectF plot() const { return layout_.plot(); }

    void text(const QPointF& at, const QString& s, Qt::Alignment align, const QFont& f,
              const QColor& colour = ink) {
        if (texts_) {
            texts_->append({p_.worldTransform(), at, align, f, colour, s});
            return;
        }
        p_.setFont(f);
        p_.setPen(colour);
        const QFontMetricsF m(f);
        const double w = m.horizontalAdvance(s);
        double x = at.x();
        if (align & Qt::AlignHCenter)
            x -= w / 2;
        else if (align & Qt::AlignRight)
            x -= w;
        p_.drawText(QPointF(x, at.y()), s);
    }

    void headings() {
        text({plot().left(), 30}, QStringLiteral("Карта сумм баллов: %1").arg(title_),
             Qt::AlignLeft, font(19, true));
        text({plot().left(), 54},
             QStringLiteral("Вероятность каждой суммы, если на %1 ответить наугад: каждый из "
                            "трёх вариантов с вероятностью 1/3")
                 .arg(questionsPhrase(report_.scoredQuestions)),
             Qt::AlignLeft, font(13));
        if (!report_.chances.exact)
            text({plot().left(), 74},
                 QStringLiteral("Приближённо, по нормальному распределению: точный подсчёт для "
                                "этого теста слишком долог"),
                 Qt::AlignLeft, font(13, true), noteColour);
    }

    void grid() {
        const double tick = niceStep(layout_.top() * 100 / 5) / 100;
        p_.setFont(font(12));
        for (double v = 0; v <= layout_.top() * (1 + 1e-9); v += tick) {
            const double y = layout_.yOf(v);
            p_.setPen(QPen(gridColour, 1));
            p_.drawLine(QPointF(plot().left(), y), QPointF(plot().right(), y));
            text({plot().left() - 8, y + 4}, percentLabel(v), Qt::AlignRight, font(12));
        }
        p_.save();
        p_.translate(18, plot().center().y());
        p_.rotate(-90);
        text({0, 0}, QStringLiteral("вероятность суммы"), Qt::AlignHCenter, font(12));
        p_.restore();
    }

    void bars() {
        const double slot = layout_.slotWidth();
        const bool single = std::all_of(layout_.bars().begin(), layout_.bars().end(),
                                        [](const MapBar& b) { return b.from == b.to; });
        // Bars wide enough keep a gap between them.
        const double width = slot >= 5 && single ? std::min(slot * 0.8, widestBar) : slot;
        for (const MapBar& b : layout_.bars()) {
            const double left = layout_.xOf(b.from) - width / 2;
            const double right = layout_.xOf(b.to) + width / 2;
            // A total within reach shows, however unlikely.
            const double y = std::min(layout_.yOf(b.height), plot().bottom() - 1);
            p_.fillRect(QRectF(QPointF(left, y), QPointF(right, plot().bottom())),
                        resultColour(b.result));
            if (single && slot >= labelledBar)
                text({layout_.xOf(b.from), y - 5}, percentLabel(b.height), Qt::AlignHCenter,
                     font(11));
        }
    }

    void axis() {
        p_.setPen(QPen(ink, 1));
        p_.drawLine(plot().bottomLeft(), plot().bottomRight());
        const double step = layout_.step();
        const TotalChances& c = report_.chances;
        // Every total when there is room for it, else round numbers on the step.
        const bool everyTotal = layout_.slotWidth() >= labelledTick;
        const double tick =
            everyTotal ? step
                       : std::ceil(niceStep(tickRoom * step / layout_.slotWidth()) / step) * step;
        const double firstTotal =
            std::min(c.lowest, layout_.limits().isEmpty() ? c.lowest : layout_.limits().front());
        const double lastTotal = std::max(
            c.highest(), layout_.limits().isEmpty() ? c.highest() : layout_.limits().back());
        const double start =
            everyTotal ? layout_.firstTotal() : std::ceil(firstTotal / tick - 1e-9) * tick;
        for (double v = start; v <= lastTotal + tick * 1e-9; v += tick) {
            const double x = layout_.xOf(v);
            if (x < plot().left() - 1 || x > plot().right() + 1)
                continue;
            p_.setPen(QPen(ink, 1));
            p_.drawLine(QPointF(x, plot().bottom()), QPointF(x, plot().bottom() + 4));
            text({x, plot().bottom() + 18}, numberText(std::abs(v) < tick * 1e-9 ? 0 : v),
                 Qt::AlignHCenter, font(12));
        }
        text({plot().right(), plot().bottom() + 38}, QStringLiteral("сумма баллов"), Qt::AlignRight,
             font(12));
    }

    // A dashed line where the totals from a limit on begin, its value above the plot.
    // A dashed line for each limit, its value above the plot; limits whose lines fall
    // together share one label, and neighbouring labels take turns on two rows.
    void limits() {
        struct Line {
            double x;
            QStringList values;
        };
        QList<Line> lines;
        for (double l : layout_.limits()) {
            const double x = layout_.boundaryX(l);
            if (!lines.isEmpty() && x - lines.back().x < 3)
                lines.back().values << numberText(l);
            else
                lines.append({x, {numberText(l)}});
        }
        const QFont f = font(12, true);
        const QFontMetricsF m(f);
        // Limits too far off to widen the axis are named in a corner of the plot.
        QStringList below;
        QStringList above;
        for (double l : layout_.limitsOff())
            (l < report_.chances.lowest ? below : above) << numberText(l);
        if (!below.isEmpty())
            text({plot().left() + 6, plot().top() + 16},
                 QStringLiteral("← граница %1 далеко левее").arg(below.join(QStringLiteral("; "))),
                 Qt::AlignLeft, f);
        if (!above.isEmpty())
            text({plot().right() - 6, plot().top() + 16},
                 QStringLiteral("граница %1 далеко правее →").arg(above.join(QStringLiteral("; "))),
                 Qt::AlignRight, f);
        double lastRight = -1e9;
        int row = 0;
        for (const Line& line : lines) {
            p_.setPen(QPen(ink, 2, Qt::DashLine));
            p_.drawLine(QPointF(line.x, plot().top() - 4), QPointF(line.x, plot().bottom()));
            const QString label = line.values.join(QStringLiteral("; "));
            const double w = m.horizontalAdvance(label);
            const double left = std::clamp(line.x - w / 2, 0.0, size_.width() - w);
            row = left < lastRight + 6 ? 1 - row : 0;
            lastRight = left + w;
            text({left, plot().top() - 10 - 14 * row}, label, Qt::AlignLeft, f);
        }
    }

    void legend() {
        const QList<QPointF> places = legendPlaces(plot().bottom() + 66);
        const QList<LegendItem>& items = legend_.items;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QPointF& at = places[i];
            p_.fillRect(QRectF(at.x(), at.y() - 12, 14, 14), resultColour(items[i].result));
            text({at.x() + legendSwatch, at.y()}, items[i].label, Qt::AlignLeft, legendFont());
        }
        text({plot().left(), places.back().y() + 26},
             QStringLiteral("Цвет столбца — результат, который выберет эта сумма. Пунктир — "
                            "граница баллов: суммы от неё и больше правее."),
             Qt::AlignLeft, font(12), QColor(0x60, 0x60, 0x60));
    }

    // Where each entry's colour starts, on the baseline of its words: one row spread over the
    // plot's width, or columns from its left edge to its right.
    QList<QPointF> legendPlaces(double top) const {
        const QList<double> widths = legend_.widths();
        const double room = plot().width();
        const auto count = static_cast<double>(widths.size());
        const qsizetype columns = legend_.columns;
        QList<QPointF> places;
        if (columns >= widths.size()) {
            const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
            const double gap = count > 1 ? std::max(legendGap, (room - total) / (count - 1)) : 0;
            double x = plot().left();
            for (double w : widths) {
                places << QPointF(x, top);
                x += w + gap;
            }
            return places;
        }
        const double widest = *std::max_element(widths.begin(), widths.end());
        const double step = columns > 1 ? (room - widest) / static_cast<double>(columns - 1) : 0;
        for (qsizetype i = 0; i < widths.size(); ++i)
            places << QPointF(plot().left() + static_cast<double>(i % columns) * step,
                              top + static_cast<double>(i / columns) * legendRowHeight);
        return places;
    }

    QPainter& p_;
    QSizeF size_;
    QString title_;
    const CheckReport& report_;
    QList<MapText>* texts_;
    Legend legend_;
    MapLayout layout_;
};

} // namespace

MapLayout totalsMapLayout(const CheckReport& report, QSizeF size) {
    return MapLayout(report, size, Legend(report, size).rows());
}

void paintTotalsMap(QPainter& painter, QSizeF size, const QString& title,
                    const CheckReport& report) {
    MapPainter(painter, size, title, report).paint();
}

namespace {

// Qt's SVG writer splits a text where its script changes and places each piece where the
// font it measured with would end the one before: another font leaves gaps. The pictures go
// through it and the texts are written whole after them.
bool writeSvgMap(const QString& path, const QString& title, const CheckReport& report,
                 QString& error) {
    QBuffer pictures;
    pictures.open(QIODevice::WriteOnly);
    QList<MapText> texts;
    QSvgGenerator svg;
    svg.setOutputDevice(&pictures);
    svg.setSize(mapSize);
    svg.setViewBox(QRect(QPoint(0, 0), mapSize));
    svg.setResolution(96);
    svg.setTitle(QStringLiteral("Карта сумм баллов: %1").arg(title));
    QPainter painter;
    if (!painter.begin(&svg)) {
        error = QStringLiteral("не удалось записать файл");
        return false;
    }
    MapPainter(painter, mapSize, title, report, &texts).paint();
    painter.end();
    QByteArray document = pictures.data();
    QString written;
    for (const MapText& text : texts)
        written += text.svg();
    const qsizetype end = document.lastIndexOf("</svg>");
    document.insert(end < 0 ? document.size() : end, written.toUtf8());

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = QStringLiteral("не удалось открыть файл для записи");
        return false;
    }
    if (file.write(document) != document.size() || !file.flush()) {
        error = QStringLiteral("не удалось записать файл");
        return false;
    }
    return true;
}

} // namespace

bool writeTotalsMap(const QString& path, const QString& title, const CheckReport& report,
                    QString& error) {
    if (QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0)
        return writeSvgMap(path, title, report, error);
    QImage image(mapSize, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        paintTotalsMap(painter, mapSize, title, report);
    }
    if (!image.save(path)) {
        error = QStringLiteral("не удалось записать файл (годятся имена .svg и .png)");
        return false;
    }
    return true;
}

} // namespace orvista
