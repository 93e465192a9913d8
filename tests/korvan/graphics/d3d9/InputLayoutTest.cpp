// Vertex declarations of Direct3D 9 input layouts, their element-type table and the semantic map.
#include "korvan/core/Exception.h"
#include "korvan/graphics/d3d9/D3D9InputLayout.h"
#include "korvan/graphics/d3d9/D3D9SemanticMap.h"
#include "tests/korvan/graphics/d3d9/RecordingDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Korvan;
using namespace Korvan::Graphics;

// Checks how vertex elements are turned into Direct3D 9 declarations and which exceptions come out
// when that cannot be done. The type conversion is called directly with a table of cases, while
// the layout tests hand a recording device to the constructor and compare the text it logs.
// Failures are injected by call name through the device's failures map. The device is declared
// ahead of the layouts that use it, so they are destroyed first and can still release their
// declarations.
TEST(InputLayoutTest, ElementTypesFollowDirect3DsTable)
{
    struct Case
    {
        DataType type;
        int components;
        bool normalized;
        int expected; // a D3DDECLTYPE, or -code for a refusal
        const char* message;
    };
    const char* int8 =
        "Unsupported data type or component count in input layout. Only 4-component Int8 elements "
        "are supported by DX9.";
    // Shared by the signed and unsigned 16-bit rows.
    const char* int16 =
        "Unsupported data type or component count in input layout. Only 2 or 4 component Int16 "
        "elements are supported by DX9.";
    const char* float32 =
        "Unsupported data type or component count in input layout. Only 1-4 component Float32 "
        "elements are supported by DX9.";
    // The rows also pin which check wins: two UInt16 components without normalization are refused
    // for the missing flag, one normalized component for the count. Float32 ignores the flag, so
    // three normalized components still give FLOAT3.
    const Case cases[] = {
        {DataTypeUInt8, 4, false, D3DDECLTYPE_UBYTE4, ""},
        {DataTypeUInt8, 4, true, D3DDECLTYPE_UBYTE4N, ""},
        {DataTypeUInt8, 3, true, -2, int8},
        {DataTypeInt16, 2, false, D3DDECLTYPE_SHORT2, ""},
        {DataTypeInt16, 4, true, D3DDECLTYPE_SHORT4N, ""},
        {DataTypeInt16, 3, false, -2, int16},
        {DataTypeUInt16, 2, false, -2, "Unsigned data types must be normalized in DX9"},
        {DataTypeUInt16, 2, true, D3DDECLTYPE_USHORT2N, ""},
        {DataTypeUInt16, 4, true, D3DDECLTYPE_USHORT4N, ""},
        {DataTypeUInt16, 1, true, -2, int16},
        {DataTypeFloat32, 1, false, D3DDECLTYPE_FLOAT1, ""},
        {DataTypeFloat32, 3, true, D3DDECLTYPE_FLOAT3, ""},
        {DataTypeFloat32, 5, false, -2, float32},
        {DataTypeFloat32, 0, false, -2, float32},
        {DataTypeInt8, 4, false, -4, "Unsupported data type enum by DX9"},
        {static_cast<DataType>(9), 4, false, -4, "Unsupported data type enum by DX9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + " x" + std::to_string(c.components));
        // Zero is a real result, since D3DDECLTYPE_FLOAT1 is 0, so refusals are the strictly
        // negative entries: -2 means error code 2.
        if (c.expected >= 0)
        {
            EXPECT_EQ(c.expected, D3D9InputLayout::ToD3DDeclType(c.type, c.components, c.normalized));
            continue;
        }
        try
        {
            D3D9InputLayout::ToD3DDeclType(c.type, c.components, c.normalized);
            // Reached when the refusal is missing. The failure is non-fatal, so the remaining rows
            // still run.
            ADD_FAILURE() << "accepted";
        }
        catch (const Exception& e)
        {
            EXPECT_STREQ(c.message, e.GetMessage().GetCString());
            EXPECT_EQ(-c.expected, e.GetCode());
        }
    }
}

TEST(InputLayoutTest, EveryElementIsATexcoordNumberedBySemantic)
{
    Testing::RecordingDevice device;
    // The arguments are semantic, stream, component count, byte offset, type and normalized flag.
    // Normal and color share offset 12 but lie in different streams.
    const InputElementDescriptor elements[] = {
        InputElementDescriptor(SemanticPosition, 0, 3, 0, DataTypeFloat32, false),
        InputElementDescriptor(SemanticNormal, 1, 3, 12, DataTypeFloat32, false),
        InputElementDescriptor(SemanticColor, 0, 4, 12, DataTypeUInt8, true),
        InputElementDescriptor(SemanticTexcoord1, 0, 2, 16, DataTypeFloat32, false),
        InputElementDescriptor(SemanticTexcoord7, 2, 4, 0, DataTypeInt16, true),
    };
    {
        D3D9InputLayout layout(&device, elements, 5);
        ASSERT_EQ(1u, device.calls.size());
        // {1 12 2 0 5 4} reads as stream 1, offset 12, FLOAT3, default method, usage 5 (TEXCOORD)
        // and index 4, the number expected for SemanticNormal. The end entry is D3DDECL_END with
        // stream 255 and type 17 (UNUSED).
        EXPECT_EQ("CreateVertexDeclaration {0 0 2 0 5 0} {1 12 2 0 5 4} {0 12 8 0 5 3} {0 16 1 0 5 9} "
                  "{2 0 10 0 5 15} end{255 0 17 0 0 0}",
                  device.calls[0]);

        // Filled with the last element so that an entry the call did not write still shows
        // Texcoord7.
        InputElementDescriptor out[5] = {elements[4], elements[4], elements[4], elements[4], elements[4]};
        EXPECT_EQ(2, layout.GetElements(2, out));
        EXPECT_EQ(SemanticPosition, out[0].semantic);
        EXPECT_EQ(SemanticNormal, out[1].semantic);
        EXPECT_EQ(12, out[1].offset);
        EXPECT_EQ(SemanticTexcoord7, out[2].semantic); // untouched
        // Asking for 8 must yield the 5 that exist; out has room for no more than those.
        EXPECT_EQ(5, layout.GetElements(8, out));
        EXPECT_EQ(SemanticTexcoord7, out[4].semantic);
        EXPECT_EQ(0, layout.GetElements(0, out));

        layout.Apply(&device);
        EXPECT_EQ("SetVertexDeclaration declaration", device.calls.back());
        // The entry stays in force until it is removed, so the call that just succeeded now
        // returns E_FAIL.
        device.failures["SetVertexDeclaration"] = E_FAIL;
        try
        {
            layout.Apply(&device);
            ADD_FAILURE();
        }
        catch (const Exception& e)
        {
            EXPECT_STREQ("Error setting vertex declaration", e.GetMessage().GetCString());
            // The exception carries code 0 rather than the HRESULT.
            EXPECT_EQ(0, e.GetCode());
        }
    }
    // The declaration goes with the layout.
    EXPECT_EQ(2, device.liveObjects); // the device's own two default surfaces
}

TEST(InputLayoutTest, RefusalsMakeNoDeclaration)
{
    Testing::RecordingDevice device;
    // The first element is valid on its own; the second has three UInt8 components, which the
    // conversion refuses.
    const InputElementDescriptor bad[] = {
        InputElementDescriptor(SemanticPosition, 0, 3, 0, DataTypeFloat32, false),
        InputElementDescriptor(SemanticColor, 0, 3, 12, DataTypeUInt8, true),
    };
    EXPECT_THROW(D3D9InputLayout(&device, bad, 2), Exception);
    // The whole array is converted before the device is asked for anything, so a good first
    // element leaves no trace.
    EXPECT_TRUE(device.calls.empty());

    device.failures["CreateVertexDeclaration"] = E_OUTOFMEMORY;
    try
    {
        // A count of 1 leaves out the bad element, so the constructor reaches the device and meets
        // the injected failure.
        D3D9InputLayout layout(&device, bad, 1);
        ADD_FAILURE();
    }
    catch (const Exception& e)
    {
        EXPECT_STREQ("Error creating input layout", e.GetMessage().GetCString());
        EXPECT_EQ(0, e.GetCode());
    }

    // With the failure still set, the 17-element case could throw for the wrong reason and the
    // 16-element layout could not be built.
    device.failures.clear();

    // The stored copies hold 16 elements: a larger layout is refused instead of overrunning them.
    std::vector<InputElementDescriptor> many(17, bad[0]);
    EXPECT_THROW(D3D9InputLayout(&device, many.data(), 17), Exception);
    // The limit is inclusive. The elements are identical, which the recording device does not
    // object to.
    D3D9InputLayout sixteen(&device, many.data(), 16);
    InputElementDescriptor out[16] = {bad[1], bad[1], bad[1], bad[1], bad[1], bad[1], bad[1], bad[1],
                                      bad[1], bad[1], bad[1], bad[1], bad[1], bad[1], bad[1], bad[1]};
    EXPECT_EQ(16, sixteen.GetElements(16, out));
}

TEST(InputLayoutTest, SemanticMapKeepsCopiesOfItsNames)
{
    String names[16];
    for (int i = 0; i < 16; ++i)
        names[i] = String("N") + String(i);
    names[7] = "";
    D3D9SemanticMap map(names);
    // Changed after construction: name 0 must still read N0, which fails if the map refers to the
    // caller's array.
    names[0] = "changed";
    EXPECT_STREQ("N0", map.GetName(0).GetCString());
    EXPECT_STREQ("N15", map.GetName(15).GetCString());
    EXPECT_EQ(0, map.GetName(7).GetLength());
}
