// Bitmap2D: an image in main memory, its pixel block packed row after row, with rotation, premultiplication
// and the rectangle copies the atlas builder places its tiles with.
#pragma once

#include "korvan/core/Object.h"
#include "korvan/graphics/Enumerations.h"
#include "korvan/math/Vector2t.h"

#include <cstdint>

namespace Korvan
{
namespace Utils
{

enum RotateAngle : int
{
    RotateAngleNone = 0,
    RotateAngleClockwise = 1,
    RotateAngleCounterClockwise = 2,
    RotateAngleHalf = 3
};

enum Components : int
{
    ComponentsRGBA = 0,
    Components111R = 1
};

class Bitmap2D : public Object
{
public:
    // The pixel block is not initialised.
    Bitmap2D(int width, int height, Graphics::PixelFormat format);
    // Takes over a block allocated with new[]; its size is taken on trust.
    Bitmap2D(int width, int height, Graphics::PixelFormat format, unsigned char* pixels);
    virtual ~Bitmap2D();

    Bitmap2D(const Bitmap2D&) = delete;
    Bitmap2D& operator=(const Bitmap2D&) = delete;

    static int GetBytesPerPixel(Graphics::PixelFormat format);
    // The byte count of a width x height block, or an Exception when it does not fit in 32 bits or a
    // size is negative. Decoders call it before they allocate anything.
    static int GetBlockSize(int width, int height, int bytesPerPixel);

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    Math::Vector2t<int> GetSize() const { return Math::Vector2t<int>(width, height); }
    Graphics::PixelFormat GetPixelFormat() const { return format; }
    unsigned char* GetData() const { return pixels; }

    void PremultiplyAlpha();
    Bitmap2D* CreateRotated(int angle) const;
    void Rotate(int angle);
    void Copy(const Bitmap2D* source, int srcX, int srcY, int dstX, int dstY, int width, int height);
    void CopyTransformed(const Bitmap2D* source, int srcX, int srcY, int dstX, int dstY, int width,
                         int height, int components, int rotateAngle, bool premultiply);

private:
    int width;
    int height;
    Graphics::PixelFormat format;
    unsigned char* pixels;
};

} // namespace Utils
} // namespace Korvan
