// The Direct3D 9 device against the recording device: creation and its failures, the start state, clears,
// the state caches, deferred application of states, draws and primitive counts, listeners, viewports,
// scissors, render targets, program binding and presenting with the message pump.
#include "korvan/graphics/d3d9/D3D9Device.h"
#include "compat/win32/WindowObject.h"
#include "compat/win32/windows.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/graphics/d3d9/D3D9Program.h"
#include "korvan/graphics/d3d9/D3D9Shader.h"
#include "korvan/platform/Window.h"
#include "korvan/platform/WindowProc.h"
#include "tests/korvan/graphics/d3d9/RecordingDirect3D.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Korvan;
using namespace Korvan::Graphics;
using Strings = std::vector<std::string>;

namespace
{
// A window that is only a handle and a client size; GetWindowRect of a real handle gives the outer size.
class HandleWindow : public Window
{
public:
    HandleWindow(HWND handle, int width, int height) : handle(handle), width(width), height(height) {}
    virtual int SetPosition(int, int) { return 0; }
    virtual void SetTitle(const char*) {}
    virtual HWND GetHandle() { return handle; }
    virtual int GetWidth() { return width; }
    virtual int GetHeight() { return height; }

private:
    HWND handle;
    // The size is given independently of the handle, so a test can claim a client size that
    // differs from the real window's outer size and see which one the device used.
    int width, height;
};

// Runs f and expects an Exception with exactly this text and code; a trailing space counts. An
// exception of another type is not caught here and fails the test by itself.
template <typename F> void ExpectThrow(F f, const std::string& message, int code)
{
    try
    {
        f();
        ADD_FAILURE() << "no exception, expected " << message;
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(message, e.GetMessage().GetCString());
        EXPECT_EQ(code, e.GetCode());
    }
}

// Holds both entry points, so one source serves the vertex and the pixel shader. The K_ names are
// not HLSL semantics: they are macros that come from the device's semantic map. Transform and
// Image are looked up by name in a later test.
const char* const kProgramSource = R"(
float4x4 Transform;
sampler2D Image;
struct VsIn { float4 position : K_POSITION; float2 uv : K_TEXCOORD0; };
struct VsOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
VsOut vsMain(VsIn i) { VsOut o; o.position = mul(Transform, i.position); o.uv = i.uv; return o; }
float4 psMain(VsOut i) : COLOR { return tex2D(Image, i.uv); }
)";

// Several listeners write to one log, so the order of names there is the order in which the device
// called them. The log is not owned and must outlive the listener.
class Listener : public DrawCallListener
{
public:
    Listener(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
    virtual void OnDrawCall() { log->push_back(name); }

private:
    std::vector<std::string>* log;
    std::string name;
};

// Googletest builds a new fixture for each test, so records, injected failures and adapter lists
// do not leak from one test to the next. The members outlive the devices that the test bodies
// create on them.
class D3D9DeviceTest : public ::testing::Test
{
protected:
    Testing::RecordingDirect3D direct3d;
    // The handle is an invented number. It suits tests that merely compare or pass on the handle;
    // the full-screen test, which needs a real outer size, makes its own window.
    HandleWindow window{reinterpret_cast<HWND>(0x1234), 320, 200};

    // A windowed device with a 24-bit depth buffer; the recording starts after its construction.
    D3D9Device* Make()
    {
        D3D9Device* made =
            new D3D9Device(&direct3d, &window, DepthStencilFormatD24S8, 0, false, false, false);
        // Drops the calls of the constructor, such as the first viewport, scissor rectangle and
        // BeginScene. A test that wants to see those has to construct the device itself.
        direct3d.device->calls.clear();
        return made;
    }

    // The calls that reached Direct3D, without the ones that every draw makes anyway.
    Strings Calls(const std::string& prefix = "") { return direct3d.device->Calls(prefix); }

    // The caller receives a reference and must release it. Both shaders are released here on
    // return, which is fine because the program holds its own reference to each.
    Program* MakeProgram(Device* device)
    {
        Managed<Shader> vs(device->CreateShader(ShaderTypeVertex, 0, "vsMain", 0, kProgramSource));
        Managed<Shader> ps(device->CreateShader(ShaderTypePixel, 0, "psMain", 0, kProgramSource));
        return device->CreateProgram(vs.Get(), ps.Get());
    }
};
} // namespace

TEST_F(D3D9DeviceTest, WindowedCreationFillsThePresentParameters)
{
    Managed<D3D9Device> device(Make());
    const D3DPRESENT_PARAMETERS& p = direct3d.parameters;
    EXPECT_EQ(0u, direct3d.adapter);
    EXPECT_EQ(D3DDEVTYPE_HAL, direct3d.type);
    EXPECT_EQ(window.GetHandle(), direct3d.focus);
    EXPECT_EQ(static_cast<DWORD>(D3DCREATE_HARDWARE_VERTEXPROCESSING), direct3d.behaviour);
    // A size of 0 by 0 lets Direct3D take the client area of the window in windowed mode.
    EXPECT_EQ(0u, p.BackBufferWidth);
    EXPECT_EQ(0u, p.BackBufferHeight);
    EXPECT_EQ(D3DSWAPEFFECT_FLIP, p.SwapEffect);
    EXPECT_TRUE(p.Windowed);
    EXPECT_EQ(window.GetHandle(), p.hDeviceWindow);
    EXPECT_EQ(D3DFMT_X8R8G8B8, p.BackBufferFormat) << "the format of the current display mode";
    EXPECT_EQ(1u, p.BackBufferCount);
    EXPECT_EQ(D3DMULTISAMPLE_NONE, p.MultiSampleType);
    EXPECT_TRUE(p.EnableAutoDepthStencil);
    EXPECT_EQ(D3DFMT_D24S8, p.AutoDepthStencilFormat);
    EXPECT_EQ(static_cast<UINT>(D3DPRESENT_INTERVAL_IMMEDIATE), p.PresentationInterval);
    // A count of 0 means that the device's own back buffer is the target, which is also the state
    // after the back buffer has been restored.
    EXPECT_EQ(0, device->GetRenderTargetCount());
    EXPECT_EQ(nullptr, device->GetDepthStencilTarget());
    EXPECT_EQ(nullptr, device->GetProgram());
    EXPECT_EQ(nullptr, device->GetInputLayout());
    EXPECT_EQ(nullptr, device->GetIndexBuffer());
    EXPECT_EQ(nullptr, device->GetVertexBuffer(0));
    EXPECT_EQ(PrimitiveTypeTriangles, device->GetPrimitiveType());
    EXPECT_EQ(16, device->GetMaxVertexBuffers());
    EXPECT_TRUE(device->SupportsShaderLanguage(ShaderLanguageHLSL));
    EXPECT_FALSE(device->SupportsShaderLanguage(ShaderLanguageCg));
    EXPECT_EQ(0, device->GetScreenSpaceConvention());
    EXPECT_EQ(0, device->GetClipSpaceConvention());
}

// Uses a real window, because the full-screen back buffer size is taken from the outer rectangle
// of the handle and not from GetWidth and GetHeight.
TEST_F(D3D9DeviceTest, FullScreenTakesTheOuterSizeAndVSyncTheDefaultInterval)
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "D3D9DeviceTestFrame";
    RegisterClassExA(&windowClass);
    RECT outer = {0, 0, 320, 200};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // Grows the 320 by 200 client rectangle to the outer one for this style. The window is then
    // created at that size, so outer holds the values to expect.
    AdjustWindowRectEx(&outer, style, FALSE, 0);
    HWND handle = CreateWindowExA(0, "D3D9DeviceTestFrame", "frame", style, 0, 0, outer.right - outer.left,
                                  outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, handle);
    // Guards the test itself: without a caption the outer and client heights would be equal, and
    // the size checks below could not tell them apart.
    ASSERT_GT(outer.bottom - outer.top, 200) << "the frame adds a caption";
    HandleWindow framed(handle, 320, 200);
    {
        // The inner block ends the device before its window is destroyed.
        Managed<D3D9Device> device(
            new D3D9Device(&direct3d, &framed, DepthStencilFormatD16, 4, true, true, false));
        const D3DPRESENT_PARAMETERS& p = direct3d.parameters;
        EXPECT_EQ(static_cast<UINT>(outer.right - outer.left), p.BackBufferWidth);
        EXPECT_EQ(static_cast<UINT>(outer.bottom - outer.top), p.BackBufferHeight);
        // Direct3D 9 allows multisampling only with the discard swap effect, so the 4 samples
        // asked for here go with it; the windowed device without samples expects flip.
        EXPECT_EQ(D3DSWAPEFFECT_DISCARD, p.SwapEffect);
        EXPECT_FALSE(p.Windowed);
        EXPECT_EQ(D3DMULTISAMPLE_4_SAMPLES, p.MultiSampleType);
        EXPECT_EQ(D3DFMT_D16, p.AutoDepthStencilFormat);
        EXPECT_EQ(static_cast<UINT>(D3DPRESENT_INTERVAL_DEFAULT), p.PresentationInterval);
    }
    DestroyWindow(handle);
}

TEST_F(D3D9DeviceTest, PerfHudTakesTheFirstMatchingAdapterWithTheReferenceType)
{
    struct Case
    {
        std::vector<std::string> adapters;
        UINT adapter;
        D3DDEVTYPE type;
    };
    // Two adapters carry the name, at 1 and 2, and the lower index is expected, together with the
    // reference device type. Without a match the device falls back to adapter 0 and the hardware
    // type.
    const Case cases[] = {
        {{"Primary", "NVIDIA PerfHUD", "Other PerfHUD"}, 1, D3DDEVTYPE_REF},
        {{"Primary", "Secondary"}, 0, D3DDEVTYPE_HAL},
    };
    for (const Case& c : cases)
    {
        direct3d.adapters = c.adapters;
        Managed<D3D9Device> device(
            new D3D9Device(&direct3d, &window, DepthStencilFormatD32F, 0, false, false, true));
        EXPECT_EQ(c.adapter, direct3d.adapter);
        EXPECT_EQ(c.type, direct3d.type);
        // The 32-bit float depth format maps to Direct3D's lockable variant.
        EXPECT_EQ(D3DFMT_D32F_LOCKABLE, direct3d.parameters.AutoDepthStencilFormat);
    }
}

TEST_F(D3D9DeviceTest, CreationFailuresThrowTheirMessages)
{
    struct Case
    {
        HRESULT result;
        const char* message;
    };
    // All of these come with code 6, so only the message tells the causes apart.
    const Case cases[] = {
        {D3DERR_NOTAVAILABLE, "'Not available error' during device init"},
        {D3DERR_OUTOFVIDEOMEMORY, "Out of video memory during init"},
        {D3DERR_DEVICELOST, "Device lost during init"},
        {D3DERR_INVALIDCALL, "Unsupported device parameters"},
        // Not one of Direct3D's listed refusals: still no device without a Direct3D device.
        {E_OUTOFMEMORY, "Unknown error during device init"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        direct3d.createResult = c.result;
        ExpectThrow([&] { D3D9Device(&direct3d, &window, DepthStencilFormatD24S8, 0, false, false, false); },
                    c.message, 6);
    }
    // Creation succeeds again from here on, so the next two exceptions come from the depth format.
    // The known but unsupported value gives code 2 and the number outside the enumeration gives
    // code 4.
    direct3d.createResult = D3D_OK;
    ExpectThrow([&]
                { D3D9Device(&direct3d, &window, DepthStencilFormatUnsupported, 0, false, false, false); },
                "Depth stencil format not supported by the device", 2);
    ExpectThrow(
        [&] { D3D9Device(&direct3d, &window, static_cast<DepthStencilFormat>(7), 0, false, false, false); },
        "Invalid depth stencil format", 4);
    // No Direct3D object at all (the runtime could not be started): refused before anything is asked of it.
    ExpectThrow([&] { D3D9Device(nullptr, &window, DepthStencilFormatD24S8, 0, false, false, false); },
                "Direct3D 9 not available during init", 6);
}

// Fails one of the two surface queries at a time. When a constructor throws, the destructor does
// not run, so the constructor has to release what it had already fetched.
TEST_F(D3D9DeviceTest, MissingDefaultSurfacesThrowCodeOneAndGiveBackWhatWasMade)
{
    // Direct3D objects have no call that reads the reference count, but Release returns the new
    // one. The added reference is taken back at once, so the count stays unchanged.
    auto references = [](IDirect3DSurface9* surface)
    {
        surface->AddRef();
        return surface->Release();
    };
    IDirect3DSurface9* depth = direct3d.device->defaultDepthStencil;
    IDirect3DSurface9* back = direct3d.device->defaultBackBuffer;
    for (const char* call : {"GetDepthStencilSurface", "GetBackBuffer"})
    {
        SCOPED_TRACE(call);
        direct3d.device->failures[call] = D3DERR_INVALIDCALL;
        ExpectThrow([&] { D3D9Device(&direct3d, &window, DepthStencilFormatD24S8, 0, false, false, false); },
                    "Unable to extract default surfaces", 1);
        // Cleared before the next round so that only one of the two calls fails each time.
        direct3d.device->failures.clear();
        // One reference is what remains when the device has kept none; a surface fetched and not
        // released would show 2.
        EXPECT_EQ(1u, references(depth)) << "the surfaces fetched before the failure are given back";
        EXPECT_EQ(1u, references(back));
    }
}

TEST_F(D3D9DeviceTest, StartStateWaitsForTheFirstDraw)
{
    direct3d.device->calls.clear();
    // Built directly and not with Make, because Make clears the calls that this test wants to see.
    Managed<D3D9Device> device(
        new D3D9Device(&direct3d, &window, DepthStencilFormatD24S8, 0, false, false, false));
    EXPECT_TRUE(Calls("SetRenderState").empty()) << "nothing of the start state reaches Direct3D yet";
    EXPECT_EQ((Strings{"SetViewport 0 0 320 200 0 1"}), Calls("SetViewport")) << "the window's client size";
    EXPECT_EQ((Strings{"SetScissorRect 0 0 320 200"}), Calls("SetScissorRect"));
    EXPECT_EQ("BeginScene", direct3d.device->calls.back()) << "the device is inside a scene from the start";

    // A draw without a program is refused, so one has to be set before the start state can be
    // flushed.
    Managed<Program> program(MakeProgram(device.Get()));
    device->SetProgram(program.Get());
    direct3d.device->calls.clear();
    device->Draw(0, 3);
    const std::string zFunc =
        "SetRenderState " + std::to_string(D3DRS_ZFUNC) + " " + std::to_string(D3DCMP_LESS);
    // Front faces are counter-clockwise by default, so culling back faces means culling the
    // clockwise ones.
    const std::string cull =
        "SetRenderState " + std::to_string(D3DRS_CULLMODE) + " " + std::to_string(D3DCULL_CW);
    const std::string zEnable = "SetRenderState " + std::to_string(D3DRS_ZENABLE) + " 1";
    const std::string blendOff = "SetRenderState " + std::to_string(D3DRS_ALPHABLENDENABLE) + " 0";
    const std::string stencilOff = "SetRenderState " + std::to_string(D3DRS_STENCILENABLE) + " 0";
    for (const std::string& expected : {zFunc, cull, zEnable, blendOff, stencilOff})
        EXPECT_NE(Calls().end(), std::find(Calls().begin(), Calls().end(), expected)) << expected;
    // Three vertices as a triangle list, type 4, starting at vertex 0, make one primitive. It
    // comes last because the states have to be in place before the draw.
    EXPECT_EQ("DrawPrimitive 4 0 1", Calls().back());

    // The default objects are the cached ones for their descriptors.
    RasterizerStateDescriptor rasterizer;
    // The start rasterizer state differs from the default descriptor in this one field. With it
    // set, creation must return the object the device already uses.
    rasterizer.cullFace = CullFaceBack;
    Managed<RasterizerState> same(device->CreateRasterizerState(rasterizer));
    EXPECT_EQ(device->GetRasterizerState(), same.Get());
}

TEST_F(D3D9DeviceTest, ClearPacksTruncatedClampedChannels)
{
    Managed<D3D9Device> device(Make());
    // The colour is packed as alpha, red, green, blue. 1.5 clamps to ff and -0.2 to 00, while 0.5
    // * 255 = 127.5 is cut to 127, which is 7f; with alpha ff that gives ffff007f.
    device->Clear(ClearFlagColor, 1.5f, -0.2f, 0.5f, 1.0f, 1.0f, 0);
    // Blue is 0.999 * 255 = 254.7, cut to 254 or fe. Alpha and red are 0, so the hexadecimal
    // record shortens to fffe. The three known flags make 7, and the extra bit 8 is not passed on.
    device->Clear(ClearFlagColor | ClearFlagDepth | ClearFlagStencil | 8, 0.0f, 1.0f, 0.999f, 0.0f, 0.25f, 7);
    // A channel that is not a number becomes 0, and huge values clamp before the conversion to an
    // integer. Alpha 0.1 * 255 = 25.5 becomes 25, which is 19 in hexadecimal. The colour is packed
    // even though only depth is cleared.
    device->Clear(ClearFlagDepth, std::nanf(""), 1e30f, -1e30f, 0.1f, 1.0f, 0);
    EXPECT_EQ((Strings{"Clear 0 1 ffff007f 1 0", "Clear 0 7 fffe 0.25 7", "Clear 0 2 1900ff00 1 0"}),
              Calls("Clear"));
    direct3d.device->failures["Clear"] = D3DERR_INVALIDCALL;
    ExpectThrow([&] { device->Clear(ClearFlagColor, 0, 0, 0, 0, 1, 0); }, "Clear operation failed", 0);
}

TEST_F(D3D9DeviceTest, EqualDescriptorsShareOneStateObject)
{
    Managed<D3D9Device> device(Make());
    BlendStateDescriptor blend;
    blend.enabled = true;
    BlendState* first = device->CreateBlendState(blend);
    // Taken as a base and compared by difference, so the test does not depend on how many
    // references the device keeps for itself.
    const int references = first->GetReferenceCount();
    BlendState* second = device->CreateBlendState(blend);
    EXPECT_EQ(first, second);
    EXPECT_EQ(references + 1, first->GetReferenceCount());
    // A single differing field, here one write flag, must lead to a separate object.
    blend.writeAlpha = false;
    Managed<BlendState> other(device->CreateBlendState(blend));
    EXPECT_NE(first, other.Get());
    // Each create call handed out one reference, so the shared object is released twice. The
    // Managed holders below do the same for the two holders of one pointer.
    first->Release();
    second->Release();

    SamplerStateDescriptor sampler;
    Managed<SamplerState> s1(device->CreateSamplerState(sampler));
    Managed<SamplerState> s2(device->CreateSamplerState(sampler));
    EXPECT_EQ(s1.Get(), s2.Get());
    DepthStencilStateDescriptor depth;
    Managed<DepthStencilState> d1(device->CreateDepthStencilState(depth));
    Managed<DepthStencilState> d2(device->CreateDepthStencilState(depth));
    EXPECT_EQ(d1.Get(), d2.Get());

    // A refused descriptor is not cached: asking again refuses again.
    sampler.maxAnisotropy = 0;
    // The second round matters: a cache entry left behind by the first refusal would be found and
    // returned instead of throwing.
    for (int i = 0; i < 2; ++i)
        ExpectThrow([&] { device->CreateSamplerState(sampler); }, "Max anisotropy can not be less than 1", 4);
    blend.enabled = true;
    blend.srcOperand = static_cast<BlendOperand>(10);
    for (int i = 0; i < 2; ++i)
        ExpectThrow([&] { device->CreateBlendState(blend); }, "Invalid blend operand enum", 4);
}

TEST_F(D3D9DeviceTest, StatesAreAppliedAtTheNextDrawWhenTheyChanged)
{
    Managed<D3D9Device> device(Make());
    Managed<Program> program(MakeProgram(device.Get()));
    device->SetProgram(program.Get());
    device->Draw(0, 3); // applies the start state

    BlendStateDescriptor a, b;
    b.enabled = true;
    Managed<BlendState> first(device->CreateBlendState(a));
    Managed<BlendState> second(device->CreateBlendState(b));
    // Applying a blend state sets the colour write mask once, so counting this call counts the
    // applications.
    const std::string writeMask = "SetRenderState " + std::to_string(D3DRS_COLORWRITEENABLE);
    // Returns the number of blend applications since the previous call and empties the record, so
    // each expectation covers just the steps since the one before it.
    auto applied = [&]
    {
        int n = static_cast<int>(Calls(writeMask).size());
        direct3d.device->calls.clear();
        return n;
    };
    // Discards the application of the start state by the first draw.
    applied();
    device->SetBlendState(second.Get());
    EXPECT_EQ(0, applied()) << "setting reaches Direct3D only at the draw";
    EXPECT_EQ(second.Get(), device->GetBlendState()) << "the getter answers the current object";
    device->Draw(0, 3);
    EXPECT_EQ(1, applied());
    // The applied state changes at both draws, from second to first and back. Remembering merely
    // that an object had once been applied would wrongly skip the second change.
    device->SetBlendState(first.Get());
    device->Draw(0, 3);
    device->SetBlendState(second.Get());
    device->Draw(0, 3);
    EXPECT_EQ(2, applied()) << "a state bound again after another one was applied is applied again";
    device->SetBlendState(first.Get());
    device->SetBlendState(first.Get());
    device->Draw(0, 3);
    device->Draw(0, 3);
    EXPECT_EQ(1, applied()) << "bound twice, applied once";
    // What counts is the object bound at the draw compared with the one applied last. second was
    // bound in between but no draw saw it, so nothing has to be sent.
    device->SetBlendState(second.Get());
    device->SetBlendState(first.Get());
    device->Draw(0, 3);
    EXPECT_EQ(0, applied()) << "rebinding the applied state between draws changes nothing";

    // The order of application: blend, depth-stencil, rasterizer, input layout, program.
    Managed<Program> other(MakeProgram(device.Get()));
    const InputElementDescriptor elements[] = {
        InputElementDescriptor(SemanticPosition, 0, 4, 0, DataTypeFloat32, false)};
    Managed<InputLayout> layout(device->CreateInputLayout(elements, 1));
    // A state that is already applied would not show up in the record. These two defaults differ
    // from the start state, which tests depth and culls back faces, so both have to be applied.
    DepthStencilStateDescriptor depth;
    RasterizerStateDescriptor rasterizer;
    Managed<DepthStencilState> depthState(device->CreateDepthStencilState(depth));
    Managed<RasterizerState> rasterizerState(device->CreateRasterizerState(rasterizer));
    // The setters run in the reverse of the expected order, so the recorded order must come from
    // the draw and not from the order of these calls.
    device->SetProgram(other.Get());
    device->SetInputLayout(layout.Get());
    device->SetRasterizerState(rasterizerState.Get());
    device->SetDepthStencilState(depthState.Get());
    device->SetBlendState(second.Get());
    direct3d.device->calls.clear();
    device->Draw(0, 3);
    // Reduces the record to one word for each group of calls, so the expected list stays
    // independent of how many render states a group sets.
    Strings order;
    for (const std::string& c : Calls())
    {
        std::string kind = c.substr(0, c.find(' '));
        if (kind == "SetRenderState")
        {
            // "SetRenderState " is 15 characters long, so the rest begins with the state number;
            // stoi stops at the space before the value.
            const int state = std::stoi(c.substr(15));
            // One render state marks each group. The other render states get an empty name and are
            // skipped below.
            kind = state == D3DRS_COLORWRITEENABLE ? "blend"
                   : state == D3DRS_ZENABLE        ? "depth"
                   : state == D3DRS_POINTSIZE      ? "rasterizer"
                                                   : "";
        }
        // Successive calls of the same kind collapse into one entry, but a kind that came back
        // later would appear twice and fail the comparison.
        if (!kind.empty() && (order.empty() || order.back() != kind))
            order.push_back(kind);
    }
    EXPECT_EQ((Strings{"blend", "depth", "rasterizer", "SetVertexDeclaration", "SetVertexShader",
                       "SetPixelShader", "DrawPrimitive"}),
              order);
}

TEST_F(D3D9DeviceTest, PrimitiveCountsFollowTheType)
{
    Managed<D3D9Device> device(Make());
    Managed<Program> program(MakeProgram(device.Get()));
    device->SetProgram(program.Get());
    struct Case
    {
        PrimitiveType type;
        int count;
        const char* draw;
        const char* indexed;
    };
    // For 8 vertices the counts are 8 points, 8 / 2 = 4 lines, 8 - 1 = 7 strip lines, 8 / 3 = 2
    // triangles with two vertices left over, and 8 - 2 = 6 strip triangles.
    const Case cases[] = {
        {PrimitiveTypePoints, 8, "DrawPrimitive 1 2 8", "DrawIndexedPrimitive 1 0 4 6 5 8"},
        {PrimitiveTypeLines, 8, "DrawPrimitive 2 2 4", "DrawIndexedPrimitive 2 0 4 6 5 4"},
        {PrimitiveTypeLineStrip, 8, "DrawPrimitive 3 2 7", "DrawIndexedPrimitive 3 0 4 6 5 7"},
        {PrimitiveTypeTriangles, 8, "DrawPrimitive 4 2 2", "DrawIndexedPrimitive 4 0 4 6 5 2"},
        {PrimitiveTypeTriangleStrip, 8, "DrawPrimitive 5 2 6", "DrawIndexedPrimitive 5 0 4 6 5 6"},
        // Fewer vertices than one primitive needs draw nothing rather than a wrapped-around count.
        {PrimitiveTypeTriangleStrip, 1, "DrawPrimitive 5 2 0", "DrawIndexedPrimitive 5 0 4 6 5 0"},
        {PrimitiveTypeLineStrip, 0, "DrawPrimitive 3 2 0", "DrawIndexedPrimitive 3 0 4 6 5 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.draw);
        device->SetPrimitiveType(c.type);
        EXPECT_EQ(c.type, device->GetPrimitiveType());
        direct3d.device->calls.clear();
        device->Draw(2, c.count);
        // The last two arguments are the lowest vertex and the end of the vertex range. Direct3D
        // wants a number of vertices, so 4 and 10 are recorded as 4 and 10 - 4 = 6, followed by
        // the start index 5.
        device->DrawIndexed(5, c.count, 4, 10);
        EXPECT_EQ((Strings{c.draw}), Calls("DrawPrimitive"));
        EXPECT_EQ((Strings{c.indexed}), Calls("DrawIndexedPrimitive"));
    }
    ExpectThrow([&] { device->SetPrimitiveType(static_cast<PrimitiveType>(5)); },
                "Unsupported primitive type", 4);
    // The refused type must leave the earlier one in place, which is the line strip of the last
    // case.
    EXPECT_EQ(PrimitiveTypeLineStrip, device->GetPrimitiveType());
    direct3d.device->failures["DrawPrimitive"] = D3DERR_INVALIDCALL;
    direct3d.device->failures["DrawIndexedPrimitive"] = D3DERR_INVALIDCALL;
    ExpectThrow([&] { device->Draw(0, 3); }, "Error drawing unindexed primitives", 0);
    // The trailing space belongs to the message and is compared with it.
    ExpectThrow([&] { device->DrawIndexed(0, 3, 0, 3); }, "Error drawing indexed primitives ", 0);
}

TEST_F(D3D9DeviceTest, ListenersAreCalledInOrderBeforeEachDraw)
{
    Managed<D3D9Device> device(Make());
    Strings log;
    Listener a(&log, "A"), b(&log, "B"), c(&log, "C"), d(&log, "D"), unknown(&log, "?");
    for (Listener* l : {&a, &b, &c, &d})
        device->AddDrawCallListener(l);

    // The program is checked before anything else happens, so a refused draw neither calls
    // listeners nor reaches Direct3D.
    ExpectThrow([&] { device->Draw(0, 3); }, "Attempting to draw something with no program set", 3);
    ExpectThrow([&] { device->DrawIndexed(0, 3, 0, 3); }, "Attempting to draw something with no program set",
                3);
    EXPECT_TRUE(log.empty()) << "no listener runs for a refused draw";
    EXPECT_TRUE(Calls("Draw").empty());

    Managed<Program> program(MakeProgram(device.Get()));
    device->SetProgram(program.Get());
    device->RemoveDrawCallListener(&a);
    // Removing a listener that was not added has no effect; the three remaining ones are still
    // called in order.
    device->RemoveDrawCallListener(&unknown);
    device->Draw(0, 3);
    EXPECT_EQ((Strings{"B", "C", "D"}), log);
    log.clear();
    // The return value is the number of listeners after the addition: B, C and D are left, so A
    // makes 4. The same listener may be added again and then counts twice.
    EXPECT_EQ(4, device->AddDrawCallListener(&a));
    EXPECT_EQ(5, device->AddDrawCallListener(&a));
    device->RemoveDrawCallListener(&a);
    device->DrawIndexed(0, 3, 0, 3);
    EXPECT_EQ((Strings{"B", "C", "D", "A"}), log) << "the first A is removed, the second stays";
}

TEST_F(D3D9DeviceTest, SixteenListenersAtMost)
{
    Managed<D3D9Device> device(Make());
    Strings log;
    Listener l(&log, "L");
    for (int i = 1; i <= 16; ++i)
        EXPECT_EQ(i, device->AddDrawCallListener(&l));
    ExpectThrow([&] { device->AddDrawCallListener(&l); }, "Too many draw call listeners", 2);
    // Makes room for exactly one more. The 16 returned next also shows that the refused addition
    // did not count.
    device->RemoveDrawCallListener(&l);
    EXPECT_EQ(16, device->AddDrawCallListener(&l));
}

TEST_F(D3D9DeviceTest, ViewportsAndScissorsKeepOneRectangle)
{
    Managed<D3D9Device> device(Make());
    const Math::Rect rects[] = {Math::Rect(10, 20, 110, 70), Math::Rect(1, 2, 3, 4)};
    // Rectangles hold left, top, right and bottom, while the Direct3D viewport takes a position
    // and a size: 110 - 10 = 100 wide and 70 - 20 = 50 high. Scissor rectangles are passed on as
    // edges.
    device->SetViewports(2, rects);
    EXPECT_EQ((Strings{"SetViewport 10 20 100 50 0 1"}), Calls("SetViewport")) << "the second is ignored";
    Math::Rect out[5];
    // The argument is the room in the array and the result is the number written. No room gives 0,
    // and room for five still gives the one rectangle that is kept.
    EXPECT_EQ(0, device->GetViewports(0, out));
    EXPECT_EQ(1, device->GetViewports(5, out));
    EXPECT_EQ(10, out[0].left);
    EXPECT_EQ(70, out[0].bottom);

    // Unlike extra viewports, which are ignored, extra scissor rectangles are refused, and this
    // happens before anything reaches Direct3D.
    ExpectThrow([&] { device->SetScissorRects(2, rects); },
                "This backend does not support multiple scissor rectangles", 3);
    EXPECT_TRUE(Calls("SetScissorRect").empty());
    device->SetScissorRects(1, rects + 1);
    EXPECT_EQ((Strings{"SetScissorRect 1 2 3 4"}), Calls("SetScissorRect"));
    EXPECT_EQ(1, device->GetScissorRects(1, out));
    EXPECT_EQ(3, out[0].right);
    EXPECT_EQ(0, device->GetScissorRects(-1, out));

    // Binding a target stores the whole of target 0 as viewport and scissor rectangle, as Direct3D resets
    // its own to it; restoring the back buffer stores the whole back buffer.
    Managed<Surface> target(device->CreateSurface(64, 32, PixelFormatRGBA8, 0));
    Managed<Surface> second(device->CreateSurface(16, 8, PixelFormatRGBA8, 0));
    Surface* targets[] = {target.Get(), second.Get()};
    // Checks both stored rectangles through the getters, so it tests the device's own copy and not
    // the calls sent to Direct3D.
    const auto expectWhole = [&](int width, int height, const char* where)
    {
        Math::Rect v, s;
        device->GetViewports(1, &v);
        device->GetScissorRects(1, &s);
        for (const Math::Rect& r : {v, s})
        {
            EXPECT_EQ(0, r.left) << where;
            EXPECT_EQ(0, r.top) << where;
            EXPECT_EQ(width, r.right) << where;
            EXPECT_EQ(height, r.bottom) << where;
        }
    };
    device->SetRenderTargets(2, targets, nullptr);
    expectWhole(64, 32, "two targets");
    // Sets a small viewport first, so that the next bind has something to overwrite.
    device->SetViewports(1, rects + 1);
    device->SetRenderTargets(1, targets + 1, nullptr);
    expectWhole(16, 8, "another target");
    device->SetRenderTargets(0, nullptr, nullptr);
    // The back buffer of the recording device is 640 by 480 and the window 320 by 200, so the size
    // must come from the surface and not from the window.
    expectWhole(640, 480, "back buffer restored");
    device->SetRenderTargets(1, targets, nullptr);
    // Passing the back buffer as the single target has the same effect as passing no targets.
    Surface* backBuffer[] = {device->GetBackBuffer()};
    device->SetRenderTargets(1, backBuffer, nullptr);
    expectWhole(640, 480, "back buffer given");
}

TEST_F(D3D9DeviceTest, RenderTargetsBindAndTheBackBufferRestoresTheDefaults)
{
    Managed<D3D9Device> device(Make());
    Managed<Surface> t0(device->CreateSurface(64, 64, PixelFormatRGBA8, 0));
    Managed<Surface> t1(device->CreateSurface(64, 64, PixelFormatRGBA16F, 0));
    Managed<Surface> depth(device->CreateSurface(64, 64, PixelFormatDepth24Stencil8, 2));
    // The pixel format decides whether a render target or a depth surface is created. The numbers
    // after the size are Direct3D's format and the sample count: 21 and 113 are the two colour
    // formats, and 75 with 2 samples is the depth one.
    EXPECT_EQ((Strings{"CreateRenderTarget 64 64 21 0 0 0", "CreateRenderTarget 64 64 113 0 0 0",
                       "CreateDepthStencilSurface 64 64 75 2 0 0"}),
              Calls("Create"));
    direct3d.device->calls.clear();

    Surface* both[] = {t0.Get(), t1.Get()};
    device->SetRenderTargets(2, both, depth.Get());
    // The previous depth surface is unbound before the new one is set.
    EXPECT_EQ((Strings{"SetRenderTarget 0 target", "SetRenderTarget 1 target", "SetDepthStencilSurface null",
                       "SetDepthStencilSurface depth"}),
              Calls("Set"));
    EXPECT_EQ(2, device->GetRenderTargetCount());
    EXPECT_EQ(t1.Get(), device->GetRenderTarget(1));
    EXPECT_EQ(depth.Get(), device->GetDepthStencilTarget());
    direct3d.device->calls.clear();

    Surface* back[] = {device->GetBackBuffer()};
    device->SetRenderTargets(1, back, depth.Get());
    // Restoring the defaults first empties the extra target slot, then sets the default depth
    // buffer and the back buffer. Slot 0 is replaced and not emptied, since Direct3D 9 does not
    // accept a null target there.
    EXPECT_EQ((Strings{"SetRenderTarget 1 null", "SetDepthStencilSurface depthbuffer",
                       "SetRenderTarget 0 backbuffer"}),
              Calls("Set"));
    EXPECT_EQ(0, device->GetRenderTargetCount());
    EXPECT_EQ(nullptr, device->GetDepthStencilTarget())
        << "the depth argument is ignored with the back buffer";
    EXPECT_EQ(nullptr, device->GetRenderTarget(1));

    // One target without depth draws without depth buffering; a refused depth surface throws.
    direct3d.device->calls.clear();
    device->SetRenderTargets(1, both, nullptr);
    EXPECT_EQ((Strings{"SetRenderTarget 0 target", "SetDepthStencilSurface null"}), Calls("Set"));
    // Injected after a successful bind, so the exception comes from binding the depth surface and
    // not from creating it.
    direct3d.device->failures["SetDepthStencilSurface"] = D3DERR_INVALIDCALL;
    ExpectThrow([&] { device->SetRenderTargets(1, both, depth.Get()); }, "Failed to set depth/stencil target",
                2);

    ExpectThrow([&] { device->CreateSurface(4, 4, static_cast<PixelFormat>(11), 0); },
                "Unsupported pixel format", 4);
    direct3d.device->failures["CreateRenderTarget"] = D3DERR_OUTOFVIDEOMEMORY;
    ExpectThrow([&] { device->CreateSurface(4, 4, PixelFormatRGBA8, 0); }, "Unable to create surface", 2);
    Surface* tooMany[17] = {};
    ExpectThrow([&] { device->SetRenderTargets(17, tooMany, nullptr); },
                "Device::SetRenderTargets(): Too many render targets", 2);
}

TEST_F(D3D9DeviceTest, BuffersBindAtOnceAndSlotsAreChecked)
{
    Managed<D3D9Device> device(Make());
    Managed<VertexBuffer> vertices(device->CreateVertexBuffer(BufferModeStatic, 96, 24));
    Managed<IndexBuffer> indices(device->CreateIndexBuffer(BufferModeVolatile, 12, 2));
    direct3d.device->calls.clear();
    // Unlike the state objects, buffers reach Direct3D without waiting for a draw. The stride 24
    // in the record comes from the buffer, so the caller does not pass it here.
    device->SetVertexBuffer(3, vertices.Get());
    device->SetIndexBuffer(indices.Get());
    EXPECT_EQ((Strings{"SetStreamSource 3 vb 0 24", "SetIndices ib"}), Calls("Set"));
    EXPECT_EQ(vertices.Get(), device->GetVertexBuffer(3));
    EXPECT_EQ(indices.Get(), device->GetIndexBuffer());

    // A null buffer empties the slot.
    direct3d.device->calls.clear();
    device->SetVertexBuffer(3, nullptr);
    device->SetIndexBuffer(nullptr);
    EXPECT_EQ((Strings{"SetStreamSource 3 null 0 0", "SetIndices null"}), Calls("Set"));

    // Valid slots are 0 to 15, and both neighbours of that range are tried. The setter throws for
    // them, whereas the getter below answers null.
    ExpectThrow([&] { device->SetVertexBuffer(16, vertices.Get()); },
                "Device::SetVertexBuffer(): Invalid vertex buffer slot", 2);
    ExpectThrow([&] { device->SetVertexBuffer(-1, vertices.Get()); },
                "Device::SetVertexBuffer(): Invalid vertex buffer slot", 2);
    EXPECT_EQ(nullptr, device->GetVertexBuffer(16));

    // A failed bind has stored the buffer already.
    direct3d.device->failures["SetStreamSource"] = D3DERR_INVALIDCALL;
    direct3d.device->failures["SetIndices"] = D3DERR_INVALIDCALL;
    ExpectThrow([&] { device->SetVertexBuffer(1, vertices.Get()); }, "Error setting vertex buffer", 0);
    ExpectThrow([&] { device->SetIndexBuffer(indices.Get()); }, "Error setting index buffer", 0);
    // After the exception the getters name the new buffer although Direct3D refused it, so a
    // caller that catches the error cannot rely on them to show what is bound in Direct3D.
    EXPECT_EQ(vertices.Get(), device->GetVertexBuffer(1));
    EXPECT_EQ(indices.Get(), device->GetIndexBuffer());
}

TEST_F(D3D9DeviceTest, ANewProgramUnbindsEveryTextureStage)
{
    Managed<D3D9Device> device(Make());
    Managed<Program> program(MakeProgram(device.Get()));
    device->SetProgram(program.Get());
    Strings expected;
    // Direct3D 9 numbers the pixel samplers 0 to 15 and the vertex samplers separately, from
    // D3DVERTEXTEXTURESAMPLER0 on. With four of those, 20 calls are expected, in this order.
    for (int stage = 0; stage < 16; ++stage)
        expected.push_back("SetTexture " + std::to_string(stage) + " null");
    for (int stage = D3DVERTEXTEXTURESAMPLER0; stage <= D3DVERTEXTEXTURESAMPLER3; ++stage)
        expected.push_back("SetTexture " + std::to_string(stage) + " null");
    EXPECT_EQ(expected, Calls("SetTexture")) << "all sixteen pixel samplers and the vertex samplers";
    EXPECT_EQ(program.Get(), device->GetProgram());
    EXPECT_TRUE(Calls("SetVertexShader").empty()) << "the program itself waits for the draw";

    // The draw makes this program the applied one. Setting it again afterwards is then no change,
    // and textures bound for it stay in place.
    device->Draw(0, 3);
    direct3d.device->calls.clear();
    device->SetProgram(program.Get());
    EXPECT_TRUE(Calls("SetTexture").empty()) << "the applied program keeps its textures";
}

// A program or input layout made after the applied one was released may get its address; it must still be
// bound at its first draw.
TEST_F(D3D9DeviceTest, AProgramOrLayoutMadeAfterTheAppliedOneWentIsBound)
{
    Managed<D3D9Device> device(Make());
    const InputElementDescriptor elements[] = {
        InputElementDescriptor(SemanticPosition, 0, 4, 0, DataTypeFloat32, false)};
    for (int round = 0; round < 8; ++round)
    {
        // The holders live inside the loop, so the program and layout applied in one round are
        // released before the next round creates its own. Eight rounds make a reused address
        // likely.
        Managed<Program> program(MakeProgram(device.Get()));
        Managed<InputLayout> layout(device->CreateInputLayout(elements, 1));
        device->SetProgram(program.Get());
        device->SetInputLayout(layout.Get());
        direct3d.device->calls.clear();
        device->Draw(0, 3);
        // The space after the name keeps calls such as SetVertexShaderConstantF out of the count.
        // A device that compared a stale address would skip the call, and the count would be 0.
        EXPECT_EQ(1u, Calls("SetVertexShader ").size()) << "round " << round;
        EXPECT_EQ(1u, Calls("SetVertexDeclaration").size()) << "round " << round;
    }
}

TEST_F(D3D9DeviceTest, ProgramsNeedOneShaderOfEachStage)
{
    Managed<D3D9Device> device(Make());
    Managed<Shader> vs(device->CreateShader(ShaderTypeVertex, 0, "vsMain", 0, kProgramSource));
    Managed<Shader> ps(device->CreateShader(ShaderTypePixel, 0, "psMain", 0, kProgramSource));
    // Taken before the refused attempts, so that a reference kept by a failed program would show
    // as a difference.
    const int vsReferences = vs->GetReferenceCount(), psReferences = ps->GetReferenceCount();
    // Passes the same shader twice, first two vertex shaders and then two pixel shaders, so that
    // each stage is missing once.
    for (Shader* pair : {vs.Get(), ps.Get()})
    {
        try
        {
            Program* program = device->CreateProgram(pair, pair);
            ADD_FAILURE() << "a program of one stage was made";
            // Reached only when the program was wrongly created; it releases the program so that
            // the reference counts below stay meaningful.
            program->Release();
        }
        catch (const Exception& e)
        {
            EXPECT_EQ(3, e.GetCode()) << e.GetMessage().GetCString();
        }
    }
    EXPECT_EQ(vsReferences, vs->GetReferenceCount()) << "a refused program keeps no reference";
    EXPECT_EQ(psReferences, ps->GetReferenceCount());
    {
        // Either order makes the same program.
        Managed<Program> program(device->CreateProgram(ps.Get(), vs.Get()));
        // The program holds one reference to the shader for as long as it lives; the check after
        // the block shows that it is given back.
        EXPECT_EQ(vsReferences + 1, vs->GetReferenceCount());
        EXPECT_TRUE(program->GetParameter("Transform")->IsValid());
        EXPECT_TRUE(program->GetParameter("Image")->IsValid());
    }
    EXPECT_EQ(vsReferences, vs->GetReferenceCount());
    // The three-argument form is refused even with a null geometry shader, so callers have to use
    // the form with two shaders.
    ExpectThrow([&] { device->CreateProgram(vs.Get(), ps.Get(), nullptr); },
                "D3D9 does not support geometry shaders.", 0);
}

TEST_F(D3D9DeviceTest, TheSemanticMapChoosesTheMacrosOfLaterShaders)
{
    Managed<D3D9Device> device(Make());
    SemanticMap* defaults = device->GetSemanticMap();
    ASSERT_NE(nullptr, defaults);
    String names[16];
    // Index 0 names the position macro and index 8 the texture coordinate macro that the source
    // below uses.
    names[0] = "P";
    names[8] = "UV";
    Managed<SemanticMap> custom(device->CreateSemanticMap(names));
    device->SetSemanticMap(custom.Get());
    EXPECT_EQ(custom.Get(), device->GetSemanticMap());
    // The preprocessor check turns a missing macro into a compile error, so successful creation
    // proves that the names of the custom map were defined.
    const char* source = R"(
#ifndef UV
#error the semantic map defines no UV
#endif
struct VsIn { float4 position : P; float2 uv : UV; };
float4 vsMain(VsIn i) : POSITION { return i.position + i.uv.xyxy; }
)";
    Managed<Shader> shader(device->CreateShader(ShaderTypeVertex, 0, "vsMain", 0, source));
    EXPECT_NE(nullptr, shader.Get());
    // The same source must fail once the default map is back, with code 5 for the failed
    // compilation. The map is thus consulted when a shader is created.
    device->SetSemanticMap(defaults);
    try
    {
        Managed<Shader> refused(device->CreateShader(ShaderTypeVertex, 0, "vsMain", 0, source));
        ADD_FAILURE() << "the default names define no UV";
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(5, e.GetCode());
    }
}

TEST_F(D3D9DeviceTest, PresentPumpsMessagesAndReportsItsClosedWindowOnce)
{
    ASSERT_TRUE(compat::StartVideo()); // the message queue reads SDL's events
    Managed<D3D9Device> device(Make());
    EXPECT_TRUE(device->Present());
    // Direct3D expects Present outside a scene, so the open scene is ended first and a new one is
    // begun for the next frame. This keeps draws between two presents inside a scene.
    EXPECT_EQ((Strings{"EndScene", "Present", "BeginScene"}), Calls());

    // ClosedWindow is a single record shared by all windows. A device may consume it only when it
    // names its own window; otherwise the request of the other window would be lost.
    ClosedWindow = reinterpret_cast<HWND>(0x9999); // another window's close request
    EXPECT_TRUE(device->Present());
    EXPECT_EQ(reinterpret_cast<HWND>(0x9999), ClosedWindow) << "another window's record stays";
    // Now the record names this device's window: Present answers false and resets it, so the
    // following call answers true again.
    ClosedWindow = window.GetHandle();
    EXPECT_FALSE(device->Present());
    EXPECT_EQ(nullptr, ClosedWindow);
    EXPECT_TRUE(device->Present()) << "the record answers once";

    SDL_Event quit = {};
    quit.type = SDL_QUIT; // the stand-in's WM_QUIT
    // The quit event waits in the SDL queue until Present pumps messages. It makes that one call
    // answer false, and the next one finds the queue without it.
    ASSERT_EQ(1, SDL_PushEvent(&quit));
    EXPECT_FALSE(device->Present());
    EXPECT_TRUE(device->Present());
}
