// TextureCubeLoader: a cube texture from six face bitmaps, given as a pattern or as six face lists.
#include "korvan2utils/loaders/TextureCubeLoader.h"

#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/graphics/Device.h"
#include "korvan/graphics/TextureCube.h"
#include "korvan2utils/loaders/Bitmap2D.h"
#include "korvan2utils/resources/Resource.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

namespace
{

const char* const FaceNames[6] = {"px", "py", "pz", "nx", "ny", "nz"};

// The level descriptors of each face, +x to -z.
void ParseFaces(const String& descriptor, Array<Array<String>>& faces)
{
    for (int face = 0; face < 6; ++face)
        faces.Add(Array<String>());
    Array<String> pieces;
    descriptor.Split('#', pieces);
    if (pieces.GetCount() == 1)
    {
        // Pattern form: "sky*.png;sky*_1.png", one pattern per level, "*" standing for the face name.
        Array<String> patterns;
        pieces[0].Split(';', patterns);
        for (int level = 0; level < patterns.GetCount(); ++level)
        {
            Array<String> parts;
            patterns[level].Split('*', parts);
            if (parts.GetCount() != 2)
                throw Exception("Not a valid TextureCube descriptor");
            for (int face = 0; face < 6; ++face)
                faces[face].Add(parts[0] + FaceNames[face] + parts[1]);
        }
        return;
    }
    // Face form: "px0;px1#py0#...", six entries of level descriptors.
    if (pieces.GetCount() != 6)
        throw Exception("Invalid number of faces specified in the descriptor. (Must be 6 faces)");
    for (int face = 0; face < 6; ++face)
        pieces[face].Split(';', faces[face]);
}

} // namespace

Object* TextureCubeLoader::Load(ResourceType type, String descriptor, ResourceProxy* proxy)
{
    Array<Array<String>> faces;
    ParseFaces(descriptor, faces);

    Managed<Graphics::TextureCube> cube;
    for (int face = 0; face < 6; ++face)
    {
        Array<String>& levels = faces[face];
        bool generateMips = levels.GetCount() == 1;
        for (int level = 0; level < levels.GetCount(); ++level)
        {
            const String& name = levels[level];
            Resource<Bitmap2D, ResourceTypeBitmap2D> handle(proxy, name);
            Bitmap2D* bitmap = handle.Get();
            if (bitmap->GetWidth() != bitmap->GetHeight())
                throw Exception(String("Invalid resolutions in bitmap: ") + name +
                                " (Width and height must be equal)");
            if (!cube.IsValid())
            {
                cube = proxy->GetGraphicsDevice()->CreateTextureCube(bitmap->GetWidth(),
                                                                     bitmap->GetPixelFormat(), false);
            }
            else
            {
                // Every face's first level has the cube's edge; a further level has that level's own
                // edge, which is all its upload reads.
                int edge = cube->GetSize() >> level;
                if (level == 0 && bitmap->GetWidth() != cube->GetSize())
                    throw Exception(String("Invalid resolutions in bitmap: ") + name +
                                    " (All bitmaps must have equal resolutions)");
                if (level > 0 && edge == 0)
                    throw Exception(String("Invalid resolutions in bitmap: ") + name +
                                    " (The cube has no mip level " + String(level) + ")");
                if (level > 0 && bitmap->GetWidth() != edge)
                    throw Exception(String("Invalid resolutions in bitmap: ") + name + " (Mip level " +
                                    String(level) + " must be " + String(edge) + "x" + String(edge) + ")");
                // The upload reads the cube's format from the bitmap's block.
                if (bitmap->GetPixelFormat() != cube->GetFormat())
                    throw Exception(String("Invalid pixel format in bitmap: ") + name +
                                    " (All bitmaps must have the same pixel format)");
            }
            cube->SetData(static_cast<Graphics::CubeFace>(face), level, bitmap->GetData(), generateMips);
        }
    }
    Graphics::TextureCube* result = cube.Get();
    result->AddRef();
    return result;
}

void TextureCubeLoader::GetSupportedTypes(Array<ResourceType>* types)
{
    types->Add(ResourceTypeTextureCube);
}

String TextureCubeLoader::GetName()
{
    return String("TextureCubeLoader");
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
