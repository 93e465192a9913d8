// The render tests' recording device with what the blitter tests need besides: buffers that keep what was
// uploaded and count the uploads, the input layout's elements, indexed draws, and a program made of the
// names the 2D program declares.
#pragma once

#include "tests/korvan2utils/render/FakeDevice.h"

#include <cstring>
#include <string>
#include <vector>

namespace Testing
{

// An index buffer that keeps what was uploaded and counts the uploads.
class CountingIndexBuffer : public Graphics::IndexBuffer
{
public:
    // The storage has its full size from the start and is never resized, so pointers from Lock and
    // As stay good across uploads.
    CountingIndexBuffer(int size, int stride) : bytes(static_cast<size_t>(size)), stride(stride) {}

    void SetData(const void* data, int start, int count) override
    {
        // Start and count are in bytes, and the range has to lie inside the buffer, as nothing
        // checks it. Only the size of the latest upload is kept, while uploads adds up over the
        // buffer's life.
        uploads++;
        lastUpload = count;
        std::memcpy(bytes.data() + start, data, static_cast<size_t>(count));
    }
    // Hands out the storage itself, so writes show at once and Unlock has nothing to do. They are
    // not counted as uploads.
    void* Lock(Graphics::LockMode, int start, int) override { return bytes.data() + start; }
    void Unlock() override {}
    int GetSize() override { return static_cast<int>(bytes.size()); }
    int GetStride() override { return stride; }

    // Views the bytes as an array of T without a copy; with 4-byte ints, element 6 is the one at
    // byte 24.
    template <class T> const T* As() const { return reinterpret_cast<const T*>(bytes.data()); }

    std::vector<unsigned char> bytes;
    int stride;
    int uploads = 0;
    int lastUpload = 0;
};

// The recording device's vertex buffer, counting the uploads as well.
class CountingVertexBuffer : public FakeVertexBuffer
{
public:
    using FakeVertexBuffer::FakeVertexBuffer;

    // Counts first, then lets the base class store the data.
    void SetData(const void* data, int start, int count) override
    {
        uploads++;
        lastUpload = count;
        FakeVertexBuffer::SetData(data, start, count);
    }

    template <class T> const T* As() const { return reinterpret_cast<const T*>(bytes.data()); }

    int uploads = 0;
    int lastUpload = 0;
};

class BlitterDevice : public FakeDevice
{
public:
    // The last buffers made; the blitter owns them.
    CountingVertexBuffer* vertices = nullptr;
    // Each creation overwrites the pointer, and it dangles once the buffer's owner has released
    // it, so read it while the blitter is alive.
    CountingIndexBuffer* indices = nullptr;
    std::vector<Graphics::InputElementDescriptor> layout;
    std::vector<std::string> shaders;
    // Set to false, this makes the device refuse every shader language; set to true, the base
    // class decides.
    bool shaderLanguages = true;
    // Textures made so far: one per atlas build.
    int textures = 0;

    Graphics::VertexBuffer* CreateVertexBuffer(Graphics::BufferMode mode, int size, int stride) override
    {
        // Creations and draws go into the same list in the order they happen, with enum values
        // written as numbers.
        calls.push_back("CreateVertexBuffer(" + std::to_string(mode) + ", " + std::to_string(size) + ", " +
                        std::to_string(stride) + ")");
        return vertices = new CountingVertexBuffer(this, "vertices", mode, size, stride);
    }
    Graphics::IndexBuffer* CreateIndexBuffer(Graphics::BufferMode mode, int size, int indexSize) override
    {
        calls.push_back("CreateIndexBuffer(" + std::to_string(mode) + ", " + std::to_string(size) + ", " +
                        std::to_string(indexSize) + ")");
        return indices = new CountingIndexBuffer(size, indexSize);
    }
    Graphics::InputLayout* CreateInputLayout(const Graphics::InputElementDescriptor* elements,
                                             int count) override
    {
        // Copied, so the test can look at the elements after the caller's array is gone. A second
        // layout replaces the first.
        layout.assign(elements, elements + count);
        return FakeDevice::CreateInputLayout(elements, count);
    }
    Graphics::Texture2D* CreateTexture2D(int width, int height, Graphics::PixelFormat format,
                                         bool renderable) override
    {
        Graphics::Texture2D* texture = FakeDevice::CreateTexture2D(width, height, format, renderable);
        textures++;
        return texture;
    }
    bool SupportsShaderLanguage(Graphics::ShaderLanguage language) override
    {
        return shaderLanguages && FakeDevice::SupportsShaderLanguage(language);
    }
    Graphics::Shader* CreateShader(Graphics::ShaderType type, int, const char* entry, int,
                                   const char*) override
    {
        // Keeps the type number and the entry point, separated by a space. Returning null is
        // enough because CreateProgram below ignores the shaders it is given.
        shaders.push_back(std::to_string(type) + " " + entry);
        return nullptr;
    }
    Graphics::Program* CreateProgram(Graphics::Shader*, Graphics::Shader*) override
    {
        // The effect looks parameters up by name, so a name missing from this list would not be
        // found in the program.
        return new FakeProgram(
            {"ScreenSpaceConformOffset", "ViewportConformFactor", "Resolution", "DiffuseMap"});
    }
    void DrawIndexed(int first, int count, int minVertex, int endVertex) override
    {
        calls.push_back("DrawIndexed(" + std::to_string(first) + ", " + std::to_string(count) + ", " +
                        std::to_string(minVertex) + ", " + std::to_string(endVertex) + ")");
    }
    void Draw(int first, int count) override
    {
        calls.push_back("Draw(" + std::to_string(first) + ", " + std::to_string(count) + ")");
    }

    int Count(const std::string& prefix) const
    {
        int n = 0;
        // Adds one for each recorded call that starts with the prefix. The opening bracket
        // matters: "Draw(" matches Draw(0, 6) but not DrawIndexed(0, 6, 0, 4), whereas "Draw"
        // matches both. An empty prefix counts every call.
        for (const std::string& call : calls)
            n += call.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
};

} // namespace Testing
