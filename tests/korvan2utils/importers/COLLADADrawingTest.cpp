// An imported COLLADA scene drawn on the real device without a window system and read back by pixel: a
// textured quad lit by the document's light, moved by its animated translation, and a quad whose inputs
// all share offset 0 under a matrix, which must show both of its triangles.
#include "ColladaFixtures.h"

#include "korvan2utils/render/Effect.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/scenegraph/Light.h"
#include "tests/korvan/graphics/EngineDrawing.h"
#include "tests/korvan/graphics/TestWindows.h"

namespace KorvanTest
{
namespace
{

const int kWidth = 16, kHeight = 8;

// The test itself sets only LightColor, through LitEffect; the other parameters must be filled in
// by the drawing code, so their names here have to match what it looks up. The vertex shader
// multiplies the offset by w so that it is still the same shift on screen after the divide by w.
const char* const kSource = R"(
float4x4 WorldViewProjection;
float4 ScreenSpaceConformOffset;
float4 LightColor;
sampler2D DiffuseMap;
struct VsIn { float4 position : K_POSITION; float2 uv : K_TEXCOORD0; };
struct VsOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
VsOut vsMain(VsIn i)
{
    VsOut o;
    o.position = mul(WorldViewProjection, i.position);
    o.position.xy += ScreenSpaceConformOffset.xy * o.position.w;
    o.uv = i.uv;
    return o;
}
float4 psMain(VsOut i) : COLOR { return tex2D(DiffuseMap, i.uv) * LightColor; }
)";

// Packs an opaque pixel as alpha, red, green, blue from the high byte down, so Argb(255, 153, 0)
// is 0xFFFF9900. Each channel must lie in 0 to 255, since nothing is clamped and a larger value
// would spill into its neighbour.
uint32_t Argb(int r, int g, int b)
{
    return (0xFFu << 24) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
           static_cast<uint32_t>(b);
}

// Maps pixel coordinates with y pointing down to clip space, so the document's positions can be
// read as pixels. At 16 by 8, the point (4, 2) goes to x = 4 * 2/16 - 1 = -0.5 and y = 1 - 2 * 2/8
// = 0.5.
Math::Matrix4 PixelProjection(int width, int height)
{
    Math::Matrix4 m;
    m[0] = 2.0f / width;
    m[5] = -2.0f / height;
    m[12] = -1.0f;
    m[13] = 1.0f;
    return m;
}

// Yellow textures of one texel on the device.
class YellowTextures : public ResourceProxy::Service
{
public:
    explicit YellowTextures(Graphics::Device* device) : device(device) {}
    Object* Load(ResourceType, String descriptor, ResourceProxy*) override
    {
        // Kept so that the test can check which images the import asked for, and how often.
        requested.push_back(descriptor.GetCString());
        // With a single texel, texture coordinates cannot change the colour, so a wrong pixel
        // points to geometry, light or material instead.
        const unsigned char texel[] = {255, 255, 0, 255};
        Graphics::Texture2D* texture = device->CreateTexture2D(1, 1, Graphics::PixelFormatRGBA8, false);
        texture->SetData(0, texel, false);
        return texture;
    }
    void GetSupportedTypes(Array<ResourceType>* types) override { types->Add(ResourceTypeTexture); }
    String GetName() override { return "YellowTextures"; }

    Graphics::Device* device;
    std::vector<std::string> requested;
};

// Draws with the colour of the last light it was handed.
class LitEffect : public Utils::Effect
{
public:
    void ApplyToLight(Target* target, State* state) override
    {
        // Writes three components only, so the alpha of 1 set below stays in place.
        static_cast<SceneGraph::Light*>(target)->GetColor()->Evaluate(state, 3, light);
        lights++;
    }
    // Uses whatever light came last, so the light has to be visited before the drawables it should
    // colour.
    void ApplyToDrawable(Utils::Drawable* drawable, State* state) override
    {
        state->Begin();
        state->GraphicsProgram.Peek()->GetParameter("LightColor")->SetFloatArray(4, light);
        drawable->Draw();
        state->End();
        draws++;
    }
    // Black until a light arrives: a drawable visited before the first light would come out black
    // and fail the pixel check.
    float light[4] = {0, 0, 0, 1};
    int lights = 0;
    int draws = 0;
};

std::string DrawnDocument()
{
    // Each corner takes three indices, position, normal and texture coordinate: "2 0 2" is
    // position 2, the only normal, and coordinate 2. The quad covers x 0 to 4 and y 2 to 6 before
    // the animation moves it.
    const std::string quad =
        "<geometry id=\"quad\"><mesh>" + Source("qp", "0 2 0.5 4 2 0.5 4 6 0.5 0 6 0.5", 3, 4) +
        Source("qn", "0 0 -1", 3, 1) + Source("qt", "0 0 1 0 1 1 0 1", 2, 4) +
        "<vertices id=\"qv\"><input semantic=\"POSITION\" source=\"#qp\"/></vertices><triangles count=\"2\" "
        "material=\"s\"><input semantic=\"VERTEX\" source=\"#qv\" offset=\"0\"/><input semantic=\"NORMAL\" "
        "source=\"#qn\" offset=\"1\"/><input semantic=\"TEXCOORD\" source=\"#qt\" offset=\"2\" set=\"0\"/>"
        "<p>0 0 0 1 0 1 2 0 2 0 0 0 2 0 2 3 0 3</p></triangles></mesh></geometry>";
    // Both inputs read the same index, so the six numbers are six corners. A reader that advanced
    // by the number of inputs, two, would find only three corners and lose a triangle. Its node's
    // matrix has 1 in the fourth value, the x translation in row order, which moves x 9 to 13 onto
    // 10 to 14.
    const std::string flat =
        "<geometry id=\"flat\"><mesh>" + Source("fp", "9 2 0.5 13 2 0.5 13 6 0.5 9 6 0.5", 3, 4) +
        Source("fn", "0 0 -1 0 0 -1 0 0 -1 0 0 -1", 3, 4) +
        "<vertices id=\"fv\"><input semantic=\"POSITION\" source=\"#fp\"/></vertices><triangles count=\"2\">"
        "<input semantic=\"VERTEX\" source=\"#fv\" offset=\"0\"/><input semantic=\"NORMAL\" source=\"#fn\" "
        "offset=\"0\"/><p>0 1 2 0 2 3</p></triangles></mesh></geometry>";
    const std::string bound =
        "<bind_material><technique_common><instance_material symbol=\"s\" target=\"#m\"/>"
        "</technique_common></bind_material>";
    // The channel drives the translate "t" of node "n" from 0 to 4 in x over one second. The
    // diffuse texture is reached through a chain of names: s1 is the sampler, s0 its surface, img
    // the image, and that gives yellow.png.
    return Doc(
        "<library_animations><animation>" + Source("times", "0 1", 1, 2) +
        Source("moves", "0 0 0 4 0 0", 3, 2) +
        "<source id=\"interp\"><Name_array>LINEAR LINEAR</Name_array><technique_common><accessor "
        "stride=\"1\" "
        "count=\"2\"/></technique_common></source><sampler id=\"move\"><input semantic=\"INPUT\" "
        "source=\"#times\"/>"
        "<input semantic=\"OUTPUT\" source=\"#moves\"/><input semantic=\"INTERPOLATION\" source=\"#interp\"/>"
        "</sampler><channel source=\"#move\" target=\"n/t\"/></animation></library_animations>"
        "<library_effects><effect id=\"e\"><profile_COMMON><newparam sid=\"s0\"><surface "
        "type=\"2D\"><init_from>img"
        "</init_from></surface></newparam><newparam sid=\"s1\"><sampler2D><source>s0</source></sampler2D>"
        "</newparam><technique sid=\"c\"><lambert><diffuse><texture texture=\"s1\" "
        "texcoord=\"uv\"/></diffuse>"
        "</lambert></technique></profile_COMMON></effect></library_effects>"
        "<library_images><image id=\"img\"><init_from>yellow.png</init_from></image></library_images>"
        "<library_materials><material id=\"m\"><instance_effect url=\"#e\"/></material></library_materials>"
        "<library_lights><light id=\"L\"><technique_common><point><color>1 0.6 0</color></point>"
        "</technique_common></light></library_lights><library_geometries>" +
        quad + flat + "</library_geometries>" +
        Scenes("<node id=\"n\"><translate sid=\"t\">0 0 0</translate><instance_light url=\"#L\"/>"
               "<instance_geometry url=\"#quad\">" +
               bound +
               "</instance_geometry></node><node id=\"f\"><matrix>1 0 "
               "0 1 0 1 0 0 0 0 1 0 0 0 0 1</matrix><instance_geometry url=\"#flat\">" +
               bound + "</instance_geometry></node>"));
}

TEST(COLLADADrawing, ImportedSceneDrawsWhereItsAnimationMovesIt)
{
    Window* window = TestWindows::Make(kWidth, kHeight);
    ASSERT_NE(nullptr, window);
    // Declared before the device and everything made from it, so it is released after them.
    Managed<Window> heldWindow(window);
    Managed<Graphics::Device::Factory> factory(Graphics::DX9DeviceFactory::Create());
    Managed<Graphics::Device> device(factory->CreateDevice(window, Graphics::DepthStencilFormatD24S8, 0, 0));
    Managed<Graphics::Shader> vs(device->CreateShader(Graphics::ShaderTypeVertex, 0, "vsMain", 0, kSource));
    Managed<Graphics::Shader> ps(device->CreateShader(Graphics::ShaderTypePixel, 0, "psMain", 0, kSource));
    Managed<Graphics::Program> program(device->CreateProgram(vs.Get(), ps.Get()));

    Managed<ResourceProxy> proxy(new ResourceProxy());
    proxy->SetGlobal();
    proxy->SetGraphicsDevice(device.Get());
    Managed<YellowTextures> textures(new YellowTextures(device.Get()));
    proxy->AddService(textures.Get());
    // Declared outside the block because the parser and the XML document are released at its end;
    // the scene has to draw without them.
    Managed<Utils::Scene> scene;
    {
        Managed<Xml::Document> xml(ParseXml(DrawnDocument()));
        Managed<C::Parser> parser(new C::Parser(xml->GetRoot()));
        scene = parser->BuildScene(proxy.Get());
    }
    // Both geometries bind the material, yet exactly one request is expected.
    EXPECT_EQ(textures->requested, (std::vector<std::string>{"yellow.png"}));

    Managed<State> state(new State);
    state->GraphicsDevice.Push(device.Get());
    state->Resolution.Push(Math::Vector2t<int>(kWidth, kHeight));
    state->Projection.Push(PixelProjection(kWidth, kHeight));
    state->GraphicsProgram.Push(program.Get());
    Managed<LitEffect> effect(new LitEffect);
    state->TargetEffect.Push(effect.Get());
    // The two keys and the midpoint, which checks the linear interpolation.
    for (double seconds : {0.0, 0.5, 1.0})
    {
        SCOPED_TRACE("time " + std::to_string(seconds));
        // The quad's expected shift in pixels: 0, 2 and 4 for the three times.
        const int offset = static_cast<int>(seconds * 4);
        device->Clear(Graphics::ClearFlagColor, 0, 0, 1, 1, 1, 0);
        state->Time.Push(seconds);
        scene->Traverse(state.Get());
        state->Time.Pop();
        const std::vector<uint32_t> pixels = EngineDrawing::Read(device.Get(), device->GetBackBuffer());
        // Fatal on a mismatch, because the loop below indexes pixels by row and column.
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++)
            {
                // Half-open ranges, as a pixel is covered when its centre is: an edge at x = 4
                // includes pixel 3, centred on 3.5, but not pixel 4.
                const bool inQuad = x >= offset && x < offset + 4 && y >= 2 && y < 6;
                const bool inFlat = x >= 10 && x < 14 && y >= 2 && y < 6;
                // Yellow times the light (1, 0.6, 0) gives 255, 0.6 * 255 = 153 and 0; elsewhere
                // the blue of the clear must remain.
                EXPECT_EQ(pixels[y * kWidth + x], inQuad || inFlat ? Argb(255, 153, 0) : Argb(0, 0, 255))
                    << "at " << x << ", " << y;
            }
    }
    state->TargetEffect.Pop();
    state->GraphicsProgram.Pop();
    // Two geometries in each of three frames, and below, one light in each.
    EXPECT_EQ(effect->draws, 6);
    EXPECT_EQ(effect->lights, 3);
    // The scene is let go first so that Collect can drop the resources it held while the device
    // still exists.
    scene = nullptr;
    proxy->Collect();
}

} // namespace
} // namespace KorvanTest
