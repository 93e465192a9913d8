// A graphics device that draws nothing: it counts presents, answers them as told, and notes on its
// destruction which program-wide proxies were still alive.
#pragma once

#include "korvan/graphics/Device.h"

#include <functional>

namespace apptest
{
using namespace Korvan;
using namespace Korvan::Graphics;

// Lets code that needs a graphics device run without drawing anything, while a test watches when
// the device is created, presented and destroyed. The factory records the arguments of a request,
// runs the creation hook, then builds a device that carries a copy of the destruction hook. From
// then on the test reaches the device through the factory's pointer, to read the present count or
// choose the answer of the next present. Hooks therefore have to be set before the device is
// requested. Drawing and state calls do nothing, and queries answer with null, zero or false.
class StubDevice : public Device
{
public:
    explicit StubDevice(std::function<void()> onDestroy) : onDestroy(onDestroy) {}
    ~StubDevice() override
    {
        // Calling an empty std::function throws, and a throw out of a destructor ends the program,
        // so a device built without a hook has to skip the call.
        if (onDestroy)
            onDestroy();
    }

    int presents = 0;
    // Read anew at each present, so a test can change it between frames to make a running device
    // start failing.
    bool presentResult = true;

    void Clear(int, float, float, float, float, float, int) override {}
    void Flush() override {}
    bool Present() override
    {
        // Counted before the answer is given, so presents that report failure are included.
        ++presents;
        return presentResult;
    }
    bool SupportsShaderLanguage(ShaderLanguage) override { return false; }
    int GetScreenSpaceConvention() override { return 0; }
    int GetClipSpaceConvention() override { return 0; }
    int GetMaxVertexBuffers() override { return 0; }
    Surface* GetBackBuffer() override { return nullptr; }
    // This and the other creators return null, so only code that never uses the resulting resource
    // can run on this device.
    VertexBuffer* CreateVertexBuffer(BufferMode, int, int) override { return nullptr; }
    IndexBuffer* CreateIndexBuffer(BufferMode, int, int) override { return nullptr; }
    Surface* CreateSurface(int, int, PixelFormat, int) override { return nullptr; }
    Texture2D* CreateTexture2D(int, int, PixelFormat, bool) override { return nullptr; }
    Texture3D* CreateTexture3D(int, int, int, PixelFormat, bool) override { return nullptr; }
    TextureCube* CreateTextureCube(int, PixelFormat, bool) override { return nullptr; }
    Shader* CreateShader(ShaderType, int, const char*, int, const char*) override { return nullptr; }
    Program* CreateProgram(Shader*, Shader*, Shader*) override { return nullptr; }
    Program* CreateProgram(Shader*, Shader*) override { return nullptr; }
    BlendState* CreateBlendState(const BlendStateDescriptor&) override { return nullptr; }
    DepthStencilState* CreateDepthStencilState(const DepthStencilStateDescriptor&) override
    {
        return nullptr;
    }
    RasterizerState* CreateRasterizerState(const RasterizerStateDescriptor&) override { return nullptr; }
    InputLayout* CreateInputLayout(const InputElementDescriptor*, int) override { return nullptr; }
    SemanticMap* CreateSemanticMap(const String*) override { return nullptr; }
    SamplerState* CreateSamplerState(const SamplerStateDescriptor&) override { return nullptr; }
    void SetViewports(int, const Math::Rect*) override {}
    void SetScissorRects(int, const Math::Rect*) override {}
    void SetBlendState(BlendState*) override {}
    void SetDepthStencilState(DepthStencilState*) override {}
    void SetRasterizerState(RasterizerState*) override {}
    void SetInputLayout(InputLayout*) override {}
    void SetSemanticMap(SemanticMap*) override {}
    void SetVertexBuffer(int, VertexBuffer*) override {}
    void SetIndexBuffer(IndexBuffer*) override {}
    void SetPrimitiveType(PrimitiveType) override {}
    void SetProgram(Program*) override {}
    void SetRenderTargets(int, Surface**, Surface*) override {}
    int GetViewports(int, Math::Rect*) override { return 0; }
    int GetScissorRects(int, Math::Rect*) override { return 0; }
    BlendState* GetBlendState() override { return nullptr; }
    DepthStencilState* GetDepthStencilState() override { return nullptr; }
    RasterizerState* GetRasterizerState() override { return nullptr; }
    InputLayout* GetInputLayout() override { return nullptr; }
    SemanticMap* GetSemanticMap() override { return nullptr; }
    VertexBuffer* GetVertexBuffer(int) override { return nullptr; }
    IndexBuffer* GetIndexBuffer() override { return nullptr; }
    PrimitiveType GetPrimitiveType() override { return PrimitiveType(); }
    Program* GetProgram() override { return nullptr; }
    Surface* GetRenderTarget(int) override { return nullptr; }
    int GetRenderTargetCount() override { return 0; }
    Surface* GetDepthStencilTarget() override { return nullptr; }
    void Draw(int, int) override {}
    void DrawIndexed(int, int, int, int) override {}
    int AddDrawCallListener(DrawCallListener*) override { return 0; }
    void RemoveDrawCallListener(DrawCallListener*) override {}

private:
    std::function<void()> onDestroy;
};

// Hands out stub devices and remembers what it was asked with.
class StubFactory : public Device::Factory
{
public:
    Window* window = nullptr;
    // The -1 here and in the next two fields marks a request that has not happened yet.
    int depthStencilFormat = -1;
    int multisamples = -1;
    int flags = -1;
    // Not owned: the factory never deletes it, and it dangles once the receiver of the device has
    // destroyed it. A further request replaces it.
    StubDevice* device = nullptr;
    std::function<void()> onCreate;
    std::function<void()> onDestroy;

    Device* CreateDevice(Window* window, DepthStencilFormat format, int multisamples, int flags) override
    {
        // The parameter hides the member of the same name, hence the explicit this.
        this->window = window;
        depthStencilFormat = format;
        this->multisamples = multisamples;
        this->flags = flags;
        // Runs after the arguments are stored but before the device exists, so on the first
        // request the hook still sees a null device pointer.
        if (onCreate)
            onCreate();
        // The hook is copied into the device here; assigning onDestroy on the factory later does
        // not reach a device already built.
        device = new StubDevice(onDestroy);
        return device;
    }
};
} // namespace apptest
