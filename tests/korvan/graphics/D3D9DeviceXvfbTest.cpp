// The Direct3D 9 device in a real window (under xvfb-run): a presented frame reaches the X window the right
// way up, and the window manager's close request makes the next Present answer false once.
#include "korvan/core/Managed.h"
#include "korvan/platform/WindowProc.h"
#include "tests/korvan/graphics/EngineDrawing.h"
#include "tests/korvan/graphics/TestWindows.h"

// The test framework comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

using namespace Korvan;
using namespace Korvan::Graphics;
using EngineDrawing::Vertex;

namespace
{
// Checks the device from outside the engine: the fixture opens its own X connection, separate from
// the one SDL uses, and through it reads the window's pixels and sends it events. SetUp builds the
// window and device for each test and presents until the X server reports the window viewable,
// since window contents can't be fetched before that. Results arrive asynchronously on this second
// connection, so the tests poll against a deadline instead of checking once.
const int kWidth = 64, kHeight = 32;

class D3D9DeviceXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(nullptr, display);
        window = Korvan::Window::Create(kWidth, kHeight, "Korvan graphics window test", true);
        Managed<Device::Factory> factory(DX9DeviceFactory::Create());
        device = factory->CreateDevice(window, DepthStencilFormatD24S8, 0, GraphicsFlagVSync);
        SDL_SysWMinfo info;
        // SDL reads the version out of the structure to know which layout the caller was built
        // with, so it has to be filled in before the query.
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(compat::SdlWindowOf(window->GetHandle()), &info));
        // The window handles share a union, so info.x11 holds a valid handle only when SDL runs on
        // its X11 driver.
        ASSERT_EQ(SDL_SYSWM_X11, info.subsystem);
        xWindow = info.info.x11.window;
        // Zeroed, map_state starts as IsUnmapped, so the assertion after the loop fails cleanly if
        // the window never gets mapped.
        XWindowAttributes attributes = {};
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until)
        {
            device->Present();
            XGetWindowAttributes(display, xWindow, &attributes);
            if (attributes.map_state == IsViewable)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(IsViewable, attributes.map_state);
    }

    // Runs even when an assertion in SetUp has failed, hence the null checks. The device goes
    // before the window it was created on.
    void TearDown() override
    {
        if (device)
            device->Release();
        if (window)
            window->Release();
        if (display)
            XCloseDisplay(display);
    }

    // The window's pixel as 0xRRGGBB.
    unsigned long WindowPixel(int x, int y)
    {
        // Waits until the server has handled what this connection sent; False keeps queued events.
        XSync(display, False);
        XImage* image = XGetImage(display, xWindow, x, y, 1, 1, AllPlanes, ZPixmap);
        // Lies above 0xFFFFFF, so a failed read can't equal an expected colour, which is at most
        // 24 bits.
        if (!image)
            return 0xDEADBEEF;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }

    // The window's pixel once it is the expected one, or as it is after a few seconds: a driver may show
    // the frame after Present has returned (zink does, as compositing drivers do), so it is read until then.
    unsigned long PresentedPixel(int x, int y, unsigned long expected)
    {
        // The expected value only ends the wait early; the caller still does the comparison. A
        // wrong pixel therefore costs the full five seconds.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        unsigned long pixel = WindowPixel(x, y);
        while (pixel != expected && std::chrono::steady_clock::now() < until)
            pixel = WindowPixel(x, y);
        return pixel;
    }

    Display* display = nullptr;
    ::Window xWindow = 0;
    Korvan::Window* window = nullptr;
    Device* device = nullptr;
};
} // namespace

TEST_F(D3D9DeviceXvfbTest, PresentedFrameReachesTheWindowTheRightWayUp)
{
    EXPECT_EQ(kWidth, device->GetBackBuffer()->GetWidth()) << "the back buffer takes the client size";
    EXPECT_EQ(kHeight, device->GetBackBuffer()->GetHeight());
    // Matches Vertex: four position floats fill bytes 0 to 15, the two texture coordinates start
    // at 16, and the stride is 24.
    const InputElementDescriptor elements[] = {
        InputElementDescriptor(SemanticPosition, 0, 4, 0, DataTypeFloat32, false),
        InputElementDescriptor(SemanticTexcoord0, 0, 2, 16, DataTypeFloat32, false)};
    Managed<InputLayout> layout(device->CreateInputLayout(elements, 2));
    Managed<Shader> vs(device->CreateShader(ShaderTypeVertex, 0, "vsMain", 0, EngineDrawing::kSource));
    Managed<Shader> ps(device->CreateShader(ShaderTypePixel, 0, "psSolid", 0, EngineDrawing::kSource));
    Managed<Program> program(device->CreateProgram(vs.Get(), ps.Get()));
    const std::vector<Vertex> quad = EngineDrawing::Rectangle(0, 0, kWidth / 2, kHeight / 2);
    Managed<VertexBuffer> vertices(
        device->CreateVertexBuffer(BufferModeVolatile, 4 * sizeof(Vertex), sizeof(Vertex)));
    vertices->SetData(quad.data(), 0, 4 * sizeof(Vertex));

    // Opaque red, so whatever the green quad leaves uncovered reads 0xFF0000.
    device->Clear(ClearFlagColor | ClearFlagDepth, 1, 0, 0, 1, 1.0f, 0);
    device->SetInputLayout(layout.Get());
    device->SetVertexBuffer(0, vertices.Get());
    device->SetPrimitiveType(PrimitiveTypeTriangleStrip);
    device->SetProgram(program.Get());
    // For 64 by 32, the quad's right edge x = 32 maps to 32 * 2/64 - 1 - 1/64 = -0.015625, the
    // centre less half a pixel.
    const Math::Matrix4 transform = EngineDrawing::PixelToClip(kWidth, kHeight);
    program->GetParameter("Transform")->SetMatrix4Array(1, &transform);
    const Math::Vector4t<float> green(0, 1, 0, 1);
    program->GetParameter("Tint")->SetFloat4Array(1, &green);
    // The strip's first triangle (top-left, top-right, bottom-left) is clockwise on screen: no culling.
    RasterizerStateDescriptor noCulling;
    Managed<RasterizerState> rasterizer(device->CreateRasterizerState(noCulling));
    device->SetRasterizerState(rasterizer.Get());
    device->Draw(0, 4);
    EXPECT_TRUE(device->Present());

    // The quad covers x 0 to 32 and y 0 to 16, so (4, 4) is green while (60, 4) and (4, 28) stay
    // red. A vertically flipped frame would turn the third point green, a mirrored one the second.
    EXPECT_EQ(0x00FF00ul, PresentedPixel(4, 4, 0x00FF00ul)) << "the top-left quarter";
    EXPECT_EQ(0xFF0000ul, PresentedPixel(kWidth - 4, 4, 0xFF0000ul));
    EXPECT_EQ(0xFF0000ul, PresentedPixel(4, kHeight - 4, 0xFF0000ul)) << "the bottom-left quarter";
}

TEST_F(D3D9DeviceXvfbTest, CloseRequestMakesTheNextPresentAnswerFalseOnce)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = xWindow;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is SDL's connection and not this one.
    XSendEvent(display, xWindow, False, NoEventMask, &event);
    XSync(display, False);
    int answeredFalse = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Presents may answer true before the message gets through. The loop ends at the first false,
    // so the count is 0 or 1; that the answer isn't repeated is shown by the Presents after it.
    while (answeredFalse == 0 && std::chrono::steady_clock::now() < until)
    {
        if (!device->Present())
            ++answeredFalse;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(1, answeredFalse) << "the close request did not arrive";
    EXPECT_EQ(nullptr, ClosedWindow);
    EXPECT_TRUE(device->Present()) << "the record answers once; the device goes on without its window";
    device->Clear(ClearFlagColor, 0, 0, 0, 1, 1.0f, 0);
    EXPECT_TRUE(device->Present());
}
