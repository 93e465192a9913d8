// Bitmap2DCollage: holds its atlas bitmap.
#include "korvan2utils/draw2d/Bitmap2DCollage.h"

namespace Korvan
{
namespace Utils
{

Bitmap2DCollage::Bitmap2DCollage(Bitmap2D* atlas, int tileCount) : Collage2D(tileCount), atlas(atlas)
{
    if (atlas)
        atlas->AddRef();
}

Bitmap2DCollage::~Bitmap2DCollage()
{
    if (atlas)
        atlas->Release();
}

} // namespace Utils
} // namespace Korvan
