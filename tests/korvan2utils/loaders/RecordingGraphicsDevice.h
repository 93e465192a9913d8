// A graphics device for the loader tests that makes textures, shaders and programs which only record what
// they were given; every other device operation fails the test.
#pragma once

#include "korvan/core/Exception.h"
#include "korvan/graphics/Device.h"
#include "korvan2utils/loaders/Bitmap2D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace KorvanTest
{

using namespace Korvan;

// One upload: the level (and face), the first bytes handed over and the generateMips flag.
struct Upload
{
    // Textures of the 2D kind record 0 here; cube textures record the numeric value of the
    // CubeFace argument, which the cube tests expect to run from 0 to 5.
    int face;
    int level;
    // An owned copy, so a test can still inspect the bytes after the loader has released the
    // bitmap they came from.
    std::vector<unsigned char> pixels;
    bool generateMips;
};

// Works out how many bytes one mip level occupies from the size of level 0, then copies that many
// from the caller's pointer. The loader passes no byte count, so the size recorded here follows
// from the texture alone: level 1 of an 8x4 texture with four bytes per pixel is 4 * 2 * 4 = 32
// bytes. A bitmap smaller than its level would therefore be read past its end.
inline std::vector<unsigned char> LevelBytes(const void* pixels, int width, int height,
                                             Graphics::PixelFormat format, int level)
{
    // Each level halves the one before and rounds down, so a width of 5 gives 5, 2, 1 and then 0.
    int w = width >> level, h = height >> level;
    // A side that has shifted down to 0 still counts as one pixel: level 3 of an 8x4 texture comes
    // out as 1 and 0 and is measured as 1x1. The cast on the first factor makes the whole product
    // a size_t, so it is not computed in int.
    size_t size =
        static_cast<size_t>(w > 0 ? w : 1) * (h > 0 ? h : 1) * Utils::Bitmap2D::GetBytesPerPixel(format);
    // The pointer must be non-null and cover the whole computed size, since nothing below checks
    // it.
    const unsigned char* bytes = static_cast<const unsigned char*>(pixels);
    // Every byte of the level is read, as a real upload does, so that the sanitizers see an over-read.
    return std::vector<unsigned char>(bytes, bytes + size);
}

// Stands in for a 2D texture by keeping the creation arguments and one Upload per SetData call, in
// call order. Tests get it by casting the loaded texture down, which works because the recording
// device creates no other kind of 2D texture.
class RecordedTexture2D : public Graphics::Texture2D
{
public:
    RecordedTexture2D(int width, int height, Graphics::PixelFormat format)
        : width(width), height(height), format(format)
    {
    }
    // The width and height used for the copy are those of level 0, whatever level is being set;
    // LevelBytes does the scaling.
    void SetData(int level, const void* pixels, bool generateMips) override
    {
        uploads.push_back({0, level, LevelBytes(pixels, width, height, format, level), generateMips});
    }
    // Does nothing, so a request for mip levels made through this call leaves no trace; tests see
    // only the flag handed to SetData.
    void GenerateMips() override {}
    // There is no surface behind a recorded texture, so callers get null for every level.
    Graphics::Surface* GetSurface(int) override { return nullptr; }
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    Graphics::PixelFormat GetFormat() override { return format; }
    Graphics::TextureType GetType() override { return Graphics::TextureType2D; }

    // Public so that tests can compare them directly after the cast.
    int width, height;
    Graphics::PixelFormat format;
    std::vector<Upload> uploads;
};

// The cube counterpart: a single edge length serves as width and height, and all faces share one
// upload list. The order of that list is the order in which the loader fills faces and levels, and
// the cube tests depend on it.
class RecordedTextureCube : public Graphics::TextureCube
{
public:
    RecordedTextureCube(int edge, Graphics::PixelFormat format) : edge(edge), format(format) {}
    void SetData(Graphics::CubeFace face, int level, const void* pixels, bool generateMips) override
    {
        // The face goes in as a plain integer, and the edge is passed twice because the faces are
        // square.
        uploads.push_back({face, level, LevelBytes(pixels, edge, edge, format, level), generateMips});
    }
    void GenerateMips() override {}
    Graphics::Surface* GetSurface(Graphics::CubeFace, int) override { return nullptr; }
    int GetSize() override { return edge; }
    Graphics::PixelFormat GetFormat() override { return format; }
    Graphics::TextureType GetType() override { return Graphics::TextureTypeCube; }

    int edge;
    Graphics::PixelFormat format;
    std::vector<Upload> uploads;
};

// Compiles nothing. It holds its own copies of the entry point and source, so both stay readable
// once the loader's strings are gone.
class RecordedShader : public Graphics::Shader
{
public:
    // The strings are taken by value and moved into the fields. CreateShader passes C strings, so
    // neither of them may be null there.
    RecordedShader(Graphics::ShaderType type, std::string entry, std::string source)
        : type(type), entry(std::move(entry)), source(std::move(source))
    {
    }
    Graphics::ShaderType type;
    std::string entry;
    std::string source;
};

// Keeps its shaders alive by holding a reference on each, so a test can look into them through the
// program after the loader has dropped its own references.
class RecordedProgram : public Graphics::Program
{
public:
    RecordedProgram(Graphics::Shader* vertex, Graphics::Shader* pixel, Graphics::Shader* geometry)
        : vertex(vertex), pixel(pixel), geometry(geometry)
    {
        // The geometry shader may be null, so each pointer is tested first. In the constructor
        // these names are the parameters, which have the same values as the fields.
        for (Graphics::Shader* shader : {vertex, pixel, geometry})
            if (shader)
                shader->AddRef();
    }
    // Gives back exactly the references the constructor took. This reads the fields, so replacing
    // one of the pointers in between would unbalance the counts.
    ~RecordedProgram() override
    {
        for (Graphics::Shader* shader : {vertex, pixel, geometry})
            if (shader)
                shader->Release();
    }
    // Reports an empty parameter list, in line with the two lookups below, which find nothing.
    int GetParameterCount() override { return 0; }
    Graphics::Parameter* GetParameter(String) override { return nullptr; }
    Graphics::Parameter* GetParameter(int) override { return nullptr; }

    // Typed as the base class; the tests cast them to RecordedShader to read stage, entry point
    // and source. Geometry is null for a program linked from two stages.
    Graphics::Shader* vertex;
    Graphics::Shader* pixel;
    Graphics::Shader* geometry;
};

// Splits the device interface in two: the creation calls the loaders need return recording
// objects, and the remaining operations go through Unused, which fails the test. Created objects
// are handed to the caller without being retained here.
class RecordingGraphicsDevice : public Graphics::Device
{
public:
    // Shader creation fails for this stage, as the Direct3D 9 device does for geometry shaders.
    Graphics::ShaderType refusedStage = Graphics::ShaderTypeGeometry;
    // Holds plain pointers in creation order and takes no reference, so an entry is valid only
    // while somebody else keeps that shader alive. A refused stage adds no entry.
    std::vector<RecordedShader*> shaders;
    int programs = 0;

    // Loaded textures are expected to be plain ones, not render targets.
    Graphics::Texture2D* CreateTexture2D(int width, int height, Graphics::PixelFormat format,
                                         bool renderable) override
    {
        // A non-fatal check: the test is marked as failed, but the texture is still made and the
        // loader runs on.
        EXPECT_FALSE(renderable);
        return new RecordedTexture2D(width, height, format);
    }
    Graphics::TextureCube* CreateTextureCube(int edge, Graphics::PixelFormat format, bool renderable) override
    {
        EXPECT_FALSE(renderable);
        return new RecordedTextureCube(edge, format);
    }
    // Makes a shader for any stage except refusedStage. The source is not looked at, so texts such
    // as "// a" serve as shaders in the tests.
    Graphics::Shader* CreateShader(Graphics::ShaderType type, int reserved1, const char* entry, int reserved2,
                                   const char* source) override
    {
        EXPECT_EQ(0, reserved1);
        EXPECT_EQ(0, reserved2);
        // Refusing before the object is created means there is nothing to free and nothing to
        // record. Setting refusedStage to a value that matches no stage, as the program test does
        // with -1, switches the refusal off.
        if (type == refusedStage)
            throw Exception("Shader stage not supported", 5);
        RecordedShader* shader = new RecordedShader(type, entry, source);
        shaders.push_back(shader);
        return shader;
    }
    // The three-stage form passes its arguments on in the same order; the program takes its own
    // references, so the caller keeps the ones it has.
    Graphics::Program* CreateProgram(Graphics::Shader* vertex, Graphics::Shader* pixel,
                                     Graphics::Shader* geometry) override
    {
        ++programs;
        return new RecordedProgram(vertex, pixel, geometry);
    }
    // The two-stage form takes the first shader as vertex and the second as pixel shader, and
    // leaves geometry null, which is how a test recognises a program without a geometry stage.
    Graphics::Program* CreateProgram(Graphics::Shader* first, Graphics::Shader* second) override
    {
        ++programs;
        return new RecordedProgram(first, second, nullptr);
    }

    // From here to the end of the public part each override exists only because the interface
    // demands it. An operation that a loader comes to need must get a recording body in place of
    // the call to Unused.
    Graphics::Texture3D* CreateTexture3D(int, int, int, Graphics::PixelFormat, bool) override
    {
        return Unused<Graphics::Texture3D*>();
    }
    void Clear(int, float, float, float, float, float, int) override { Unused<void>(); }
    void Flush() override { Unused<void>(); }
    bool Present() override { return Unused<bool>(); }
    bool SupportsShaderLanguage(Graphics::ShaderLanguage) override { return Unused<bool>(); }
    int GetScreenSpaceConvention() override { return Unused<int>(); }
    int GetClipSpaceConvention() override { return Unused<int>(); }
    int GetMaxVertexBuffers() override { return Unused<int>(); }
    Graphics::Surface* GetBackBuffer() override { return Unused<Graphics::Surface*>(); }
    Graphics::VertexBuffer* CreateVertexBuffer(Graphics::BufferMode, int, int) override
    {
        return Unused<Graphics::VertexBuffer*>();
    }
    Graphics::IndexBuffer* CreateIndexBuffer(Graphics::BufferMode, int, int) override
    {
        return Unused<Graphics::IndexBuffer*>();
    }
    Graphics::Surface* CreateSurface(int, int, Graphics::PixelFormat, int) override
    {
        return Unused<Graphics::Surface*>();
    }
    Graphics::BlendState* CreateBlendState(const Graphics::BlendStateDescriptor&) override
    {
        return Unused<Graphics::BlendState*>();
    }
    Graphics::DepthStencilState*
    CreateDepthStencilState(const Graphics::DepthStencilStateDescriptor&) override
    {
        return Unused<Graphics::DepthStencilState*>();
    }
    Graphics::RasterizerState* CreateRasterizerState(const Graphics::RasterizerStateDescriptor&) override
    {
        return Unused<Graphics::RasterizerState*>();
    }
    Graphics::InputLayout* CreateInputLayout(const Graphics::InputElementDescriptor*, int) override
    {
        return Unused<Graphics::InputLayout*>();
    }
    Graphics::SemanticMap* CreateSemanticMap(const String*) override
    {
        return Unused<Graphics::SemanticMap*>();
    }
    Graphics::SamplerState* CreateSamplerState(const Graphics::SamplerStateDescriptor&) override
    {
        return Unused<Graphics::SamplerState*>();
    }
    void SetViewports(int, const Math::Rect*) override { Unused<void>(); }
    void SetScissorRects(int, const Math::Rect*) override { Unused<void>(); }
    void SetBlendState(Graphics::BlendState*) override { Unused<void>(); }
    void SetDepthStencilState(Graphics::DepthStencilState*) override { Unused<void>(); }
    void SetRasterizerState(Graphics::RasterizerState*) override { Unused<void>(); }
    void SetInputLayout(Graphics::InputLayout*) override { Unused<void>(); }
    void SetSemanticMap(Graphics::SemanticMap*) override { Unused<void>(); }
    void SetVertexBuffer(int, Graphics::VertexBuffer*) override { Unused<void>(); }
    void SetIndexBuffer(Graphics::IndexBuffer*) override { Unused<void>(); }
    void SetPrimitiveType(Graphics::PrimitiveType) override { Unused<void>(); }
    void SetProgram(Graphics::Program*) override { Unused<void>(); }
    void SetRenderTargets(int, Graphics::Surface**, Graphics::Surface*) override { Unused<void>(); }
    int GetViewports(int, Math::Rect*) override { return Unused<int>(); }
    int GetScissorRects(int, Math::Rect*) override { return Unused<int>(); }
    Graphics::BlendState* GetBlendState() override { return Unused<Graphics::BlendState*>(); }
    Graphics::DepthStencilState* GetDepthStencilState() override
    {
        return Unused<Graphics::DepthStencilState*>();
    }
    Graphics::RasterizerState* GetRasterizerState() override { return Unused<Graphics::RasterizerState*>(); }
    Graphics::InputLayout* GetInputLayout() override { return Unused<Graphics::InputLayout*>(); }
    Graphics::SemanticMap* GetSemanticMap() override { return Unused<Graphics::SemanticMap*>(); }
    Graphics::VertexBuffer* GetVertexBuffer(int) override { return Unused<Graphics::VertexBuffer*>(); }
    Graphics::IndexBuffer* GetIndexBuffer() override { return Unused<Graphics::IndexBuffer*>(); }
    Graphics::PrimitiveType GetPrimitiveType() override { return Unused<Graphics::PrimitiveType>(); }
    Graphics::Program* GetProgram() override { return Unused<Graphics::Program*>(); }
    Graphics::Surface* GetRenderTarget(int) override { return Unused<Graphics::Surface*>(); }
    int GetRenderTargetCount() override { return Unused<int>(); }
    Graphics::Surface* GetDepthStencilTarget() override { return Unused<Graphics::Surface*>(); }
    void Draw(int, int) override { Unused<void>(); }
    void DrawIndexed(int, int, int, int) override { Unused<void>(); }
    int AddDrawCallListener(Graphics::DrawCallListener*) override { return Unused<int>(); }
    void RemoveDrawCallListener(Graphics::DrawCallListener*) override { Unused<void>(); }

private:
    // The return type is a template parameter so that one helper fits overrides returning
    // pointers, numbers, enums or nothing. It can be used in a return statement without ever
    // producing a value, because it leaves by throwing.
    template <class T> T Unused()
    {
        // Recorded before the throw because the resource code turns exceptions into error
        // messages; a test that expects some error could otherwise swallow the stray call.
        ADD_FAILURE() << "the loaders do not use this device operation";
        // Ends the operation, as there is no meaningful value to hand back.
        throw Exception("not recorded");
    }
};

} // namespace KorvanTest
