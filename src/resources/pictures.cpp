/*
 * Builds an icon from pixel arrays compiled into the program.
 */
#include "resources/pictures.h"

#include "resources/rasterisedimages.h"

#include <QImage>
#include <QPixmap>

namespace orvista {

QIcon rasterisedPicture(QStringView name) {
    QIcon picture;
    for (const RasterisedImage& image : rasterisedImages()) {
        // The search runs through the whole table, since a name has one entry for each size.
        if (name != QLatin1String(image.name))
            continue;
        // QImage wraps the array without copying it.
        const QImage pixels(reinterpret_cast<const uchar*>(image.pixels), image.width, image.height,
                            QImage::Format_ARGB32_Premultiplied);
        picture.addPixmap(QPixmap::fromImage(pixels));
    }
    return picture;
}

} // namespace orvista
