// COLLADA visual scenes and nodes, materials and lights as the parser records them.
#include "ColladaFixtures.h"

#include "../scenegraph/RecordingEffect.h"
#include "../xml/ChainDocument.h"
#include "korvan2utils/render/State.h"

namespace KorvanTest
{
namespace
{

// Copies the whole Array into a std::vector, so that one EXPECT_EQ compares both the count and
// every element.
std::vector<float> Values(const Array<float>& values)
{
    return std::vector<float>(values.GetData(), values.GetData() + values.GetCount());
}

// One node carries each kind of content, so the test can check both the order within the node and
// the links between the parser's tables.
TEST(COLLADANodes, TransformationsInOrderUnderTheirAddresses)
{
    std::unique_ptr<Parsed> parsed = Parse(Doc(Scenes(
        "<node id=\"a\" name=\"A\" sid=\"sa\"><translate sid=\"t\">1 2 3</translate><rotate sid=\"r\">0 0 1 "
        "90</rotate><scale>2 2 2</scale><matrix sid=\"m\">1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16</matrix>"
        "<instance_camera url=\"#cam\"/><instance_light url=\"#L\"/><node id=\"b\"/></node>")));
    const C::Document& document = parsed->parser->GetDocument();
    // The node table is flat: the nested node "b" is registered beside its parent "a", and the
    // parent comes first.
    ASSERT_EQ(document.nodes.GetCount(), 2);
    const C::Node* a = document.nodes.GetValueAt(0);
    EXPECT_STREQ(a->name.GetCString(), "A");
    EXPECT_STREQ(a->sid.GetCString(), "sa");
    ASSERT_EQ(a->transformations.GetCount(), 4);
    EXPECT_EQ(a->transformations[0]->type, C::TransformationTranslate);
    EXPECT_EQ(a->transformations[1]->type, C::TransformationRotate);
    EXPECT_EQ(a->transformations[2]->type, C::TransformationScale);
    EXPECT_EQ(a->transformations[3]->type, C::TransformationMatrix);
    // The file lists a matrix row by row and the parser stores it column by column: the number at
    // row r, column c goes to index 4 * c + r. The 2 at row 0, column 1 is therefore found at
    // index 4, and the translation 4, 8, 12 at indices 12 to 14.
    EXPECT_EQ(Values(a->transformations[3]->values),
              (std::vector<float>{1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}));
    const auto& addresses = parsed->parser->GetTransformations();
    // An address is the node's id, a slash and the transformation's sid. The scale has no sid, so
    // four transformations give three addresses.
    ASSERT_EQ(addresses.GetCount(), 3);
    EXPECT_STREQ(addresses.GetKeyAt(0).GetCString(), "a/t");
    EXPECT_STREQ(addresses.GetKeyAt(1).GetCString(), "a/r");
    EXPECT_STREQ(addresses.GetKeyAt(2).GetCString(), "a/m");
    // Pointer equality: the address leads to the very object in the node's list, so a change made
    // through one is seen through the other.
    EXPECT_EQ(addresses.GetValueAt(0), a->transformations[0]);
    // References are kept without the "#" of the url, ready to be compared with ids.
    EXPECT_STREQ(a->cameras[0].GetCString(), "cam");
    EXPECT_STREQ(a->lights[0].GetCString(), "L");
    ASSERT_EQ(a->children.GetCount(), 1);
    // The child in the tree and the entry in the node table are one object, too.
    EXPECT_EQ(a->children[0], document.nodes.GetValueAt(1));
    EXPECT_STREQ(document.scenes.GetValueAt(0)->name.GetCString(), "Room");
}

TEST(COLLADANodes, NodesWithoutIdRegisterNoAddress)
{
    // Two id-less nodes with one sid used to collide under "/t".
    std::unique_ptr<Parsed> parsed =
        Parse(Doc(Scenes("<node><translate sid=\"t\">1 2 3</translate></node><node><translate sid=\"t\">4 5 "
                         "6</translate></node>")));
    // Without an id there is nothing to put before the slash, so the sids are passed over and the
    // repeated "t" is no duplicate.
    EXPECT_EQ(parsed->parser->GetTransformations().GetCount(), 0);
    // Only the addresses are missing; both nodes still belong to the scene.
    EXPECT_EQ(parsed->parser->GetDocument().scenes.GetValueAt(0)->nodes.GetCount(), 2);
}

TEST(COLLADANodes, InstancesAndTheirMaterial)
{
    // The controller instance names a skeleton and binds no material, while the geometry instance
    // binds two, which shows both ends of the material rule.
    std::unique_ptr<Parsed> parsed = Parse(Doc(Scenes(
        "<node id=\"n\"><instance_controller url=\"#ctl\"><skeleton>#root</skeleton></instance_controller>"
        "<instance_geometry url=\"#g\"><bind_material><technique_common><instance_material symbol=\"x\" "
        "target=\"#m1\"/><instance_material target=\"#m2\"/></technique_common><technique profile=\"p\">"
        "</technique></bind_material></instance_geometry></node>")));
    const C::Node* n = parsed->parser->GetDocument().nodes.GetValueAt(0);
    // Instances of controllers and of geometries go into one list, in document order.
    ASSERT_EQ(n->batches.GetCount(), 2);
    EXPECT_STREQ(n->batches[0]->id.GetCString(), "ctl");
    // An instance without bind_material keeps an empty material name rather than failing.
    EXPECT_STREQ(n->batches[0]->material.GetCString(), "");
    EXPECT_STREQ(n->batches[1]->id.GetCString(), "g");
    // A batch holds a single material: m1 is read first and then replaced by m2, whatever the
    // symbols say.
    EXPECT_STREQ(n->batches[1]->material.GetCString(), "m2");
    // The profile technique inside bind_material is passed over without a message; the skeleton is
    // the one element reported.
    ASSERT_EQ(parsed->parser->GetMessages().GetCount(), 1);
    EXPECT_STREQ(
        parsed->parser->GetMessages()[0].GetCString(),
        "Element ignored: COLLADA/library_visual_scenes/visual_scene/node/instance_controller/skeleton");
}

// Two kinds of refusal are covered: errors of the parser itself, which end with an element path,
// and exceptions of the map, which carry none.
TEST(COLLADANodes, Refusals)
{
    struct Case
    {
        const char* node;
        // A printf format whose single %s stands for the path of the node, so the table need not
        // repeat the long prefix.
        const char* lastLine;
    };
    const Case cases[] = {
        {"<lookat>0 0 0 0 0 1 0 1 0</lookat>", "Error: Unsupported transform type: lookat. In %s/lookat"},
        {"<skew>45 0 1 0 1 0 0</skew>", "Error: Element not recognized. In %s/skew"},
        {"<instance_geometry/>", "Error: instance missing required attribute 'url'. In %s/instance_geometry"},
        {"<instance_geometry url=\"#g\"><bind_material><param/></bind_material></instance_geometry>",
         "Error: Element not recognized. In %s/instance_geometry/bind_material/param"},
        {"<instance_geometry url=\"#g\"><bind_material><technique_common><instance_material/>"
         "</technique_common></bind_material></instance_geometry>",
         "Error: instance_material missing required attribute 'target'. In "
         "%s/instance_geometry/bind_material/technique_common/instance_material"},
        {"<matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0</matrix>", "Error: matrix needs 16 numbers. In %s/matrix"},
    };
    // Each fragment is put into a node of its own document, because the first error ends the
    // parse.
    for (const Case& c : cases)
    {
        char expected[512];
        std::snprintf(expected, sizeof expected, c.lastLine,
                      "COLLADA/library_visual_scenes/visual_scene/node");
        EXPECT_EQ(LastLine(ParseError(Doc(Scenes(std::string("<node>") + c.node + "</node>")))), expected)
            << c.node;
    }
    // The first entry repeats a node id. The second gives two transformations of one node the same
    // sid, so both would have the address "a/t".
    const char* duplicates[] = {
        "<node id=\"a\"/><node id=\"a\"/>",
        "<node id=\"a\"><translate sid=\"t\">0 0 0</translate><scale sid=\"t\">1 1 1</scale></node>",
    };
    // The message is compared whole, not by its last line, since no path or list of warnings is
    // added to it.
    for (const char* nodes : duplicates)
        EXPECT_EQ(ParseError(Doc(Scenes(nodes))),
                  "Map::Add(): Can't add element. Map allready contains the given key");
}

// Nodes nested in nodes, and transformations chained in a node, nest in the scene graph.
std::string NestedNodes(int nodes, int transformations)
{
    // The opening and closing tags grow in step, so the markup stays balanced for any number of
    // nodes. Every node gets the full chain, which makes nodes * transformations translations
    // above the geometry, each of one unit along z.
    std::string open, close, chain;
    for (int t = 0; t < transformations; t++)
        chain += "<translate>0 0 1</translate>";
    for (int i = 0; i < nodes; i++)
    {
        open += "<node name=\"n\">" + chain;
        close += "</node>";
    }
    // The instance stands between the last opening and the first closing tag, hence in the
    // innermost node, below all the translations.
    return Doc(QuadGeometry() + Scenes(open + "<instance_geometry url=\"#quad\"/>" + close));
}

// Builds the path the parser prints for a node at the given depth: NodePath(2) ends in
// "visual_scene/node/node".
std::string NodePath(int nodes)
{
    std::string path = "COLLADA/library_visual_scenes/visual_scene";
    for (int i = 0; i < nodes; i++)
        path += "/node";
    return path;
}

// The limits are tested at 33, the first value refused; the test after this one takes 32 of both,
// the last values accepted.
TEST(COLLADANodes, NestingDeeperThanThirtyTwoLevelsIsRefused)
{
    // A document of 100,000 nested nodes, made element by element.
    ChainDocument deep(ChainDocument::Repeat(
        {{"COLLADA", {}}, {"library_visual_scenes", {}}, {"visual_scene", {{"id", "vs"}}}}, {"node", {}},
        100000));
    std::string message;
    try
    {
        // The parser gets the root element directly, so no XML text of this size has to be written
        // or read.
        C::Parser parser(deep.GetRoot());
    }
    catch (Exception& e)
    {
        message = e.GetMessage().GetCString();
    }
    // The path ends at the 33rd node, which shows that the descent stopped there and did not run
    // through all 100,000 levels. The whole message is compared, hence the final line break.
    EXPECT_EQ(message, "Error: nodes nested deeper than 32 levels. In " + NodePath(33) + "\n");

    // The same limit through XML text, exceeded by one level only.
    EXPECT_EQ(LastLine(ParseError(NestedNodes(33, 1))),
              "Error: nodes nested deeper than 32 levels. In " + NodePath(33));
    // Transformations are counted per node: one node is enough to exceed this limit, and the path
    // names the translate that did so.
    EXPECT_EQ(LastLine(ParseError(NestedNodes(1, 33))),
              "Error: more than 32 transformations in one node. In " + NodePath(1) + "/translate");
}

TEST(COLLADANodes, TheDeepestSceneTakenIsBuiltTraversedAndReleased)
{
    // 32 nodes of a name and 32 transformations each: 1,056 levels of the scene graph above the geometry.
    ImportProxy proxy;
    Managed<Utils::Scene> scene(proxy.Build(NestedNodes(32, 32)));
    State state;
    Testing::RecordingEffect effect;
    // Starts at zero so that a hook that is never called fails the check for 1024.
    float z = 0;
    // The matrix is read inside the hook, while the transformations above the geometry are in
    // effect. Index 14 is the z translation in the column by column order.
    effect.hook = [&](const std::string&, Target*, State* s) { z = s->World.Peek()[14]; };
    state.TargetEffect.Push(&effect);
    scene->Traverse(&state);
    EXPECT_EQ(effect.Kinds(), std::vector<std::string>{"drawable"});
    // 32 nodes of 32 translations move the quad by 1024 units in all. Every partial sum is a whole
    // number that a float holds exactly, so plain equality is right.
    EXPECT_EQ(z, 1024.0f);
}

TEST(COLLADAMaterials, MaterialsNameTheirEffect)
{
    std::unique_ptr<Parsed> parsed =
        Parse(Doc("<library_materials><material id=\"m\" name=\"M\"><instance_effect url=\"#e\"><foo/>"
                  "</instance_effect></material><material><bar/></material><extra/></library_materials>"));
    const C::Document& document = parsed->parser->GetDocument();
    // The second material has no id, so it is left out of the table without an error.
    ASSERT_EQ(document.materials.GetCount(), 1);
    // The table maps the material's id straight to the id of its effect, without the "#"; the
    // material's name "M" is not the key.
    EXPECT_STREQ(document.materials.GetValueAt(0).GetCString(), "e");
    // The document contains three elements of no use here, foo, bar and extra, but only one
    // message comes of them.
    EXPECT_EQ(parsed->parser->GetMessages().GetCount(), 1);
    EXPECT_EQ(LastLine(ParseError(Doc("<library_materials><material id=\"m\"><instance_effect/></material>"
                                      "</library_materials>"))),
              "Error: instance_effect missing required attribute 'url'. In "
              "COLLADA/library_materials/material/instance_effect");
}

TEST(COLLADALights, TypesAndParameters)
{
    struct Case
    {
        const char* content;
        // The codes, as the cases show them: 0 ambient, 1 point, 2 spot, 3 directional.
        int type;
        std::vector<std::string> parameters;
    };
    // Parameters are keyed by element name even when they have a sid, as the first colour does.
    // The type defaults to 1, and parameters are found under an unknown type element or directly
    // under a profile technique as well.
    const Case cases[] = {
        {"<technique_common><point><color sid=\"c\">1 0.5 0.25</color><constant_attenuation>1"
         "</constant_attenuation></point></technique_common>",
         1,
         {"color", "constant_attenuation"}},
        {"<technique_common><spot><color>1 1 "
         "1</color><falloff_angle>45</falloff_angle></spot></technique_common>",
         2,
         {"color", "falloff_angle"}},
        {"<technique_common><ambient><color>1 1 1</color></ambient></technique_common>", 0, {"color"}},
        {"<technique_common><directional><color>1 1 1</color></directional></technique_common>",
         3,
         {"color"}},
        // No type element: a point light.
        {"<technique_common><area><color>1 1 1</color></area></technique_common>", 1, {"color"}},
        {"", 1, {}},
        {"<technique profile=\"x\"><intensity>2</intensity></technique>", 1, {"intensity"}},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<Parsed> parsed = Parse(
            Doc(std::string("<library_lights><light id=\"L1\">") + c.content + "</light></library_lights>"));
        const C::Light* light = parsed->parser->GetDocument().lights.GetValueAt(0);
        EXPECT_EQ(light->type, c.type) << c.content;
        std::vector<std::string> names;
        for (int i = 0; i < light->parameters.GetCount(); i++)
            names.push_back(light->parameters.GetKeyAt(i).GetCString());
        EXPECT_EQ(names, c.parameters) << c.content;
    }
    // The first case again, now with an unknown child after the technique, to look at the
    // addresses and the messages.
    std::unique_ptr<Parsed> parsed = Parse(Doc(std::string("<library_lights><light id=\"L1\">") +
                                               cases[0].content + "<foo/></light></library_lights>"));
    const auto& attributes = parsed->parser->GetAttributes();
    // The colour has a sid and the attenuation has none, so only the colour can be addressed, as
    // "L1/c".
    ASSERT_EQ(attributes.GetCount(), 1);
    EXPECT_STREQ(attributes.GetKeyAt(0).GetCString(), "L1/c");
    EXPECT_EQ(Values(attributes.GetValueAt(0)->values), (std::vector<float>{1, 0.5f, 0.25f}));
    ASSERT_EQ(parsed->parser->GetMessages().GetCount(), 1);
    EXPECT_STREQ(parsed->parser->GetMessages()[0].GetCString(),
                 "Element ignored: COLLADA/library_lights/light/foo");
}

TEST(COLLADALights, ExtraLightsAndRepeatedParameters)
{
    std::unique_ptr<Parsed> parsed = Parse(Doc(
        "<library_lights><light id=\"L\"><technique_common><point><color>1 0 0</color><color>0 1 0</color>"
        "<linear_attenuation>0.5</linear_attenuation></point></technique_common><extra id=\"X\">"
        "<technique_common><spot/></technique_common></extra></light><light><technique_common><point>"
        "<color sid=\"c\">1 1 1</color></point></technique_common></light></library_lights>"));
    const C::Document& document = parsed->parser->GetDocument();
    // Three lights are written and two are kept: "L" and the one inside its extra element. The
    // last has no id and is not stored.
    ASSERT_EQ(document.lights.GetCount(), 2);
    const C::Light* light = document.lights.GetValueAt(0);
    // The spot inside the extra element does not change the type of the light around it.
    EXPECT_EQ(light->type, 1);
    // The repeated colour is dropped with a hint and reading goes on, so the linear attenuation
    // after it is the second parameter.
    ASSERT_EQ(light->parameters.GetCount(), 2);
    // The first colour wins: red stays and green is discarded.
    EXPECT_EQ(Values(light->parameters.GetValueAt(0)->values), (std::vector<float>{1, 0, 0}));
    EXPECT_STREQ(document.lights.GetKeyAt(1).GetCString(), "X");
    // The extra element becomes a light under its own id, with its own type.
    EXPECT_EQ(document.lights.GetValueAt(1)->type, 2);
    // The id-less light has no address.
    EXPECT_EQ(parsed->parser->GetAttributes().GetCount(), 0);
    ASSERT_EQ(parsed->parser->GetMessages().GetCount(), 1);
    EXPECT_STREQ(parsed->parser->GetMessages()[0].GetCString(),
                 "Hint: unable to parse light parameters. In "
                 "COLLADA/library_lights/light/technique_common/point/color");
}

} // namespace
} // namespace KorvanTest
