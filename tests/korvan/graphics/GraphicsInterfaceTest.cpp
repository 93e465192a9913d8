// The numbers of the graphics enumerations, which callers pass around as plain integers, and the value
// types of the graphics interface.
#include "korvan/graphics/DeviceImpl.h"
#include "korvan/graphics/Enumerations.h"
#include "korvan/graphics/InputElementDescriptor.h"

#include <gtest/gtest.h>

#include <type_traits>

using namespace Korvan::Graphics;

// Guards the graphics interface against silent changes, without creating a device. The type traits
// are checked while compiling, so a violation stops the build. The enumeration numbers and the
// descriptor's constructor order are checked when the tests run.
static_assert(std::is_trivially_copyable<InputElementDescriptor>::value, "plain value");
static_assert(std::is_abstract<DeviceImpl>::value && std::is_base_of<Device, DeviceImpl>::value,
              "backends derive from the abstract device");

TEST(GraphicsInterfaceTest, EnumerationsHaveTheirFixedNumbers)
{
    // Plain int fields let enumerators of unrelated enumerations share one table through implicit
    // conversion.
    struct Case
    {
        int value;
        int expected;
    };
    // A selection that often pins both ends of a run, such as SemanticTexcoord0 at 8 and
    // SemanticTexcoord7 at 15. The flags listed are single bits, so they combine: VSync with
    // PerfHUD gives 2 | 4 = 6.
    const Case cases[] = {
        {PixelFormatRGBA8, 0},
        {PixelFormatLuminance8, 5},
        {PixelFormatDepth24Stencil8, 6},
        {PixelFormatDepth16, 7},
        {PixelFormatDXT1, 8},
        {PixelFormatDXT5, 10},
        {BufferModeVolatile, 2},
        {LockModeWrite, 2},
        {PrimitiveTypeLineStrip, 2},
        {PrimitiveTypeTriangleStrip, 4},
        {DataTypeUInt16, 3},
        {DataTypeFloat32, 4},
        {SemanticColor, 3},
        {SemanticInstance, 7},
        {SemanticTexcoord0, 8},
        {SemanticTexcoord7, 15},
        {ParameterTypeBool4, 12},
        {ParameterTypeFloat4x4, 15},
        {ParameterTypeBool4x4, 21},
        {ParameterTypeTexture2D, 22},
        {ParameterTypeTextureCube, 23},
        {ParameterTypeTexture3D, 24},
        {DepthStencilFormatD24S8, 1},
        {DepthStencilFormatD32F, 2},
        {GraphicsFlagVSync, 2},
        {GraphicsFlagPerfHUD, 4},
        {ClearFlagStencil, 4},
        {ShaderTypePixel, 0},
        {ShaderTypeVertex, 1},
        {ShaderLanguageCg, 1},
        {ShaderLanguageHLSL, 2},
        {TextureTypeCube, 2},
        {CubeFacePositiveZ, 2},
        {CubeFaceNegativeX, 3},
        {CubeFaceNegativeZ, 5},
    };
    // EXPECT_EQ doesn't stop the loop, so one run reports every mismatch.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.value);
}

TEST(GraphicsInterfaceTest, InputElementTakesItsFieldsInOrder)
{
    // Slot, component count and offset get the different values 1, 3 and 12, so arguments stored
    // in each other's fields would show up.
    InputElementDescriptor e(SemanticNormal, 1, 3, 12, DataTypeFloat32, true);
    EXPECT_EQ(SemanticNormal, e.semantic);
    EXPECT_EQ(1, e.slot);
    EXPECT_EQ(3, e.componentCount);
    EXPECT_EQ(12, e.offset);
    EXPECT_EQ(DataTypeFloat32, e.componentType);
    EXPECT_TRUE(e.normalized);
}
