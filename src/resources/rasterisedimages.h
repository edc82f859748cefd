#pragma once
// The pictures drawn at build time, as the generated source holds them: premultiplied ARGB
// pixels, row by row, one 32-bit value each (QImage::Format_ARGB32_Premultiplied).

#include <cstdint>
#include <span>

namespace orvista {

struct RasterisedImage {
    const char* name; // of the SVG file, without ".svg"
    int width;
    int height;
    const std::uint32_t* pixels;
};

std::span<const RasterisedImage> rasterisedImages();

} // namespace orvista
