// A graphics device on the CPU for the scene-file tests and fuzz targets (no test framework in it): vertex
// and index buffers keep their bytes, mode and stride, input layouts their elements; everything else is
// refused or does nothing. It counts the buffers alive so that a test can see nothing was left behind.
#pragma once

#include "korvan/core/Exception.h"
#include "korvan/graphics/Device.h"

#include <cstring>
#include <string>
#include <vector>

namespace KorvanTest
{

using namespace Korvan;

class CpuDevice;

// Storage shared by vertex and index buffers, with Base as the interface. It keeps a pointer to
// the device's counter and touches it again on destruction, so the device must outlive its
// buffers.
template <class Base> class CpuBuffer : public Base
{
public:
    // The initialisers run before the check in the body, so a negative size is first turned into
    // 0; cast directly, -1 would ask the vector for an enormous length.
    CpuBuffer(int* alive, Graphics::BufferMode mode, int size, int stride)
        : alive(alive), mode(mode), bytes(size > 0 ? static_cast<size_t>(size) : 0), stride(stride)
    {
        if (size < 0)
            throw Exception("CpuDevice: negative buffer size");
        // Counting comes last because a constructor that throws gets no destructor call, and a
        // refused buffer would otherwise stay in the count for good.
        ++*alive;
    }
    ~CpuBuffer() override { --*alive; }

    void SetData(const void* data, int start, int count) override
    {
        // Negative values are ruled out first, and the sum is then taken in size_t so that it
        // can't overflow an int. With 12 bytes, start 8 and count 4 ends exactly at the end and
        // passes, while count 5 throws before a byte is written.
        if (start < 0 || count < 0 || static_cast<size_t>(start) + count > bytes.size())
            throw Exception("CpuDevice: write outside the buffer");
        // An empty write may come with a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (count > 0)
            std::memcpy(bytes.data() + start, data, static_cast<size_t>(count));
    }
    // Hands out the stored bytes themselves, so writes take effect at once and Unlock has nothing
    // to copy back. Mode and length are ignored; the caller keeps within the buffer. The pointer
    // is good for as long as the buffer lives, since the vector is not resized after construction.
    void* Lock(Graphics::LockMode, int start, int) override { return bytes.data() + start; }
    void Unlock() override {}
    int GetSize() override { return static_cast<int>(bytes.size()); }
    int GetStride() override { return stride; }

    int* alive;
    Graphics::BufferMode mode;
    std::vector<unsigned char> bytes;
    int stride;
};

using CpuVertexBuffer = CpuBuffer<Graphics::VertexBuffer>;
using CpuIndexBuffer = CpuBuffer<Graphics::IndexBuffer>;

// Copies the descriptors, so the caller's array is not needed after construction. Like the buffers
// it counts itself in the device's counter and must not outlive the device.
class CpuLayout : public Graphics::InputLayout
{
public:
    CpuLayout(int* alive, const Graphics::InputElementDescriptor* e, int count) : alive(alive)
    {
        for (int i = 0; i < count; i++)
            elements.push_back(e[i]);
        ++*alive;
    }
    ~CpuLayout() override { --*alive; }
    // Returns how many descriptors were written, not how many there are: three elements with a
    // capacity of 2 give 2. A capacity of 0 leaves the output untouched, so null is fine there.
    int GetElements(int capacity, Graphics::InputElementDescriptor* out) override
    {
        int n = 0;
        for (; n < capacity && n < static_cast<int>(elements.size()); n++)
            out[n] = elements[static_cast<size_t>(n)];
        return n;
    }
    int* alive;
    std::vector<Graphics::InputElementDescriptor> elements;
};

// A texture of a size and format, without pixels.
class CpuTexture2D : public Graphics::Texture2D
{
public:
    // Takes no counter, so textures don't show in the device's count of living objects.
    CpuTexture2D(int width, int height, Graphics::PixelFormat format)
        : width(width), height(height), format(format)
    {
    }
    Graphics::PixelFormat GetFormat() override { return format; }
    Graphics::TextureType GetType() override { return Graphics::TextureType2D; }
    void SetData(int, const void*, bool) override {}
    void GenerateMips() override {}
    Graphics::Surface* GetSurface(int) override { return nullptr; }
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    int width, height;
    Graphics::PixelFormat format;
};

class CpuShader : public Graphics::Shader
{
public:
    // A null entry becomes an empty string, since std::string can't be built from a null pointer.
    explicit CpuShader(const char* entry) : entry(entry ? entry : "") {}
    std::string entry;
};

// A program of no parameters that holds its two shaders.
class CpuProgram : public Graphics::Program
{
public:
    // Takes its own reference on each shader, so the creator may release its references straight
    // after. Either shader may be null; the destructor repeats the same tests to keep the
    // references balanced.
    CpuProgram(Graphics::Shader* first, Graphics::Shader* second) : first(first), second(second)
    {
        if (first)
            first->AddRef();
        if (second)
            second->AddRef();
    }
    ~CpuProgram() override
    {
        if (first)
            first->Release();
        if (second)
            second->Release();
    }
    int GetParameterCount() override { return 0; }
    Graphics::Parameter* GetParameter(String) override { return nullptr; }
    Graphics::Parameter* GetParameter(int) override { return nullptr; }
    Graphics::Shader* first;
    Graphics::Shader* second;
};

// Buffers and layouts hold the address of the counter in here, so the device has to stay in place
// and alive until they are gone. Of the pipeline state only the primitive type is remembered,
// because the recorded draws need it.
class CpuDevice : public Graphics::Device
{
public:
    // Buffers and layouts made by this device and not yet destroyed.
    int alive = 0;
    // What the draws of a geometry asked for, in order: primitive type, start, count, first and end vertex.
    struct DrawCall
    {
        Graphics::PrimitiveType primitive;
        int start, count, first, end;
    };
    std::vector<DrawCall> draws;

    void Clear(int, float, float, float, float, float, int) override {}
    void Flush() override {}
    bool Present() override { return true; }
    bool SupportsShaderLanguage(Graphics::ShaderLanguage) override { return false; }
    int GetScreenSpaceConvention() override { return 0; }
    int GetClipSpaceConvention() override { return 0; }
    int GetMaxVertexBuffers() override { return 16; }
    Graphics::Surface* GetBackBuffer() override { return nullptr; }

    Graphics::VertexBuffer* CreateVertexBuffer(Graphics::BufferMode mode, int size, int stride) override
    {
        return new CpuVertexBuffer(&alive, mode, size, stride);
    }
    Graphics::IndexBuffer* CreateIndexBuffer(Graphics::BufferMode mode, int size, int indexSize) override
    {
        // Indices are 16 or 32 bits wide. The accepted size is stored as the buffer's stride, so
        // GetStride() on an index buffer gives the size of one index.
        if (indexSize != 2 && indexSize != 4)
            throw Exception("CpuDevice: index size must be 2 or 4");
        return new CpuIndexBuffer(&alive, mode, size, indexSize);
    }
    Graphics::InputLayout* CreateInputLayout(const Graphics::InputElementDescriptor* elements,
                                             int count) override
    {
        return new CpuLayout(&alive, elements, count);
    }
    Graphics::Surface* CreateSurface(int, int, Graphics::PixelFormat, int) override
    {
        // Throws rather than returning null, so code that needs such an object stops here with a
        // message instead of failing later on a null pointer.
        return Refuse<Graphics::Surface>();
    }
    Graphics::Texture2D* CreateTexture2D(int width, int height, Graphics::PixelFormat format, bool) override
    {
        return new CpuTexture2D(width, height, format);
    }
    Graphics::Texture3D* CreateTexture3D(int, int, int, Graphics::PixelFormat, bool) override
    {
        return Refuse<Graphics::Texture3D>();
    }
    Graphics::TextureCube* CreateTextureCube(int, Graphics::PixelFormat, bool) override
    {
        return Refuse<Graphics::TextureCube>();
    }
    Graphics::Shader* CreateShader(Graphics::ShaderType, int, const char* entry, int, const char*) override
    {
        // The source text is neither compiled nor kept, so a faulty shader goes unnoticed on this
        // device.
        return new CpuShader(entry);
    }
    Graphics::Program* CreateProgram(Graphics::Shader* vertex, Graphics::Shader* pixel,
                                     Graphics::Shader*) override
    {
        // The third shader is dropped: the program holds a vertex and a pixel shader only.
        return new CpuProgram(vertex, pixel);
    }
    Graphics::Program* CreateProgram(Graphics::Shader* first, Graphics::Shader* second) override
    {
        return new CpuProgram(first, second);
    }
    Graphics::BlendState* CreateBlendState(const Graphics::BlendStateDescriptor&) override
    {
        return Refuse<Graphics::BlendState>();
    }
    Graphics::DepthStencilState*
    CreateDepthStencilState(const Graphics::DepthStencilStateDescriptor&) override
    {
        return Refuse<Graphics::DepthStencilState>();
    }
    Graphics::RasterizerState* CreateRasterizerState(const Graphics::RasterizerStateDescriptor&) override
    {
        return Refuse<Graphics::RasterizerState>();
    }
    Graphics::SemanticMap* CreateSemanticMap(const String*) override
    {
        return Refuse<Graphics::SemanticMap>();
    }
    Graphics::SamplerState* CreateSamplerState(const Graphics::SamplerStateDescriptor&) override
    {
        return Refuse<Graphics::SamplerState>();
    }

    // What these setters receive is discarded and no reference is taken. The matching getters
    // below answer null or 0, so code that saves and restores state gets nothing back, apart from
    // the primitive type.
    void SetViewports(int, const Math::Rect*) override {}
    void SetScissorRects(int, const Math::Rect*) override {}
    void SetBlendState(Graphics::BlendState*) override {}
    void SetDepthStencilState(Graphics::DepthStencilState*) override {}
    void SetRasterizerState(Graphics::RasterizerState*) override {}
    void SetInputLayout(Graphics::InputLayout*) override {}
    void SetSemanticMap(Graphics::SemanticMap*) override {}
    void SetVertexBuffer(int, Graphics::VertexBuffer*) override {}
    void SetIndexBuffer(Graphics::IndexBuffer*) override {}
    void SetPrimitiveType(Graphics::PrimitiveType type) override { primitive = type; }
    void SetProgram(Graphics::Program*) override {}
    void SetRenderTargets(int, Graphics::Surface**, Graphics::Surface*) override {}

    int GetViewports(int, Math::Rect*) override { return 0; }
    int GetScissorRects(int, Math::Rect*) override { return 0; }
    Graphics::BlendState* GetBlendState() override { return nullptr; }
    Graphics::DepthStencilState* GetDepthStencilState() override { return nullptr; }
    Graphics::RasterizerState* GetRasterizerState() override { return nullptr; }
    Graphics::InputLayout* GetInputLayout() override { return nullptr; }
    Graphics::SemanticMap* GetSemanticMap() override { return nullptr; }
    Graphics::VertexBuffer* GetVertexBuffer(int) override { return nullptr; }
    Graphics::IndexBuffer* GetIndexBuffer() override { return nullptr; }
    Graphics::PrimitiveType GetPrimitiveType() override { return primitive; }
    Graphics::Program* GetProgram() override { return nullptr; }
    Graphics::Surface* GetRenderTarget(int) override { return nullptr; }
    int GetRenderTargetCount() override { return 0; }
    Graphics::Surface* GetDepthStencilTarget() override { return nullptr; }

    // Not recorded: a test that looks at the draws sees indexed ones only.
    void Draw(int, int) override {}
    void DrawIndexed(int start, int count, int first, int end) override
    {
        // The primitive type is copied in at this moment, so a later SetPrimitiveType() leaves
        // earlier records as they were. After setting triangles, DrawIndexed(6, 6, 4, 8) adds
        // {triangles, 6, 6, 4, 8}.
        draws.push_back(DrawCall{primitive, start, count, first, end});
    }
    int AddDrawCallListener(Graphics::DrawCallListener*) override { return 0; }
    void RemoveDrawCallListener(Graphics::DrawCallListener*) override {}

private:
    // T serves only as the return type, which lets each creator return this call directly although
    // it never comes back.
    template <class T> static T* Refuse() { throw Exception("CpuDevice: not available on the CPU device"); }

    // Draws made before the first SetPrimitiveType() are recorded as triangles.
    Graphics::PrimitiveType primitive = Graphics::PrimitiveTypeTriangles;
};

} // namespace KorvanTest
