// The graphics device: creates and binds GPU resources and state objects and issues draws. Everything that
// draws does so through it; the application obtains it from a Device::Factory.
//
// Ownership: every Create... hands the caller one reference; getters lend without one; setters take none,
// so whoever binds an object keeps it alive while it is bound.
#pragma once

#include "korvan/core/Object.h"
#include "korvan/core/String.h"
#include "korvan/graphics/BlendState.h"
#include "korvan/graphics/BlendStateDescriptor.h"
#include "korvan/graphics/DepthStencilState.h"
#include "korvan/graphics/DepthStencilStateDescriptor.h"
#include "korvan/graphics/DrawCallListener.h"
#include "korvan/graphics/Enumerations.h"
#include "korvan/graphics/IndexBuffer.h"
#include "korvan/graphics/InputElementDescriptor.h"
#include "korvan/graphics/InputLayout.h"
#include "korvan/graphics/Program.h"
#include "korvan/graphics/RasterizerState.h"
#include "korvan/graphics/RasterizerStateDescriptor.h"
#include "korvan/graphics/SamplerState.h"
#include "korvan/graphics/SamplerStateDescriptor.h"
#include "korvan/graphics/SemanticMap.h"
#include "korvan/graphics/Shader.h"
#include "korvan/graphics/Surface.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan/graphics/Texture3D.h"
#include "korvan/graphics/TextureCube.h"
#include "korvan/graphics/VertexBuffer.h"
#include "korvan/math/Rect.h"

namespace Korvan
{

class Window;

namespace Graphics
{

class Device : public Object
{
public:
    // Makes the device of one backend on the application's window.
    class Factory : public Object
    {
    public:
        Factory() {}
        virtual ~Factory() {}

        virtual Device* CreateDevice(Window* window, DepthStencilFormat depthStencilFormat, int multisamples,
                                     int flags) = 0;
    };

    Device() {}
    virtual ~Device() {}

    // Colour channels from 0 to 1.
    virtual void Clear(int flags, float red, float green, float blue, float alpha, float depth,
                       int stencil) = 0;
    virtual void Flush() = 0;
    // Shows the frame; false when the application is to stop (quit message or its window closed).
    virtual bool Present() = 0;
    virtual bool SupportsShaderLanguage(ShaderLanguage language) = 0;
    // 0: Direct3D screen conventions (half-pixel shift); 1: OpenGL conventions (y flipped on targets).
    virtual int GetScreenSpaceConvention() = 0;
    // 0: clip-space depth 0 to 1; 1: clip-space depth -1 to 1.
    virtual int GetClipSpaceConvention() = 0;
    virtual int GetMaxVertexBuffers() = 0;
    // The default colour target, owned by the device.
    virtual Surface* GetBackBuffer() = 0;

    virtual VertexBuffer* CreateVertexBuffer(BufferMode mode, int size, int stride) = 0;
    // Index size 2 or 4 bytes.
    virtual IndexBuffer* CreateIndexBuffer(BufferMode mode, int size, int indexSize) = 0;
    virtual Surface* CreateSurface(int width, int height, PixelFormat format, int multisamples) = 0;
    virtual Texture2D* CreateTexture2D(int width, int height, PixelFormat format, bool renderable) = 0;
    virtual Texture3D* CreateTexture3D(int width, int height, int depth, PixelFormat format,
                                       bool renderable) = 0;
    virtual TextureCube* CreateTextureCube(int edge, PixelFormat format, bool renderable) = 0;
    // The two integers are reserved; callers pass 0.
    virtual Shader* CreateShader(ShaderType type, int reserved1, const char* entry, int reserved2,
                                 const char* source) = 0;
    virtual Program* CreateProgram(Shader* vertex, Shader* pixel, Shader* geometry) = 0;
    // One vertex and one pixel shader in either order. The program holds a reference to each shader.
    virtual Program* CreateProgram(Shader* first, Shader* second) = 0;
    // The four state kinds may return an object already made for an equal descriptor; the caller still
    // owns one reference of its own.
    virtual BlendState* CreateBlendState(const BlendStateDescriptor& descriptor) = 0;
    virtual DepthStencilState* CreateDepthStencilState(const DepthStencilStateDescriptor& descriptor) = 0;
    virtual RasterizerState* CreateRasterizerState(const RasterizerStateDescriptor& descriptor) = 0;
    virtual InputLayout* CreateInputLayout(const InputElementDescriptor* elements, int count) = 0;
    // An array of 16 names indexed by Semantic.
    virtual SemanticMap* CreateSemanticMap(const String* names) = 0;
    virtual SamplerState* CreateSamplerState(const SamplerStateDescriptor& descriptor) = 0;

    virtual void SetViewports(int count, const Math::Rect* rectangles) = 0;
    virtual void SetScissorRects(int count, const Math::Rect* rectangles) = 0;
    // Blend, depth-stencil and rasterizer states, the input layout and the program take effect at the next
    // draw; vertex buffers, the index buffer, viewports, scissors and render targets at once.
    virtual void SetBlendState(BlendState* state) = 0;
    virtual void SetDepthStencilState(DepthStencilState* state) = 0;
    virtual void SetRasterizerState(RasterizerState* state) = 0;
    virtual void SetInputLayout(InputLayout* layout) = 0;
    // Chooses the names that later CreateShader calls compile against.
    virtual void SetSemanticMap(SemanticMap* map) = 0;
    virtual void SetVertexBuffer(int slot, VertexBuffer* buffer) = 0;
    virtual void SetIndexBuffer(IndexBuffer* buffer) = 0;
    virtual void SetPrimitiveType(PrimitiveType type) = 0;
    virtual void SetProgram(Program* program) = 0;
    // The back buffer alone, or no target at all, binds the default targets again.
    virtual void SetRenderTargets(int count, Surface** targets, Surface* depthStencil) = 0;

    virtual int GetViewports(int capacity, Math::Rect* out) = 0;
    virtual int GetScissorRects(int capacity, Math::Rect* out) = 0;
    virtual BlendState* GetBlendState() = 0;
    virtual DepthStencilState* GetDepthStencilState() = 0;
    virtual RasterizerState* GetRasterizerState() = 0;
    virtual InputLayout* GetInputLayout() = 0;
    virtual SemanticMap* GetSemanticMap() = 0;
    virtual VertexBuffer* GetVertexBuffer(int slot) = 0;
    virtual IndexBuffer* GetIndexBuffer() = 0;
    virtual PrimitiveType GetPrimitiveType() = 0;
    virtual Program* GetProgram() = 0;
    virtual Surface* GetRenderTarget(int index) = 0;
    // 0 while the default targets are bound.
    virtual int GetRenderTargetCount() = 0;
    virtual Surface* GetDepthStencilTarget() = 0;

    // A draw needs a bound program; listeners are called before it, in order of registration.
    virtual void Draw(int start, int count) = 0;
    // endVertex lies one past the highest vertex used.
    virtual void DrawIndexed(int startIndex, int indexCount, int minVertex, int endVertex) = 0;
    // Returns the new number of listeners.
    virtual int AddDrawCallListener(DrawCallListener* listener) = 0;
    virtual void RemoveDrawCallListener(DrawCallListener* listener) = 0;
};

} // namespace Graphics
} // namespace Korvan
