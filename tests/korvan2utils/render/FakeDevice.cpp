// The recording graphics device of the render tests.
#include "FakeDevice.h"

#include "korvan/core/Exception.h"

#include <cstring>
#include <sstream>

namespace Testing
{

namespace
{
// Turns the calls of the render layer into lines of text and a few remembered values that a test
// can compare. A creation call first gives failNext the chance to throw, then returns a numbered
// object or, for state objects, the one cached for that descriptor. Surfaces, textures and vertex
// buffers write their own later calls into the same record through a pointer to the device, which
// therefore has to outlive them. Setters put an object's name in the record by casting the
// interface pointer down, so the objects passed in must be the fakes of this device. Take hands
// the record over and starts an empty one.
std::string NameOf(Graphics::Surface* surface)
{
    if (surface == nullptr)
        return "null";
    return static_cast<FakeSurface*>(surface)->name;
}

std::string RectText(const Math::Rect& r)
{
    // A stream prints whole numbers without decimals, as in "0 0 800 600", even when they are
    // floats; std::to_string would write a float 800 as "800.000000".
    std::ostringstream text;
    text << r.left << " " << r.top << " " << r.right << " " << r.bottom;
    return text.str();
}

// One object per descriptor, kept by the device; the caller gets a reference of its own.
template <class Map, class Object>
Object* Cached(Map& map, const typename Map::key_type& descriptor, const std::string& name)
{
    // The name matters only on a miss. When the descriptor is already known, the existing object
    // is returned under its first name.
    auto found = map.find(descriptor);
    if (found == map.end())
        found = map.emplace(descriptor, new Object(descriptor, name)).first;
    // A new object starts with one reference, which belongs to the map; this adds the caller's, so
    // a first request leaves a count of 2. Without it the caller's Release would destroy an object
    // that the map still points to.
    found->second->AddRef();
    return found->second;
}

// Gives up the device's own reference on each object; one that a caller still holds lives on.
// Clearing the map afterwards leaves no pointers to destroyed objects in it.
template <class Map> void ReleaseAll(Map& map)
{
    for (auto& entry : map)
        entry.second->Release();
    map.clear();
}
} // namespace

FakeSurface::FakeSurface(FakeDevice* device, std::string name, int width, int height)
    : device(device), name(std::move(name)), width(width), height(height)
{
    device->liveResources++;
}

FakeSurface::~FakeSurface()
{
    // The destructor writes to the device, so a surface must be gone before its device is.
    device->liveResources--;
}

// No pixels move; the call only leaves a line such as "Copy(s2 <- s1, 0 0 8 8, 0 0 4 4, 1)", with
// the filter as its number and a null source as "null".
void FakeSurface::Copy(Graphics::Surface* source, Math::Rect sourceRect, Math::Rect destRect,
                       Graphics::FilterMode filter)
{
    device->calls.push_back("Copy(" + name + " <- " + NameOf(source) + ", " + RectText(sourceRect) + ", " +
                            RectText(destRect) + ", " + std::to_string(filter) + ")");
}

// The name is copied here and not moved, because the initializer of level0 reads the parameter
// again after the member was set. Texture t1 gets the surface t1.0, and since both count
// themselves, one texture adds 2 to liveResources.
FakeTexture2D::FakeTexture2D(FakeDevice* device, std::string name, int width, int height,
                             Graphics::PixelFormat format)
    : device(device), name(name), width(width), height(height), format(format),
      level0(new FakeSurface(device, name + ".0", width, height))
{
    device->liveResources++;
}

FakeTexture2D::~FakeTexture2D()
{
    // Drops the texture's reference on its surface. If someone else still holds the surface, it
    // stays alive and stays counted in liveResources.
    level0->Release();
    device->liveResources--;
}

void FakeTexture2D::GenerateMips()
{
    device->calls.push_back("GenerateMips(" + name + ")");
}

// The bytes start as zeros. Vertex buffers are not counted in liveResources.
FakeVertexBuffer::FakeVertexBuffer(FakeDevice* device, std::string name, Graphics::BufferMode mode, int size,
                                   int stride)
    : device(device), name(std::move(name)), mode(mode), stride(stride), bytes(static_cast<size_t>(size))
{
}

void FakeVertexBuffer::SetData(const void* data, int start, int count)
{
    // The line is recorded before the range check, so a rejected write appears in the record too.
    device->calls.push_back("SetData(" + name + ", " + std::to_string(start) + ", " + std::to_string(count) +
                            ")");
    // A write may end exactly at the end of the buffer: with 36 bytes, start 24 and count 12 pass,
    // while count 13 throws and leaves the bytes unchanged.
    if (start < 0 || count < 0 || start + count > GetSize())
        throw Exception("SetData out of the buffer");
    std::memcpy(bytes.data() + start, data, static_cast<size_t>(count));
}

int FakeInputLayout::GetElements(int capacity, Graphics::InputElementDescriptor* out)
{
    // Copies as many elements as both the capacity and the layout allow and returns that number; a
    // capacity of 0 leaves the output untouched.
    int n = 0;
    for (; n < capacity && n < static_cast<int>(elements.size()); n++)
        out[n] = elements[n];
    return n;
}

void FakeParameter::SetTexture(Graphics::Texture* t, Graphics::SamplerState* s)
{
    // Record is called without values, so it also empties the floats left by an earlier setter.
    Record("Texture");
    texture = t;
    sampler = s;
}

void FakeParameter::Record(const char* kind, int n, const float* v, int floats)
{
    setCount++;
    setter = kind;
    count = n;
    // With the default arguments the range is empty, and assign then clears the old values. The
    // values after a setter are therefore those of that setter or none.
    values.assign(v, v + floats);
}

FakeProgram::~FakeProgram()
{
    for (auto& entry : parameters)
        entry.second->Release();
}

Graphics::Parameter* FakeProgram::GetParameter(String name)
{
    // Only requests through the interface count here; a test that inspects a parameter calls Param
    // directly and leaves the number alone.
    lookups++;
    return Param(name.GetCString());
}

FakeParameter* FakeProgram::Param(const std::string& name)
{
    auto found = parameters.find(name);
    // A name that was not declared gets a parameter as well, but one whose IsValid is false. Later
    // requests return the same object, so what was set on it is still there.
    if (found == parameters.end())
        found = parameters.emplace(name, new FakeParameter(name, declared.count(name) > 0)).first;
    return found->second;
}

FakeDevice::FakeDevice() {}

FakeDevice::~FakeDevice()
{
    ReleaseAll(samplers);
    ReleaseAll(blends);
    ReleaseAll(depthStencils);
    ReleaseAll(rasterizers);
}

std::vector<std::string> FakeDevice::Take()
{
    // The swap moves the lines out and leaves the record empty in one step, without copying the
    // strings.
    std::vector<std::string> taken;
    taken.swap(calls);
    return taken;
}

void FakeDevice::MaybeFail(const std::string& call)
{
    if (failNext == call)
    {
        // The name is cleared before the throw, so the failure happens once and a repeated call
        // succeeds. Besides the creation calls, Clear and SetRenderTargets ask here too.
        failNext.clear();
        throw Exception(String(call.c_str()) + " failed");
    }
}

void FakeDevice::Clear(int flags, float r, float g, float b, float a, float depth, int stencil)
{
    std::ostringstream text;
    text << "Clear(" << flags << ", " << r << " " << g << " " << b << " " << a << ", " << depth << ", "
         << stencil << ")";
    calls.push_back(text.str());
    // Comes after the recording, so a failing Clear still leaves its line, unlike a failing
    // creation.
    MaybeFail("Clear");
}

Graphics::Surface* FakeDevice::CreateSurface(int width, int height, Graphics::PixelFormat format,
                                             int multisamples)
{
    // Comes first, so a failed creation uses up no number, records nothing and leaves no object
    // behind.
    MaybeFail("CreateSurface");
    std::string name = "s" + std::to_string(nextName++);
    calls.push_back("CreateSurface(" + std::to_string(width) + "x" + std::to_string(height) + ", format " +
                    std::to_string(format) + ", samples " + std::to_string(multisamples) + ") " + name);
    return new FakeSurface(this, name, width, height);
}

Graphics::Texture2D* FakeDevice::CreateTexture2D(int width, int height, Graphics::PixelFormat format,
                                                 bool renderable)
{
    MaybeFail("CreateTexture2D");
    std::string name = "t" + std::to_string(nextName++);
    // A renderable texture reads, for example, "CreateTexture2D(64x32, format 1, renderable) t1";
    // for others that word is missing.
    calls.push_back("CreateTexture2D(" + std::to_string(width) + "x" + std::to_string(height) + ", format " +
                    std::to_string(format) + (renderable ? ", renderable) " : ") ") + name);
    return new FakeTexture2D(this, name, width, height, format);
}

Graphics::VertexBuffer* FakeDevice::CreateVertexBuffer(Graphics::BufferMode mode, int size, int stride)
{
    MaybeFail("CreateVertexBuffer");
    std::string name = "vb" + std::to_string(nextName++);
    calls.push_back("CreateVertexBuffer(mode " + std::to_string(mode) + ", " + std::to_string(size) + ", " +
                    std::to_string(stride) + ") " + name);
    return new FakeVertexBuffer(this, name, mode, size, stride);
}

Graphics::InputLayout* FakeDevice::CreateInputLayout(const Graphics::InputElementDescriptor* elements,
                                                     int count)
{
    MaybeFail("CreateInputLayout");
    std::string name = "layout" + std::to_string(nextName++);
    calls.push_back("CreateInputLayout(" + std::to_string(count) + ") " + name);
    // The record has just the number of elements; the elements themselves are copied into the
    // layout, where a test can read them.
    return new FakeInputLayout(name, elements, count);
}

Graphics::BlendState* FakeDevice::CreateBlendState(const Graphics::BlendStateDescriptor& descriptor)
{
    MaybeFail("CreateBlendState");
    // The size of the map before insertion numbers a new object, so the first is blend0 and the
    // second distinct descriptor gives blend1. Creating state objects adds no line to the record.
    return Cached<decltype(blends), FakeBlendState>(blends, descriptor,
                                                    "blend" + std::to_string(blends.size()));
}

Graphics::DepthStencilState*
FakeDevice::CreateDepthStencilState(const Graphics::DepthStencilStateDescriptor& descriptor)
{
    MaybeFail("CreateDepthStencilState");
    return Cached<decltype(depthStencils), FakeDepthStencilState>(
        depthStencils, descriptor, "depth" + std::to_string(depthStencils.size()));
}

Graphics::RasterizerState*
FakeDevice::CreateRasterizerState(const Graphics::RasterizerStateDescriptor& descriptor)
{
    MaybeFail("CreateRasterizerState");
    return Cached<decltype(rasterizers), FakeRasterizerState>(rasterizers, descriptor,
                                                              "raster" + std::to_string(rasterizers.size()));
}

Graphics::SamplerState* FakeDevice::CreateSamplerState(const Graphics::SamplerStateDescriptor& descriptor)
{
    MaybeFail("CreateSamplerState");
    // Equal descriptors give back the same pointer, and each request adds a reference that the
    // caller has to release.
    return Cached<decltype(samplers), FakeSamplerState>(samplers, descriptor,
                                                        "sampler" + std::to_string(samplers.size()));
}

void FakeDevice::SetBlendState(Graphics::BlendState* state)
{
    blendState = state;
    // The name is read from the object without a null check, so a state object must be given,
    // while the layout and buffer setters below also take null.
    calls.push_back("SetBlendState(" + static_cast<FakeBlendState*>(state)->name + ")");
}

void FakeDevice::SetDepthStencilState(Graphics::DepthStencilState* state)
{
    depthStencilState = state;
    calls.push_back("SetDepthStencilState(" + static_cast<FakeDepthStencilState*>(state)->name + ")");
}

void FakeDevice::SetRasterizerState(Graphics::RasterizerState* state)
{
    rasterizerState = state;
    calls.push_back("SetRasterizerState(" + static_cast<FakeRasterizerState*>(state)->name + ")");
}

void FakeDevice::SetInputLayout(Graphics::InputLayout* layout)
{
    inputLayout = layout;
    calls.push_back("SetInputLayout(" + (layout ? static_cast<FakeInputLayout*>(layout)->name : "null") +
                    ")");
}

void FakeDevice::SetVertexBuffer(int slot, Graphics::VertexBuffer* buffer)
{
    // Only slot 0 is remembered for GetVertexBuffer; other slots are seen just in the record.
    if (slot == 0)
        vertexBuffer = buffer;
    calls.push_back("SetVertexBuffer(" + std::to_string(slot) + ", " +
                    (buffer ? static_cast<FakeVertexBuffer*>(buffer)->name : "null") + ")");
}

void FakeDevice::SetPrimitiveType(Graphics::PrimitiveType type)
{
    primitiveType = type;
    calls.push_back("SetPrimitiveType(" + std::to_string(type) + ")");
}

void FakeDevice::Draw(int start, int count)
{
    calls.push_back("Draw(" + std::to_string(start) + ", " + std::to_string(count) + ")");
}

void FakeDevice::SetProgram(Graphics::Program* p)
{
    program = p;
    calls.push_back("SetProgram");
}

void FakeDevice::SetRenderTargets(int count, Graphics::Surface** targets, Graphics::Surface* depthStencil)
{
    // Failing here leaves both the record and renderTargetCount as they were.
    MaybeFail("SetRenderTargets");
    std::string text = "SetRenderTargets(" + std::to_string(count);
    for (int i = 0; i < count; i++)
        text += ", " + NameOf(targets[i]);
    // The depth part is left out only when nothing at all is bound, giving "SetRenderTargets(0)".
    // One target without depth reads "SetRenderTargets(1, s1, depth null)".
    if (count > 0 || depthStencil != nullptr)
        text += ", depth " + NameOf(depthStencil);
    calls.push_back(text + ")");
    renderTargetCount = count;
}

int FakeDevice::GetViewports(int capacity, Math::Rect* out)
{
    // Without room for an entry nothing is written and the count is 0; otherwise the single
    // viewport field is the whole answer.
    if (capacity <= 0)
        return 0;
    out[0] = viewport;
    return 1;
}

} // namespace Testing
