// Bitmap2D: pixel block, premultiplication, quarter and half turns, and the clipped rectangle copies.
#include "korvan2utils/loaders/Bitmap2D.h"

#include "korvan/core/Exception.h"

#include <cstring>
#include <utility>

namespace Korvan
{
namespace Utils
{

namespace
{

// Where the pixel at column x and memory row y of a w x h picture goes when turned.
void RotatedPlace(int angle, int x, int y, int w, int h, int& outX, int& outY)
{
    // Rows count upward here: with memory row 0 as the bottom of the picture, case 1 is a
    // clockwise turn and case 2 a counterclockwise one. In a 3 x 2 picture the pixel (2, 0) goes
    // to (0, 0) for angle 1, to (1, 2) for angle 2 and to (0, 1) for angle 3. Both quarter turns
    // yield coordinates in an h x w picture, so callers must swap their target sizes.
    switch (angle)
    {
    case 1:
        outX = y;
        outY = w - 1 - x;
        break;
    case 2:
        outX = h - 1 - y;
        outY = x;
        break;
    case 3:
        outX = w - 1 - x;
        outY = h - 1 - y;
        break;
    default:
        outX = x;
        outY = y;
        break;
    }
}

// Scales the three colour bytes in place and leaves alpha as it is. The shift divides by 256 and
// rounds down: 200 at alpha 128 becomes 25600 >> 8 = 100. A second call on the same pixel scales
// it again.
void Premultiply(unsigned char* pixel)
{
    unsigned int alpha = pixel[3];
    pixel[0] = static_cast<unsigned char>((pixel[0] * alpha) >> 8);
    pixel[1] = static_cast<unsigned char>((pixel[1] * alpha) >> 8);
    pixel[2] = static_cast<unsigned char>((pixel[2] * alpha) >> 8);
}

} // namespace

Bitmap2D::Bitmap2D(int width, int height, Graphics::PixelFormat format)
    : width(width), height(height), format(format), pixels(nullptr)
{
    // The size check throws before anything is allocated. An empty bitmap still gets one byte, so
    // the pixel pointer is never null here.
    int size = GetBlockSize(width, height, GetBytesPerPixel(format));
    pixels = new unsigned char[size > 0 ? size : 1];
}

Bitmap2D::Bitmap2D(int width, int height, Graphics::PixelFormat format, unsigned char* pixels)
    : width(width), height(height), format(format), pixels(pixels)
{
}

Bitmap2D::~Bitmap2D()
{
    // Pairs with new[] in both the allocating constructor and the one that takes over a block.
    delete[] pixels;
}

int Bitmap2D::GetBytesPerPixel(Graphics::PixelFormat format)
{
    switch (format)
    {
    case Graphics::PixelFormatRGBA8:
        return 4;
    case Graphics::PixelFormatRGBA32F:
        return 16;
    case Graphics::PixelFormatLuminance8:
        return 1;
    default:
        throw Exception("Unknown pixel format");
    }
}

int Bitmap2D::GetBlockSize(int width, int height, int bytesPerPixel)
{
    // Negative sizes must go first: the casts below would turn them into huge unsigned values.
    if (width < 0 || height < 0 || bytesPerPixel < 0)
        throw Exception("Bitmap2D: Invalid bitmap size");
    // The product is formed in 64 bits because an int would overflow before the limit could be
    // tested: 32768 x 16384 x 4 is 2147483648, one more than the largest accepted size.
    uint64_t size = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * bytesPerPixel;
    if (size > 0x7FFFFFFFu)
        throw Exception("Bitmap2D: Bitmap too large");
    return static_cast<int>(size);
}

void Bitmap2D::PremultiplyAlpha()
{
    if (format != Graphics::PixelFormatRGBA8)
        throw Exception("Bitmap2D::PremultiplyAlpha(): Pixel format unsupported.");
    // Works in place, so it must run once per image; a second run darkens the colours again.
    int count = width * height;
    for (int i = 0; i < count; ++i)
        Premultiply(pixels + i * 4);
}

// Builds the turned picture in a new bitmap that the caller must release; this one stays
// unchanged. Angle 0 is refused here, although CopyTransformed accepts it as no turn.
Bitmap2D* Bitmap2D::CreateRotated(int angle) const
{
    if (angle < 1 || angle > 3)
        throw Exception("Invalid RotateAngle");
    int bpp = GetBytesPerPixel(format);
    // A quarter turn exchanges the sides, so a 3 x 2 bitmap gives a 2 x 3 result, and target rows
    // must be addressed with the result's own width.
    bool swap = angle == 1 || angle == 2;
    Bitmap2D* result = new Bitmap2D(swap ? height : width, swap ? width : height, format);
    int targetWidth = result->width;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            int tx, ty;
            RotatedPlace(angle, x, y, width, height, tx, ty);
            std::memcpy(result->pixels + (static_cast<size_t>(ty) * targetWidth + tx) * bpp,
                        pixels + (static_cast<size_t>(y) * width + x) * bpp, bpp);
        }
    }
    return result;
}

void Bitmap2D::Rotate(int angle)
{
    Bitmap2D* turned = CreateRotated(angle);
    // After the swap the temporary bitmap owns the old block, and its release frees that block.
    // Pointers fetched earlier with GetData are invalid from then on.
    std::swap(pixels, turned->pixels);
    width = turned->width;
    height = turned->height;
    turned->Release();
}

void Bitmap2D::Copy(const Bitmap2D* source, int srcX, int srcY, int dstX, int dstY, int width, int height)
{
    // Callers count y from the last memory row, so both rectangles are flipped before clipping.
    // With a source 100 rows high, srcY 10 and height 20 select memory rows 70 to 89.
    srcY = source->height - srcY - height;
    dstY = this->height - dstY - height;
    if (source->format != format)
        throw Exception("Bitmap2D::Copy(): Source and Target has different pixel formats");
    int bpp = GetBytesPerPixel(format);
    if (srcX < 0)
        srcX = 0;
    if (srcY < 0)
        srcY = 0;
    if (dstX < 0)
        dstX = 0;
    if (dstY < 0)
        dstY = 0;
    // Each limit from here on only shrinks the rectangle, so a later one cannot undo an earlier
    // one. With a source 64 wide, srcX 60 and width 10 leave 4 columns; a start beyond the edge
    // gives a negative width, which ends the copy below.
    if (srcX + width >= source->width)
        width = source->width - srcX;
    if (srcY + height >= source->height)
        height = source->height - srcY;
    if (dstX + width >= this->width)
        width = this->width - dstX;
    if (dstY + height >= this->height)
        height = this->height - dstY;
    if (width <= 0 || height <= 0)
        return;
    for (int row = 0; row < height; ++row)
    {
        // memmove: the source may be this bitmap, with overlapping rectangles.
        std::memmove(pixels + (static_cast<size_t>(dstY + row) * this->width + dstX) * bpp,
                     source->pixels + (static_cast<size_t>(srcY + row) * source->width + srcX) * bpp,
                     static_cast<size_t>(width) * bpp);
    }
}

void Bitmap2D::CopyTransformed(const Bitmap2D* source, int srcX, int srcY, int dstX, int dstY, int width,
                               int height, int components, int rotateAngle, bool premultiply)
{
    bool swap = rotateAngle == 1 || rotateAngle == 2;
    srcY = source->height - srcY - height;
    // A quarter turn makes the placed tile as high as the source rectangle is wide. For a 32 x 16
    // tile at dstY 0 in a target 256 rows high, the first memory row is 224 when turned and 240
    // otherwise.
    dstY = swap ? this->height - dstY - width : this->height - dstY - height;
    if (srcX < 0)
        srcX = 0;
    if (srcY < 0)
        srcY = 0;
    if (dstX < 0)
        dstX = 0;
    if (dstY < 0)
        dstY = 0;
    if (srcX + width >= source->width)
        width = source->width - srcX;
    if (srcY + height >= source->height)
        height = source->height - srcY;
    // Width and height stay in source terms, so after a quarter turn the target's width limits the
    // source height. With a target 100 wide and dstX 90, a height of 16 is cut to 10.
    if (swap)
    {
        if (dstX + height > this->width)
            height = this->width - dstX;
        if (dstY + width > this->height)
            width = this->height - dstY;
    }
    else
    {
        if (dstX + width > this->width)
            width = this->width - dstX;
        if (dstY + height > this->height)
            height = this->height - dstY;
    }
    // Arguments are checked before the first pixel is written, and also when clipping has left
    // nothing to copy.
    if (rotateAngle < 0 || rotateAngle > 3)
        throw Exception("Invalid RotateAngle");
    int targetBpp = GetBytesPerPixel(format);
    int sourceBpp = GetBytesPerPixel(source->format);
    if (components == ComponentsRGBA)
    {
        if (targetBpp != 4)
            throw Exception("ComponentsRGBA: Target BPP must be 4");
        if (sourceBpp != 4)
            throw Exception("ComponentsRGBA: Source BPP must be 4");
    }
    else if (components == Components111R)
    {
        if (targetBpp != 4)
            throw Exception("Components111R: Target BPP must be 4");
    }
    else
    {
        throw Exception("Invalid Components");
    }
    if (width <= 0 || height <= 0)
        return;
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* from =
            source->pixels + (static_cast<size_t>(srcY + y) * source->width + srcX) * sourceBpp;
        for (int x = 0; x < width; ++x, from += sourceBpp)
        {
            int tx, ty;
            // Turning uses the clipped sizes, so the turned block still begins exactly at dstX,
            // dstY.
            RotatedPlace(rotateAngle, x, y, width, height, tx, ty);
            unsigned char* to = pixels + (static_cast<size_t>(dstY + ty) * this->width + dstX + tx) * 4;
            if (components == ComponentsRGBA)
            {
                std::memcpy(to, from, 4);
            }
            else
            {
                // The first byte of the source pixel becomes the alpha of a white pixel: a
                // luminance of 90 gives 255, 255, 255, 90.
                to[0] = to[1] = to[2] = 255;
                to[3] = from[0];
            }
        }
    }
    // A second pass over just the placed rectangle leaves neighbouring tiles alone. Its sides are
    // swapped for a quarter turn, as the pixels already lie turned in the target.
    if (premultiply)
    {
        int rows = swap ? width : height;
        int columns = swap ? height : width;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                Premultiply(pixels + (static_cast<size_t>(dstY + y) * this->width + dstX + x) * 4);
    }
}

} // namespace Utils
} // namespace Korvan
