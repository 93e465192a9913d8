// The kinds of asset the resource proxy knows; the high 16 bits number the family.
#pragma once

#include <cstdint>

namespace Korvan
{
namespace Utils
{

// Numbers the asset kinds; the number picks the loader services and, with the descriptor, keys the
// cache. For example, 0x20001 >> 16 is 2, the family shared by 0x20000 to 0x20003. The proxy
// compares whole values, so an asset requested as Texture and again as Texture2D is loaded and
// cached twice. A new kind also needs a row in the proxy's name table.
enum ResourceType : uint32_t
{
    ResourceTypeUnknown = 0x0,
    ResourceTypeString = 0x1,
    ResourceTypeInputStream = 0x2,
    ResourceTypeOutputStream = 0x3,
    ResourceTypeBuffer = 0x4,
    ResourceTypeFileSystem = 0x5,
    ResourceTypeBitmap2D = 0x10000,
    ResourceTypeTexture = 0x20000,
    ResourceTypeTexture2D = 0x20001,
    ResourceTypeTexture3D = 0x20002,
    ResourceTypeTextureCube = 0x20003,
    ResourceTypeVertexShader = 0x40000,
    ResourceTypePixelShader = 0x40001,
    ResourceTypeGeometryShader = 0x40002,
    ResourceTypeProgram = 0x40003,
    ResourceTypeGeometry = 0x50000,
    ResourceTypeFontFace = 0x60000,
    ResourceTypeRichText = 0x60001,
    ResourceTypeAudioClip = 0x70000,
    ResourceTypeSoundBuffer = 0x70001,
    ResourceTypeAudioStream = 0x70002,
    ResourceTypeXmlDocument = 0x80000,
    ResourceTypeXmlElement = 0x80001,
    ResourceTypeScene = 0x100000,
    ResourceTypeSceneNode = 0x100001,
    ResourceTypeSceneController = 0x100002,
    ResourceTypeGUIWidget = 0x110000,
    ResourceTypeCustom = 0xF0000000u,
};

} // namespace Utils
} // namespace Korvan
