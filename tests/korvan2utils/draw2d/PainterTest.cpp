// The painter on the recording device: its stream of six vertices, the resolution of the viewport it was
// made for, and the render state's defaults around the draw.
#include "korvan2utils/draw2d/Painter.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/render/GeoStream.h"
#include "tests/korvan2utils/draw2d/BlitterDevice.h"

#include <gtest/gtest.h>

using namespace Korvan;
using namespace Korvan::Utils;
using Testing::BlitterDevice;

TEST(Painter, DrawsSixVerticesInTheViewportItWasMadeFor)
{
    BlitterDevice device;
    device.viewport = Math::Rect(0, 0, 320, 200);
    Managed<Draw2D::Painter> painter(new Draw2D::Painter(&device));
    device.viewport = Math::Rect(0, 0, 800, 600);
    Managed<Graphics::Texture2D> texture(device.CreateTexture2D(4, 4, Graphics::PixelFormatRGBA8, false));
    device.calls.clear();
    painter->DrawTexturedRect(texture.Get(), 10, 20, 30, 40);
    EXPECT_EQ(device.Count("Draw(0, 6)"), 1);

    auto* program = static_cast<Testing::FakeProgram*>(device.program);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->Param("Resolution")->values, (std::vector<float>{320, 200}));
    EXPECT_EQ(program->Param("DiffuseMap")->texture, texture.Get());
    ASSERT_NE(device.blendState, nullptr);
    EXPECT_FALSE(static_cast<Testing::FakeBlendState*>(device.blendState)->descriptor.enabled);

    // Texture coordinate (0, 0) at the top-left corner; the clip rectangle is the rectangle itself.
    const auto* v = device.vertices->As<GeoStream::VertexRecord>();
    const float expected[6][4] = {{10, 20, 0, 0}, {40, 20, 1, 0}, {40, 60, 1, 1},
                                  {10, 20, 0, 0}, {40, 60, 1, 1}, {10, 60, 0, 1}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(v[i].position, Math::Vector4t<float>(expected[i][0], expected[i][1], 0, 1)) << i;
        EXPECT_EQ(v[i].texCoord0.x, expected[i][2]) << i;
        EXPECT_EQ(v[i].texCoord0.y, expected[i][3]) << i;
        EXPECT_EQ(v[i].texCoord1, Math::Vector4t<float>(10, 20, 40, 60)) << i;
        EXPECT_EQ(v[i].color, Math::Vector4t<float>(1, 1, 1, 1)) << i;
    }
}
