// COLLADA geometry: meshes as read (inputs, offsets, index tuples, sub-meshes) and as built on the CPU
// device.
#include "ColladaFixtures.h"

#include "korvan2utils/render/Geometry.h"

namespace KorvanTest
{
namespace
{

// Takes only what stands inside the mesh element. The error paths expected in this file follow
// from this nesting.
std::string Geometry(const std::string& mesh, const std::string& id = "g")
{
    return "<library_geometries><geometry id=\"" + id + "\"><mesh>" + mesh +
           "</mesh></geometry></library_geometries>";
}

// The mesh is reached through the parser's document, so the Parsed object must outlive the
// returned pointer. Meshes are counted in reading order.
const Mesh* ParsedMesh(const Parsed& parsed, int index = 0)
{
    return parsed.parser->GetDocument().meshes.GetValueAt(index);
}

// The unchecked cast requires a geometry built through ImportProxy, whose device makes CpuBuffer
// objects. Buffers are numbered in the order in which the inputs were read, not by semantic, so
// buffer 0 need not hold the positions.
std::vector<float> BufferFloats(Utils::Geometry* geometry, int buffer)
{
    auto* cpu = static_cast<CpuBuffer<Graphics::VertexBuffer>*>(geometry->GetVertexBuffer(buffer));
    std::vector<float> floats(cpu->bytes.size() / 4);
    // Copying the bytes avoids reading them through a float pointer, which their alignment and
    // type might not allow.
    std::memcpy(floats.data(), cpu->bytes.data(), floats.size() * 4);
    return floats;
}

TEST(COLLADAGeometry, EveryInputKeepsItsSourceAndOffset)
{
    std::unique_ptr<Parsed> parsed = Parse(Doc(QuadGeometry()));
    const Mesh* mesh = ParsedMesh(*parsed);
    ASSERT_EQ(mesh->GetAttributeCount(), 3);
    // One entry per attribute in each array. The semantics are position, normal and first texture
    // coordinate. The value counts are floats: four positions of 3 give 12, a single normal 3, and
    // four texture coordinates of 2 give 8.
    const int semantics[] = {0, 4, 8}, components[] = {3, 3, 2}, values[] = {12, 3, 8}, offsets[] = {0, 1, 2};
    for (int a = 0; a < 3; a++)
    {
        EXPECT_EQ(mesh->GetAttribute(a)->semantic, semantics[a]) << a;
        EXPECT_EQ(mesh->GetAttribute(a)->components, components[a]) << a;
        EXPECT_EQ(mesh->GetAttribute(a)->values.GetCount(), values[a]) << a;
        EXPECT_EQ(mesh->GetAttribute(a)->offset, offsets[a]) << a;
    }
    // The tuple length is the highest offset plus one, here 2 + 1.
    EXPECT_EQ(mesh->GetIndicesPrVertex(), 3);
    EXPECT_EQ(mesh->GetVertexCount(), 4);
    // The indices are still the raw tuples: 6 corners with 3 indices each.
    EXPECT_EQ(mesh->GetIndexCount(), 18);
    ASSERT_EQ(mesh->GetSubMeshCount(), 1);
    // Six corners, vertices 0 to 3.
    EXPECT_EQ(mesh->GetSubMesh(0), (SubMesh{0, 6, 0, 4, Graphics::PrimitiveTypeTriangles}));
}

// The parsed quad has 18 indices in tuples of three; the build has to turn them into one index per
// corner.
TEST(COLLADAGeometry, QuadBuildsIntoOneGeometry)
{
    ImportProxy proxy;
    Managed<Utils::Scene> scene(
        proxy.Build(Doc(QuadGeometry() + Scenes("<node><instance_geometry url=\"#quad\"/></node>"))));
    Utils::Geometry* geometry = scene->GetGeometry("quad").Get();
    // The six corners use only four different tuples, so two corners share existing vertices: four
    // vertices, six indices.
    EXPECT_EQ(geometry->GetVertexCount(), 4);
    EXPECT_EQ(geometry->GetIndexCount(), 6);
    EXPECT_EQ(BufferFloats(geometry, 0), (std::vector<float>{-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}));
    EXPECT_EQ(BufferFloats(geometry, 2), (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
    EXPECT_EQ(geometry->GetSubMesh(0), (SubMesh{0, 6, 0, 4, Graphics::PrimitiveTypeTriangles}));
}

TEST(COLLADAGeometry, AllInputsAtOffsetZeroDrawEveryCorner)
{
    // One index per vertex: the mesh is not converted, so its sub-mesh must count corners itself.
    const std::string mesh = Source("p", "-1 -1 0 1 -1 0 1 1 0 -1 1 0", 3, 4) +
                             Source("n", "0 0 1 0 0 1 0 0 1 0 0 1", 3, 4) +
                             "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/><input "
                             "semantic=\"NORMAL\" source=\"#n\"/></vertices><triangles count=\"2\"><input "
                             "semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>0 1 2 0 2 3</p></triangles>";
    std::unique_ptr<Parsed> parsed = Parse(Doc(Geometry(mesh)));
    // Position and normal both come through the VERTEX input and share its offset 0, so a tuple is
    // a single index.
    EXPECT_EQ(ParsedMesh(*parsed)->GetIndicesPrVertex(), 1);
    EXPECT_EQ(ParsedMesh(*parsed)->GetSubMesh(0), (SubMesh{0, 6, 0, 4, Graphics::PrimitiveTypeTriangles}));
    ImportProxy proxy;
    Managed<Utils::Scene> scene(
        proxy.Build(Doc(Geometry(mesh) + Scenes("<node><instance_geometry url=\"#g\"/></node>"))));
    Utils::Geometry* geometry = scene->GetGeometry("g").Get();
    EXPECT_EQ(geometry->GetSubMesh(0), (SubMesh{0, 6, 0, 4, Graphics::PrimitiveTypeTriangles}));
    // Four normals of three floats, as many as there are positions.
    EXPECT_EQ(BufferFloats(geometry, 1).size(), 12u);
}

TEST(COLLADAGeometry, InputsBeforeThePositionsStayWhole)
{
    // Six normals at their own offset, read before the four positions: none is cut to the vertex count.
    const std::string mesh =
        Source("p", "0 0 0 1 0 0 1 1 0 0 1 0", 3, 4) +
        Source("n", "0 0 1 0 1 0 1 0 0 0 0 -1 0 -1 0 -1 0 0", 3, 6) +
        "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>"
        "<triangles count=\"1\"><input semantic=\"NORMAL\" source=\"#n\" offset=\"1\"/>"
        "<input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>0 5 1 4 2 3</p></triangles>";
    std::unique_ptr<Parsed> parsed = Parse(Doc(Geometry(mesh)));
    // All 6 normals of 3 floats, though there are only 4 positions. The NORMAL input stands first
    // in the list and is therefore attribute 0.
    EXPECT_EQ(ParsedMesh(*parsed)->GetAttribute(0)->values.GetCount(), 18);
    ImportProxy proxy;
    Managed<Utils::Scene> scene(
        proxy.Build(Doc(Geometry(mesh) + Scenes("<node><instance_geometry url=\"#g\"/></node>"))));
    Utils::Geometry* geometry = scene->GetGeometry("g").Get();
    // The tuples are (0, 5), (1, 4) and (2, 3) with the normal's index second, so the built
    // normals are numbers 5, 4 and 3 of the source. The last one is 0 0 -1. Nine floats also show
    // that the fourth position, which no corner uses, adds no vertex.
    EXPECT_EQ(BufferFloats(geometry, 0), (std::vector<float>{-1, 0, 0, 0, -1, 0, 0, 0, -1}));
}

TEST(COLLADAGeometry, VerticesInputsTakeTheVertexOffset)
{
    // The tuples are (0, 0), (1, 1) and (0, 2), with the texture coordinate first. Index 2 is
    // valid for the three positions and normals but not for the two texture coordinates, so a
    // mix-up of the offsets would go out of range.
    const std::string mesh = Source("p", "0 0 0 1 0 0 1 1 0", 3, 3) + Source("n", "0 0 1 0 0 1 0 0 1", 3, 3) +
                             Source("t", "0 0 1 1", 2, 2) +
                             "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/><input "
                             "semantic=\"NORMAL\" source=\"#n\"/></vertices><triangles count=\"1\"><input "
                             "semantic=\"TEXCOORD\" source=\"#t\" offset=\"0\"/><input semantic=\"VERTEX\" "
                             "source=\"#v\" offset=\"1\"/><p>0 0 1 1 0 2</p></triangles>";
    std::unique_ptr<Parsed> parsed = Parse(Doc(Geometry(mesh)));
    const Mesh* read = ParsedMesh(*parsed);
    ASSERT_EQ(read->GetAttributeCount(), 3);
    // The VERTEX input is replaced at its own place by the inputs of the vertices element: texture
    // coordinate, then position, then normal.
    EXPECT_EQ(read->GetAttribute(1)->semantic, 0);
    EXPECT_EQ(read->GetAttribute(2)->semantic, 4);
    // The normal has no offset of its own in the vertices element and takes the 1 of the VERTEX
    // input.
    EXPECT_EQ(read->GetAttribute(2)->offset, 1);
    EXPECT_EQ(read->GetIndicesPrVertex(), 2);
}

TEST(COLLADAGeometry, Semantics)
{
    struct Case
    {
        const char* semantic;
        const char* set;
        // Whether the mesh counts its texture sets from 0 rather than from 1.
        bool fromZero;
        // The semantic's number, or -1 for an input that is not taken.
        int expected;
    };
    // Counted from one, set n gives 7 + n: "2" gives 9, "8" gives 15, and "0" and "9" fall
    // outside. Counted from zero it gives 8 + n, so "7" is the last. No set means the first
    // coordinate either way. A digit in the name wins over the set and counts from zero: TEXCOORD3
    // with set 5 gives 8 + 3 = 11. Names must match in case, and a second tangent set is not
    // taken.
    const Case cases[] = {
        {"POSITION", "", false, 0},     {"VERTEX", "", false, 0},      {"NORMAL", "", false, 4},
        {"COLOR", "", false, 3},        {"TEXCOORD", "", false, 8},    {"TEXCOORD", "2", false, 9},
        {"TEXCOORD", "1", false, 8},    {"TEXCOORD", "8", false, 15},  {"TEXCOORD", "9", false, -1},
        {"TEXCOORD", "0", false, -1},   {"TEXCOORD", "0", true, 8},    {"TEXCOORD", "1", true, 9},
        {"TEXCOORD", "7", true, 15},    {"TEXCOORD", "8", true, -1},   {"TEXCOORD", "", true, 8},
        {"TEXCOORD3", "5", false, 11},  {"TEXTANGENT", "", false, 5},  {"TEXTANGENT", "1", false, 5},
        {"TEXTANGENT", "2", false, -1}, {"TEXBINORMAL", "", false, 6}, {"UV", "", false, -1},
        {"normal", "", false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(C::Parser::getSemantic(c.semantic, c.set, c.fromZero), c.expected)
            << c.semantic << " set " << c.set << (c.fromZero ? " from 0" : "");
}

TEST(COLLADAGeometry, ASetZeroAnywhereInTheMeshCountsSetsFromZero)
{
    // The set 0 comes after set 1 here; set 1 is still the second texture coordinate.
    const std::string mesh = Source("p", "0 0 0 1 0 0 1 1 0", 3, 3) + Source("t", "0 0 1 1 0 1", 2, 3) +
                             "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>"
                             "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                             "<input semantic=\"TEXCOORD\" source=\"#t\" offset=\"0\" set=\"1\"/>"
                             "<input semantic=\"TEXCOORD\" source=\"#t\" offset=\"0\" set=\"00\"/>"
                             "<p>0 1 2</p></triangles>";
    std::unique_ptr<Parsed> parsed = Parse(Doc(Geometry(mesh)));
    const Mesh* read = ParsedMesh(*parsed);
    ASSERT_EQ(read->GetAttributeCount(), 3);
    // Counted from one, set 1 would be the first coordinate. The zero that follows changes this,
    // so the inputs cannot be given their semantics one by one as they are read. The "00" shows
    // that the set is compared as a number, not as text.
    EXPECT_EQ(read->GetAttribute(1)->semantic, Graphics::SemanticTexcoord1);
    EXPECT_EQ(read->GetAttribute(2)->semantic, Graphics::SemanticTexcoord0);
}

TEST(COLLADAGeometry, DroppedInputsKeepTheirPlaceInTheTuple)
{
    // A second tangent set has no semantic, so this input is dropped, but its offset 3 still makes
    // each tuple four indices long. The corners are 0, 1 and 2. The 9s and the 2147483647 belong
    // to no kept input and must not be checked against any source.
    const std::string mesh = Source("p", "0 0 0 1 0 0 1 1 0", 3, 3) + Source("x", "1 2 3", 3, 1) +
                             "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>"
                             "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                             "<input semantic=\"TEXTANGENT\" source=\"#x\" offset=\"3\" set=\"2\"/>"
                             "<p>0 9 9 9 1 9 9 9 2 9 9 2147483647</p></triangles><linestrips count=\"1\"/>";
    std::unique_ptr<Parsed> parsed = Parse(Doc(Geometry(mesh)));
    EXPECT_EQ(ParsedMesh(*parsed)->GetAttributeCount(), 1);
    EXPECT_EQ(ParsedMesh(*parsed)->GetIndicesPrVertex(), 4);
    // The one note concerns the linestrips; the dropped input leaves none.
    ASSERT_EQ(parsed->parser->GetMessages().GetCount(), 1);
    EXPECT_STREQ(parsed->parser->GetMessages()[0].GetCString(),
                 "Element ignored: COLLADA/library_geometries/geometry/mesh/linestrips");
}

TEST(COLLADAGeometry, SeveralTrianglesListsAreRefusedWhateverTheirInputs)
{
    // Only the last list's indices are kept, so no mesh of several lists is taken: neither one whose inputs
    // share one offset (no conversion would run for it), nor one whose lists differ in their inputs (each
    // list read with its own tuple length, so its indices are in range). The refusal names the mesh.
    const std::string vertex = "<input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>";
    // The position source serves as normals too; only the number of entries and the offset matter
    // here.
    const std::string normal = "<input semantic=\"NORMAL\" source=\"#p\" offset=\"1\"/>";
    const std::string texcoord = "<input semantic=\"TEXCOORD\" source=\"#t\" offset=\"2\"/>";
    // Builds one triangles element; p has to supply three tuples that match the offsets in inputs.
    auto list = [](const std::string& inputs, const std::string& p)
    { return "<triangles count=\"1\">" + inputs + "<p>" + p + "</p></triangles>"; };
    struct Case
    {
        const char* what;
        std::string lists;
    };
    const Case cases[] = {
        {"two indices a corner", list(vertex + normal, "0 0 1 1 2 2") + list(vertex + normal, "2 2 1 1 0 0")},
        {"one index a corner", list(vertex, "0 1 2") + list(vertex, "2 1 0") + list(vertex, "0 2 1")},
        {"lists with and without texture coordinates",
         list(vertex + normal + texcoord, "0 0 0 1 1 1 2 2 0") + list(vertex + normal, "0 0 1 1 2 2")},
    };
    // The linestrips come after the lists, and their note stands before the error. This shows that
    // the refusal waits until the whole mesh has been read, and its path ends at the mesh, not at
    // one of the lists.
    const std::string refusal = "Element ignored: COLLADA/library_geometries/geometry/mesh/linestrips\n"
                                "Error: Mesh::ConvertToSingleIndexPrVertex only supports meshes with one "
                                "SubMesh. In COLLADA/library_geometries/geometry/mesh\n";
    for (const Case& c : cases)
    {
        const std::string mesh =
            Source("p", "0 0 0 1 0 0 1 1 0", 3, 3) + Source("t", "0 0 1 1", 2, 2) +
            "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>" + c.lists +
            "<linestrips count=\"1\"/>";
        EXPECT_EQ(ParseError(Doc(Geometry(mesh))), refusal) << c.what;
        ImportProxy proxy;
        // The build passes the parser's text on unchanged, so the same refusal is expected from
        // both.
        EXPECT_EQ(
            proxy.BuildError(Doc(Geometry(mesh) + Scenes("<node><instance_geometry url=\"#g\"/></node>"))),
            refusal)
            << c.what;
    }
}

TEST(COLLADAGeometry, Refusals)
{
    // Three positions, so the valid indices are 0 to 2. The three strings here are the sound parts
    // to which each case adds one fault.
    const std::string p = Source("p", "0 0 0 1 0 0 1 1 0", 3, 3);
    const std::string vertices = "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>";
    const std::string vertex = "<input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>";
    struct Case
    {
        std::string mesh;
        // A format with one %s, which stands for the path of the mesh.
        const char* lastLine;
    };
    // An offset of 2147483647 is refused at the input, since the tuple length, offset plus one,
    // would not fit an int. The last two cases give the same message: a mesh without triangles,
    // and a list without inputs, whose indices then belong to nothing.
    const Case cases[] = {
        {p + "<polylist count=\"1\"/>", "Error: Element not supported. In %s/polylist"},
        {p + "<tristrips count=\"1\"/>", "Error: Element not supported. In %s/tristrips"},
        {p + "<foo/>", "Error: Element not recognized. In %s/foo"},
        {p + "<vertices/>", "Error: vertices missing required attribute 'id'. In %s/vertices"},
        {p + "<vertices id=\"v\"><input semantic=\"POSITION\"/></vertices>",
         "Error: vertices input element missing required attribute 'source'. In %s/vertices/input"},
        {p + "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#nope\"/></vertices>",
         "Error: unknown id 'nope'. In %s/vertices/input"},
        {p + vertices + "<triangles count=\"1\"><input source=\"#v\"/></triangles>",
         "Error: triangles input missing required attribute 'semantic'. In %s/triangles/input"},
        {p + vertices + "<triangles count=\"1\"><input semantic=\"VERTEX\"/></triangles>",
         "Error: triangles input missing required attribute 'source'. In %s/triangles/input"},
        {p + vertices + "<triangles count=\"1\"><input semantic=\"NORMAL\" source=\"#n\"/></triangles>",
         "Error: unknown id 'n'. In %s/triangles/input"},
        {p + vertices + "<triangles>" + vertex + "</triangles>",
         "Error: triangles missing required attribute 'count'. In %s/triangles"},
        {p + vertices + "<triangles count=\"1\">" + vertex + "<p>0 1 3</p></triangles>",
         "Error: index 3 of 'p' out of range. In %s/triangles/p"},
        {p + vertices + "<triangles count=\"1\">" + vertex + "<p>0 -1 2</p></triangles>",
         "Error: index -1 of 'p' out of range. In %s/triangles/p"},
        // Each list is read with its own tuple length: in a list of one input after one of three, the 9 is a
        // corner's index, not the slot of an input the list does not have. Its indices are checked before
        // the mesh's lists are counted.
        {p + vertices + "<triangles count=\"1\">" + vertex +
             "<input semantic=\"NORMAL\" source=\"#p\" offset=\"1\"/><input semantic=\"COLOR\" source=\"#p\" "
             "offset=\"2\"/><p>0 0 0 1 1 1 2 2 2</p></triangles><triangles count=\"1\">" +
             vertex + "<p>0 1 9</p></triangles>",
         "Error: index 9 of 'p' out of range. In %s/triangles/p"},
        // One index per vertex: normals shorter than the positions.
        {p + Source("n", "0 0 1 0 0 1", 3, 2) +
             "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/><input semantic=\"NORMAL\" "
             "source=\"#n\"/></vertices><triangles count=\"1\">" +
             vertex + "<p>0 1 2</p></triangles>",
         "Error: index 2 of 'p' out of range. In %s/triangles/p"},
        {p + vertices +
             "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"-1\"/></triangles>",
         "Error: input attribute 'offset' must not be negative. In %s/triangles/input"},
        {p + vertices +
             "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" "
             "offset=\"2147483647\"/></triangles>",
         "Error: input attribute 'offset' out of range. In %s/triangles/input"},
        {p + Source("c", "1 1 1 1 1", 5, 1) + vertices +
             "<triangles count=\"1\"><input semantic=\"COLOR\" source=\"#c\"/></triangles>",
         "Error: input source stride must be 1 to 4. In %s/triangles/input"},
        {p + vertices, "Error: mesh had no vertices. In %s"},
        {p + vertices + "<triangles count=\"1\"><p>0 1 2</p></triangles>",
         "Error: mesh had no vertices. In %s"},
    };
    for (const Case& c : cases)
    {
        char expected[512];
        // Because lastLine is used as the format, a new case must contain exactly one %s and no
        // other percent sign. Text beyond the 512 bytes would be cut off, and the comparison would
        // then fail.
        std::snprintf(expected, sizeof expected, c.lastLine, "COLLADA/library_geometries/geometry/mesh");
        EXPECT_EQ(LastLine(ParseError(Doc(Geometry(c.mesh)))), expected) << c.mesh;
    }
    // The unknown child is only noted; the error comes at the geometry, which has an id but ends
    // up without a mesh.
    EXPECT_EQ(ParseError(Doc(
                  "<library_geometries><geometry id=\"g\"><convex_mesh/></geometry></library_geometries>")),
              "Element ignored: COLLADA/library_geometries/geometry/convex_mesh\n"
              "Error: Unsupported geometry type. In COLLADA/library_geometries/geometry\n");
    // The set is converted to a number, and the failed conversion is reported as bare text without
    // a path.
    EXPECT_EQ(ParseError(Doc(Geometry(p + vertices +
                                      "<triangles count=\"1\"><input semantic=\"TEXCOORD\" "
                                      "source=\"#p\" set=\"one\"/></triangles>"))),
              "Unable to convert string to integer");
    // A geometry without an id is skipped, so its unknown child is no error. An empty string means
    // that the parse succeeded.
    EXPECT_EQ(ParseError(Doc("<library_geometries><geometry><foo/></geometry></library_geometries>")), "");
}

} // namespace
} // namespace KorvanTest
