// Vertex and index buffers and surfaces of the Direct3D 9 backend: creation by mode, lock flags, copies and
// the stretching copy between surfaces.
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/graphics/d3d9/D3D9IndexBuffer.h"
#include "korvan/graphics/d3d9/D3D9Surface.h"
#include "korvan/graphics/d3d9/D3D9VertexBuffer.h"
#include "tests/korvan/graphics/d3d9/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Korvan;
using namespace Korvan::Graphics;
using Strings = std::vector<std::string>;

namespace
{
// Checks the text character by character as well as the code, since several failures share a code
// and differ only in their message.
void ExpectError(const Exception& e, const char* message, int code)
{
    EXPECT_STREQ(message, e.GetMessage().GetCString());
    EXPECT_EQ(code, e.GetCode());
}
} // namespace

TEST(BufferSurfaceTest, ModesChooseUsageAndPoolAndLockFlags)
{
    struct Case
    {
        BufferMode mode;
        // The recorded arguments are the length, usage, vertex format and pool, in Direct3D's
        // order. Pool 1 is the managed pool and 0 the default one.
        const char* create;
        // The recorded lock shows offset, size and flags. 16 is the read-only flag and 8192 the
        // discard flag, so a volatile buffer locked for reading gives 8192 + 16 = 8208.
        const char* readLock;
        const char* writeLock;
    };
    const Case cases[] = {
        {BufferModeStatic, "CreateVertexBuffer 64 0 0 1", "vb Lock 8 4 16", "vb Lock 0 4 0"},
        {BufferModeDynamic, "CreateVertexBuffer 64 0 0 1", "vb Lock 8 4 16", "vb Lock 0 4 0"},
        // Dynamic and write-only in the default pool, discarding on every lock, reads included.
        {BufferModeVolatile, "CreateVertexBuffer 64 520 0 0", "vb Lock 8 4 8208", "vb Lock 0 4 8192"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // A new device for each case starts with an empty record, so the whole list can be
        // compared. It is declared before the buffer and so outlives it.
        Testing::RecordingDevice device;
        Managed<D3D9VertexBuffer> buffer(new D3D9VertexBuffer(&device, c.mode, 64, 16));
        EXPECT_EQ(64, buffer->GetSize());
        EXPECT_EQ(16, buffer->GetStride());
        buffer->Lock(LockModeRead, 8, 4);
        buffer->Unlock();
        buffer->Lock(LockModeReadWrite, 0, 4);
        EXPECT_EQ((Strings{c.create, c.readLock, "vb Unlock", c.writeLock}), device.calls);
    }
}

TEST(BufferSurfaceTest, IndexBuffersChooseTheirFormatAndRefuseUnknownModes)
{
    Testing::RecordingDevice device;
    {
        // The last argument is the index size in bytes, and it selects the format: 2 gives 101,
        // the 16-bit index format, and 4 gives 102, the 32-bit one. The usage 520 of the volatile
        // buffer is 512 for dynamic plus 8 for write-only.
        Managed<D3D9IndexBuffer> sixteen(new D3D9IndexBuffer(&device, BufferModeStatic, 1200, 2));
        Managed<D3D9IndexBuffer> thirtyTwo(new D3D9IndexBuffer(&device, BufferModeVolatile, 400, 4));
        EXPECT_EQ(2, sixteen->GetStride());
        EXPECT_EQ(1200, sixteen->GetSize());
        EXPECT_EQ((Strings{"CreateIndexBuffer 1200 0 101 1", "CreateIndexBuffer 400 520 102 0"}),
                  device.calls);
    }
    EXPECT_EQ(2, device.liveObjects); // both released
    // Emptied so that the check at the end sees just the calls of the refused constructor.
    device.calls.clear();
    try
    {
        D3D9IndexBuffer b(&device, static_cast<BufferMode>(3), 1200, 2);
        ADD_FAILURE();
    }
    catch (const Exception& e)
    {
        ExpectError(e, "Invalid buffer mode enum", 4);
    }
    EXPECT_TRUE(device.calls.empty()); // refused before anything is created
}

TEST(BufferSurfaceTest, FailuresCarryTheirMessages)
{
    Testing::RecordingDevice device;
    // Failures are keyed by the recorded call name. The two results differ, yet both constructors
    // report code 0 with their own message, so the Direct3D result does not show in the code.
    device.failures["CreateVertexBuffer"] = D3DERR_OUTOFVIDEOMEMORY;
    device.failures["CreateIndexBuffer"] = D3DERR_INVALIDCALL;
    try
    {
        D3D9VertexBuffer b(&device, BufferModeStatic, 16, 4);
        ADD_FAILURE();
    }
    catch (const Exception& e)
    {
        ExpectError(e, "Error creating vertex buffer", 0);
    }
    try
    {
        D3D9IndexBuffer b(&device, BufferModeStatic, 16, 2);
        ADD_FAILURE();
    }
    catch (const Exception& e)
    {
        ExpectError(e, "Error creating index buffer", 0);
    }
    // The buffers for the lock checks must be created successfully first, so the creation failures
    // are removed here and the lock failures are set only afterwards.
    device.failures.clear();
    Managed<D3D9VertexBuffer> vb(new D3D9VertexBuffer(&device, BufferModeStatic, 16, 4));
    Managed<D3D9IndexBuffer> ib(new D3D9IndexBuffer(&device, BufferModeStatic, 16, 2));
    device.failures["vb Lock"] = E_FAIL;
    device.failures["ib Lock"] = E_FAIL;
    try
    {
        vb->Lock(LockModeWrite, 0, 4);
        ADD_FAILURE();
    }
    catch (const Exception& e)
    {
        ExpectError(e, "Error locking vertex buffer", 0);
    }
    try
    {
        // SetData has no message of its own for this case: it locks the buffer first, so a refused
        // lock surfaces as the locking error.
        ib->SetData("ab", 0, 2);
        ADD_FAILURE();
    }
    catch (const Exception& e)
    {
        ExpectError(e, "Error locking index buffer", 0);
    }
}

TEST(BufferSurfaceTest, SetDataIsAWriteLockACopyAndAnUnlock)
{
    Testing::RecordingDevice device;
    Managed<D3D9VertexBuffer> buffer(new D3D9VertexBuffer(&device, BufferModeStatic, 16, 4));
    const unsigned char data[4] = {1, 2, 3, 4};
    buffer->SetData(data, 6, 4);
    // Compared before the read lock below, which would add a call to the record.
    EXPECT_EQ((Strings{"CreateVertexBuffer 16 0 0 1", "vb Lock 6 4 0", "vb Unlock"}), device.calls);
    unsigned char* bytes = static_cast<unsigned char*>(buffer->Lock(LockModeRead, 0, 16));
    // The data went in at offset 6, so the four bytes are expected at positions 6 to 9 of the
    // whole buffer.
    EXPECT_EQ(0, std::memcmp(bytes + 6, data, 4));
}

TEST(BufferSurfaceTest, CopyStretchesBetweenRenderableSurfacesOnly)
{
    Testing::RecordingDevice device;
    IDirect3DSurface9* a;
    IDirect3DSurface9* b;
    IDirect3DSurface9* c;
    device.CreateRenderTarget(64, 32, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &a, nullptr);
    device.CreateRenderTarget(16, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &b, nullptr);
    device.CreateRenderTarget(16, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &c, nullptr);
    // The last argument says whether the surface counts as renderable. All three wrap render
    // targets, so plain is refused for this flag and not for the kind of its Direct3D surface.
    Managed<D3D9Surface> source(new D3D9Surface(&device, a, true));
    Managed<D3D9Surface> dest(new D3D9Surface(&device, b, true));
    Managed<D3D9Surface> plain(new D3D9Surface(&device, c, false));
    // The constructor was given no size, so the width and height must come from the Direct3D
    // surface itself.
    EXPECT_EQ(64, source->GetWidth());
    EXPECT_EQ(32, source->GetHeight());
    device.calls.clear();

    // The source rectangle comes first, then the destination one. The 64 by 32 source shrinks to
    // 12 by 6, from 2,1 to 14,7, and the trailing 2 in the record is Direct3D's linear filter.
    dest->Copy(source.Get(), Math::Rect(0, 0, 64, 32), Math::Rect(2, 1, 14, 7), FilterModeLinear);
    EXPECT_EQ((Strings{"StretchRect target 0 0 64 32 target 2 1 14 7 2"}), device.calls);

    struct Case
    {
        D3D9Surface* dest;
        D3D9Surface* source;
        FilterMode filter;
        const char* message;
        int code;
    };
    // Code 3 stands for surfaces that do not qualify and code 4 for a bad filter. Filters are
    // tried above and below the accepted range, Anisotropic and -1, so both ends of the check are
    // covered.
    const Case cases[] = {
        {plain.Get(), source.Get(), FilterModeLinear,
         "Surface::Copy(): Source and destination surfaces must be renderable", 3},
        {dest.Get(), plain.Get(), FilterModeLinear,
         "Surface::Copy(): Source and destination surfaces must be renderable", 3},
        // The destination is tested first, before the filter.
        {plain.Get(), source.Get(), FilterModeAnisotropic,
         "Surface::Copy(): Source and destination surfaces must be renderable", 3},
        {dest.Get(), source.Get(), FilterModeAnisotropic, "Surface::Copy(): Illegal filter mode enum", 4},
        {dest.Get(), source.Get(), static_cast<FilterMode>(-1), "Surface::Copy(): Illegal filter mode enum",
         4},
    };
    // Starts an empty record, which must still be empty after the loop: a refused copy may not
    // reach StretchRect.
    device.calls.clear();
    for (const Case& k : cases)
    {
        try
        {
            k.dest->Copy(k.source, Math::Rect(0, 0, 1, 1), Math::Rect(0, 0, 1, 1), k.filter);
            ADD_FAILURE() << k.message;
        }
        catch (const Exception& e)
        {
            ExpectError(e, k.message, k.code);
        }
    }
    EXPECT_TRUE(device.calls.empty());
    device.failures["StretchRect"] = D3DERR_INVALIDCALL;
    try
    {
        // Surfaces and filter are valid here, so the copy passes its own checks and the failure
        // comes from StretchRect, reported with code 2.
        dest->Copy(source.Get(), Math::Rect(0, 0, 1, 1), Math::Rect(0, 0, 1, 1), FilterModePoint);
        ADD_FAILURE();
    }
    catch (const Exception& e)
    {
        ExpectError(e, "Surface::Copy(): Unable to perform the copy operation", 2);
    }
}
