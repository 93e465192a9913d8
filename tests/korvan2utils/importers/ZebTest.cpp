// The Zeb reader on the CPU device: every version, data type, remap, index type and sub-mesh list as the
// writer makes them, every refusal with its message and the stream position it leaves, cut files, and the
// service reading the proxy's shared stream from its first byte.
#include "korvan2utils/importers/Zeb.h"
#include "SceneFiles.h"
#include "korvan2utils/resources/FileOpener.h"

#include <gtest/gtest.h>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace KorvanTest;
using Authoring::ZebAttribute;
using Authoring::ZebGeometry;
using Authoring::ZebSubMesh;

namespace
{

typedef Resource<IO::Stream, ResourceTypeInputStream> StreamHandle;

// Wraps the raw stream in a handle and goes straight to the loader's static entry point, with no
// proxy or service involved. The result is a raw pointer, so callers put it in a Managed that
// releases it. They keep their own stream pointer to check where the reader stopped.
Geometry* LoadFrom(IO::Stream* stream, CpuDevice* device)
{
    return Loaders::Zeb::LoadGeometry(StreamHandle(stream), device);
}

// The default scale of 1 and bias of 0 are also what the reader is expected to report for
// attributes whose remap is not "scale_and_bias". The data must already be encoded to match type
// and components, since nothing here checks its length against them.
ZebAttribute Attribute(const char* semantic, const char* type, const char* remap, int components,
                       std::string data, float scale = 1, float bias = 0)
{
    ZebAttribute a;
    a.semantic = semantic;
    a.dataType = type;
    a.remap = remap;
    a.components = components;
    a.data = std::move(data);
    a.scale = scale;
    a.bias = bias;
    return a;
}

// The parameter is the six-character magic; the test derives the version number from it and picks
// its expectations by that number.
class ZebVersions : public ::testing::TestWithParam<const char*>
{
};

// Three vertices of float positions, int16 texture coordinates remapped by scale and bias, and normalised
// byte colours (version 100: positions only, 32-bit indices).
TEST_P(ZebVersions, ReadsEveryAttributeIndexAndSubMeshTheWriterWrote)
{
    const std::string magic = GetParam();
    const int version = Authoring::ZebVersion(magic);
    ZebGeometry g;
    g.magic = magic;
    g.vertexCount = 3;
    const std::string positions = Authoring::FloatData({0, 0, 0, 1, 0, 0, 0, 1, 0});
    // The values reach both ends of the int16 range, so clamping or a lost sign would show when
    // the buffer bytes are compared.
    const std::string uvs = Authoring::Int16Data({0, 0, 32767, 0, -32768, 7});
    const std::string colours = Authoring::Int8Data({1, 2, 3, 4, -1, -2, -3, -4, 9, 8, 7, 6});
    g.attributes.push_back(Attribute("POSITION", "float", "none", 3, positions));
    if (version > 100)
    {
        g.attributes.push_back(Attribute("TEXCOORD1", "int16", "scale_and_bias", 2, uvs, 2, -1));
        g.attributes.push_back(Attribute("K_COLOR", "byte", "normalize", 4, colours));
    }
    // This differs from the first sub-mesh's "triangles" on purpose: below version 200 the result
    // must be lines, which shows that the file-wide primitive was used and not the sub-mesh list.
    g.primitive = "lines";
    g.indexType = version == 101 ? "short" : "int";
    g.indices = {0, 1, 2, 2, 1, 0};
    // The fields run primitive, first index, end vertex, index count, first vertex, as the
    // expectations for the second entry show: 2, 3, 4, 1 is read back as first index 2, end vertex
    // 3, count 4, first vertex 1. That entry ends exactly at the limits, 2 + 4 = 6 indices and
    // vertex 3 of 3, which must be accepted. Its indices 2, 2, 1, 0 include vertex 0, below its
    // first vertex, and the file still has to load.
    g.subMeshes = {ZebSubMesh{"triangles", 0, 3, 3, 0}, ZebSubMesh{"lines", 2, 3, 4, 1}};

    // Declared outside the inner block so that it outlives the stream and geometry; the count of
    // live objects is read only after both are gone.
    CpuDevice device;
    {
        // The four extra bytes prove that the reader stops at the end of the geometry and does not
        // run on to the end of the stream.
        Managed<IO::Stream> stream(MakeStream(Authoring::WriteZeb(g) + "tail"));
        Managed<Geometry> geometry(LoadFrom(stream.Get(), &device));
        // Just after the geometry.
        EXPECT_EQ(stream->GetPosition(), stream->GetLength() - 4);

        const size_t attributes = g.attributes.size();
        ASSERT_EQ(geometry->GetVertexBufferCount(), static_cast<int>(attributes));
        EXPECT_EQ(geometry->GetVertexCount(), 3);
        const std::string data[] = {positions, uvs, colours};
        // Component count times component size: 3 x 4 for floats, 2 x 2 for int16 and 4 x 1 for
        // bytes. Version 100 has one attribute, so the loops use just the first entry of these
        // tables.
        const int strides[] = {12, 4, 4};
        for (size_t i = 0; i < attributes; i++)
        {
            auto* buffer = static_cast<CpuVertexBuffer*>(geometry->GetVertexBuffer(static_cast<int>(i)));
            // The bytes must be the written ones, unchanged: scale and bias are not applied to the
            // vertices but reported separately through GetScale and GetBias.
            EXPECT_EQ(BufferBytes(buffer), data[i]) << i;
            EXPECT_EQ(buffer->GetStride(), strides[i]) << i;
            EXPECT_EQ(buffer->mode, Graphics::BufferModeStatic);
        }
        auto* layout = static_cast<CpuLayout*>(geometry->GetInputLayout());
        ASSERT_EQ(layout->elements.size(), attributes);
        const Graphics::Semantic semantics[] = {Graphics::SemanticPosition, Graphics::SemanticTexcoord1,
                                                Graphics::SemanticColor};
        const Graphics::DataType types[] = {Graphics::DataTypeFloat32, Graphics::DataTypeInt16,
                                            Graphics::DataTypeInt8};
        const int components[] = {3, 2, 4};
        // Just the "normalize" remap sets this flag. The int16 coordinates stay unnormalised,
        // because their "scale_and_bias" remap works on the raw integers.
        const bool normalized[] = {false, false, true};
        for (size_t i = 0; i < attributes; i++)
        {
            const Graphics::InputElementDescriptor& e = layout->elements[i];
            EXPECT_EQ(e.semantic, semantics[i]) << i;
            // Each attribute has a vertex buffer and slot of its own, so the offset within a
            // vertex is 0 throughout; nothing is interleaved.
            EXPECT_EQ(e.slot, static_cast<int>(i));
            EXPECT_EQ(e.componentCount, components[i]);
            EXPECT_EQ(e.offset, 0);
            EXPECT_EQ(e.componentType, types[i]);
            EXPECT_EQ(e.normalized, normalized[i]);
        }
        // There is one scale and one bias per attribute, including those without a remap, so the
        // same index serves for the buffer, the layout element and the remap values.
        ASSERT_EQ(geometry->GetScaleCount(), static_cast<int>(attributes));
        ASSERT_EQ(geometry->GetBiasCount(), static_cast<int>(attributes));
        EXPECT_EQ(geometry->GetScale(0), 1.0f);
        EXPECT_EQ(geometry->GetBias(0), 0.0f);
        if (version > 100)
        {
            EXPECT_EQ(geometry->GetScale(1), 2.0f);
            EXPECT_EQ(geometry->GetBias(1), -1.0f);
            EXPECT_EQ(geometry->GetScale(2), 1.0f);
            EXPECT_EQ(geometry->GetBias(2), 0.0f);
        }

        auto* indices = static_cast<CpuIndexBuffer*>(geometry->GetIndexBuffer());
        // The index buffer keeps the width of the file, 12 bytes for six short indices and 24 for
        // six ints, while GetIndex returns plain ints for either width.
        const int indexSize = version == 101 ? 2 : 4;
        EXPECT_EQ(indices->GetStride(), indexSize);
        EXPECT_EQ(indices->GetSize(), 6 * indexSize);
        EXPECT_EQ(geometry->GetIndexCount(), 6);
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(geometry->GetIndex(i), static_cast<int>(g.indices[static_cast<size_t>(i)]));

        // Below version 200 the reader makes a single sub-mesh that spans all the indices and
        // vertices. From 200 on, the sub-meshes come from the list in the file.
        if (version < 200)
        {
            ASSERT_EQ(geometry->GetSubMeshCount(), 1);
            SubMesh s = geometry->GetSubMesh(0);
            EXPECT_EQ(s.firstIndex, 0);
            EXPECT_EQ(s.indexCount, 6);
            EXPECT_EQ(s.firstVertex, 0);
            EXPECT_EQ(s.endVertex, 3);
            EXPECT_EQ(s.primitiveType, Graphics::PrimitiveTypeLines);
        }
        else
        {
            ASSERT_EQ(geometry->GetSubMeshCount(), 2);
            SubMesh a = geometry->GetSubMesh(0), b = geometry->GetSubMesh(1);
            EXPECT_EQ(a.firstIndex, 0);
            EXPECT_EQ(a.indexCount, 3);
            EXPECT_EQ(a.firstVertex, 0);
            EXPECT_EQ(a.endVertex, 3);
            EXPECT_EQ(a.primitiveType, Graphics::PrimitiveTypeTriangles);
            EXPECT_EQ(b.firstIndex, 2);
            EXPECT_EQ(b.indexCount, 4);
            EXPECT_EQ(b.firstVertex, 1);
            EXPECT_EQ(b.endVertex, 3);
            EXPECT_EQ(b.primitiveType, Graphics::PrimitiveTypeLines);
        }
    }
    EXPECT_EQ(device.alive, 0);
}

INSTANTIATE_TEST_SUITE_P(AllMagics, ZebVersions, ::testing::Values("ZEB100", "ZEB101", "ZEB102", "ZEB200"));

TEST(Zeb, NamesOfTypesAndSemanticsResolveByTheirTables)
{
    struct Row
    {
        const char* semantic;
        const char* type;
        const char* indexType;
        Graphics::Semantic expectedSemantic;
        Graphics::DataType expectedType;
        // Bytes per component, from which the expected buffer size is worked out.
        int size;
        int indexSize;
    };
    // The pairs with and without the K_ prefix show that the prefix cannot simply be stripped:
    // TEXTANGENT is texture coordinate 4 but K_TEXTANGENT is the tangent, and the binormal names
    // split the same way. The rows also cover the synonyms short and int16, byte and int8, int and
    // int32.
    const Row rows[] = {
        {"TEXTANGENT", "short", "int16", Graphics::SemanticTexcoord4, Graphics::DataTypeInt16, 2, 2},
        {"K_TEXTANGENT", "int8", "int32", Graphics::SemanticTangent, Graphics::DataTypeInt8, 1, 4},
        {"TEXBINORMAL", "float", "short", Graphics::SemanticTexcoord5, Graphics::DataTypeFloat32, 4, 2},
        {"K_TEXBINORMAL", "byte", "int", Graphics::SemanticBinormal, Graphics::DataTypeInt8, 1, 4},
        {"TEXCOORD", "float", "int", Graphics::SemanticTexcoord0, Graphics::DataTypeFloat32, 4, 4},
        {"K_TEXCOORD7", "float", "int", Graphics::SemanticTexcoord7, Graphics::DataTypeFloat32, 4, 4},
        {"K_BLENDINDICES", "float", "int", Graphics::SemanticBlendIndices, Graphics::DataTypeFloat32, 4, 4},
        {"K_INSTANCE", "float", "int", Graphics::SemanticInstance, Graphics::DataTypeFloat32, 4, 4},
        {"NORMAL", "float", "int", Graphics::SemanticNormal, Graphics::DataTypeFloat32, 4, 4},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.semantic);
        ZebGeometry g = Quad();
        // Four vertices of two components each, so a short attribute takes 4 x 2 x 2 = 16 bytes.
        // The fill value is arbitrary, because only the size of the buffer is checked.
        g.attributes[0] = Attribute(row.semantic, row.type, "none", 2, std::string(4 * 2 * row.size, '\1'));
        g.indexType = row.indexType;
        CpuDevice device;
        Managed<IO::Stream> stream(MakeStream(Authoring::WriteZeb(g)));
        Managed<Geometry> geometry(LoadFrom(stream.Get(), &device));
        auto* layout = static_cast<CpuLayout*>(geometry->GetInputLayout());
        EXPECT_EQ(layout->elements[0].semantic, row.expectedSemantic);
        EXPECT_EQ(layout->elements[0].componentType, row.expectedType);
        EXPECT_EQ(geometry->GetVertexBuffer(0)->GetSize(), 4 * 2 * row.size);
        EXPECT_EQ(geometry->GetIndexBuffer()->GetStride(), row.indexSize);
    }
}

// The geometry starts after three bytes of something else, so "put back" is told apart from "rewound".
TEST(Zeb, RefusalsHaveTheirMessagesAndLeaveTheStreamWhereThePartSays)
{
    struct Row
    {
        const char* what;
        std::function<std::string()> bytes;
        std::string message;
        // True when the refusal must return the stream to where the geometry began, false when it
        // must leave it somewhere after that point.
        bool putBack;
    };
    // Turns a change to the quad into a function that writes the changed file. The inner lambda
    // captures the change by copy because it outlives this call, and it builds a new quad each
    // time, so one row's damage cannot reach another.
    auto with = [](std::function<void(ZebGeometry&)> change)
    {
        return [change]()
        {
            ZebGeometry g = Quad();
            change(g);
            return Authoring::WriteZeb(g);
        };
    };
    // Shared by the rows whose sizes or lengths are negative, overflow or reach past the end of
    // the data; the reader gives the same message for vertex data as for strings.
    const std::string sizeFailure = "Reached end of stream before string was terminated";
    // An unsupported magic, remap, data type or index type puts the stream back; the other
    // refusals do not. The hand-made headers pass explicit lengths because their bytes include
    // zeros, which would end a C string early. Their integers are little-endian: the second one is
    // the attribute count, 0x11 or 17 in the last row, and the third is the semantic's length, -1
    // in one row and 0x10000000 in another.
    const std::vector<Row> rows = {
        {"unknown magic", [] { return std::string("ZEB300") + std::string(40, '\0'); }, "Unsupported Format",
         true},
        {"under six bytes", [] { return std::string("ZEB2"); }, "Unsupported Format", true},
        {"empty", [] { return std::string(); }, "Unsupported Format", true},
        {"remap", with([](ZebGeometry& g) { g.attributes[0].remap = "stretch"; }),
         "Unsupported Remap Type: stretch", true},
        {"data type", with([](ZebGeometry& g) { g.attributes[0].dataType = "double"; }),
         "Unsupported Data Type: double", true},
        {"index type", with([](ZebGeometry& g) { g.indexType = "int64"; }), "Unsupported Index Type: int64",
         true},
        {"semantic case", with([](ZebGeometry& g) { g.attributes[0].semantic = "position"; }),
         "ZEBLoader: unsupported semantic enum", false},
        {"primitive", with([](ZebGeometry& g) { g.subMeshes[0].primitive = "points"; }),
         "Unsupported Primitive Type: points", false},
        {"primitive of version 101",
         with(
             [](ZebGeometry& g)
             {
                 // Version 101 takes its primitive from the geometry itself, so this row reaches
                 // the same refusal by a different field than the sub-mesh row above.
                 g.magic = "ZEB101";
                 g.primitive = "strip";
             }),
         "Unsupported Primitive Type: strip", false},
        {"index at vertex count", with([](ZebGeometry& g) { g.indices[4] = 4; }),
         "ZEBLoader: index out of range", false},
        {"16-bit index past the vertices",
         with(
             [](ZebGeometry& g)
             {
                 g.indexType = "short";
                 // The largest 16-bit value is refused like other indices at or above the vertex
                 // count; it is not taken as a primitive restart marker.
                 g.indices[0] = 65535;
             }),
         "ZEBLoader: index out of range", false},
        {"sub-mesh past the indices", with([](ZebGeometry& g) { g.subMeshes[0].indexCount = 7; }),
         "ZEBLoader: sub-mesh out of range", false},
        {"sub-mesh of negative first index", with([](ZebGeometry& g) { g.subMeshes[0].firstIndex = -1; }),
         "ZEBLoader: sub-mesh out of range", false},
        {"sub-mesh start and count overflowing",
         with(
             [](ZebGeometry& g)
             {
                 g.subMeshes[0].firstIndex = 2;
                 // In 32 bits 2 + 0x7fffffff wraps to a negative number, which would pass a plain
                 // "end <= index count" test. The range check has to hold without relying on that
                 // sum.
                 g.subMeshes[0].indexCount = 0x7fffffff;
             }),
         "ZEBLoader: sub-mesh out of range", false},
        {"sub-mesh past the vertices", with([](ZebGeometry& g) { g.subMeshes[0].endVertex = 5; }),
         "ZEBLoader: sub-mesh out of range", false},
        {"sub-mesh of negative first vertex", with([](ZebGeometry& g) { g.subMeshes[0].firstVertex = -2; }),
         "ZEBLoader: sub-mesh out of range", false},
        {"sub-mesh ending before it starts",
         with(
             [](ZebGeometry& g)
             {
                 // Both values lie within the quad's four vertices, so only a comparison of start
                 // with end can refuse this one.
                 g.subMeshes[0].firstVertex = 3;
                 g.subMeshes[0].endVertex = 2;
             }),
         "ZEBLoader: sub-mesh out of range", false},
        {"negative vertex count", with([](ZebGeometry& g) { g.vertexCount = -4; }), sizeFailure, false},
        {"negative components", with([](ZebGeometry& g) { g.attributes[0].components = -3; }), sizeFailure,
         false},
        {"data past the end", with([](ZebGeometry& g) { g.vertexCount = 400; }), sizeFailure, false},
        {"size overflowing int",
         with(
             [](ZebGeometry& g)
             {
                 // 0x40000000 x 4 is 2^32, which is 0 when cut to 32 bits. A size worked out in
                 // int would look like an empty buffer and let the file through.
                 g.vertexCount = 0x40000000;
                 g.attributes[0].components = 4;
             }),
         sizeFailure, false},
        {"stride overflowing int", with([](ZebGeometry& g) { g.attributes[0].components = 0x40000000; }),
         sizeFailure, false},
        {"size overflowing 64 bits",
         with(
             [](ZebGeometry& g)
             {
                 // The product of the two is close to 2^62, so a component size of four bytes
                 // takes it beyond the signed 64-bit range. Widening to 64 bits is therefore not
                 // enough on its own.
                 g.vertexCount = 0x7fffffff;
                 g.attributes[0].components = 0x7fffffff;
             }),
         sizeFailure, false},
        {"negative semantic length",
         [] { return std::string("ZEB200") + std::string("\4\0\0\0\1\0\0\0\xff\xff\xff\xff", 12); },
         sizeFailure, false},
        {"semantic length past the end",
         [] { return std::string("ZEB200") + std::string("\4\0\0\0\1\0\0\0\0\0\0\x10", 12) + "POS"; },
         sizeFailure, false},
        {"too many attributes", [] { return std::string("ZEB200") + std::string("\4\0\0\0\x11\0\0\0", 8); },
         "ZEBLoader: too many attributes", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // A new device for each row, so that a leaked object is reported under the row that caused
        // it.
        CpuDevice device;
        const std::string bytes = "abc" + row.bytes();
        Managed<IO::Stream> stream(MakeStream(bytes));
        stream->Seek(IO::SeekOriginBegin, 3);
        try
        {
            Managed<Geometry> geometry(LoadFrom(stream.Get(), &device));
            // Reached only if the load returned; the Managed above still releases the geometry
            // when the block ends.
            ADD_FAILURE() << "loaded";
        }
        catch (Exception& e)
        {
            EXPECT_EQ(std::string(e.GetMessage().GetCString()), row.message);
        }
        if (row.putBack)
            EXPECT_EQ(stream->GetPosition(), 3);
        else
            EXPECT_GT(stream->GetPosition(), 3);
        // Some refusals come late, such as a bad index or sub-mesh, and whatever the reader had
        // made on the device by then must have been released.
        EXPECT_EQ(device.alive, 0);
    }
}

TEST(Zeb, EveryPrefixOfAValidFileFailsAndLeavesNothing)
{
    for (const char* magic : {"ZEB100", "ZEB101", "ZEB200"})
    {
        ZebGeometry g = Quad(magic);
        // Version 100 gets a float attribute without a remap. The others get a "scale_and_bias"
        // one, so that the cuts also fall inside the scale and bias values. Both fit four
        // vertices: 4 x 1 floats or 4 x 2 shorts.
        if (Authoring::ZebVersion(magic) == 100)
            g.attributes.push_back(
                Attribute("TEXCOORD0", "float", "none", 1, Authoring::FloatData({1, 2, 3, 4})));
        else
            g.attributes.push_back(Attribute("TEXCOORD0", "short", "scale_and_bias", 2,
                                             Authoring::Int16Data({1, 2, 3, 4, 5, 6, 7, 8}), 3, 4));
        const std::string bytes = Authoring::WriteZeb(g);
        CpuDevice device;
        {
            // The whole file must load first; otherwise the prefixes could fail for a reason that
            // has nothing to do with the cut.
            Managed<IO::Stream> whole(MakeStream(bytes));
            Managed<Geometry> geometry(LoadFrom(whole.Get(), &device));
        }
        // Runs from the empty stream to one byte short of the full file, so every field and array
        // is cut at each of its bytes.
        for (size_t n = 0; n < bytes.size(); n++)
        {
            Managed<IO::Stream> stream(MakeStream(bytes.substr(0, n)));
            // The Managed matters if a prefix loads by mistake: the geometry is then released, and
            // the failure does not also upset the device count.
            EXPECT_THROW(Managed<Geometry>(LoadFrom(stream.Get(), &device)), Exception) << magic << " " << n;
        }
        EXPECT_EQ(device.alive, 0);
    }
}

TEST(Zeb, ServiceReadsTheSharedStreamFromItsFirstByteEachTime)
{
    ResourceProxy proxy;
    MemoryFileSystem* files = new MemoryFileSystem;
    files->files["quad.zeb"] = Authoring::WriteZeb(Quad());
    proxy.SetFileSystem(files);
    // The proxy holds its own reference after the set or add call, so the test drops the one from
    // new. The device and the opener are handed over in the same way.
    files->Release();
    CpuDevice* device = new CpuDevice;
    proxy.SetGraphicsDevice(device);
    device->Release();
    FileOpener* opener = new FileOpener;
    proxy.AddService(opener);
    opener->Release();
    // This reference is kept until the end of the test, because the loader is called directly as
    // well as through the proxy.
    Loaders::Zeb* zeb = new Loaders::Zeb;
    proxy.AddService(zeb);
    Array<ResourceType> types;
    zeb->GetSupportedTypes(&types);
    ASSERT_EQ(types.GetCount(), 1);
    EXPECT_EQ(types[0], ResourceTypeGeometry);
    EXPECT_EQ(std::string(zeb->GetName().GetCString()), "Korvan Geometry (Zeb) Loader");
    // A type that the service does not list gives null and not an exception, even though the path
    // exists.
    EXPECT_EQ(zeb->Load(ResourceTypeScene, "quad.zeb", &proxy), nullptr);

    // The stream stays cached at its end after the first geometry; the second load still reads it all.
    Managed<Object> first(zeb->Load(ResourceTypeGeometry, "quad.zeb", &proxy));
    Managed<Object> second(zeb->Load(ResourceTypeGeometry, "quad.zeb", &proxy));
    EXPECT_EQ(static_cast<Geometry*>(second.Get())->GetIndexCount(), 6);
    // This time the proxy is asked by type and path, which goes through the registered service and
    // not a direct call to Load.
    Resource<Geometry, ResourceTypeGeometry> cached(&proxy, "quad.zeb");
    EXPECT_EQ(cached.Get()->GetSubMeshCount(), 1);
    zeb->Release();
}

} // namespace
