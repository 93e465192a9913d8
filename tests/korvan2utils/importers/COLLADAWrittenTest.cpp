// COLLADA documents written by pycollada, a writer of its own (tests/fixtures/collada/write_documents.py):
// a textured quad, a quad whose inputs share offset 0 under a matrix, every light kind, both camera kinds
// and a polygon list, read back and compared with the values the script wrote them with.
#include "ColladaFixtures.h"

#include "korvan2utils/render/Geometry.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/scenegraph/Light.h"
#include "korvan2utils/scenegraph/LightNode.h"
#include "korvan2utils/scenegraph/NameNode.h"
#include "korvan2utils/scenegraph/TransformNode.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace KorvanTest
{
namespace
{

// The writer script: under the test data folder when the environment names it, else in the source tree that
// holds the build folder of this executable.
std::string Script()
{
    const std::string relative = "collada/write_documents.py";
    // The variable is believed without a look at the disk; a wrong folder shows up when the script
    // is run.
    if (const char* data = std::getenv("KORVAN_TEST_DATA"))
        return std::string(data) + "/" + relative;
    std::error_code error;
    // The link names the running executable, so the search does not depend on the working
    // directory. If it cannot be read, the path is empty and the loop below does not run.
    std::filesystem::path at = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    // Climbs one folder at a time. From /a/build/bin it tries /a/build/bin, /a/build and /a, and
    // stops before the root.
    for (; !at.empty() && at != at.root_path(); at = at.parent_path())
    {
        std::filesystem::path candidate = at / "tests" / "fixtures" / relative;
        if (std::filesystem::exists(candidate))
            return candidate.string();
    }
    return "tests/fixtures/" + relative;
}

// The script runs once for the suite, since starting Python is slow next to a test, and its folder
// and values are shared through static members. Each test then gets a new proxy with the documents
// copied into its file system, so no loaded scene carries over.
class WrittenDocuments : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string script = Script();
        // The first python3 on the path may lack the module; the system's own is the one set up with it.
        if (std::system("/usr/bin/python3 -c 'import collada' >/dev/null 2>&1") != 0)
        {
            // Only the reason is stored here; SetUp() reads it and skips each test with it.
            skipReason = "/usr/bin/python3 cannot import collada (python3-collada is not installed)";
            return;
        }
        // Assigned only once the module is known to be there, so an empty path tells
        // TearDownTestSuite() that there is nothing to remove.
        folder = std::filesystem::temp_directory_path() / ("korvan_pycollada_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::string command = "/usr/bin/python3 '" + script + "' '" + folder.string() + "'";
        // A script that fails is an error, not a reason to skip, because the module has already
        // been found.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(folder / "values.txt");
        std::string line;
        // Each line is a name followed by its numbers: "n 1 2" gives values["n"] = {1, 2}. The
        // inner loop ends at the end of the line.
        while (std::getline(in, line))
        {
            std::istringstream words(line);
            std::string name;
            words >> name;
            float v;
            while (words >> v)
                values[name].push_back(v);
        }
    }

    static void TearDownTestSuite()
    {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }

    void SetUp() override
    {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
        // The documents go into the proxy's file table under their bare names, which are the
        // descriptors that Load() uses.
        for (const char* name : {"textured.dae", "flat.dae", "lights.dae", "polylist.dae"})
        {
            std::ifstream in(folder / name, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            proxy.files->files[name] = text.str();
        }
    }

    Utils::Scene* Load(const char* name)
    {
        Resource<Utils::Scene, ResourceTypeScene> scene(proxy.proxy.Get(), name);
        Utils::Scene* result = scene.Get();
        // The Resource gives up its hold on the scene when this method returns, so a reference is
        // added for the caller, who must release it; the tests do so by putting the result into a
        // Managed.
        result->AddRef();
        return result;
    }

    static std::filesystem::path folder;
    static std::string skipReason;
    static std::map<std::string, std::vector<float>> values;
    ImportProxy proxy;
};

std::filesystem::path WrittenDocuments::folder;
std::string WrittenDocuments::skipReason;
std::map<std::string, std::vector<float>> WrittenDocuments::values;

// The first child of the name node with this name.
SceneGraph::Node* Named(SceneGraph::Node* node, const std::string& name)
{
    // The type id is checked before the cast, as only a name node has a name. What is returned is
    // the node below it, which is the one that carries the transformation, light or camera.
    if (node->GetTypeId() == 3 && name == static_cast<SceneGraph::NameNode*>(node)->GetName().GetCString())
        return node->GetChild(0);
    // Depth first, so of two nodes with the same name the earlier one in that order is found.
    for (int i = 0; i < node->GetChildCount(); i++)
        if (SceneGraph::Node* found = Named(node->GetChild(i), name))
            return found;
    return nullptr;
}

std::vector<float> Evaluated(SceneGraph::Controller* controller)
{
    State state;
    // A time is pushed before evaluating, so that a controller that reads it finds a value on the
    // stack.
    state.Time.Push(0);
    // The controller states how many numbers it yields, so one helper serves colours of several
    // components and single values alike.
    std::vector<float> out(static_cast<size_t>(controller->GetComponentCount()));
    controller->Evaluate(&state, static_cast<int>(out.size()), out.data());
    return out;
}

std::vector<float> Translation(SceneGraph::Node* node)
{
    State state;
    state.Time.Push(0);
    // The cast is unchecked: the caller must pass a transform node, such as the one Named() finds
    // below a transformed node's name.
    Math::Matrix4 m = static_cast<SceneGraph::TransformNode*>(node)->GetMatrix(&state);
    // Elements 12, 13 and 14 hold the translation, the end of the range being exclusive.
    return std::vector<float>(m.GetData() + 12, m.GetData() + 15);
}

std::vector<float> Buffer(Utils::Geometry* geometry, int index)
{
    // The proxy's device keeps buffers in memory, which is what makes the cast valid and the bytes
    // readable without a graphics card.
    auto* cpu = static_cast<CpuBuffer<Graphics::VertexBuffer>*>(geometry->GetVertexBuffer(index));
    std::vector<float> floats(cpu->bytes.size() / 4);
    // Copying the bytes avoids reading them through a float pointer, which alignment and aliasing
    // rules may not allow.
    std::memcpy(floats.data(), cpu->bytes.data(), floats.size() * 4);
    return floats;
}

TEST_F(WrittenDocuments, TexturedQuadWithThreeOffsets)
{
    Managed<Utils::Scene> scene(Load("textured.dae"));
    Utils::Geometry* geometry = scene->GetGeometry("quad").Get();
    EXPECT_EQ(geometry->GetIndexCount(), 6);
    EXPECT_EQ(Buffer(geometry, 0), values["textured.positions"]);
    // Set 0 is the first texture coordinate.
    std::vector<Graphics::InputElementDescriptor> elements(
        3, Graphics::InputElementDescriptor(Graphics::SemanticPosition, 0, 0, 0, Graphics::DataTypeFloat32,
                                            false));
    // The descriptors above are placeholders that this call overwrites; the returned count shows
    // that all three were filled in.
    ASSERT_EQ(geometry->GetInputLayout()->GetElements(3, elements.data()), 3);
    EXPECT_EQ(elements[2].semantic, Graphics::SemanticTexcoord0);
    // Buffer 2 goes with element 2 of the layout, the texture coordinates just checked.
    EXPECT_EQ(Buffer(geometry, 2), values["textured.uvs"]);
    // The effect comes before the image in the file; the texture is still asked for by the image's path.
    EXPECT_EQ(proxy.textures->requested, (std::vector<std::string>{"tex/wood.png"}));
    SceneGraph::Material* material = scene->GetMaterial("wood");
    ASSERT_NE(material, nullptr);
    // Emission, specular, reflective and transparent colours, and the diffuse map.
    ASSERT_EQ(material->GetParameterCount(), 5);
    EXPECT_EQ(material->GetParameter(4)->GetTypeId(), 0x60001);
    SceneGraph::Node* translate = Named(scene->GetRoot(), "quad-node");
    ASSERT_NE(translate, nullptr);
    // The first node below the name is the translation, and it has to give back the numbers the
    // script wrote.
    EXPECT_EQ(Translation(translate), values["textured.translate"]);
}

TEST_F(WrittenDocuments, SharedOffsetQuadUnderAMatrix)
{
    Managed<Utils::Scene> scene(Load("flat.dae"));
    Utils::Geometry* geometry = scene->GetGeometry("flat").Get();
    EXPECT_EQ(geometry->GetSubMesh(0), (SubMesh{0, 6, 0, 4, Graphics::PrimitiveTypeTriangles}));
    EXPECT_EQ(Buffer(geometry, 0), values["flat.positions"]);
    SceneGraph::Node* matrix = Named(scene->GetRoot(), "flat-node");
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->GetTypeId(), 0x10000);
    // The same helper as for the translate element, so a matrix stored with rows and columns
    // exchanged would fail here.
    EXPECT_EQ(Translation(matrix), values["flat.translation"]);
}

TEST_F(WrittenDocuments, EveryLightKindAndBothCameraKinds)
{
    Managed<Utils::Scene> scene(Load("lights.dae"));
    struct Case
    {
        const char* node;
        int type;
        const char* colour;
    };
    // Each row gives the node's name, the type code the parser assigns, and the key of the written
    // colour in the values table.
    const Case cases[] = {{"ambient-node", 0, "ambient.color"},
                          {"sun-node", 3, "sun.color"},
                          {"bulb-node", 1, "bulb.color"},
                          {"spot-node", 2, "spot.color"}};
    for (const Case& c : cases)
    {
        // These nodes have no transformation in between, so the light node is directly below the
        // name node.
        auto* node = static_cast<SceneGraph::LightNode*>(Named(scene->GetRoot(), c.node));
        ASSERT_NE(node, nullptr) << c.node;
        EXPECT_EQ(node->GetLight()->GetType(), c.type) << c.node;
        EXPECT_EQ(Evaluated(node->GetLight()->GetColor()), values[c.colour]) << c.node;
    }
    SceneGraph::Light* bulb =
        static_cast<SceneGraph::LightNode*>(Named(scene->GetRoot(), "bulb-node"))->GetLight();
    // Each factor is a controller of its own; the first component of each is collected in the
    // order in which the script lists them.
    std::vector<float> attenuation = {Evaluated(bulb->GetConstantAttenuation())[0],
                                      Evaluated(bulb->GetLinearAttenuation())[0],
                                      Evaluated(bulb->GetQuadraticAttenuation())[0]};
    EXPECT_EQ(attenuation, values["bulb.attenuation"]);
    SceneGraph::Light* spot =
        static_cast<SceneGraph::LightNode*>(Named(scene->GetRoot(), "spot-node"))->GetLight();
    EXPECT_EQ(Evaluated(spot->GetConstantAttenuation()), values["spot.constant"]);

    SceneGraph::Camera* eye =
        static_cast<SceneGraph::CameraNode*>(Named(scene->GetRoot(), "eye-node"))->GetCamera();
    // The order has to match the script's line: horizontal field of view, aspect ratio, near
    // plane, far plane.
    std::vector<float> optics = {Evaluated(eye->GetXFov())[0], Evaluated(eye->GetAspect())[0],
                                 Evaluated(eye->GetZNear())[0], Evaluated(eye->GetZFar())[0]};
    EXPECT_EQ(optics, values["eye.optics"]);
    // An orthographic camera keeps its near and far planes; its magnifications are not used.
    SceneGraph::Camera* plan =
        static_cast<SceneGraph::CameraNode*>(Named(scene->GetRoot(), "plan-node"))->GetCamera();
    EXPECT_EQ(Evaluated(plan->GetZNear()), (std::vector<float>{1}));
    EXPECT_EQ(Evaluated(plan->GetZFar()), (std::vector<float>{50}));
    // With no field of view to take from the file, the value is 0.
    EXPECT_EQ(Evaluated(plan->GetXFov()), (std::vector<float>{0}));
}

TEST_F(WrittenDocuments, PolygonListsAreRefused)
{
    try
    {
        // The exception comes out of Load(), before there is a scene to hold.
        Managed<Utils::Scene> scene(Load("polylist.dae"));
        FAIL() << "a polygon list was imported";
    }
    catch (Exception& e)
    {
        std::string message = e.GetMessage().GetCString();
        // Searched for within the text, because the proxy puts its own line before it and the
        // other services may add theirs after it. The asset warning shows that the importer's
        // whole list is passed on.
        EXPECT_NE(
            message.find("COLLADALoader: Element ignored: COLLADA/asset\nError: Element not supported. In "
                         "COLLADA/library_geometries/geometry/mesh/polylist\n"),
            std::string::npos)
            << message;
    }
}

} // namespace
} // namespace KorvanTest
