// Bitmap2DCollage: a packed atlas as a bitmap in main memory, with its tiles.
#pragma once

#include "korvan2utils/draw2d/Collage2D.h"
#include "korvan2utils/loaders/Bitmap2D.h"

namespace Korvan
{
namespace Utils
{

class Bitmap2DCollage : public Collage2D
{
public:
    // Takes a reference to the atlas.
    Bitmap2DCollage(Bitmap2D* atlas, int tileCount);
    virtual ~Bitmap2DCollage();

    Bitmap2D* GetBitmap() const { return atlas; }

private:
    Bitmap2D* atlas;
};

} // namespace Utils
} // namespace Korvan
