// The COLLADA parser's framework and its sources: the root's libraries, the exact message lists of failed
// imports, accessors and the number and name lists.
#include "ColladaFixtures.h"

#include "korvan2utils/xml/RWElement.h"

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

namespace KorvanTest
{
namespace
{

// The exception text is the full message list: earlier warnings and hints in document order, then
// the error that stopped the parse, each with a line break.
TEST(COLLADAParser, ErrorListsTheWarningsBeforeIt)
{
    struct Case
    {
        const char* body;
        const char* message;
    };
    // The cases place the error at growing depth, and the third mixes a warning, a hint and an
    // error to show that all three share one list.
    const Case cases[] = {
        {"<asset/><library_foo/>",
         "Element ignored: COLLADA/asset\nError: unknown library. In COLLADA/library_foo\n"},
        {"<asset/><library_visual_scenes><visual_scene id=\"vs\"><node id=\"a\"><foo/></node></visual_scene>"
         "</library_visual_scenes>",
         "Element ignored: COLLADA/asset\nError: Element not recognized. In "
         "COLLADA/library_visual_scenes/visual_scene/node/foo\n"},
        {"<library_lights><light id=\"L\"><extra><foo/></extra><technique_common><point><color sid=\"c\">1 "
         "1 1</color><color>0 0 0</color></point></technique_common></light><bar/></library_lights>",
         "Element ignored: COLLADA/library_lights/light/extra/foo\n"
         "Hint: unable to parse light parameters. In "
         "COLLADA/library_lights/light/technique_common/point/color\n"
         "Error: Element not recognized. In COLLADA/library_lights/bar\n"},
        {"<library_visual_scenes><visual_scene id=\"vs\"><node><instance_node url=\"#x\"/></node>"
         "</visual_scene></library_visual_scenes>",
         "Error: COLLADA Node instancing not supported (yet). In "
         "COLLADA/library_visual_scenes/visual_scene/node/instance_node\n"},
    };
    // Whole texts are compared, so an extra message or a missing final line break fails too.
    for (const Case& c : cases)
        EXPECT_EQ(ParseError(Doc(c.body)), c.message) << c.body;
}

TEST(COLLADAParser, IgnoredRootChildrenAreOnlyWarnings)
{
    std::unique_ptr<Parsed> parsed = Parse(Doc("<asset/><scene/><extra/><library_nodes/>"));
    const Array<String>& messages = parsed->parser->GetMessages();
    // Each of the four elements yields its own message, including library_nodes, which unlike an
    // unknown library does not end the parse.
    ASSERT_EQ(messages.GetCount(), 4);
    EXPECT_EQ(std::string(messages[0].GetCString()), "Element ignored: COLLADA/asset");
    EXPECT_EQ(std::string(messages[3].GetCString()), "Element ignored: COLLADA/library_nodes");
    // The single messages have no line break; the joined text adds one after each of them, the
    // last included.
    EXPECT_EQ(std::string(parsed->parser->getMessageText().GetCString()),
              "Element ignored: COLLADA/asset\nElement ignored: COLLADA/scene\nElement ignored: "
              "COLLADA/extra\nElement ignored: COLLADA/library_nodes\n");
}

// Both documents start with an asset element, which would put a warning first if these exceptions
// went through the parser's message list.
TEST(COLLADAParser, LowerLayerExceptionsCarryNoList)
{
    // A complete geometry of one triangle that uses vertex 0 three times. It is acceptable by
    // itself, so only its repetition can fail.
    const std::string geometry = "<geometry id=\"g\"><mesh>" + Source("p", "0 0 0", 3, 1) +
                                 "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#p\"/><p>0 0 "
                                 "0</p></triangles></mesh></geometry>";
    EXPECT_EQ(ParseError(Doc("<asset/><library_geometries>" + geometry + geometry + "</library_geometries>")),
              "Map::Add(): Can't add element. Map allready contains the given key");
    // The stride is present but not a number, so the failure comes from the string conversion and
    // not from the check for a missing attribute.
    EXPECT_EQ(ParseError(Doc("<asset/><library_animations><animation><source id=\"s\"><technique_common>"
                             "<accessor stride=\"x\" count=\"1\"/></technique_common></source></animation>"
                             "</library_animations>")),
              "Unable to convert string to integer");
}

TEST(COLLADAParser, NoRootElement)
{
    try
    {
        C::Parser parser(nullptr);
        // FAIL() returns from the test instead of throwing, so the catch block below does not
        // swallow it.
        FAIL();
    }
    catch (Exception& e)
    {
        EXPECT_STREQ(e.GetMessage().GetCString(), "COLLADA: document has no root element");
    }
}

TEST(COLLADAParser, EmptyDocumentHasNoScenes)
{
    ImportProxy proxy;
    // An empty document parses; it is the build step that demands a scene.
    EXPECT_EQ(proxy.BuildError(Doc("")), "Document did not contain any scenes");
    // A scene without an id is not registered, so this document counts as having none.
    EXPECT_EQ(proxy.BuildError(Doc("<library_visual_scenes><visual_scene name=\"no id\"/>"
                                   "</library_visual_scenes>")),
              "Document did not contain any scenes");
}

// The values of source s in an animation.
std::unique_ptr<Parsed> ParseSource(const std::string& source)
{
    // An animation can hold a source by itself, which spares the tests a mesh with inputs and
    // triangles.
    return Parse(Doc("<library_animations><animation>" + source + "</animation></library_animations>"));
}

// Copies the values out, as a vector that can be compared in one step and outlives the parser.
std::vector<float> Floats(const C::Source* source)
{
    return std::vector<float>(source->floats.GetData(), source->floats.GetData() + source->floats.GetCount());
}

TEST(COLLADASources, FloatAndIntTokens)
{
    struct Case
    {
        const char* text;
        std::vector<float> floats;
    };
    // White space alone separates tokens, and each token gives exactly one number: the value of
    // its longest numeric start, or 0 if there is none. "1.0,2.0" gives 1 and loses the rest, "1e"
    // and "1x" give 1, and "x" gives 0. Values too large become infinite with their sign, values
    // too small become 0, and empty text gives no values.
    const Case cases[] = {
        {"1 2.5e1\n-3\t4", {1, 25, -3, 4}},
        {"1.0,2.0 3.0", {1, 3}},
        {"x 1e 2e-1 +5 .5 -.25 1x", {0, 1, 0.2f, 5, 0.5f, -0.25f, 1}},
        {"1e999 -1e999 1e-999", {HUGE_VALF, -HUGE_VALF, 0}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<Parsed> parsed =
            ParseSource(std::string("<source id=\"s\"><float_array>") + c.text + "</float_array></source>");
        EXPECT_EQ(Floats(parsed->parser->GetDocument().sources.GetValueAt(0)), c.floats) << c.text;
    }
    // Integers follow the same rule: "x" becomes 0 and keeps its place, so the numbers after it do
    // not shift.
    std::unique_ptr<Parsed> parsed =
        ParseSource("<source id=\"s\"><int_array>7 x 9 -4 +2</int_array></source>");
    const Array<int>& ints = parsed->parser->GetDocument().sources.GetValueAt(0)->ints;
    ASSERT_EQ(ints.GetCount(), 5);
    EXPECT_EQ(ints[0], 7);
    EXPECT_EQ(ints[1], 0);
    EXPECT_EQ(ints[2], 9);
    EXPECT_EQ(ints[3], -4);
    EXPECT_EQ(ints[4], 2);
}

// A locale whose decimal separator is a comma: installed, or compiled into a scratch folder.
bool UseCommaLocale(const std::string& folder)
{
    // setlocale() returns null and changes nothing if the locale is not installed, so the call is
    // both the test and the switch.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        return true;
    // Compiles the locale from the system's sources into the folder; the output is discarded
    // because a failure only leads to a skipped test.
    std::string command = "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    // The C library looks for locales in LOCPATH, so it has to be set before setlocale() is tried
    // again.
    setenv("LOCPATH", folder.c_str(), 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST(COLLADASources, NumbersIgnoreTheLocale)
{
    // A null locale only asks for the current name. The string belongs to the C library and a
    // later setlocale() may overwrite it, so it is copied before the locale is changed.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    // The process id keeps test processes running side by side out of each other's folder.
    std::string folder = "/tmp/korvan_locale_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    if (!UseCommaLocale(folder))
    {
        std::filesystem::remove_all(folder);
        GTEST_SKIP() << "no locale with a decimal comma could be installed or compiled";
    }
    // The C library now reads "1.5" as 1.
    const double libraryReads = std::atof("1.5");
    std::unique_ptr<Parsed> parsed =
        ParseSource("<source id=\"s\"><float_array>1.5 2,5</float_array></source>");
    // The locale and the environment belong to the whole process, so they are put back before the
    // checks and before any other test runs.
    std::setlocale(LC_NUMERIC, saved.c_str());
    unsetenv("LOCPATH");
    std::filesystem::remove_all(folder);
    EXPECT_EQ(libraryReads, 1.0);
    // "1.5" keeps its fraction, and "2,5" stops at the comma and gives 2, exactly as in a locale
    // with a decimal point.
    EXPECT_EQ(Floats(parsed->parser->GetDocument().sources.GetValueAt(0)), (std::vector<float>{1.5f, 2}));
}

TEST(COLLADASources, ArraysGrowAndTheAccessorDescribesThem)
{
    // The sources cover three things: arrays that repeat, an accessor without any array, and a
    // source with no content at all.
    std::unique_ptr<Parsed> parsed =
        ParseSource("<source id=\"s\"><float_array count=\"9\">1 2</float_array><float_array>3</float_array>"
                    "<Name_array>a b</Name_array><IDREF_array>c</IDREF_array><technique/></source>"
                    "<source id=\"t\"><technique_common><accessor offset=\"2\" stride=\"4\" count=\"3\">"
                    "<param name=\"X\"/></accessor></technique_common></source><source id=\"u\"/>");
    const C::Document& document = parsed->parser->GetDocument();
    const C::Source* s = document.sources.GetValueAt(0);
    // The count of 9 is not relied on; the two numbers present are taken, and the second array is
    // appended to the first.
    EXPECT_EQ(Floats(s), (std::vector<float>{1, 2, 3}));
    // Name_array and IDREF_array fill one list in document order: a, b, then c.
    ASSERT_EQ(s->names.GetCount(), 3);
    EXPECT_STREQ(s->names[2].GetCString(), "c");
    const C::Source* t = document.sources.GetValueAt(1);
    EXPECT_EQ(t->offset, 2);
    EXPECT_EQ(t->stride, 4);
    EXPECT_EQ(t->count, 3);
    // The defaults of a source without an accessor: offset 0, stride 1, and a count of 0.
    const C::Source* u = document.sources.GetValueAt(2);
    EXPECT_EQ(u->offset, 0);
    EXPECT_EQ(u->stride, 1);
    EXPECT_EQ(u->count, 0);
    // The technique is reported, while the param inside the accessor is accepted without a
    // message.
    ASSERT_EQ(parsed->parser->GetMessages().GetCount(), 1);
    EXPECT_STREQ(parsed->parser->GetMessages()[0].GetCString(),
                 "Element ignored: COLLADA/library_animations/animation/source/technique");
}

TEST(COLLADASources, NameArraysSplitAtEverySeparator)
{
    // The XML reader condenses white space, so the separator runs are built in memory.
    struct Case
    {
        const char* text;
        std::vector<std::string> names;
    };
    // Every single separator ends a name, unlike with numbers. Two spaces in a row enclose an
    // empty name, a final line break leaves an empty name after it, and empty text is one empty
    // name, not none.
    const Case cases[] = {{"a b  c", {"a", "b", "", "c"}}, {"", {""}}, {"a\tb\n", {"a", "b", ""}}};
    for (const Case& c : cases)
    {
        // The tree repeats by hand what ParseSource() writes as text: COLLADA, library_animations,
        // animation, source, Name_array.
        Managed<Xml::RWElement> root(Xml::RWElement::Create());
        root->SetName("COLLADA");
        Xml::RWElement* library = Xml::RWElement::Create();
        library->SetName("library_animations");
        root->AddChild(library);
        Xml::RWElement* animation = Xml::RWElement::Create();
        animation->SetName("animation");
        library->AddChild(animation);
        Xml::RWElement* source = Xml::RWElement::Create();
        source->SetName("source");
        // A source without an id is refused, so the attribute is needed even though the test looks
        // it up by position.
        source->SetAttribute("id", "s");
        animation->AddChild(source);
        Xml::RWElement* names = Xml::RWElement::Create();
        names->SetName("Name_array");
        names->SetInnerText(c.text);
        source->AddChild(names);
        // The parser is declared after the root and so is destroyed before it; the names are read
        // while both exist.
        C::Parser parser(root.Get());
        const Array<String>& read = parser.GetDocument().sources.GetValueAt(0)->names;
        std::vector<std::string> got;
        for (int i = 0; i < read.GetCount(); i++)
            got.push_back(read[i].GetCString());
        EXPECT_EQ(got, c.names) << c.text;
    }
}

TEST(COLLADASources, Refusals)
{
    struct Case
    {
        const char* source;
        // A printf format again, with %s for the path of the source element.
        const char* lastLine;
    };
    const char* path = "COLLADA/library_animations/animation/source";
    // The bounds are tested at their edge: a stride of 0 and an offset of -1 are the first values
    // refused, as the stride must be at least 1 and the offset at least 0.
    const Case cases[] = {
        {"<source/>", "Error: source missing required attribute 'id'. In %s"},
        {"<source id=\"s\"><float_array>1</float_array><bool_array>true</bool_array></source>",
         "Error: Element not supported. In %s/bool_array"},
        {"<source id=\"s\"><extra/></source>", "Error: Element not recognized. In %s/extra"},
        {"<source id=\"s\"><technique_common><accessor count=\"1\"/></technique_common></source>",
         "Error: accessor missing required attribute 'stride'. In %s/technique_common/accessor"},
        {"<source id=\"s\"><technique_common><accessor stride=\"1\"/></technique_common></source>",
         "Error: accessor missing required attribute 'count'. In %s/technique_common/accessor"},
        {"<source id=\"s\"><technique_common><param/></technique_common></source>",
         "Error: Element not recognized. In %s/technique_common/param"},
        {"<source id=\"s\"><technique_common><accessor stride=\"0\" "
         "count=\"1\"/></technique_common></source>",
         "Error: accessor attribute 'stride' must be at least 1. In %s/technique_common/accessor"},
        {"<source id=\"s\"><technique_common><accessor offset=\"-1\" stride=\"1\" count=\"1\"/>"
         "</technique_common></source>",
         "Error: accessor attribute 'offset' must not be negative. In %s/technique_common/accessor"},
        // A second source under one id is refused only after its children are read.
        {"<source id=\"s\"/><source id=\"s\"><foo/></source>", "Error: Element not recognized. In %s/foo"},
    };
    for (const Case& c : cases)
    {
        char expected[512];
        std::snprintf(expected, sizeof expected, c.lastLine, path);
        std::string message = ParseError(Doc(std::string("<library_animations><animation>") + c.source +
                                             "</animation></library_animations>"));
        // The expected lines have no line break, so the one that ends the list is checked
        // separately.
        EXPECT_EQ(message.back(), '\n') << c.source;
        EXPECT_EQ(LastLine(message), expected) << c.source;
    }
    // With nothing wrong inside the second source, its id does reach the map, and the refusal is
    // the map's bare message.
    EXPECT_EQ(ParseError(Doc("<library_animations><animation><source id=\"s\"/><source id=\"s\"/></animation>"
                             "</library_animations>")),
              "Map::Add(): Can't add element. Map allready contains the given key");
}

} // namespace
} // namespace KorvanTest

namespace KorvanTest
{
namespace
{

// The fuzzing seeds are documents the importer reads; the skin stops the build as it must.
TEST(COLLADAParser, SeedDocumentsImport)
{
    // Each seed is a pair of file name and document text, and gets a fresh proxy so that nothing
    // loaded for one can serve another.
    for (const auto& seed : SeedDocuments())
    {
        ImportProxy proxy;
        std::string error = proxy.BuildError(seed.second);
        // The skin document gets through the parser and is refused by the build, which makes this
        // message the expected result.
        if (seed.first == "skin.dae")
            EXPECT_EQ(error, "COLLADA skinning import not properly implemented yet");
        else
            EXPECT_EQ(error, "") << seed.first;
    }
}

} // namespace
} // namespace KorvanTest
