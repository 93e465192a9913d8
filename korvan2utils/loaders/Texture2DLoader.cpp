// Texture2DLoader: a 2D texture from one bitmap (its mip chain generated) or from one bitmap per level.
#include "korvan2utils/loaders/Texture2DLoader.h"

#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/graphics/Device.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan2utils/loaders/Bitmap2D.h"
#include "korvan2utils/resources/Resource.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

Object* Texture2DLoader::Load(ResourceType type, String descriptor, ResourceProxy* proxy)
{
    // "level0;level1;...": one Bitmap2D descriptor per mip level.
    Array<String> pieces;
    descriptor.Split(';', pieces);
    bool generateMips = pieces.GetCount() == 1;
    Managed<Graphics::Texture2D> texture;
    for (int level = 0; level < pieces.GetCount(); ++level)
    {
        Resource<Bitmap2D, ResourceTypeBitmap2D> handle(proxy, pieces[level]);
        Bitmap2D* bitmap = handle.Get();
        if (level == 0)
        {
            texture = proxy->GetGraphicsDevice()->CreateTexture2D(bitmap->GetWidth(), bitmap->GetHeight(),
                                                                  bitmap->GetPixelFormat(), false);
        }
        else
        {
            // The upload reads the level's whole block from the bitmap: a bitmap of another size or
            // format than the level would be read past its end or misread.
            int width = texture->GetWidth() >> level;
            int height = texture->GetHeight() >> level;
            if (width == 0 && height == 0)
                throw Exception(String("Invalid resolutions in bitmap: ") + pieces[level] +
                                " (The texture has no mip level " + String(level) + ")");
            width = width > 0 ? width : 1;
            height = height > 0 ? height : 1;
            if (bitmap->GetWidth() != width || bitmap->GetHeight() != height)
                throw Exception(String("Invalid resolutions in bitmap: ") + pieces[level] + " (Mip level " +
                                String(level) + " must be " + String(width) + "x" + String(height) + ")");
            if (bitmap->GetPixelFormat() != texture->GetFormat())
                throw Exception(String("Invalid pixel format in bitmap: ") + pieces[level] +
                                " (All levels must have the pixel format of the first)");
        }
        texture->SetData(level, bitmap->GetData(), generateMips);
    }
    Graphics::Texture2D* result = texture.Get();
    result->AddRef();
    return result;
}

void Texture2DLoader::GetSupportedTypes(Array<ResourceType>* types)
{
    types->Add(ResourceTypeTexture2D);
}

String Texture2DLoader::GetName()
{
    return String("Texture2DLoader");
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
