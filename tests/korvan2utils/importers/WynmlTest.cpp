// Wynml documents through the standard proxy over a zip archive the test builds (a .wyn library, a texture,
// a program and the documents): a table of small documents for every library element, node element and
// material parameter, one row per message with its exact wrapped text, then traversals that check the tree
// and the values on the state's stacks, imports shared by two scenes, and the refusals of scenes that lead
// back to themselves.
#include "korvan2utils/importers/Wynml.h"
#include "../resources/ZipFixture.h"
#include "../scenegraph/RecordingEffect.h"
#include "../xml/ChainDocument.h"
#include "SceneFiles.h"
#include "korvan2utils/loaders/DefaultResourceProxy.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/resources/ZipFileSystem.h"
#include "korvan2utils/scenegraph/ApplyMaterialNode.h"
#include "korvan2utils/scenegraph/BoundingShape.h"
#include "korvan2utils/scenegraph/Camera.h"
#include "korvan2utils/scenegraph/CameraNode.h"
#include "korvan2utils/scenegraph/Light.h"
#include "korvan2utils/scenegraph/LightNode.h"
#include "korvan2utils/scenegraph/NameNode.h"
#include "korvan2utils/scenegraph/Shininess.h"
#include "korvan2utils/scenegraph/TransformNode.h"
#include "korvan2utils/shapes/Shape.h"
#include "korvan2utils/xml/RWDocument.h"
#include "tests/MessageOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace KorvanTest;
using Authoring::WynSource;
using Authoring::WynWriter;

namespace
{

// Constructing a handle from a proxy and a descriptor requests the scene, so a failed load throws
// at the declaration.
typedef Resource<Scene, ResourceTypeScene> SceneHandle;

// A 1 x 1 uncompressed true-colour TGA picture.
std::string Tga()
{
    // The header is 18 bytes, mostly zero, so it is built by length and not from a literal. Byte 2
    // is the picture type, 12 and 14 are the low bytes of width and height, and 16 is the bits per
    // pixel. At 24 bits the single pixel takes the three bytes appended at the end.
    std::string header(18, '\0');
    header[2] = 2;
    header[12] = 1;
    header[14] = 1;
    header[16] = 24;
    return header + "\x10\x20\x30";
}

// Becomes lib.wyn in the archive. walk runs from (0, 0, 0) at time 0 to (2, 4, 6) at time 2, so
// time 1 gives (1, 2, 3), a value several tests rely on. Tests also count one geometry and two
// controllers, so adding a record here changes their numbers.
std::string Library()
{
    return WynWriter()
        .Geometry("quad", Quad())
        .Linear("walk", 3, {{0, {0, 0, 0}}, {2, {2, 4, 6}}})
        .Composite("pair", {WynSource::Of("walk", 1), WynSource::Constant(9)})
        .Bytes();
}

// One small document and what must come of it. The rows are used twice: the suite's set-up writes
// the documents into the archive, and the test that walks the table loads them again by name.
struct Row
{
    // Also the file name in the archive, with ".wynml" added. It must therefore be unique among
    // the rows and differ from the fixed entries, and the rows self, other and loop depend on it
    // because documents refer to them by that name.
    const char* name;
    std::string document;
    // Empty: the scene loads.
    std::string message;
    // Runs only for rows that load, and may be empty when loading is all there is to prove.
    std::function<void(Scene*)> check;
};

// The scene is wrapped in a root element of any name.
std::string Doc(const std::string& body)
{
    // XML allows a single root element, so the wrapper lets a body hold several elements side by
    // side.
    return "<?xml version=\"1.0\"?>\n<wynml>" + body + "</wynml>";
}

// The expected messages leave out what the proxy puts around them: the text up to "Wynml: " and
// the final line break. The test strips the first and adds the second.
std::vector<Row> Rows()
{
    // Text of a failure inside a node element. It is wrapped once, by the innermost element: in
    // the grandchild row blob fails under name and translate, and only blob is named. Materials
    // use the same wrapping, while the messages about linear_controller and composite_controller
    // come without it.
    auto node = [](const std::string& element, const std::string& message)
    { return "Unable to load '" + element + "' node: \n" + message; };
    // Checks that a controller is of the constant kind and yields exactly the expected values. A
    // null controller ends the helper at the assertion, before anything is called through it.
    auto constant = [](Scene* scene, SceneGraph::Controller* c, std::vector<float> expected)
    {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetTypeId(), 0x10001);
        State state;
        // The buffer has room for four more values than expected. A controller with too many
        // components then returns a longer list and fails the comparison instead of being cut to
        // fit.
        std::vector<float> out(expected.size() + 4, -1.0f);
        out.resize(static_cast<size_t>(c->Evaluate(&state, static_cast<int>(out.size()), out.data())));
        EXPECT_EQ(out, expected);
    };
    // Put in front of the bodies that need the library's records.
    const std::string importing = "<import desc=\"lib.wyn\"/>";
    // Elements are read in document order, which some rows depend on. In the forward reference row
    // translate names "l" first, and the controller defined under that id afterwards is refused as
    // a duplicate key, so a definition has to stand before its first use. The rows other and loop
    // refer to each other and come back to the scene that was asked for.
    std::vector<Row> rows = {
        // Library elements.
        {"empty", Doc(""), "",
         [](Scene* s)
         {
             // A document without elements is still a scene, only one with no tree.
             EXPECT_EQ(s->GetRoot(), nullptr);
             EXPECT_EQ(s->GetControllerCount() + s->GetGeometryCount() + s->GetMaterialCount(), 0);
         }},
        {"import", Doc(importing), "",
         [](Scene* s)
         {
             // The counts are those of the library: quad, then walk and pair.
             EXPECT_EQ(s->GetGeometryCount(), 1);
             EXPECT_EQ(s->GetControllerCount(), 2);
         }},
        {"import missing",
         Doc("<import desc=\"none.wyn\"/>"),
         "Descriptor 'none.wyn' could not be converted",
         {}},
        {"linear",
         Doc("<linear_controller id=\"l\" components=\"3\"><key time=\"2\" "
             "value=\"1\"/></linear_controller>"),
         "",
         [](Scene* s)
         {
             SceneGraph::Controller* c = s->GetController("l");
             ASSERT_NE(c, nullptr);
             State state;
             // The time of the only key, so its value comes back without interpolation.
             state.Time.Push(2.0);
             float out[3] = {9, 9, 9};
             EXPECT_EQ(c->Evaluate(&state, 3, out), 3);
             // The key gives one number for three components and the rest are filled with zeros.
             // The buffer starts at 9, which proves that the zeros were written.
             EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{1, 0, 0}));
         }},
        {"linear hex components", Doc("<linear_controller id=\"l\" components=\"0x10\"/>"), "",
         [](Scene* s) { EXPECT_EQ(s->GetController("l")->GetComponentCount(), 16); }},
        {"linear no components",
         Doc("<linear_controller id=\"l\"/>"),
         "'linear_controller' missing 'components'",
         {}},
        {"linear no id",
         Doc("<linear_controller components=\"1\"/>"),
         "'linear_controller' missing 'id'",
         {}},
        {"linear zero components",
         Doc("<linear_controller id=\"l\" components=\"0\"/>"),
         "'linear_controller': 'components' must be 1 to 256",
         {}},
        {"linear 257 components",
         Doc("<linear_controller id=\"l\" components=\"257\"/>"),
         "'linear_controller': 'components' must be 1 to 256",
         {}},
        {"linear word components",
         Doc("<linear_controller id=\"l\" components=\"x\"/>"),
         "Unable to convert string to integer",
         {}},
        {"linear other child",
         Doc("<linear_controller id=\"l\" components=\"1\"><frame/></linear_controller>"),
         "'linear_controller': unsupported child element: frame",
         {}},
        {"linear key without time",
         Doc("<linear_controller id=\"l\" components=\"1\"><key value=\"1\"/></linear_controller>"),
         "Unable to convert string to float",
         {}},
        {"linear key of a word",
         Doc("<linear_controller id=\"l\" components=\"1\"><key time=\"0\" "
             "value=\"walk\"/></linear_controller>"),
         "Unable to convert string to float",
         {}},
        {"composite",
         Doc(importing + "<composite_controller id=\"c\" components=\"2\"><comp value=\"walk\" "
                         "comp=\"2\"/><other/></composite_controller>"),
         "",
         [](Scene* s)
         {
             // One comp element is given for two components, followed by an element of another
             // name, which is passed over without an error. The first component reads number 2 of
             // walk at time 1, which is 3, and the second has no source and evaluates to 0.
             State state;
             state.Time.Push(1.0);
             float out[2] = {9, 9};
             s->GetController("c")->Evaluate(&state, 2, out);
             EXPECT_EQ(out[0], 3.0f);
             EXPECT_EQ(out[1], 0.0f);
         }},
        {"composite no components",
         Doc("<composite_controller id=\"c\"/>"),
         "'composite_controller' missing 'components'",
         {}},
        {"composite no id",
         Doc("<composite_controller components=\"1\"/>"),
         "'composite_controller' missing 'id'",
         {}},
        {"composite negative components",
         Doc("<composite_controller id=\"c\" components=\"-1\"/>"),
         "'composite_controller': 'components' must be 1 to 256",
         {}},
        {"composite comp without value",
         Doc("<composite_controller id=\"c\" components=\"1\"><comp/></composite_controller>"),
         "'comp' missing 'value'",
         {}},
        {"composite more comps",
         Doc("<composite_controller id=\"c\" components=\"1\"><comp value=\"1\"/><comp "
             "value=\"2\"/></composite_controller>"),
         "'composite_controller': more 'comp' elements than 'components'",
         {}},
        {"duplicate id",
         Doc("<linear_controller id=\"l\" components=\"1\"/><linear_controller id=\"l\" components=\"1\"/>"),
         "Map::Add(): Can't add element. Map allready contains the given key",
         {}},
        {"forward reference",
         Doc("<translate value=\"l\"/><linear_controller id=\"l\" components=\"1\"/>"),
         "Map::Add(): Can't add element. Map allready contains the given key",
         {}},
        {"material",
         Doc("<material id=\"m\"><diffuse value=\"0.5,0.5,0.5\"/><program desc=\"shader.cg\"/><shininess "
             "tex=\"pic.tga\" comp=\"a\"/></material>"),
         "", [](Scene* s) { EXPECT_EQ(s->GetMaterial("m")->GetParameterCount(), 3); }},
        {"material no id", Doc("<material/>"), "'material' missing 'id'", {}},
        {"material other child",
         Doc("<material id=\"m\"><translate/></material>"),
         node("material", "Unsupported material parameter"),
         {}},
        {"material parameter failing",
         Doc("<material id=\"m\"><shininess comp=\"r\"/></material>"),
         node("material", "missing 'value' or 'tex' attribute"),
         {}},
        // The value syntax.
        {"value padded", Doc("<translate value=\"0.5\"/>"), "",
         [](Scene* s)
         {
             // The value holds one number where a translation needs three, so x is 0.5 while y and
             // z are 0. The translation sits in elements 12 to 14 of the matrix.
             State state;
             Math::Matrix4 m = static_cast<SceneGraph::TransformNode*>(s->GetRoot())->GetMatrix(&state);
             EXPECT_EQ(m[12], 0.5f);
             EXPECT_EQ(m[13], 0.0f);
             EXPECT_EQ(m[14], 0.0f);
         }},
        {"value of an empty id", Doc("<translate value=\"\"/>"), "",
         [](Scene* s)
         {
             EXPECT_EQ(s->GetControllerCount(), 1);
             EXPECT_EQ(s->GetController(""), nullptr);
         }},
        // Node elements.
        {"unknown node", Doc("<blob/>"), node("blob", "Unsupported node type"), {}},
        {"program outside a material",
         Doc("<program desc=\"shader.cg\"/>"),
         node("program", "Unsupported node type"),
         {}},
        {"grandchild",
         Doc("<translate><name value=\"a\"><blob/></name></translate>"),
         node("blob", "Unsupported node type"),
         {}},
        {"apply_material no id",
         Doc("<apply_material/>"),
         node("apply_material", "Missing attribute 'id'"),
         {}},
        {"draw_geometry no id", Doc("<draw_geometry/>"), node("draw_geometry", "Missing attribute 'id'"), {}},
        {"draw_geometry unknown",
         Doc("<draw_geometry id=\"quad\"/>"),
         node("draw_geometry", "Accessing uninitialized resource"),
         {}},
        {"scene missing",
         Doc("<scene desc=\"none.wynml\"/>"),
         node("scene", "Descriptor 'none.wynml' could not be converted"),
         {}},
        {"program missing",
         Doc("<material id=\"m\"><program desc=\"none.cg\"/></material>"),
         node("material", "Descriptor 'none.cg' could not be converted"),
         {}},
        {"scene no desc", Doc("<scene/>"), node("scene", "Missing attribute 'desc'"), {}},
        {"shape no type", Doc("<shape bounds=\"solid\"/>"), node("shape", "Missing attribute 'shape'"), {}},
        {"box no min",
         Doc("<shape type=\"box\" max=\"1,1,1\" bounds=\"solid\"/>"),
         node("shape", "Type is 'box', missing attribute 'min'"),
         {}},
        {"box no max",
         Doc("<shape type=\"box\" min=\"1,1,1\" bounds=\"solid\"/>"),
         node("shape", "Type is 'box', missing attribute 'max'"),
         {}},
        {"box of two numbers",
         Doc("<shape type=\"box\" min=\"1,1\" max=\"1,1,1\" bounds=\"solid\"/>"),
         node("shape", "Invalid Vector3 String"),
         {}},
        {"sphere no position",
         Doc("<shape type=\"sphere\" radius=\"1\" bounds=\"solid\"/>"),
         node("shape", "Type is 'sphere', missing attribute 'position'"),
         {}},
        {"sphere no radius",
         Doc("<shape type=\"sphere\" position=\"0,0,0\" bounds=\"solid\"/>"),
         node("shape", "Type is 'sphere', missing attribute 'radius'"),
         {}},
        {"sphere word radius",
         Doc("<shape type=\"sphere\" position=\"0,0,0\" radius=\"big\" bounds=\"solid\"/>"),
         node("shape", "Unable to convert string to float"),
         {}},
        {"shape cone",
         Doc("<shape type=\"cone\" bounds=\"solid\"/>"),
         node("shape", "Unsupported shape type: cone"),
         {}},
        {"shape no bounds",
         Doc("<shape type=\"box\" min=\"0,0,0\" max=\"1,1,1\"/>"),
         node("shape", "Missing attribute 'bounds'"),
         {}},
        {"shape empty bounds",
         Doc("<shape type=\"box\" min=\"0,0,0\" max=\"1,1,1\" bounds=\"\"/>"),
         node("shape", "Unsupported bound flag: "),
         {}},
        {"shape unknown bound",
         Doc("<shape type=\"box\" min=\"0,0,0\" max=\"1,1,1\" bounds=\"drawable, fog\"/>"),
         node("shape", "Unsupported bound flag: fog"),
         {}},
        {"shape", Doc("<shape type=\"box\" min=\"(0, 0, 0)\" max=\"(1,1,1)\" bounds=\"(drawable, solid)\"/>"),
         "",
         [](Scene* s)
         {
             // The bounds are a list of words, here in brackets with a space after the comma, and
             // each word sets one bit. drawable and solid answer to 1 and 16; the sphere row
             // covers the other three bits.
             auto* shape = static_cast<SceneGraph::BoundingShape*>(s->GetRoot());
             EXPECT_EQ(shape->GetTypeId(), 0x20000);
             EXPECT_TRUE(shape->HasFlag(1));
             EXPECT_TRUE(shape->HasFlag(16));
             EXPECT_FALSE(shape->HasFlag(2 | 4 | 8));
             // The middle of a box from 0 to 1, which shows that both corners were read, one
             // written with spaces and one without.
             EXPECT_EQ(shape->GetShape()->GetCenter().x, 0.5f);
         }},
        {"sphere",
         Doc("<shape type=\"sphere\" position=\"1,2,3\" radius=\"4\" bounds=\"camera,light,playable\"/>"), "",
         [](Scene* s)
         {
             auto* shape = static_cast<SceneGraph::BoundingShape*>(s->GetRoot());
             // camera, light and playable set the bits 2, 4 and 8 between them, and the two bits
             // of the box row must stay clear.
             EXPECT_TRUE(shape->HasFlag(2) && shape->HasFlag(4) && shape->HasFlag(8));
             EXPECT_FALSE(shape->HasFlag(1 | 16));
             EXPECT_EQ(shape->GetShape()->GetCenter().z, 3.0f);
         }},
        {"shininess", Doc("<shininess value=\"20\" comp=\"g\"/>"), "",
         [constant](Scene* s)
         {
             // A material parameter can also stand as a node of the tree, so here it is the root
             // itself. The letter g selects the green component.
             auto* leaf = static_cast<SceneGraph::Shininess*>(s->GetRoot());
             EXPECT_EQ(leaf->GetComponent(), ComponentGreen);
             constant(s, leaf->GetController(), {20});
         }},
        {"shininess neither",
         Doc("<shininess/>"),
         node("shininess", "missing 'value' or 'tex' attribute"),
         {}},
        {"transparency bad letter",
         Doc("<transparency value=\"1\" comp=\"x\"/>"),
         node("transparency", "invalid 'comp' character. must be 'r', 'g', 'b', 'a' or 'n'"),
         {}},
        {"displacement long comp",
         Doc("<displacement value=\"1\" comp=\"rg\"/>"),
         node("displacement", "'comp' must be exactly one character ('r', 'g', 'b', or 'a')"),
         {}},
        {"reflectivity empty comp",
         Doc("<reflectivity tex=\"pic.tga\" comp=\"\"/>"),
         node("reflectivity", "'comp' must be exactly one character ('r', 'g', 'b', or 'a')"),
         {}},
        {"reflectivity missing texture",
         Doc("<reflectivity tex=\"none.tga\"/>"),
         node("reflectivity", "Descriptor 'none.tga' could not be converted"),
         {}},
        {"vector parameters",
         Doc("<diffuse tex=\"pic.tga\"><normal/><specular value=\"1\"><emission "
             "value=\"1,2,3\"><reflection/></emission></specular></diffuse>"),
         "",
         {}},
        {"sound", Doc("<sound/>"), node("sound", "wynml: loadSoundNode not implemented"), {}},
        {"effect", Doc("<effect/>"), node("effect", "loadEffectNode not implemented"), {}},
        {"bone", Doc("<bone/>"), node("bone", "loadBoneNode not implemented"), {}},
        {"skeleton", Doc("<skeleton/>"), node("skeleton", "loadSkeletonNode not implemented"), {}},
        {"light spot", Doc("<light type=\"spot\"/>"), "",
         [constant](Scene* s)
         {
             // Only the type is given. The attributes left out still get controllers, constants of
             // zero with as many components as the attribute has: three for a colour, one for an
             // attenuation.
             SceneGraph::Light* light = static_cast<SceneGraph::LightNode*>(s->GetRoot())->GetLight();
             EXPECT_EQ(light->GetType(), 2);
             constant(s, light->GetColor(), {0, 0, 0});
             constant(s, light->GetConstantAttenuation(), {0});
             constant(s, light->GetFalloffExponent(), {0});
         }},
        {"light ambient", Doc("<light type=\"ambient\" color=\"1,0.5,0\"/>"), "",
         [constant](Scene* s)
         {
             // Across the three light rows ambient is 0, directional 1 and spot 2. The row for
             // directional writes the word with a capital letter and is accepted.
             SceneGraph::Light* light = static_cast<SceneGraph::LightNode*>(s->GetRoot())->GetLight();
             EXPECT_EQ(light->GetType(), 0);
             constant(s, light->GetColor(), {1, 0.5f, 0});
         }},
        {"light capital", Doc("<light type=\"Directional\"/>"), "",
         [](Scene* s)
         { EXPECT_EQ(static_cast<SceneGraph::LightNode*>(s->GetRoot())->GetLight()->GetType(), 1); }},
        {"camera", Doc("<camera aspect=\"1.5\"/>"), "",
         [constant](Scene* s)
         {
             // Only the aspect is given. The other values are constant zeros, one component for an
             // angle or distance and three for the up vector.
             SceneGraph::Camera* camera = static_cast<SceneGraph::CameraNode*>(s->GetRoot())->GetCamera();
             constant(s, camera->GetAspect(), {1.5f});
             constant(s, camera->GetXFov(), {0});
             constant(s, camera->GetZFar(), {0});
             constant(s, camera->GetUp(), {0, 0, 0});
         }},
        {"two trees", Doc("<name value=\"first\"/><name value=\"second\"/>"), "",
         [](Scene* s)
         {
             // With two trees side by side in the document, the later one is the scene's root.
             EXPECT_EQ(std::string(static_cast<SceneGraph::NameNode*>(s->GetRoot())->GetName().GetCString()),
                       "second");
         }},
        {"library element in the tree",
         Doc("<name value=\"n\"><linear_controller id=\"inner\" components=\"1\"/><solid/></name>"), "",
         [](Scene* s)
         {
             // A library element may stand inside the tree. It is added to the scene under its id
             // but makes no node, so solid is the only child of the name.
             EXPECT_NE(s->GetController("inner"), nullptr);
             EXPECT_EQ(s->GetRoot()->GetChildCount(), 1);
         }},
        {"self",
         Doc("<name><scene desc=\"self.wynml\"/></name>"),
         node("scene", "Recursive scene reference: self.wynml"),
         {}},
        {"other", Doc("<scene desc=\"loop.wynml\"/>"), "Recursive scene reference: other.wynml", {}},
        {"loop", Doc("<scene desc=\"other.wynml\"/>"), "Recursive scene reference: loop.wynml", {}},
    };
    return rows;
}

// The archive is written once for the whole suite, while each test has a fresh proxy and device.
// Nothing cached or counted in one test reaches the next.
class WynmlTest : public ::testing::Test
{
protected:
    // Runs once, before the first test. It collects all entries and writes the archive in one go
    // at the end, so a document added later than that call would be missing.
    static void SetUpTestSuite()
    {
        scratch = new ScratchFolder("wynml");
        // scene.wynml is the document the traversal test follows: a name, a time, a translation by
        // walk, a material and a drawn geometry in one line of descent, with a camera beside the
        // time. tree.wynml has no wrapper, because its root element is meant to be read as a node.
        std::vector<ZipEntry> entries = {
            {"lib.wyn", Library(), true},
            {"pic.tga", Tga(), false},
            {"shader.cg", "float4 vsMain() : POSITION { return 0; } float4 psMain() : COLOR { return 1; }",
             true},
            {"tree.wynml", "<translate value=\"1,2,3\"><name value=\"leaf\"/></translate>", true},
            {"scene.wynml",
             Doc("<import desc=\"lib.wyn\"/><material id=\"m\"><diffuse value=\"0.25,0.5,0.75\"/>"
                 "<program desc=\"shader.cg\"/></material><name value=\"a\"><time value=\"1\">"
                 "<translate value=\"walk\"><apply_material id=\"m\"><draw_geometry id=\"quad\"/>"
                 "</apply_material></translate></time><camera/></name>"),
             true},
            {"second.wynml", Doc("<import desc=\"lib.wyn\"/><draw_geometry id=\"quad\"/>"), true},
        };
        // Each row becomes a file of its own, so a failing document cannot disturb the others.
        for (const Row& row : Rows())
            entries.push_back({std::string(row.name) + ".wynml", row.document, true});
        // A chain of scenes, each instancing the next under a name of its own.
        for (int i = 0; i < 40; i++)
            entries.push_back({"chain" + std::to_string(i) + ".wynml",
                               Doc("<scene desc=\"chain" + std::to_string(i + 1) + ".wynml\"/>"), true});
        // Ends the chain: chain0 to chain40 are 41 documents, more than may be nested.
        entries.push_back({"chain40.wynml", Doc("<solid/>"), true});
        // The library's quad once more as a file of its own, for the geometry loader.
        entries.push_back({"quad.zeb", Authoring::WriteZeb(Quad()), false});
        WriteZip(scratch->File("data.zip"), entries);
    }

    static void TearDownTestSuite()
    {
        delete scratch;
        scratch = nullptr;
    }

    void SetUp() override
    {
        // The file system and the device are set before a test makes its first request. The local
        // reference to the archive ends with this method, so the proxy's hold on it is what keeps
        // it open during the test.
        proxy.reset(new DefaultResourceProxy);
        proxy->SetGlobal();
        Managed<IO::FileSystem> archive(
            Loaders::ZipFileSystem::Create(String(scratch->File("data.zip").c_str())));
        proxy->SetFileSystem(archive.Get());
        device = new CpuDevice;
        proxy->SetGraphicsDevice(device);
    }

    void TearDown() override
    {
        // Destroyed, not released: cached scenes hold handles on the proxy itself.
        proxy.reset();
        // With the proxy gone, its cached scenes are gone as well, and the device must have no
        // object left. The test's own reference is released last, since the count is read through
        // it.
        EXPECT_EQ(device->alive, 0);
        device->Release();
    }

    // Requests the object directly from the proxy and returns the message of the failure, or an
    // empty string when it loads. A loaded object is owned by the local and given up before
    // returning.
    std::string Failure(ResourceType type, const std::string& descriptor)
    {
        try
        {
            Managed<Object> object(proxy->Get(type, String(descriptor.c_str())));
        }
        catch (Exception& e)
        {
            return e.GetMessage().GetCString();
        }
        return "";
    }

    static ScratchFolder* scratch;
    // A plain owner, so that TearDown can destroy the proxy at a chosen point, before the device
    // is checked.
    std::unique_ptr<DefaultResourceProxy> proxy;
    CpuDevice* device = nullptr;
};

ScratchFolder* WynmlTest::scratch = nullptr;

TEST_F(WynmlTest, EveryElementLoadsOrFailsWithItsMessage)
{
    for (const Row& row : Rows())
    {
        SCOPED_TRACE(row.name);
        const std::string descriptor = std::string(row.name) + ".wynml";
        std::string failure = Failure(ResourceTypeScene, descriptor);
        if (row.message.empty())
        {
            // Ends the whole test, not only this row, because the lines below need a scene that
            // loads.
            ASSERT_EQ(failure, "");
            // Requested again, now through a handle that keeps the scene while the check looks
            // into it.
            SceneHandle scene(proxy.get(), String(descriptor.c_str()));
            if (row.check)
                row.check(scene.Get());
            continue;
        }
        // The proxy names the Wynml service and the message whole; a message of another service's
        // request is checked by its start.
        const std::string prefix = "\nWynml: ";
        // Finds the first prefix, which belongs to the scene asked for. Prefixes of scenes nested
        // in it stay in the message. For the row self the remaining text is "Unable to load
        // 'scene' node:", a line break, "Recursive scene reference: self.wynml" and a last line
        // break.
        size_t at = failure.find(prefix);
        ASSERT_NE(at, std::string::npos) << failure;
        std::string message = failure.substr(at + prefix.size());
        // These rows fail in a nested request, whose own text surrounds the expected part, so it
        // only has to occur somewhere. The remaining rows must match to the last character.
        if (row.message.find("Descriptor '") != std::string::npos || std::string(row.name) == "other" ||
            std::string(row.name) == "loop")
            EXPECT_NE(message.find(row.message), std::string::npos) << message;
        else
            EXPECT_EQ(message, row.message + "\n");
        // A failed load caches no scene: asked again, it fails again.
        EXPECT_EQ(Failure(ResourceTypeScene, descriptor), failure);
    }
}

TEST_F(WynmlTest, ATraversalSeesTheTreeAndItsValuesOnTheStacks)
{
    SceneHandle scene(proxy.get(), "scene.wynml");
    State state;
    Testing::RecordingEffect effect;
    std::vector<std::string> seen;
    // Called during the traversal, while the nodes above the current one still have their values
    // on the stacks. After Traverse returns these values can no longer be seen, so they are
    // checked in here.
    effect.hook = [&](const std::string& kind, Target* target, State* s)
    {
        // Every call is recorded, but only the drawable carries the values checked below; the
        // camera counts for its place in the order.
        seen.push_back(kind);
        if (kind != "drawable")
            return;
        // The very object the scene holds under this name, not a copy with equal contents.
        EXPECT_EQ(target, scene.Get()->GetGeometry("quad").Get());
        EXPECT_EQ(std::string(s->Name.Peek().GetCString()), "a");
        EXPECT_EQ(s->Time.Peek(), 1.0);
        // walk at time 1 is halfway between (0, 0, 0) and (2, 4, 6).
        const Math::Matrix4& world = s->World.Peek();
        EXPECT_EQ(world[12], 1.0f);
        EXPECT_EQ(world[13], 2.0f);
        EXPECT_EQ(world[14], 3.0f);
        // The constant of material m, in effect here because the geometry is drawn below
        // apply_material.
        EXPECT_EQ(s->Diffuse.Peek().x, 0.25f);
        EXPECT_EQ(s->Diffuse.Peek().y, 0.5f);
        EXPECT_EQ(s->Diffuse.Peek().z, 0.75f);
        // Leaves only the hook when it fails, and keeps Peek from being called on an empty stack.
        ASSERT_FALSE(s->GraphicsProgram.IsEmpty());
        EXPECT_NE(dynamic_cast<CpuProgram*>(s->GraphicsProgram.Peek()), nullptr);
    };
    state.TargetEffect.Push(&effect);
    // The depths are taken just before the traversal and compared after it. A node that pushes a
    // value and does not pop it would leave its stack deeper, and the value would leak into
    // whatever is drawn next.
    const int names = state.Name.GetCount(), worlds = state.World.GetCount(),
              diffuses = state.Diffuse.GetCount(), programs = state.GraphicsProgram.GetCount(),
              times = state.Time.GetCount();
    scene.Get()->Traverse(&state);
    // The camera comes second because it follows the time element under the same name.
    EXPECT_EQ(seen, (std::vector<std::string>{"drawable", "camera"}));
    EXPECT_EQ(state.Name.GetCount(), names);
    EXPECT_EQ(state.World.GetCount(), worlds);
    EXPECT_EQ(state.Diffuse.GetCount(), diffuses);
    EXPECT_EQ(state.GraphicsProgram.GetCount(), programs);
    EXPECT_EQ(state.Time.GetCount(), times);
    state.TargetEffect.Pop();
}

// The proxy caches the imported file's stream at its end after the first import; the second scene still
// reads it whole, and each scene has geometries of its own.
TEST_F(WynmlTest, TwoScenesImportingOneFileBothLoad)
{
    SceneHandle first(proxy.get(), "scene.wynml");
    SceneHandle second(proxy.get(), "second.wynml");
    EXPECT_EQ(second.Get()->GetGeometryCount(), 1);
    EXPECT_EQ(second.Get()->GetControllerCount(), 2);
    // Both scenes are still held at this point, so two different addresses mean two geometries and
    // not memory used again.
    EXPECT_NE(first.Get()->GetGeometry("quad").Get(), second.Get()->GetGeometry("quad").Get());
}

TEST_F(WynmlTest, TheSceneNodePathReturnsTheTreeOfTheRootElement)
{
    // Requested as a node, the document's root element is itself the tree: the translation, with
    // the name below it.
    Managed<Object> object(proxy->Get(ResourceTypeSceneNode, "tree.wynml"));
    auto* root = dynamic_cast<SceneGraph::Node*>(object.Get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetTypeId(), 0x10001);
    ASSERT_EQ(root->GetChildCount(), 1);
    EXPECT_EQ(std::string(static_cast<SceneGraph::NameNode*>(root->GetChild(0))->GetName().GetCString()),
              "leaf");
    // As a scene the root element is only the container: its child is the tree.
    SceneHandle scene(proxy.get(), "tree.wynml");
    // The translation is now taken for the wrapper and makes no node, so the root is the name
    // element inside it.
    EXPECT_EQ(scene.Get()->GetRoot()->GetTypeId(), 3);
}

// Nesting is refused at 32 documents, so a loop through differently named files ends too; a shorter chain
// loads.
TEST_F(WynmlTest, ScenesNestUpTo32DocumentsDeep)
{
    // chain0 to chain31 are 32 documents being loaded when chain31 names chain32.
    std::string failure = Failure(ResourceTypeScene, "chain0.wynml");
    // Each document around the refused one adds its own text, so the innermost message is searched
    // for within the whole.
    EXPECT_NE(failure.find("Unable to load 'scene' node: \nRecursive scene reference: chain32.wynml\n"),
              std::string::npos)
        << failure;
    // chain32 is refused before it is opened; otherwise the message could go on to the document it
    // refers to.
    EXPECT_EQ(failure.find("chain33"), std::string::npos);
    // From chain9 on, 32 documents reach the end of the chain.
    SceneHandle shorter(proxy.get(), "chain9.wynml");
    // chain9 to chain40 are 40 - 9 + 1 = 32 documents, exactly the limit.
    EXPECT_EQ(shorter.Get()->GetRoot()->GetTypeId(), 0x30006);
}

TEST_F(WynmlTest, TheStandardProxyAnswersGeometriesWithTheZebLoader)
{
    Resource<Geometry, ResourceTypeGeometry> geometry(proxy.get(), "quad.zeb");
    EXPECT_EQ(geometry.Get()->GetIndexCount(), 6);
    // The picture is in the archive but is no geometry. The whole text is compared, which also
    // shows the name of the loader that answered.
    EXPECT_EQ(Failure(ResourceTypeGeometry, "pic.tga"),
              "Descriptor 'pic.tga' could not be converted to an object: \nKorvan Geometry (Zeb) Loader: "
              "Unsupported Format\n");
}

// Documents made element by element: node elements nest up to 32 levels in each document, and the
// deepest scene that 32 documents nested as deep make is traversed and released.
TEST(Wynml, NodeElementsNestUpTo32LevelsInADocument)
{
    using Link = ChainDocument::Link;
    const Link named{"name", {{"value", "n"}}};
    // A plain proxy without a file system. Documents come from the service registered below, which
    // builds them from the descriptor, so very deep ones never have to be written out as text.
    std::unique_ptr<ResourceProxy> proxy(new ResourceProxy);
    Register(*proxy, "documents", {ResourceTypeXmlDocument},
             [named](ResourceType, String descriptor, ResourceProxy*) -> Object*
             {
                 const std::string name = descriptor.GetCString();
                 // Asked for as a node, where the root element already belongs to the tree, so
                 // this chain has no container around it.
                 if (name == "tree")
                     return new ChainDocument(ChainDocument::Repeat({}, named, 100000));
                 // A descriptor that is a number n gives a container with n names nested in it.
                 // The container does not count as a level: "32" loads and "33" is refused.
                 if (name[0] != 'd')
                     return new ChainDocument(ChainDocument::Repeat({{"wynml", {}}}, named, std::stoi(name)));
                 // d0 to d31: 31 names, then the scene of the next document, or a solid in the last one.
                 const int k = std::stoi(name.substr(1));
                 // The 31 names and the one element added below them make 32 levels, the most a
                 // document may have.
                 std::vector<Link> links = ChainDocument::Repeat({{"wynml", {}}}, named, 31);
                 links.push_back(k < 31 ? Link{"scene", {{"desc", "d" + std::to_string(k + 1)}}}
                                        : Link{"solid", {}});
                 return new ChainDocument(links);
             });
    // The reader under test asks the same proxy for its XML documents, and the service above
    // answers.
    Managed<ResourceProxy::Service> wynml(new Loaders::Wynml());
    proxy->AddService(wynml.Get());
    const std::string refused = "Unable to load 'name' node: \nNode elements nested deeper than 32 levels";
    // One level too many and a hundred thousand give the same message: the descent stops at the
    // limit, however long the chain goes on.
    for (const char* descriptor : {"33", "100000"})
        EXPECT_EQ(MessageOf([&] { SceneHandle scene(proxy.get(), descriptor); }),
                  "Descriptor '" + std::string(descriptor) +
                      "' could not be converted to an object: \nWynml: " + refused + "\n");
    EXPECT_EQ(MessageOf([&] { Managed<Object> node(proxy->Get(ResourceTypeSceneNode, "tree")); }),
              "Descriptor 'tree' could not be converted to an object: \nWynml: " + refused + "\n");

    // Loading is the whole check here, as a refusal would throw and fail the test.
    SceneHandle limit(proxy.get(), "32");
    // Both limits at once: 32 documents, d0 to d31, each nested 32 levels deep.
    SceneHandle deepest(proxy.get(), "d0");
    State state;
    Testing::RecordingEffect effect;
    int names = 0;
    // Keeps the depth of the name stack at the moment of the call. The list of kinds below proves
    // that there was a single call, so the number belongs to the innermost solid.
    effect.hook = [&](const std::string&, Target*, State* s) { names = s->Name.GetCount(); };
    state.TargetEffect.Push(&effect);
    state.TargetType.Push(TargetSolid);
    deepest.Get()->Traverse(&state);
    EXPECT_EQ(effect.Kinds(), std::vector<std::string>{"solid"});
    // Each of the 32 documents adds 31 names, 992 in all, and all of them are on the stack when
    // the solid is reached. The scene elements in between add none.
    EXPECT_EQ(names, 32 * 31);
}

// Calls the service directly and not through the proxy, which here only supplies the XML document.
TEST(Wynml, ServiceOfTwoTypesRefusesADocumentWithoutRoot)
{
    Loaders::Wynml wynml;
    Array<ResourceType> types;
    wynml.GetSupportedTypes(&types);
    ASSERT_EQ(types.GetCount(), 2);
    EXPECT_EQ(types[0], ResourceTypeScene);
    EXPECT_EQ(types[1], ResourceTypeSceneNode);
    EXPECT_EQ(std::string(wynml.GetName().GetCString()), "Wynml");

    ResourceProxy proxy;
    // Whatever the descriptor, the answer is a document without a root element.
    ScriptedService* documents = Register(proxy, "documents", {ResourceTypeXmlDocument},
                                          [](ResourceType, String, ResourceProxy*) -> Object*
                                          { return Xml::RWDocument::Create(nullptr); });
    (void)documents;
    // A type the service does not list is answered with null and not with an exception.
    EXPECT_EQ(wynml.Load(ResourceTypeGeometry, "empty.wynml", &proxy), nullptr);
    for (ResourceType type : {ResourceTypeScene, ResourceTypeSceneNode})
    {
        try
        {
            // Owns the result in case the load succeeds after all. The failure is then recorded
            // and the loop goes on to the other type.
            Managed<Object> object(wynml.Load(type, "empty.wynml", &proxy));
            ADD_FAILURE() << "loaded";
        }
        catch (Exception& e)
        {
            // The bare message, without the text about the descriptor that a proxy puts around it.
            EXPECT_EQ(std::string(e.GetMessage().GetCString()), "Wynml: document has no root element");
        }
    }
}

} // namespace
