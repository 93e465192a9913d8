// COLLADA animations, skin controllers, the controllers built for animated values and the scene tree.
#include "ColladaFixtures.h"

#include "korvan2utils/render/State.h"
#include "korvan2utils/scenegraph/Light.h"
#include "korvan2utils/scenegraph/LightNode.h"
#include "korvan2utils/scenegraph/LinearController.h"
#include "korvan2utils/scenegraph/NameNode.h"
#include "korvan2utils/scenegraph/TransformNode.h"

namespace KorvanTest
{
namespace
{

// Feeds small COLLADA documents, glued together from strings, through the parser and the scene
// build, and checks the results. Parse tests read the parser's document or compare the last line
// of an error; build tests mostly go through ImportProxy, then evaluate controllers and transform
// nodes at a chosen time. A refused build is compared by its message, with an empty string
// standing for success. The string builders use fixed ids such as s, times and values, so two
// Animation fragments in one document would share them. Tree turns a built scene into one line of
// text.
std::string NameSource(const std::string& id, const std::string& names)
{
    // The count stays 1 however many names are passed. The skin test still gets three joints from
    // "a b c", so the reader goes by the names themselves.
    return "<source id=\"" + id + "\"><Name_array>" + names +
           "</Name_array><technique_common><accessor "
           "stride=\"1\" count=\"1\"/></technique_common></source>";
}

// One animation: times, values of the given stride, the interpolation and a channel on the target.
std::string Animation(const std::string& target, const std::string& times, const std::string& values,
                      int stride, const std::string& interpolation = "LINEAR LINEAR")
{
    // Both sources are declared with two keys, so values should hold 2 * stride numbers, 32 for a
    // matrix of stride 16. The sampler is named s, the id that later lookups and error messages
    // use.
    return "<library_animations><animation id=\"a\">" + Source("times", times, 1, 2) +
           Source("values", values, stride, 2) + NameSource("interp", interpolation) +
           "<sampler id=\"s\"><input semantic=\"INPUT\" source=\"#times\"/><input semantic=\"OUTPUT\" "
           "source=\"#values\"/><input semantic=\"INTERPOLATION\" source=\"#interp\"/></sampler><channel "
           "source=\"#s\" target=\"" +
           target + "\"/></animation></library_animations>";
}

TEST(COLLADAAnimations, ChannelTargets)
{
    // The address is the target up to its first dot or bracket; the component is the index that
    // the rest selects.
    struct Case
    {
        const char* target;
        const char* address;
        int component;
    };
    // Two brackets count as (1)(2) = 1 * 4 + 2 = 6 and (3)(3) = 15. Letters give their place in
    // their group: Y and V 1, B 2, A and ANGLE 3. An unknown letter such as Q gives 0, the same as
    // no suffix. "a.b/t.X" is cut at its first dot, and the remainder selects nothing, so it gives
    // 0 too.
    const Case cases[] = {
        {"box/t.Y", "box/t", 1},  {"box/r.ANGLE", "box/r", 3}, {"box/m(1)(2)", "box/m", 6},
        {"box/m(5)", "box/m", 5}, {"box/t", "box/t", 0},       {"e1/common/c1.A", "e1/common/c1", 3},
        {"a.b/t.X", "a", 0},      {"box/c.B", "box/c", 2},     {"box/m(3)(3)", "box/m", 15},
        {"box/t.Q", "box/t", 0},  {"box/t.V", "box/t", 1},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<Parsed> parsed = Parse(Doc(Animation(c.target, "0 1", "0 1", 1)));
        const auto& channels = parsed->parser->GetDocument().channels;
        ASSERT_EQ(channels.GetCount(), 1) << c.target;
        EXPECT_STREQ(channels.GetKeyAt(0).GetCString(), c.address) << c.target;
        EXPECT_EQ(channels.GetValueAt(0)->component, c.component) << c.target;
        // Stored as the sampler's id without the '#'. It is not looked up here; an unknown id
        // shows up when the scene is built.
        EXPECT_STREQ(channels.GetValueAt(0)->source.GetCString(), "s");
    }
}

TEST(COLLADAAnimations, SamplersAndRefusals)
{
    // Three oddities pass without an error: a STEP_VALUES input whose source does not exist, a
    // sampler without an id and a channel without a source. The last two are left out, hence one
    // sampler and no channel. The nested animation is read like an outer one.
    std::unique_ptr<Parsed> parsed = Parse(Doc(
        "<library_animations><animation><animation>" + Source("k", "0 1", 1, 2) +
        "<sampler id=\"s\"><input semantic=\"INPUT\" source=\"#k\"/><input semantic=\"STEP_VALUES\" "
        "source=\"#none\"/></sampler><sampler><input semantic=\"OUTPUT\" source=\"#k\"/></sampler><channel "
        "target=\"x/t\"/></animation></animation></library_animations>"));
    const C::Document& document = parsed->parser->GetDocument();
    ASSERT_EQ(document.animationSamplers.GetCount(), 1);
    // The sampler points at the document's own source object, not at a copy.
    EXPECT_EQ(document.animationSamplers.GetValueAt(0)->input, document.sources.GetValueAt(0));
    EXPECT_EQ(document.animationSamplers.GetValueAt(0)->output, nullptr);
    EXPECT_EQ(document.channels.GetCount(), 0);

    const char* path = "COLLADA/library_animations/animation/sampler";
    struct Case
    {
        const char* sampler;
        const char* lastLine;
    };
    const Case cases[] = {
        {"<sampler id=\"s\"><extra/></sampler>", "Error: Element not recognized. In %s/extra"},
        {"<sampler id=\"s\"><input semantic=\"INPUT\"/></sampler>",
         "Error: animation input missing semantic or source. In %s/input"},
        {"<sampler id=\"s\"><input semantic=\"OUTPUT\" source=\"#nope\"/></sampler>",
         "Error: unknown id 'nope'. In %s/input"},
    };
    for (const Case& c : cases)
    {
        char expected[512];
        // lastLine is the format string here, so each row must hold exactly one %s and no other
        // conversion.
        std::snprintf(expected, sizeof expected, c.lastLine, path);
        EXPECT_EQ(LastLine(ParseError(Doc(std::string("<library_animations><animation>") + c.sampler +
                                          "</animation></library_animations>"))),
                  expected);
    }
    // Channels are keyed by address without the component. Both targets give box/t, so the second
    // insertion throws although X and Y are different components.
    EXPECT_EQ(
        ParseError(Doc("<library_animations><animation><channel source=\"#s\" target=\"box/t.X\"/><channel "
                       "source=\"#s\" target=\"box/t.Y\"/></animation></library_animations>")),
        "Map::Add(): Can't add element. Map allready contains the given key");
}

// The first value of the controller at the time.
std::vector<float> At(SceneGraph::Controller* controller, double time)
{
    // Evaluation takes the time from the state, so a fresh State with one pushed time is enough.
    State state;
    state.Time.Push(time);
    // Sized by the controller, so the result has one number for each component: three for a
    // translation, one for an attenuation.
    std::vector<float> out(static_cast<size_t>(controller->GetComponentCount()));
    controller->Evaluate(&state, static_cast<int>(out.size()), out.data());
    return out;
}

// The cast is unchecked, so node must be a transform node. The root's first child is one in these
// tests because their nodes have a transform and no name; a name would put a name node in between.
Math::Matrix4 MatrixAt(SceneGraph::Node* node, double time)
{
    State state;
    state.Time.Push(time);
    return static_cast<SceneGraph::TransformNode*>(node)->GetMatrix(&state);
}

TEST(COLLADAControllers, ConstantAndAnimatedTransformations)
{
    ImportProxy proxy;
    {
        Managed<Utils::Scene> scene(
            proxy.Build(Doc(Scenes("<node id=\"n\"><translate sid=\"t\">1 2 3</translate></node>"))));
        // Without a channel on it the translation stays a plain constant, and the scene registers
        // no controller.
        EXPECT_EQ(scene->GetControllerCount(), 0);
        // The translation sits in elements 12 to 14; 15 is the exclusive end of the range.
        Math::Matrix4 m = MatrixAt(scene->GetRoot()->GetChild(0), 0);
        EXPECT_EQ(std::vector<float>(m.GetData() + 12, m.GetData() + 15), (std::vector<float>{1, 2, 3}));
    }
    {
        Managed<Utils::Scene> scene(
            proxy.Build(Doc(Animation("n/t.Y", "0 1", "0 10", 1) +
                            Scenes("<node id=\"n\"><translate sid=\"t\">1 2 3</translate></node>"))));
        // Two for one animated value: the sampler's own controller and the composite found under
        // the address n/t.
        EXPECT_EQ(scene->GetControllerCount(), 2);
        SceneGraph::Controller* composite = scene->GetController("n/t");
        ASSERT_NE(composite, nullptr);
        EXPECT_EQ(composite->GetComponentCount(), 3);
        // Halfway from 0 to 10 gives Y = 5, while X and Z keep the 1 and 3 of the translate
        // element.
        EXPECT_EQ(At(composite, 0.5), (std::vector<float>{1, 5, 3}));
        // The node follows the composite too: at the last key Y is 10.
        Math::Matrix4 m = MatrixAt(scene->GetRoot()->GetChild(0), 1);
        EXPECT_EQ(std::vector<float>(m.GetData() + 12, m.GetData() + 15), (std::vector<float>{1, 10, 3}));
    }
    {
        // A three-component sampler from Z on drives only Z.
        Managed<Utils::Scene> scene(
            proxy.Build(Doc(Animation("n/t.Z", "0 1", "0 0 0 7 8 9", 3) +
                            Scenes("<node id=\"n\"><translate sid=\"t\">1 2 3</translate></node>"))));
        // At time 1 the sampler gives 7 8 9. The 7 lands on Z, component 2; 8 and 9 would fall
        // past the third component and have no effect.
        EXPECT_EQ(At(scene->GetController("n/t"), 1), (std::vector<float>{1, 2, 7}));
    }
}

TEST(COLLADAControllers, AnimatedMatricesKeepTheirRows)
{
    const std::string identity = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";
    // The document lists a matrix row by row, so the translation 4 5 6 stands at positions 3, 7
    // and 11.
    const std::string moved = "1 0 0 4 0 1 0 5 0 0 1 6 0 0 0 1";
    const std::string node = "<node id=\"n\"><matrix sid=\"m\">" + identity + "</matrix></node>";
    ImportProxy proxy;
    {
        Managed<Utils::Scene> scene(
            proxy.Build(Doc(Animation("n/m", "0 1", identity + " " + moved, 16) + Scenes(node))));
        // The built matrix holds the translation at 12 to 14, so sampled values are transposed
        // like constant ones. Copied in document order, the 4 would turn up in m[3].
        Math::Matrix4 m = MatrixAt(scene->GetRoot()->GetChild(0), 1);
        EXPECT_EQ(std::vector<float>(m.GetData() + 12, m.GetData() + 15), (std::vector<float>{4, 5, 6}));
        EXPECT_EQ(m[3], 0);
    }
    {
        // (1)(3) is component 1 * 4 + 3 = 7 in document order and must arrive at 3 * 4 + 1 = 13.
        // Checking that m[7] stays 0 catches a missing swap.
        Managed<Utils::Scene> scene(proxy.Build(Doc(Animation("n/m(1)(3)", "0 1", "0 8", 1) + Scenes(node))));
        Math::Matrix4 m = MatrixAt(scene->GetRoot()->GetChild(0), 1);
        EXPECT_EQ(m[13], 8);
        EXPECT_EQ(m[7], 0);
    }
}

TEST(COLLADAControllers, KeysBothSourcesHold)
{
    ImportProxy proxy;
    // Times from offset 1 (two keys left), values for one key only.
    std::string animation =
        "<library_animations><animation><source id=\"k\"><float_array>9 0 1</float_array>"
        "<technique_common><accessor offset=\"1\" stride=\"1\" count=\"2\"/></technique_common>"
        "</source><source id=\"v\"><float_array>5 6 7</float_array><technique_common><accessor "
        "stride=\"3\" count=\"1\"/></technique_common></source>" +
        NameSource("i", "BEZIER") +
        "<sampler id=\"s\"><input semantic=\"INPUT\" source=\"#k\"/><input semantic=\"OUTPUT\" "
        "source=\"#v\"/><input semantic=\"INTERPOLATION\" source=\"#i\"/></sampler></animation>"
        "</library_animations>";
    // The parser is driven directly here because its messages are read after the build. xml is
    // declared first, so it is destroyed after the parser that was given its root.
    Managed<Xml::Document> xml(ParseXml(Doc(animation + Scenes(""))));
    Managed<C::Parser> parser(new C::Parser(xml->GetRoot()));
    Managed<Utils::Scene> scene(parser->BuildScene(proxy.proxy.Get()));
    // No channel refers to s, yet its controller is built and found under the sampler's id.
    auto* controller = static_cast<SceneGraph::LinearController*>(scene->GetController("s"));
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetComponentCount(), 3);
    // The offset skips the 9, leaving times 0 and 1, but there is one value triple: the smaller
    // count, 1, decides.
    EXPECT_EQ(controller->GetKeyCount(), 1);
    EXPECT_EQ(At(controller, 0), (std::vector<float>{5, 6, 7}));
    // BEZIER does not stop the build; it leaves this hint as the last message.
    EXPECT_STREQ(parser->GetMessages().GetLast().GetCString(),
                 "Hint: BEZIER interpolation interpreted as LINEAR, might result in incorrect animation");
}

TEST(COLLADAControllers, InvalidSamplers)
{
    ImportProxy proxy;
    const std::string node = Scenes("<node id=\"n\"><translate sid=\"t\">1 2 3</translate></node>");
    // A STEP sampler builds no controller: the channel on it cannot be served.
    EXPECT_EQ(proxy.BuildError(Doc(Animation("n/t.X", "0 1", "0 1", 1, "STEP STEP") + node)),
              "Invalid animation sampler: s");
    // The INTERPOLATION input is missing. That is refused although no channel refers to the
    // sampler.
    EXPECT_EQ(proxy.BuildError(
                  Doc("<library_animations><animation>" + Source("k", "0 1", 1, 2) +
                      "<sampler id=\"s\"><input semantic=\"INPUT\" source=\"#k\"/><input "
                      "semantic=\"OUTPUT\" source=\"#k\"/></sampler></animation></library_animations>" +
                      node)),
              "Invalid animation sampler: s");
    // The target n/t.X exists, so it is the channel's source that fails, and the message carries
    // the id it asked for.
    EXPECT_EQ(
        proxy.BuildError(Doc("<library_animations><animation><channel source=\"#gone\" target=\"n/t.X\"/>"
                             "</animation></library_animations>" +
                             node)),
        "Invalid animation sampler: gone");
    // An output of stride 4 holding three numbers has no value at all.
    EXPECT_EQ(proxy.BuildError(Doc(Animation("n/t.X", "0 1", "1 2 3", 4) + node)),
              "Invalid animation sampler: s");
    // Unused, a STEP sampler is harmless.
    EXPECT_EQ(proxy.BuildError(Doc(Animation("x/t.X", "0 1", "0 1", 1, "STEP STEP") + Scenes(""))), "");
}

TEST(COLLADAControllers, LightsAndTheirAnimatedColour)
{
    ImportProxy proxy;
    Managed<Utils::Scene> scene(proxy.Build(
        Doc(Animation("L1/c.G", "0 1", "0 1", 1) +
            "<library_lights><light id=\"L1\"><technique_common><spot><color sid=\"c\">1 0.5 0.25</color>"
            "<constant_attenuation>2</constant_attenuation><falloff_angle>30</falloff_angle></spot></"
            "technique_common>"
            "</light><light id=\"L2\"/></library_lights>" +
            Scenes("<node><instance_light url=\"#L1\"/><instance_light url=\"#L2\"/></node>"))));
    // The lights are direct children of the root because their node has neither a name nor a
    // transform. Both casts rely on that.
    auto* light = static_cast<SceneGraph::LightNode*>(scene->GetRoot()->GetChild(0))->GetLight();
    EXPECT_EQ(light->GetType(), 2);
    // Only G is animated: its 0.5 gives way to 1 at time 1, while red and blue keep 1 and 0.25.
    EXPECT_EQ(At(light->GetColor(), 1), (std::vector<float>{1, 1, 0.25f}));
    EXPECT_EQ(At(light->GetConstantAttenuation(), 0), (std::vector<float>{2}));
    EXPECT_EQ(light->GetFalloffAngle(), nullptr);
    // A light element without a technique still gets its node, with type 1 and a null colour, so a
    // reader of the colour has to allow for null.
    auto* second = static_cast<SceneGraph::LightNode*>(scene->GetRoot()->GetChild(1))->GetLight();
    EXPECT_EQ(second->GetType(), 1);
    EXPECT_EQ(second->GetColor(), nullptr);
}

std::string Skin(const std::string& content)
{
    return "<library_controllers><controller id=\"ctl\"><skin source=\"#mesh1\">" + content +
           "</skin></controller></library_controllers>";
}

TEST(COLLADASkins, ReadAndRefusedWhenInstantiated)
{
    std::string floats;
    // 48 numbers are three matrices of 16. Each number equals its index, so a value read back
    // tells where it came from.
    for (int i = 0; i < 48; i++)
        floats += std::to_string(i) + " ";
    const std::string skin =
        Skin("<bind_shape_matrix>1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16</bind_shape_matrix>" +
             NameSource("j", "a b c") + Source("ibm", floats, 16, 3) + Source("w", "1 0.5", 1, 2) +
             "<joints><input semantic=\"JOINT\" source=\"#j\"/><input semantic=\"INV_BIND_MATRIX\" "
             "source=\"#ibm\"/>"
             "<input semantic=\"BIND_SHAPE_POSITION\" source=\"#none\"/></joints><vertex_weights "
             "count=\"1\"><input "
             "semantic=\"JOINT\" source=\"#j\" offset=\"0\"/><input semantic=\"WEIGHT\" source=\"#w\" "
             "offset=\"1\"/>"
             "<vcount>2</vcount><v>0 0 1 1</v></vertex_weights>");
    std::unique_ptr<Parsed> parsed = Parse(Doc(skin));
    const C::Skin* read = parsed->parser->GetDocument().skins.GetValueAt(0);
    // Kept as an id without the '#', not as a pointer to a geometry.
    EXPECT_STREQ(read->source.GetCString(), "mesh1");
    // The matrix stays in document order at this stage: element 4 is the fifth number, 5.
    EXPECT_EQ(read->bindShapeMatrix[4], 5);
    ASSERT_EQ(read->joints.GetCount(), 3);
    ASSERT_EQ(read->inverseBindMatrices.GetCount(), 3);
    // The last element of the third matrix: 2 * 16 + 15 = 47.
    EXPECT_EQ(read->inverseBindMatrices[2][15], 47);
    EXPECT_EQ(read->weightOffset, 1);
    // The list is stored flat: two influences of two numbers each, a joint index at offset 0 and a
    // weight index at offset 1.
    EXPECT_EQ(read->vertexWeights.GetCount(), 4);

    ImportProxy proxy;
    // A skin that no node uses does not stop the build; the instance_controller in the next check
    // does.
    EXPECT_EQ(proxy.BuildError(Doc(skin + Scenes(""))), "");
    EXPECT_EQ(proxy.BuildError(Doc(skin + Scenes("<node><instance_controller url=\"#ctl\"/></node>"))),
              "COLLADA skinning import not properly implemented yet");

    const char* path = "COLLADA/library_controllers/controller/skin";
    struct Case
    {
        std::string content;
        const char* lastLine;
    };
    // In the third row "#x" is unknown as well, but the missing offset is reported first. The
    // NORMAL row defines its source n, so the semantic is the one thing left to refuse.
    const Case cases[] = {
        {"<joints><input semantic=\"JOINT\"/></joints>",
         "Error: skin input missing semantic or source. In %s/joints/input"},
        {"<joints><input semantic=\"JOINT\" source=\"#x\"/></joints>",
         "Error: unknown id 'x'. In %s/joints/input"},
        {"<vertex_weights><input semantic=\"JOINT\" source=\"#x\"/></vertex_weights>",
         "Error: skin vertex weight input missing required attribute(s). In %s/vertex_weights/input"},
        {Source("n", "0", 1, 1) +
             "<vertex_weights><input semantic=\"NORMAL\" source=\"#n\" offset=\"0\"/></vertex_weights>",
         "Error: unknown skin vertex weight input semantic: NORMAL. In %s/vertex_weights/input"},
        {"<morph/>", "Error: Element not recognized. In %s/morph"},
    };
    for (const Case& c : cases)
    {
        char expected[512];
        std::snprintf(expected, sizeof expected, c.lastLine, path);
        EXPECT_EQ(LastLine(ParseError(Doc(Skin(c.content)))), expected) << c.content;
    }
    // Directly under the controller, morph is "not supported", whereas inside a skin it is "not
    // recognized", and the path ends one level higher.
    EXPECT_EQ(LastLine(ParseError(Doc("<library_controllers><controller id=\"c\"><morph/></controller>"
                                      "</library_controllers>"))),
              "Error: Element not supported. In COLLADA/library_controllers/controller/morph");
}

// The scene tree as kinds and names: Name:Room(Translate(Material(Draw))).
std::string Tree(SceneGraph::Node* node)
{
    // The type id picks the text, and the cast to NameNode happens only under id 3. An unlisted
    // type prints as its decimal id, so an unexpected node shows up in the failed comparison.
    std::string text;
    switch (node->GetTypeId())
    {
    case 3:
        text = "Name:" + std::string(static_cast<SceneGraph::NameNode*>(node)->GetName().GetCString());
        break;
    case 0x10001:
        text = "Translate";
        break;
    case 0x61000:
        text = "Material";
        break;
    case 0x30001:
        text = "Draw";
        break;
    case 0x30003:
        text = "Light";
        break;
    case 0x30004:
        text = "Camera";
        break;
    default:
        text = std::to_string(node->GetTypeId());
    }
    // A leaf gets no brackets. Children follow in their stored order, so the comparison also fixes
    // the order of siblings.
    if (node->GetChildCount() == 0)
        return text;
    text += "(";
    for (int i = 0; i < node->GetChildCount(); i++)
        text += (i ? "," : "") + Tree(node->GetChild(i));
    return text + ")";
}

TEST(COLLADAScenes, NodeTrees)
{
    // Holds each geometry, material, light and camera the cases may refer to; ma and mb share the
    // effect e.
    const std::string libraries =
        QuadGeometry("a") + QuadGeometry("b") +
        "<library_effects><effect id=\"e\"><profile_COMMON><technique><lambert><diffuse><color>1 0 0 "
        "1</color>"
        "</diffuse></lambert></technique></profile_COMMON></effect></"
        "library_effects><library_materials><material "
        "id=\"ma\"><instance_effect url=\"#e\"/></material><material id=\"mb\"><instance_effect url=\"#e\"/>"
        "</material></library_materials><library_lights><light "
        "id=\"L\"/></library_lights><library_cameras><camera "
        "id=\"cam\"/></library_cameras>";
    // The symbol is s in every binding, so the cases differ by target alone.
    auto bound = [](const char* geometry, const char* material)
    {
        return std::string("<instance_geometry url=\"#") + geometry +
               "\"><bind_material><technique_common>"
               "<instance_material symbol=\"s\" target=\"#" +
               material +
               "\"/></technique_common></bind_material>"
               "</instance_geometry>";
    };
    struct Case
    {
        std::string nodes;
        const char* tree;
    };
    // Room comes from Scenes; below it a node adds only the layers it has: a name, a translation,
    // a material around its Draw. A zero translation still counts. In the third row the camera and
    // light come first and the child last, unlike in the document. In the fourth an unknown
    // material gives a plain Draw, the same as having no binding.
    const Case cases[] = {
        {"<node><translate>1 2 3</translate>" + bound("a", "ma") + "</node>",
         "Name:Room(Translate(Material(Draw)))"},
        {"<node name=\"Box\"><translate>1 2 3</translate>" + bound("a", "ma") + "</node>",
         "Name:Room(Name:Box(Translate(Material(Draw))))"},
        // Each material holds only its own geometry; child nodes hang beside them.
        {"<node><translate>0 0 0</translate>" + bound("a", "ma") + bound("b", "mb") +
             "<node name=\"child\"/><instance_light url=\"#L\"/><instance_camera url=\"#cam\"/></node>",
         "Name:Room(Translate(Camera,Light,Material(Draw),Material(Draw),Name:child))"},
        {"<node>" + bound("a", "nothing") + "<instance_geometry url=\"#b\"/></node>", "Name:Room(Draw,Draw)"},
    };
    for (const Case& c : cases)
    {
        ImportProxy proxy;
        Managed<Utils::Scene> scene(proxy.Build(Doc(libraries + Scenes(c.nodes))));
        EXPECT_EQ(Tree(scene->GetRoot()), c.tree) << c.nodes;
    }
    ImportProxy proxy;
    // Unlike an unknown material, an unknown geometry stops the build.
    EXPECT_EQ(proxy.BuildError(Doc(libraries + Scenes("<node><instance_geometry url=\"#c\"/></node>"))),
              "Invalid batch (no geometry or controller with id 'c')");
    // The scene without an id is passed over and the first one with an id is built, so neither
    // "skipped" nor "Second" with its node x appears.
    Managed<Utils::Scene> scene(proxy.Build(
        Doc("<library_visual_scenes><visual_scene name=\"skipped\"/><visual_scene id=\"one\" name=\"First\"/>"
            "<visual_scene id=\"two\" name=\"Second\"><node "
            "name=\"x\"/></visual_scene></library_visual_scenes>")));
    EXPECT_EQ(Tree(scene->GetRoot()), "Name:First");
}

} // namespace
} // namespace KorvanTest
