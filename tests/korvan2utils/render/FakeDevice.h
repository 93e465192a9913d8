// A graphics device for render tests that records, as text, the calls the render layer makes, with
// textures, surfaces and programs whose parameters keep the last value set on them.
#pragma once

#include "korvan/graphics/Device.h"
#include "korvan/graphics/InputLayout.h"
#include "korvan/graphics/VertexBuffer.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Testing
{

using namespace Korvan;

// Lets the render layer run without a GPU and leaves behind what a test needs to check. The device
// hands out objects that implement the Graphics interfaces, while tests read their public fields
// directly. Surfaces, textures and vertex buffers point back to the device and add to its list of
// calls, so the device must live longer than they do. Programs own their parameters, and the
// device owns one reference on each cached state object. The setters keep plain pointers, which
// the matching getters return without adding a reference. Operations that tests have no use for do
// nothing or return null or a fixed value.
class FakeDevice;

// Has a name and a size but no pixels, and counts itself in the device's liveResources from
// construction to destruction.
class FakeSurface : public Graphics::Surface
{
public:
    FakeSurface(FakeDevice* device, std::string name, int width, int height);
    ~FakeSurface() override;

    void Copy(Graphics::Surface* source, Math::Rect sourceRect, Math::Rect destRect,
              Graphics::FilterMode filter) override;
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }

    FakeDevice* device;
    // Appears in the recorded calls: s and a number for a surface of its own, or the texture's
    // name with ".0" for a texture's level.
    std::string name;
    int width;
    int height;
};

// Owns the surface of its level 0 and gives it its own size.
class FakeTexture2D : public Graphics::Texture2D
{
public:
    FakeTexture2D(FakeDevice* device, std::string name, int width, int height, Graphics::PixelFormat format);
    ~FakeTexture2D() override;

    Graphics::PixelFormat GetFormat() override { return format; }
    Graphics::TextureType GetType() override { return Graphics::TextureType2D; }
    // Uploaded pixels are dropped and the call is not recorded.
    void SetData(int, const void*, bool) override {}
    void GenerateMips() override;
    // The texture keeps ownership of the surface: no reference is added, so a caller that stores
    // the pointer must add its own. Levels other than 0 give null.
    Graphics::Surface* GetSurface(int level) override { return level == 0 ? level0 : nullptr; }
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }

    FakeDevice* device;
    std::string name;
    int width;
    int height;
    Graphics::PixelFormat format;
    FakeSurface* level0;
};

// A vertex buffer that keeps the bytes written into it.
class FakeVertexBuffer : public Graphics::VertexBuffer
{
public:
    FakeVertexBuffer(FakeDevice* device, std::string name, Graphics::BufferMode mode, int size, int stride);

    void SetData(const void* data, int start, int count) override;
    // Returns a pointer straight into the bytes, so what the caller writes is there at once and
    // Unlock has nothing to copy back. The vector is not resized by this class, which keeps the
    // pointer good while the buffer lives. Locking leaves no line in the record, unlike SetData.
    void* Lock(Graphics::LockMode, int start, int) override { return bytes.data() + start; }
    void Unlock() override {}
    int GetSize() override { return static_cast<int>(bytes.size()); }
    int GetStride() override { return stride; }

    FakeDevice* device;
    std::string name;
    Graphics::BufferMode mode;
    int stride;
    std::vector<unsigned char> bytes;
};

// An input layout that keeps its elements.
class FakeInputLayout : public Graphics::InputLayout
{
public:
    // The elements are copied, so the caller's array may go away afterwards. Inside the
    // initializer the name elements means the parameter, not the member.
    FakeInputLayout(std::string name, const Graphics::InputElementDescriptor* elements, int count)
        : name(std::move(name)), elements(elements, elements + count)
    {
    }

    int GetElements(int capacity, Graphics::InputElementDescriptor* out) override;

    std::string name;
    std::vector<Graphics::InputElementDescriptor> elements;
};

// Remembers what the last setter received: its name, the element count and the values as floats.
class FakeParameter : public Graphics::Parameter
{
public:
    // Whether the parameter is valid is settled here by the program, from its declared names, and
    // setters do not check it.
    FakeParameter(std::string name, bool valid) : name(std::move(name)), valid(valid) {}

    String GetName() override { return name.c_str(); }
    Graphics::ParameterType GetType() override { return Graphics::ParameterTypeUnknown; }
    int GetElementCount() override { return 1; }
    bool IsValid() override { return valid; }

    void SetTextureArray(int, Graphics::Texture**, Graphics::SamplerState**) override
    {
        Record("TextureArray");
    }
    void SetTextureArray(int, Graphics::Texture**) override { Record("TextureArray"); }
    void SetTexture(Graphics::Texture* t, Graphics::SamplerState* s) override;
    // Passes a null sampler on, so a sampler set earlier does not stay behind.
    void SetTexture(Graphics::Texture* t) override { SetTexture(t, nullptr); }
    // Here elements and floats are the same number; the vector setters below pass a multiple of
    // the count.
    void SetFloatArray(int count, const float* v) override { Record("Float", count, v, count); }
    void SetFloat2Array(int count, const Math::Vector2t<float>* v) override
    {
        // The vectors are read as one run of floats starting at the first x, which relies on x and
        // y lying next to each other without padding. Three vectors give six values.
        Record("Float2", count, &v->x, 2 * count);
    }
    void SetFloat3Array(int count, const Math::Vector3t<float>* v) override
    {
        Record("Float3", count, &v->x, 3 * count);
    }
    void SetFloat4Array(int count, const Math::Vector4t<float>* v) override
    {
        Record("Float4", count, &v->x, 4 * count);
    }
    // The integer and boolean setters record only their name: count becomes 0 and values becomes
    // empty, whatever was passed.
    void SetIntArray(int, const int*) override { Record("Int"); }
    void SetInt2Array(int, const Math::Vector2t<int>*) override { Record("Int2"); }
    void SetInt3Array(int, const Math::Vector3t<int>*) override { Record("Int3"); }
    void SetInt4Array(int, const Math::Vector4t<int>*) override { Record("Int4"); }
    void SetBoolArray(int, const int*) override { Record("Bool"); }
    void SetBool2Array(int, const Math::Vector2t<int>*) override { Record("Bool2"); }
    void SetBool3Array(int, const Math::Vector3t<int>*) override { Record("Bool3"); }
    void SetBool4Array(int, const Math::Vector4t<int>*) override { Record("Bool4"); }
    void SetMatrix2Array(int, const float*) override { Record("Matrix2"); }
    void SetMatrix3Array(int, const Math::Matrix3*) override { Record("Matrix3"); }
    void SetMatrix4Array(int count, const Math::Matrix4* m) override
    {
        // Each matrix contributes 16 floats in the order of GetData, so values[12] is the x
        // translation of the first one.
        Record("Matrix4", count, m->GetData(), 16 * count);
    }

    std::string name;
    bool valid;
    // Goes up with each setter call, so a test can tell a value that was set again from one that
    // was left alone, even when the value is the same.
    int setCount = 0;
    std::string setter;
    int count = 0;
    std::vector<float> values;
    // Both pointers come from the last SetTexture and hold no reference. The other setters do not
    // reset them, so setter tells whether they are current.
    Graphics::Texture* texture = nullptr;
    Graphics::SamplerState* sampler = nullptr;

private:
    // The defaults serve the setters whose values are not kept; all of the setters end up here.
    void Record(const char* kind, int n = 0, const float* v = nullptr, int floats = 0);
};

// A program whose stages declare the given names. Every name asked for gets a parameter of its own, kept
// by the program; lookups counts the requests by name.
class FakeProgram : public Graphics::Program
{
public:
    explicit FakeProgram(std::set<std::string> declared) : declared(std::move(declared)) {}
    ~FakeProgram() override;

    // Counts the parameters made so far, including undeclared names that were asked for, and not
    // the declared set.
    int GetParameterCount() override { return static_cast<int>(parameters.size()); }
    // Returns a pointer the program keeps owning; no reference is added for the caller.
    Graphics::Parameter* GetParameter(String name) override;
    Graphics::Parameter* GetParameter(int) override { return nullptr; }

    // The parameter of that name, made if needed, without counting a lookup.
    FakeParameter* Param(const std::string& name);

    // Read when a parameter is first made, so changing it later has no effect on parameters that
    // already exist.
    std::set<std::string> declared;
    // Holds one reference on each parameter, given back in the destructor.
    std::map<std::string, FakeParameter*> parameters;
    // Lets a test check how often parameters are looked up by name, for instance whether results
    // are reused between draws.
    int lookups = 0;
};

// The device state objects keep the descriptor they were made for.
template <class Base, class Descriptor> class FakeStateObject : public Base
{
public:
    // Copies the descriptor, so a test can later read which settings a bound state object stands
    // for.
    FakeStateObject(const Descriptor& descriptor, std::string name)
        : descriptor(descriptor), name(std::move(name))
    {
    }
    Descriptor descriptor;
    std::string name;
};

using FakeSamplerState = FakeStateObject<Graphics::SamplerState, Graphics::SamplerStateDescriptor>;
using FakeBlendState = FakeStateObject<Graphics::BlendState, Graphics::BlendStateDescriptor>;
using FakeDepthStencilState =
    FakeStateObject<Graphics::DepthStencilState, Graphics::DepthStencilStateDescriptor>;
using FakeRasterizerState = FakeStateObject<Graphics::RasterizerState, Graphics::RasterizerStateDescriptor>;

class FakeDevice : public Graphics::Device
{
public:
    FakeDevice();
    ~FakeDevice() override;

    // The calls of interest, in order, as text ("SetRenderTargets(1, t1.0, s2)").
    std::vector<std::string> calls;
    // A test may change this to make the render layer see another convention; the clip space
    // convention below is fixed at 0.
    int screenSpaceConvention = 0;
    // What GetViewports reports. SetViewports does not change it, so a test that needs another
    // size writes it here.
    Math::Rect viewport{0, 0, 800, 600};
    // The next Create call of this name throws an Exception.
    std::string failNext;
    // Surfaces and textures alive right now.
    int liveResources = 0;

    // The state objects the device keeps, one per distinct descriptor, with the device's own reference.
    std::map<Graphics::SamplerStateDescriptor, FakeSamplerState*> samplers;
    // The maps order their entries by descriptor, so two descriptors share an object when neither
    // sorts before the other.
    std::map<Graphics::BlendStateDescriptor, FakeBlendState*> blends;
    std::map<Graphics::DepthStencilStateDescriptor, FakeDepthStencilState*> depthStencils;
    std::map<Graphics::RasterizerStateDescriptor, FakeRasterizerState*> rasterizers;

    // These plain pointers hold no reference either, so a bound object must stay alive for as long
    // as the getters may be used to reach it.
    Graphics::Program* program = nullptr;
    Graphics::BlendState* blendState = nullptr;
    Graphics::DepthStencilState* depthStencilState = nullptr;
    Graphics::RasterizerState* rasterizerState = nullptr;
    int renderTargetCount = 0;
    // What the last setters received; the device holds no reference on them.
    Graphics::VertexBuffer* vertexBuffer = nullptr;
    Graphics::InputLayout* inputLayout = nullptr;
    Graphics::PrimitiveType primitiveType = Graphics::PrimitiveTypeTriangles;

    void Clear(int flags, float r, float g, float b, float a, float depth, int stencil) override;
    // Flush and Present leave no line in the record, so tests cannot see them there.
    void Flush() override {}
    bool Present() override { return true; }
    bool SupportsShaderLanguage(Graphics::ShaderLanguage language) override
    {
        // Code that picks a shader by language ends up with HLSL on this device.
        return language == Graphics::ShaderLanguageHLSL;
    }
    int GetScreenSpaceConvention() override { return screenSpaceConvention; }
    int GetClipSpaceConvention() override { return 0; }
    int GetMaxVertexBuffers() override { return 16; }
    // There is no back buffer, so code under test has to be given its surfaces or create them.
    Graphics::Surface* GetBackBuffer() override { return nullptr; }

    Graphics::VertexBuffer* CreateVertexBuffer(Graphics::BufferMode mode, int size, int stride) override;
    // Index buffers cannot be made here; like the other creation calls that return null, this one
    // neither records nor consults failNext.
    Graphics::IndexBuffer* CreateIndexBuffer(Graphics::BufferMode, int, int) override { return nullptr; }
    Graphics::Surface* CreateSurface(int width, int height, Graphics::PixelFormat format,
                                     int multisamples) override;
    Graphics::Texture2D* CreateTexture2D(int width, int height, Graphics::PixelFormat format,
                                         bool renderable) override;
    Graphics::Texture3D* CreateTexture3D(int, int, int, Graphics::PixelFormat, bool) override
    {
        return nullptr;
    }
    Graphics::TextureCube* CreateTextureCube(int, Graphics::PixelFormat, bool) override { return nullptr; }
    Graphics::Shader* CreateShader(Graphics::ShaderType, int, const char*, int, const char*) override
    {
        return nullptr;
    }
    // Programs do not come from the device. Tests construct a FakeProgram with the names it should
    // declare.
    Graphics::Program* CreateProgram(Graphics::Shader*, Graphics::Shader*, Graphics::Shader*) override
    {
        return nullptr;
    }
    Graphics::Program* CreateProgram(Graphics::Shader*, Graphics::Shader*) override { return nullptr; }
    Graphics::BlendState* CreateBlendState(const Graphics::BlendStateDescriptor& descriptor) override;
    Graphics::DepthStencilState*
    CreateDepthStencilState(const Graphics::DepthStencilStateDescriptor& descriptor) override;
    Graphics::RasterizerState*
    CreateRasterizerState(const Graphics::RasterizerStateDescriptor& descriptor) override;
    Graphics::InputLayout* CreateInputLayout(const Graphics::InputElementDescriptor* elements,
                                             int count) override;
    Graphics::SemanticMap* CreateSemanticMap(const String*) override { return nullptr; }
    Graphics::SamplerState* CreateSamplerState(const Graphics::SamplerStateDescriptor& descriptor) override;

    // Viewports and scissor rectangles are accepted without a trace, and GetScissorRects reports
    // none.
    void SetViewports(int, const Math::Rect*) override {}
    void SetScissorRects(int, const Math::Rect*) override {}
    void SetBlendState(Graphics::BlendState* state) override;
    void SetDepthStencilState(Graphics::DepthStencilState* state) override;
    void SetRasterizerState(Graphics::RasterizerState* state) override;
    void SetInputLayout(Graphics::InputLayout* layout) override;
    void SetSemanticMap(Graphics::SemanticMap*) override {}
    void SetVertexBuffer(int slot, Graphics::VertexBuffer* buffer) override;
    void SetIndexBuffer(Graphics::IndexBuffer*) override {}
    void SetPrimitiveType(Graphics::PrimitiveType type) override;
    void SetProgram(Graphics::Program* p) override;
    void SetRenderTargets(int count, Graphics::Surface** targets, Graphics::Surface* depthStencil) override;

    int GetViewports(int capacity, Math::Rect* out) override;
    int GetScissorRects(int, Math::Rect*) override { return 0; }
    // The getters add no reference, so a caller that saves a state to restore it later gets just
    // the pointer.
    Graphics::BlendState* GetBlendState() override { return blendState; }
    Graphics::DepthStencilState* GetDepthStencilState() override { return depthStencilState; }
    Graphics::RasterizerState* GetRasterizerState() override { return rasterizerState; }
    Graphics::InputLayout* GetInputLayout() override { return inputLayout; }
    Graphics::SemanticMap* GetSemanticMap() override { return nullptr; }
    // Matches SetVertexBuffer, which remembers slot 0 only.
    Graphics::VertexBuffer* GetVertexBuffer(int slot) override { return slot == 0 ? vertexBuffer : nullptr; }
    Graphics::IndexBuffer* GetIndexBuffer() override { return nullptr; }
    Graphics::PrimitiveType GetPrimitiveType() override { return primitiveType; }
    Graphics::Program* GetProgram() override { return program; }
    // Bound targets cannot be read back, only their number; which surfaces were bound is found in
    // the recorded SetRenderTargets line.
    Graphics::Surface* GetRenderTarget(int) override { return nullptr; }
    int GetRenderTargetCount() override { return renderTargetCount; }
    Graphics::Surface* GetDepthStencilTarget() override { return nullptr; }

    void Draw(int start, int count) override;
    // Indexed draws are not recorded, unlike Draw.
    void DrawIndexed(int, int, int, int) override {}
    int AddDrawCallListener(Graphics::DrawCallListener*) override { return 0; }
    void RemoveDrawCallListener(Graphics::DrawCallListener*) override {}

    // The calls recorded since the last Take, which empties the record.
    std::vector<std::string> Take();

private:
    void MaybeFail(const std::string& call);
    // One counter serves surfaces, textures, vertex buffers and layouts, so a surface followed by
    // a texture gives s1 and t2. State objects are numbered from 0 by the size of their own map
    // instead.
    int nextName = 1;
};

} // namespace Testing
