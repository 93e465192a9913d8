// COLLADA images and effects (colours, textures through samplers and surfaces) and cameras.
#include "ColladaFixtures.h"

namespace KorvanTest
{
namespace
{

// The default image i1 is the one WoodEffect's surface names by default, so both helpers fit
// together without arguments. A caller passes whole image elements, which replace the default
// rather than add to it.
std::string Images(const std::string& images = "<image id=\"i1\"><init_from>tex/wood.png</init_from></image>")
{
    return "<library_images>" + images + "</library_images>";
}

// An effect e1 with a diffuse texture through sampler s1 and surface s0 on image i1, and a specular colour.
std::string WoodEffect(const std::string& id = "e1", const std::string& image = "i1")
{
    // The diffuse colour is reached in steps: the texture names sampler s1, its source names
    // surface s0, and the surface's init_from holds the id of the image, not its path. The sids s0
    // and s1 are the same in every effect made here, whatever its id, which later tests use to
    // check which declaration a name finds. Among the colours, specular alone has one, and it
    // carries the sid c1.
    return "<effect id=\"" + id + "\"><profile_COMMON><newparam sid=\"s0\"><surface type=\"2D\"><init_from>" +
           image +
           "</init_from><format>A8R8G8B8</format></surface></newparam><newparam sid=\"s1\"><sampler2D>"
           "<source>s0</source><minfilter>LINEAR</minfilter></sampler2D></newparam><technique sid=\"t\">"
           "<phong><diffuse><texture texture=\"s1\" texcoord=\"uv\"/></diffuse><specular><color sid=\"c1\">"
           "1 1 1 1</color></specular><shininess><float>20</float></shininess></phong></technique>"
           "</profile_COMMON></effect>";
}

// Several effects can be passed joined in one string; their order there is their order in the
// document's effects.
std::string Effects(const std::string& effects)
{
    return "<library_effects>" + effects + "</library_effects>";
}

TEST(COLLADAEffects, TexturesLeadToTheirImage)
{
    for (bool imagesFirst : {true, false})
    {
        // With the effects first, the surface names i1 before any image has been read. An unknown
        // image must therefore not be refused at that point, but looked up once the image library
        // is there.
        std::string body = imagesFirst ? Images() + Effects(WoodEffect()) : Effects(WoodEffect()) + Images();
        std::unique_ptr<Parsed> parsed = Parse(Doc(body));
        const C::Document& document = parsed->parser->GetDocument();
        // The effect is reached through the parser's document, so parsed has to stay alive while
        // it is used.
        const C::Effect* effect = document.effects.GetValueAt(0);
        ASSERT_EQ(effect->textures.GetCount(), 1);
        EXPECT_STREQ(effect->textures.GetKeyAt(0).GetCString(), "diffuse");
        // Diffuse has only a texture and so counts among the textures, not here. The shininess, a
        // float and no colour, adds no parameter either, which leaves specular alone.
        ASSERT_EQ(effect->parameters.GetCount(), 1);
        EXPECT_STREQ(effect->parameters.GetKeyAt(0).GetCString(), "specular");
        EXPECT_EQ(effect->parameters.GetValueAt(0)->values.GetCount(), 4);
        // The address is made of the effect's id, the word common and the colour's sid. The
        // technique's own sid t is not part of it.
        EXPECT_STREQ(parsed->parser->GetAttributes().GetKeyAt(0).GetCString(), "e1/common/c1");

        // Whichever comes first, the texture is asked for by the image's path.
        ImportProxy proxy;
        // The build parses the document anew. It needs a material that instances e1, since the
        // checks below look at what the material received; the scene itself can stay empty.
        Managed<Utils::Scene> scene(proxy.Build(Doc(body +
                                                    "<library_materials><material id=\"m\"><instance_effect "
                                                    "url=\"#e1\"/></material></library_materials>" +
                                                    Scenes(""))));
        EXPECT_EQ(proxy.textures->requested, (std::vector<std::string>{"tex/wood.png"})) << imagesFirst;
        // One parameter for the specular colour and one for the diffuse texture.
        EXPECT_EQ(scene->GetMaterial("m")->GetParameterCount(), 2);
    }
}

// Both effects declare s0 and s1 but point them at different images. If the names were looked up
// in the whole document first, e2 would find the s1 of e1 and ask for one.png a second time.
TEST(COLLADAEffects, EachEffectUsesItsOwnDeclarationsFirst)
{
    ImportProxy proxy;
    Managed<Utils::Scene> scene(proxy.Build(Doc(
        Images("<image id=\"i1\"><init_from>one.png</init_from></image><image id=\"i2\"><init_from>two.png"
               "</init_from></image>") +
        Effects(WoodEffect("e1", "i1") + WoodEffect("e2", "i2")) +
        "<library_materials><material id=\"m1\"><instance_effect url=\"#e1\"/></material><material id=\"m2\">"
        "<instance_effect url=\"#e2\"/></material></library_materials>" +
        Scenes(""))));
    // The vector comparison also fixes the order of the requests, e1's image before that of e2.
    EXPECT_EQ(proxy.textures->requested, (std::vector<std::string>{"one.png", "two.png"}));
}

TEST(COLLADAEffects, SharedDeclarationsAndVendorChannels)
{
    // The second effect names s1 without declaring it: the document's first s1 serves it. A bump texture
    // inside an extra technique becomes a channel too.
    std::unique_ptr<Parsed> parsed = Parse(
        Doc(Images() + Effects(WoodEffect() +
                               "<effect id=\"e2\"><profile_COMMON><technique><lambert><diffuse><color>"
                               "1 0 0 1</color><texture texture=\"s1\"/><texture texture=\"zz\"/></diffuse>"
                               "<ambient><color>0 0 0 1</color></ambient></lambert><extra><technique "
                               "profile=\"x\"><bump><texture texture=\"s1\"/></bump></technique></extra>"
                               "</technique></profile_COMMON></effect><effect><foo/></effect>")));
    // The third effect has neither an id nor known content, yet the parse succeeds. The same foo
    // inside the profile of an effect with an id is an error, as Refusals shows.
    const C::Effect* e2 = parsed->parser->GetDocument().effects.GetValueAt(1);
    // The diffuse element holds a colour and two textures. The second texture, zz, is declared
    // nowhere, but it neither fails the parse nor adds an entry: one entry for diffuse and one for
    // bump remain.
    ASSERT_EQ(e2->textures.GetCount(), 2);
    EXPECT_STREQ(e2->textures.GetKeyAt(1).GetCString(), "bump");
    // Equal entries show that the s1 named in e2 led to the same image as the s1 declared in e1.
    EXPECT_EQ(e2->textures.GetValueAt(0),
              parsed->parser->GetDocument().effects.GetValueAt(0)->textures.GetValueAt(0));
    // The diffuse and the ambient colour. Diffuse appears here and among the textures as well,
    // because colours and textures are kept in separate maps and one channel may have both.
    EXPECT_EQ(e2->parameters.GetCount(), 2);

    // A reduced e2 is built this time, without its diffuse channel, so that the material's
    // parameters can come only from ambient and bump. Its extra technique names no profile and is
    // read all the same.
    ImportProxy proxy;
    Managed<Utils::Scene> scene(proxy.Build(
        Doc(Images() +
            Effects(WoodEffect() + "<effect id=\"e2\"><profile_COMMON><technique><lambert><ambient><color>"
                                   "0 0 0 1</color></ambient></lambert><extra><technique><bump><texture "
                                   "texture=\"s1\"/></bump></technique></extra></technique></profile_COMMON>"
                                   "</effect>") +
            "<library_materials><material id=\"m\"><instance_effect "
            "url=\"#e2\"/></material></library_materials>" +
            Scenes(""))));
    // The ambient colour adds nothing; the bump texture a normal map.
    SceneGraph::Material* material = scene->GetMaterial("m");
    ASSERT_EQ(material->GetParameterCount(), 1);
    EXPECT_EQ(material->GetParameter(0)->GetTypeId(), 0x60002);
}

// Each case puts one faulty element into an otherwise valid document. The path after "In" tells
// where the reader stood: a missing attribute or child is reported at the element that lacks it,
// an unknown name at the element that uses it.
TEST(COLLADAEffects, Refusals)
{
    struct Case
    {
        const char* body;
        // The whole last line including the path, but without the line break that ends the
        // parser's error text.
        const char* lastLine;
    };
    // The two unknown ids are refused while the effect is being read, at the sampler's source and
    // at the texture. This differs from a surface's image, which may follow later in the document.
    const Case cases[] = {
        {"<library_images><image/></library_images>",
         "Error: image missing required attribute 'id'. In COLLADA/library_images/image"},
        {"<library_images><image id=\"i\"><data>00</data></image></library_images>",
         "Error: This compiler does not support embedded images in the COLLADA format. In "
         "COLLADA/library_images/image/data"},
        {"<library_effects><effect id=\"e\"><newparam/></effect></library_effects>",
         "Error: 'newparam' misses required attribute 'sid'. In COLLADA/library_effects/effect/newparam"},
        {"<library_effects><effect id=\"e\"><newparam "
         "sid=\"s\"><surface/></newparam></effect></library_effects>",
         "Error: 'surface' misses required attribute 'type'. In "
         "COLLADA/library_effects/effect/newparam/surface"},
        {"<library_effects><effect id=\"e\"><newparam sid=\"s\"><surface type=\"CUBE\"/></newparam></effect>"
         "</library_effects>",
         "Error: This compiler only supports 2D surfaces (textures). In "
         "COLLADA/library_effects/effect/newparam/surface"},
        {"<library_effects><effect id=\"e\"><newparam sid=\"s\"><surface type=\"2D\"><format/></surface>"
         "</newparam></effect></library_effects>",
         "Error: This compiler only supports 'surface' with 'init_from' child element. In "
         "COLLADA/library_effects/effect/newparam/surface"},
        {"<library_effects><effect id=\"e\"><newparam "
         "sid=\"s\"><sampler2D/></newparam></effect></library_effects>",
         "Error: This parser only supports 'sampler2D' with 'source' child element. In "
         "COLLADA/library_effects/effect/newparam/sampler2D"},
        {"<library_effects><effect id=\"e\"><newparam sid=\"s\"><sampler2D><source>nope</source></sampler2D>"
         "</newparam></effect></library_effects>",
         "Error: unknown id 'nope'. In COLLADA/library_effects/effect/newparam/sampler2D/source"},
        {"<library_effects><effect id=\"e\"><profile_COMMON><technique><phong><diffuse><texture/></diffuse>"
         "</phong></technique></profile_COMMON></effect></library_effects>",
         "Error: 'texture' misses required attribute 'texture'. In "
         "COLLADA/library_effects/effect/profile_COMMON/technique/phong/diffuse/texture"},
        {"<library_effects><effect id=\"e\"><profile_COMMON><technique><phong><diffuse><texture "
         "texture=\"s\"/>"
         "</diffuse></phong></technique></profile_COMMON></effect></library_effects>",
         "Error: unknown id 's'. In "
         "COLLADA/library_effects/effect/profile_COMMON/technique/phong/diffuse/texture"},
        {"<library_effects><effect "
         "id=\"e\"><profile_COMMON><foo/></profile_COMMON></effect></library_effects>",
         "Error: Element not recognized. In COLLADA/library_effects/effect/profile_COMMON/foo"},
        {"<library_effects><effect id=\"e\"><profile_COMMON><technique><foo/></technique></profile_COMMON>"
         "</effect></library_effects>",
         "Error: Element not recognized. In COLLADA/library_effects/effect/profile_COMMON/technique/foo"},
    };
    // Only the last line is compared, as notes about ignored elements may stand before the error.
    // The body is printed on failure to tell which case it was.
    for (const Case& c : cases)
        EXPECT_EQ(LastLine(ParseError(Doc(c.body))), c.lastLine) << c.body;
    // Two colours in one channel are both stored under the key diffuse, so the map refuses the
    // second. Its exception arrives as bare text, with no "Error:" and no path, so the full text
    // can be compared. A second texture in one channel is accepted instead, as with zz above.
    EXPECT_EQ(ParseError(Doc("<library_effects><effect id=\"e\"><profile_COMMON><technique><phong><diffuse>"
                             "<color>1 1 1 1</color><color>0 0 0 1</color></diffuse></phong></technique>"
                             "</profile_COMMON></effect></library_effects>")),
              "Map::Add(): Can't add element. Map allready contains the given key");
}

// Reads a perspective camera, an orthographic one and one without an id in a single document, then
// checks two errors on their own.
TEST(COLLADACameras, ParametersByElementName)
{
    std::unique_ptr<Parsed> parsed = Parse(Doc(
        "<library_cameras><camera id=\"cam\"><imager/><optics><technique_common><perspective><xfov "
        "sid=\"xfov\">"
        "45</xfov><aspect_ratio>1.5</aspect_ratio><znear>1</znear><zfar>1000</zfar></perspective>"
        "</technique_common></optics><extra><technique "
        "profile=\"x\"><target>#node1</target><foo/></technique>"
        "</extra></camera><camera "
        "id=\"o\"><optics><technique_common><orthographic><xmag>2</xmag><ymag>3</ymag>"
        "</orthographic></technique_common></optics></camera><camera><optics><technique_common><perspective>"
        "<xfov sid=\"x\">1</xfov></perspective></technique_common></optics></camera></library_cameras>"));
    const C::Document& document = parsed->parser->GetDocument();
    // The third camera has no id and is left out, although its content is well formed.
    ASSERT_EQ(document.cameras.GetCount(), 2);
    const C::Camera* cam = document.cameras.GetValueAt(0);
    // The keys are the element names in document order. The sid does not serve as key, even where
    // both happen to be xfov.
    std::vector<std::string> names;
    for (int i = 0; i < cam->parameters.GetCount(); i++)
        names.push_back(cam->parameters.GetKeyAt(i).GetCString());
    EXPECT_EQ(names, (std::vector<std::string>{"xfov", "aspect_ratio", "znear", "zfar"}));
    // The target is found inside the extra technique and kept as written, with its leading #.
    EXPECT_STREQ(cam->target.GetCString(), "#node1");
    EXPECT_STREQ(document.cameras.GetValueAt(1)->parameters.GetKeyAt(1).GetCString(), "ymag");
    // Only xfov of cam has a sid and an owner with an id. The sid x in the camera without an id
    // leaves no entry.
    ASSERT_EQ(parsed->parser->GetAttributes().GetCount(), 1);
    EXPECT_STREQ(parsed->parser->GetAttributes().GetKeyAt(0).GetCString(), "cam/xfov");
    // Unknown elements are noted, not refused, when they are the imager or stand inside an extra
    // technique. The target beside foo was used and gives no note.
    ASSERT_EQ(parsed->parser->GetMessages().GetCount(), 2);
    EXPECT_STREQ(parsed->parser->GetMessages()[0].GetCString(),
                 "Element ignored: COLLADA/library_cameras/camera/imager");
    EXPECT_STREQ(parsed->parser->GetMessages()[1].GetCString(),
                 "Element ignored: COLLADA/library_cameras/camera/extra/technique/foo");

    // A repeated parameter is a duplicate key here too, but unlike the colours above it is
    // reported with the element's name and path.
    EXPECT_EQ(
        LastLine(ParseError(Doc("<library_cameras><camera id=\"c\"><optics><technique_common><perspective>"
                                "<znear>1</znear><znear>2</znear></perspective></technique_common></optics>"
                                "</camera></library_cameras>"))),
        "Error: unable to store camera parameter znear. In "
        "COLLADA/library_cameras/camera/optics/technique_common/perspective/znear");
    // Directly below the camera an unknown element is an error, whereas the imager at the same
    // level is only ignored.
    EXPECT_EQ(
        LastLine(ParseError(Doc("<library_cameras><camera id=\"c\"><lens/></camera></library_cameras>"))),
        "Error: Element not recognized. In COLLADA/library_cameras/camera/lens");
}

TEST(COLLADACameras, BuiltWithTheParametersTheCameraKnows)
{
    // Absent parameters keep the camera's own values (0, 4/3, 1, 1000).
    struct Case
    {
        // Goes between the perspective tags as it stands.
        const char* parameters;
        float xfov, aspect, znear, zfar;
    };
    // Both aspect_ratio and aspect set the aspect. In the second case znear and zfar are absent
    // and stay 1 and 1000. In the third nothing matches: yfov and xmag are read without an error
    // but change none of the four values.
    const Case cases[] = {
        {"<xfov>45</xfov><aspect_ratio>1.5</aspect_ratio><znear>2</znear><zfar>100</zfar>", 45, 1.5f, 2, 100},
        {"<xfov>45</xfov><aspect>2</aspect>", 45, 2, 1, 1000},
        {"<yfov>30</yfov><xmag>3</xmag>", 0, 4.0f / 3, 1, 1000},
    };
    for (const Case& c : cases)
    {
        ImportProxy proxy;
        // The first literal is made a std::string because the next operand is a plain char
        // pointer, and two of those cannot be added.
        Managed<Utils::Scene> scene(proxy.Build(
            Doc(std::string("<library_cameras><camera id=\"cam\"><optics><technique_common><perspective>") +
                c.parameters + "</perspective></technique_common></optics></camera></library_cameras>" +
                Scenes("<node><instance_camera url=\"#cam\"/></node>"))));
        // The cast is unchecked. It holds because the only node in the scene does nothing but
        // instance the camera.
        auto* node = static_cast<SceneGraph::CameraNode*>(scene->GetRoot()->GetChild(0));
        SceneGraph::Camera* camera = node->GetCamera();
        // No case expects -1, so a value that Evaluate leaves unwritten fails its comparison.
        float values[4] = {-1, -1, -1, -1};
        camera->GetXFov()->Evaluate(nullptr, 1, &values[0]);
        camera->GetAspect()->Evaluate(nullptr, 1, &values[1]);
        camera->GetZNear()->Evaluate(nullptr, 1, &values[2]);
        camera->GetZFar()->Evaluate(nullptr, 1, &values[3]);
        // The comparison allows for rounding, as 4/3 has no exact float.
        EXPECT_FLOAT_EQ(values[0], c.xfov) << c.parameters;
        EXPECT_FLOAT_EQ(values[1], c.aspect) << c.parameters;
        EXPECT_FLOAT_EQ(values[2], c.znear) << c.parameters;
        EXPECT_FLOAT_EQ(values[3], c.zfar) << c.parameters;
    }
    // These documents parse without an error; the missing id is noticed when the scene is built.
    // Hence the messages have no element path, and they give the id without its #.
    ImportProxy proxy;
    EXPECT_EQ(proxy.BuildError(Doc(Scenes("<node><instance_camera url=\"#cam\"/></node>"))),
              "Invalid camera (no camera with id 'cam')");
    EXPECT_EQ(proxy.BuildError(Doc(Scenes("<node><instance_light url=\"#L\"/></node>"))),
              "Invalid light (no light with id 'L')");
    // The effect is looked up although no node uses the material, so a material with a bad link
    // fails the build even in an empty scene.
    EXPECT_EQ(proxy.BuildError(Doc("<library_materials><material id=\"m\"><instance_effect url=\"#e\"/>"
                                   "</material></library_materials>" +
                                   Scenes(""))),
              "Invalid effect (no effect with id 'e')");
}

} // namespace
} // namespace KorvanTest
