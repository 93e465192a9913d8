// A scene graph built in code, drawn on the real Direct3D 9 device without a window system and read back by
// pixel: time remapped and a translation animated by it, a material with its program, geometry made from a
// mesh, and a bounding shape that hides its subtree. Geometry read-back on the same device.
#include "korvan/core/Managed.h"
#include "korvan2utils/render/Effect.h"
#include "korvan2utils/render/Geometry.h"
#include "korvan2utils/render/Mesh.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/scenegraph/ApplyMaterialNode.h"
#include "korvan2utils/scenegraph/BoundingShape.h"
#include "korvan2utils/scenegraph/ConstantController.h"
#include "korvan2utils/scenegraph/Diffuse.h"
#include "korvan2utils/scenegraph/DrawGeometryNode.h"
#include "korvan2utils/scenegraph/LinearController.h"
#include "korvan2utils/scenegraph/Material.h"
#include "korvan2utils/scenegraph/NameNode.h"
#include "korvan2utils/scenegraph/ProgramNode.h"
#include "korvan2utils/scenegraph/Scene.h"
#include "korvan2utils/scenegraph/TimeNode.h"
#include "korvan2utils/scenegraph/TranslateNode.h"
#include "tests/korvan/graphics/EngineDrawing.h"
#include "tests/korvan/graphics/TestWindows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Korvan;
using namespace Korvan::Graphics;
using namespace Korvan::Utils::SceneGraph;
using Korvan::Utils::Geometry;
using Korvan::Utils::Mesh;
using Korvan::Utils::Resource;
using Korvan::Utils::Scene;
using Korvan::Utils::State;

namespace
{
// Draws a small scene on a real device into a 16 by 8 back buffer and compares its pixels at two
// times, which checks the path from controllers to colour as a whole. The fixture supplies window,
// device, program and a state that carries the base entries. A traversal hands the drawables it
// reaches to the effect on top of the state, which draws them with what the nodes above have
// pushed. The second test uploads a mesh in both buffer modes and reads it back.
const int kWidth = 16, kHeight = 8;

// One source holds both entry points, and SetUp compiles each from it separately. The conform
// offset is multiplied by w so that the later division by w leaves a constant shift on screen.
const char* const kSource = R"(
float4x4 WorldViewProjection;
float4 ScreenSpaceConformOffset;
float3 Diffuse;
struct VsIn { float4 position : K_POSITION; };
struct VsOut { float4 position : POSITION; };
VsOut vsMain(VsIn i)
{
    VsOut o;
    o.position = mul(WorldViewProjection, i.position);
    o.position.xy += ScreenSpaceConformOffset.xy * o.position.w;
    return o;
}
float4 psMain(VsOut i) : COLOR { return float4(Diffuse, 1); }
)";

// Alpha is fixed at 255 to match the 1 that the pixel shader writes; Argb(255, 153, 0) gives
// 0xFFFF9900.
uint32_t Argb(int r, int g, int b)
{
    return (0xFFu << 24) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
           static_cast<uint32_t>(b);
}

// Pixel coordinates (y down, 0 to the size) to clip space.
Math::Matrix4 PixelProjection(int width, int height)
{
    // Just four elements are written, so the default matrix must be the identity for z and w to
    // pass through. With 16 by 8 pixels, x = 4 becomes 4 * 2 / 16 - 1 = -0.5 and y = 2 becomes 1 -
    // 2 * 2 / 8 = 0.5.
    Math::Matrix4 m;
    m[0] = 2.0f / width;
    m[5] = -2.0f / height;
    m[12] = -1.0f;
    m[13] = 1.0f;
    return m;
}

// A quad of pixels as two triangles, positions of three components.
Mesh* Quad(float left, float top, float right, float bottom)
{
    // The caller owns the one reference of the returned mesh.
    Mesh* mesh = new Mesh;
    Mesh::Attribute* position = new Mesh::Attribute;
    position->semantic = SemanticPosition;
    position->components = 3;
    for (float v : {left, top, 0.5f, right, top, 0.5f, left, bottom, 0.5f, right, bottom, 0.5f})
        position->values.Add(v);
    mesh->AddAttribute(position);
    // The mesh holds its own reference by now, so the creating one is given up.
    position->Release();
    mesh->SetVertexCount(4);
    // Corners are numbered top left, top right, bottom left, bottom right. Both triangles run
    // clockwise on screen, so culling treats them alike.
    const int indices[] = {0, 1, 2, 2, 1, 3};
    mesh->SetIndexCount(6);
    for (int i = 0; i < 6; i++)
        mesh->SetIndex(i, indices[i]);
    mesh->AddSubMesh(0, 6, 0, 4, PrimitiveTypeTriangles);
    return mesh;
}

// Draws every drawable with the program on top of the state.
class DrawingEffect : public Utils::Effect
{
public:
    void ApplyToDrawable(Utils::Drawable* drawable, State* state) override
    {
        state->Begin();
        drawable->Draw();
        state->End();
        draws++;
    }
    int draws = 0;
};

class SceneDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = TestWindows::Make(kWidth, kHeight);
        // A fatal failure here skips the test body but still runs TearDown, which is why the
        // members start as null and are checked before their release.
        ASSERT_NE(nullptr, window);
        Managed<Device::Factory> factory(DX9DeviceFactory::Create());
        device = factory->CreateDevice(window, DepthStencilFormatD24S8, 0, 0);
        Managed<Shader> vs(device->CreateShader(ShaderTypeVertex, 0, "vsMain", 0, kSource));
        Managed<Shader> ps(device->CreateShader(ShaderTypePixel, 0, "psMain", 0, kSource));
        program = device->CreateProgram(vs.Get(), ps.Get());
        state = new State;
        state->GraphicsDevice.Push(device);
        state->Resolution.Push(Math::Vector2t<int>(kWidth, kHeight));
        state->Projection.Push(PixelProjection(kWidth, kHeight));
    }

    void TearDown() override
    {
        // Released in reverse order of creation: the state was handed the device, and the device
        // was created for the window.
        if (state)
            state->Release();
        if (program)
            program->Release();
        if (device)
            device->Release();
        if (window)
            window->Release();
    }

    Window* window = nullptr;
    Device* device = nullptr;
    Program* program = nullptr;
    State* state = nullptr;
};

// At 1 s the halved time is 0.5, so the translation is half of 8 and the quad from x = 0 to 4
// lands on 4 to 8. Without the time node it would land on 8 to 12.
TEST_F(SceneDrawingTest, AnAnimatedTreeDrawsItsQuadWhereTheTimeMovesIt)
{
    // Time halved: 0 at 0 s, 1 at 2 s. Translation: (0, 0, 0) at 0 s to (8, 0, 0) at 1 s.
    const float zero[3] = {0, 0, 0};
    Managed<LinearController> half(new LinearController(1, zero));
    const float t0 = 0, t1 = 1;
    half->AddKey(0, 1, &t0);
    half->AddKey(2, 1, &t1);
    Managed<LinearController> move(new LinearController(3, zero));
    const float end[3] = {8, 0, 0};
    move->AddKey(0, 3, zero);
    move->AddKey(1, 3, end);

    // 0.6 * 255 = 153, the green value expected below.
    const float orange[3] = {1, 0.6f, 0};
    Managed<ConstantController> colour(new ConstantController(3, orange));
    Managed<Material> material(new Material);
    Managed<Diffuse> diffuse(new Diffuse(colour.Get()));
    Managed<ProgramNode> programNode(new ProgramNode(Resource<Program, Utils::ResourceTypeProgram>(program)));
    material->AddParameter(diffuse.Get());
    material->AddParameter(programNode.Get());

    Managed<Mesh> quad(Quad(0, 2, 4, 6));
    Managed<Geometry> geometry(quad->CreateGeometry(device, BufferModeStatic));
    // Covers columns 10 to 15 over the full height, which the visible quad reaches at neither
    // time, so drawing it would show up as orange pixels.
    Managed<Mesh> hiddenQuad(Quad(10, 0, 16, 8));
    Managed<Geometry> hiddenGeometry(hiddenQuad->CreateGeometry(device, BufferModeStatic));

    Managed<NameNode> root(new NameNode("root"));
    Managed<TimeNode> time(new TimeNode(half.Get()));
    Managed<TranslateNode> translate(new TranslateNode(move.Get()));
    Managed<ApplyMaterialNode> apply(new ApplyMaterialNode(material.Get()));
    Managed<DrawGeometryNode> draw(
        new DrawGeometryNode(Resource<Geometry, Utils::ResourceTypeGeometry>(geometry.Get())));
    // No shape is set on it, and the draw count below expects its subtree to be skipped.
    Managed<BoundingShape> hidden(new BoundingShape);
    Managed<DrawGeometryNode> hiddenDraw(
        new DrawGeometryNode(Resource<Geometry, Utils::ResourceTypeGeometry>(hiddenGeometry.Get())));
    ASSERT_TRUE(root->Insert(time.Get()));
    ASSERT_TRUE(time->Insert(translate.Get()));
    ASSERT_TRUE(translate->Insert(apply.Get()));
    ASSERT_TRUE(apply->Insert(draw.Get()));
    ASSERT_TRUE(root->Insert(hidden.Get()));
    ASSERT_TRUE(hidden->Insert(hiddenDraw.Get()));
    Managed<Scene> scene(new Scene);
    scene->SetRoot(root.Get());

    Managed<DrawingEffect> effect(new DrawingEffect);
    state->TargetEffect.Push(effect.Get());
    for (double seconds : {0.0, 1.0})
    {
        SCOPED_TRACE("time " + std::to_string(seconds));
        const int offset = seconds == 0.0 ? 0 : 4;
        // Blue is the background expected outside the quad. Without a clear in each pass, the quad
        // drawn at 0 s would still fill columns 0 to 3 at 1 s.
        device->Clear(ClearFlagColor, 0, 0, 1, 1, 1, 0);
        state->Time.Push(seconds);
        scene->Traverse(state);
        state->Time.Pop();
        const std::vector<uint32_t> pixels = EngineDrawing::Read(device, device->GetBackBuffer());
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++)
            {
                const bool inQuad = x >= offset && x < offset + 4 && y >= 2 && y < 6;
                EXPECT_EQ(pixels[y * kWidth + x], inQuad ? Argb(255, 153, 0) : Argb(0, 0, 255))
                    << "at " << x << ", " << y;
            }
    }
    state->TargetEffect.Pop();
    // One visible quad at two times makes two draws. The counts below show that the nodes popped
    // what they pushed; SetUp pushes no world matrix, so the one left is the state's own.
    EXPECT_EQ(effect->draws, 2);
    EXPECT_EQ(state->GraphicsProgram.GetCount(), 0);
    EXPECT_EQ(state->Name.GetCount(), 0);
    EXPECT_EQ(state->World.GetCount(), 1);
}

TEST_F(SceneDrawingTest, StaticAndDynamicGeometryReadsBackWhatWasUploaded)
{
    for (BufferMode mode : {BufferModeStatic, BufferModeDynamic})
    {
        SCOPED_TRACE(mode);
        Managed<Mesh> quad(Quad(1, 2, 3, 4));
        Managed<Geometry> geometry(quad->CreateGeometry(device, mode));
        Managed<Mesh> back(geometry->CreateMesh());
        ASSERT_EQ(back->GetAttributeCount(), 1);
        const Array<float>& values = back->GetAttribute(0)->values;
        const Array<float>& source = quad->GetAttribute(0)->values;
        // Four vertices of three components; fatal, because the loop indexes up to 11.
        ASSERT_EQ(values.GetCount(), 12);
        for (int i = 0; i < 12; i++)
            EXPECT_EQ(values[i], source[i]) << i;
        std::vector<int> indices;
        for (int i = 0; i < back->GetIndexCount(); i++)
            indices.push_back(back->GetIndex(i));
        EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 2, 1, 3}));
        // Drawing unlocks the mappings; reading again maps anew.
        device->SetProgram(program);
        geometry->Draw();
        float p[3];
        // Vertex 3 is the bottom right corner, (3, 4).
        geometry->GetVertexAttribute(3, SemanticPosition, p);
        EXPECT_EQ(p[0], 3);
        EXPECT_EQ(p[1], 4);
    }
}

} // namespace
