// The recording device of the render tests grown by buffers that keep their bytes and count their locks,
// and input layouts that keep their elements; binds, primitive types and indexed draws are recorded.
#pragma once

#include "FakeDevice.h"

#include "korvan/core/Exception.h"
#include "korvan/graphics/IndexBuffer.h"
#include "korvan/graphics/InputElementDescriptor.h"
#include "korvan/graphics/InputLayout.h"
#include "korvan/graphics/VertexBuffer.h"

#include <cstring>
#include <string>
#include <vector>

namespace Testing
{

// Stands in for a graphics device in memory, so that a test can look at what rendering code
// uploaded and in which order it bound and drew. The Create methods of BufferDevice hand out a
// BytesBuffer or an ElementsLayout and keep a plain pointer to it in creation order. Uploads then
// land in the buffer's own bytes, through SetData or the pointer from Lock, while binds and draws
// become text in calls. Buffer names tie the two together: a bind entry names the buffer whose
// bytes can be inspected.
template <class Base> class BytesBuffer : public Base
{
public:
    BytesBuffer(std::string name, Graphics::BufferMode mode, int size, int stride)
        : name(std::move(name)), mode(mode), bytes(static_cast<size_t>(size)), stride(stride)
    {
    }

    void SetData(const void* data, int start, int count) override
    {
        // Offsets are in bytes and the end is exclusive: in a 16-byte buffer, start 12 with count
        // 4 passes, count 5 throws.
        if (start < 0 || count < 0 || start + count > static_cast<int>(bytes.size()))
            throw Korvan::Exception("BytesBuffer: write outside the buffer");
        // An empty write copies nothing, so data may be null when count is 0.
        if (count > 0)
            std::memcpy(bytes.data() + start, data, static_cast<size_t>(count));
    }
    void* Lock(Graphics::LockMode, int start, int) override
    {
        // Locks don't nest; a refused second lock throws before it is counted.
        if (locked)
            throw Korvan::Exception("BytesBuffer: locked twice");
        locked = true;
        locks++;
        // Points straight into bytes, so writes show there at once, without waiting for Unlock.
        return bytes.data() + start;
    }
    void Unlock() override
    {
        locked = false;
        unlocks++;
    }
    int GetSize() override { return static_cast<int>(bytes.size()); }
    int GetStride() override { return stride; }

    std::string name;
    Graphics::BufferMode mode;
    std::vector<unsigned char> bytes;
    int stride;
    bool locked = false;
    int locks = 0;
    int unlocks = 0;
};

using BytesVertexBuffer = BytesBuffer<Graphics::VertexBuffer>;
using BytesIndexBuffer = BytesBuffer<Graphics::IndexBuffer>;

class ElementsLayout : public Graphics::InputLayout
{
public:
    // Copies the descriptors, so the caller's array need not outlive the call.
    ElementsLayout(const Graphics::InputElementDescriptor* e, int count) : elements(e, e + count) {}
    int GetElements(int capacity, Graphics::InputElementDescriptor* out) override
    {
        // Stops at the smaller of capacity and the stored count: with three elements and capacity
        // 2, it writes two and returns 2.
        int n = 0;
        for (; n < capacity && n < static_cast<int>(elements.size()); n++)
            out[n] = elements[static_cast<size_t>(n)];
        return n;
    }
    std::vector<Graphics::InputElementDescriptor> elements;
};

class BufferDevice : public FakeDevice
{
public:
    Graphics::VertexBuffer* CreateVertexBuffer(Graphics::BufferMode mode, int size, int stride) override
    {
        // The number is the list's size before the push, so "vb0" is vertexBuffers[0].
        auto* b = new BytesVertexBuffer("vb" + std::to_string(vertexBuffers.size()), mode, size, stride);
        vertexBuffers.push_back(b);
        return b;
    }
    Graphics::IndexBuffer* CreateIndexBuffer(Graphics::BufferMode mode, int size, int indexSize) override
    {
        auto* b = new BytesIndexBuffer("ib" + std::to_string(indexBuffers.size()), mode, size, indexSize);
        indexBuffers.push_back(b);
        return b;
    }
    Graphics::InputLayout* CreateInputLayout(const Graphics::InputElementDescriptor* elements,
                                             int count) override
    {
        auto* l = new ElementsLayout(elements, count);
        layouts.push_back(l);
        return l;
    }

    void SetInputLayout(Graphics::InputLayout*) override { calls.push_back("SetInputLayout"); }
    void SetVertexBuffer(int slot, Graphics::VertexBuffer* b) override
    {
        // The cast is unchecked: b must be a non-null buffer made by CreateVertexBuffer.
        calls.push_back("SetVertexBuffer(" + std::to_string(slot) + ", " +
                        static_cast<BytesVertexBuffer*>(b)->name + ")");
    }
    void SetIndexBuffer(Graphics::IndexBuffer* b) override
    {
        // Unbinding with null is recorded as "SetIndexBuffer(null)".
        calls.push_back("SetIndexBuffer(" + (b ? static_cast<BytesIndexBuffer*>(b)->name : "null") + ")");
    }
    void SetPrimitiveType(Graphics::PrimitiveType type) override
    {
        calls.push_back("SetPrimitiveType(" + std::to_string(type) + ")");
    }
    void DrawIndexed(int start, int count, int first, int end) override
    {
        calls.push_back("DrawIndexed(" + std::to_string(start) + ", " + std::to_string(count) + ", " +
                        std::to_string(first) + ", " + std::to_string(end) + ")");
    }

    // Made by this device, not owned: the objects belong to whoever received them.
    std::vector<BytesVertexBuffer*> vertexBuffers;
    std::vector<BytesIndexBuffer*> indexBuffers;
    std::vector<ElementsLayout*> layouts;
};

} // namespace Testing
