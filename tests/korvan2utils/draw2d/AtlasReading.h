// What the atlas tests share: bitmaps with patterned pixels, the pixel at image coordinates (y from the
// top) of a bottom-row-first bitmap, and a tile's pixels read through its corners the way the blitter maps a
// screen rectangle onto it.
#pragma once

#include "korvan2utils/draw2d/Collage2D.h"
#include "korvan2utils/loaders/Bitmap2D.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

namespace AtlasReading
{

using Korvan::Utils::Bitmap2D;

// Bytes of the pixel at column x and row y counted from the top.
inline const unsigned char* PixelAt(const Bitmap2D* bitmap, int x, int y)
{
    int bpp = Bitmap2D::GetBytesPerPixel(bitmap->GetPixelFormat());
    int memoryRow = bitmap->GetHeight() - 1 - y;
    return bitmap->GetData() + (static_cast<size_t>(memoryRow) * bitmap->GetWidth() + x) * bpp;
}

inline uint32_t Rgba(const Bitmap2D* bitmap, int x, int y)
{
    const unsigned char* p = PixelAt(bitmap, x, y);
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// A bitmap whose bytes are random but reproducible.
inline Bitmap2D* RandomBitmap(int width, int height, Korvan::Graphics::PixelFormat format, unsigned seed)
{
    Bitmap2D* bitmap = new Bitmap2D(width, height, format);
    std::mt19937 random(seed);
    int size = Bitmap2D::GetBlockSize(width, height, Bitmap2D::GetBytesPerPixel(format));
    for (int i = 0; i < size; ++i)
        bitmap->GetData()[i] = static_cast<unsigned char>(random());
    return bitmap;
}

// The corners interpolated at the centre of pixel (i, j) of a width x height screen rectangle: top-left
// takes corner 3, bottom-left corner 0, bottom-right corner 1, top-right corner 2.
inline Korvan::Math::Vector2t<float> TileCoordinate(const Korvan::Utils::Collage2D* collage, int tile, int i,
                                                    int j, int width, int height)
{
    float s = (i + 0.5f) / width;
    float t = (j + 0.5f) / height;
    auto c0 = collage->GetTileCorner0(tile), c1 = collage->GetTileCorner1(tile);
    auto c2 = collage->GetTileCorner2(tile), c3 = collage->GetTileCorner3(tile);
    float u = (1 - s) * (1 - t) * c3.x + s * (1 - t) * c2.x + (1 - s) * t * c0.x + s * t * c1.x;
    float v = (1 - s) * (1 - t) * c3.y + s * (1 - t) * c2.y + (1 - s) * t * c0.y + s * t * c1.y;
    return Korvan::Math::Vector2t<float>(u, v);
}

// The atlas pixel (image coordinates) under a texture coordinate, v = 1 at the top of the image.
inline void AtlasPixel(const Bitmap2D* atlas, Korvan::Math::Vector2t<float> uv, int& x, int& y)
{
    x = static_cast<int>(std::floor(uv.x * atlas->GetWidth()));
    y = static_cast<int>(std::floor((1.0f - uv.y) * atlas->GetHeight()));
}

} // namespace AtlasReading
