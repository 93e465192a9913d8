// The GUI loader: the text form of vectors both ways, and the widgets it builds from layout files and from
// registered elements, with their messages, through the resource proxy of a started application whose
// studio root registered the skin and itself.
#include "korvan2utils/loaders/GUILoader.h"

#include "korvan/core/Managed.h"
#include "korvan/io/NativeFileSystem.h"
#include "korvan/platform/StaticTables.h"
#include "korvan2utils/gui/Widget.h"
#include "korvan2utils/studio/FormatVector2.h"
#include "korvan2utils/xml/RWElement.h"
#include "tests/MessageOf.h"
#include "tests/korvan2utils/resources/ResourceTestSupport.h"
#include "tests/korvan2utils/resources/ZipFixture.h"
#include "tests/korvan2utils/studio/StudioHost.h"
#include "tests/korvan2utils/xml/ChainDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Korvan;
using namespace Korvan::Utils;
using KorvanTest::MessageOf;
using KorvanTest::NoException;
using Loaders::GUILoader;

namespace
{

// Checks parseVector2 on its own, then loads whole layouts and compares either the widgets built
// or the error text. The fixture starts a studio host, takes the global resource proxy and points
// it at a scratch folder. Load writes a layout into that folder and asks the proxy for it as a
// widget, so caching, nested containers and error wrapping are tested along with the loader.
// Widgets loaded that way are kept in one list and released before the host stops.
TEST(GUILoaderVectors, ReadsWhatItWritesAndRefusesTheRest)
{
    EXPECT_EQ(String("(120, 40)"), Studio::FormatVector2(Math::Vector2t<int>(120, 40)));
    EXPECT_EQ(String("(-7, 0)"), Studio::FormatVector2(Math::Vector2t<int>(-7, 0)));
    // The accepted rows show that extra brackets and blanks do not matter, and that fractions are
    // cut toward zero, so -2.9 gives -2. The parts are read as floats: 2147483520 is the largest
    // float below 2^31 and passes, while 2147483648 no longer fits an int and is refused. One or
    // three parts are refused too.
    const struct
    {
        const char* text;
        int x, y;
        const char* message;
    } cases[] = {
        {"(120, 40)", 120, 40, NoException},
        {"( 10 ,20 )", 10, 20, NoException},
        {"(1.9, -2.9)", 1, -2, NoException},
        {"3,4", 3, 4, NoException},
        {"((5), 6))", 5, 6, NoException},
        {"(-2147483648, 2147483520)", -2147483647 - 1, 2147483520, NoException},
        {"(10)", 0, 0, "Invalid Vector2 String"},
        {"(1, 2, 3)", 0, 0, "Invalid Vector2 String"},
        {"", 0, 0, "Invalid Vector2 String"},
        {"(1e30, 0)", 0, 0, "Invalid Vector2 String"},
        {"(0, -1e30)", 0, 0, "Invalid Vector2 String"},
        {"(2147483648, 0)", 0, 0, "Invalid Vector2 String"},
        {"(x, 1)", 0, 0, "Unable to convert string to float"},
        {"(, 1)", 0, 0, "Unable to convert string to float"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // 99 appears in no row, so a call that leaves the vector untouched cannot pass for a
        // correct result.
        Math::Vector2t<int> v(99, 99);
        EXPECT_EQ(c.message, MessageOf([&] { v = GUILoader::parseVector2(c.text); }));
        if (c.message == NoException)
        {
            EXPECT_EQ(Math::Vector2t<int>(c.x, c.y), v);
        }
    }
}

class GUILoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.Start();
        // Asked for after Start, because the tests need the proxy on which the started host
        // registered its skin and root.
        proxy = ResourceProxy::GetGlobal();
        // With the scratch folder as the proxy's file system, a bare file name serves as the
        // descriptor.
        folder = IO::NativeFileSystem::Create(String(scratch.Root().c_str()));
        proxy->SetFileSystem(folder.Get());
    }
    void TearDown() override
    {
        // Widgets are released and collected while the host still runs, since they were built on
        // its blitter.
        for (GUI::Widget* w : loaded)
            w->Release();
        GUI::Widget::CollectGarbage();
        host.Stop();
    }

    // The widget of the file, or the proxy's message.
    std::string Load(const std::string& file, const std::string& text, GUI::Widget*& widget)
    {
        // The file is written anew on each call, so a second load under the same name can offer
        // different content.
        KorvanTest::WriteFile(scratch.File(file), text);
        widget = nullptr;
        return MessageOf(
            [&]
            {
                widget = static_cast<GUI::Widget*>(proxy->Get(ResourceTypeGUIWidget, String(file.c_str())));
                // Reached only if Get did not throw; after a failure the widget stays null and
                // there is nothing to release. A cached widget is listed once per load, so it is
                // released as often as it was fetched.
                loaded.push_back(widget);
            });
    }

    StudioTesting::StudioHost host;
    KorvanTest::ScratchFolder scratch{"gui_loader"};
    Managed<IO::FileSystem> folder;
    ResourceProxy* proxy = nullptr;
    std::vector<GUI::Widget*> loaded;
};

TEST_F(GUILoaderTest, BuildsPlainWidgetsAndContainersOfTheirChildrenInFileOrder)
{
    GUI::Widget* w = nullptr;
    ASSERT_EQ(NoException, Load("empty.xml", "<studio_root/>", w));
    EXPECT_EQ(0, w->GetChildCount());
    EXPECT_EQ(host.root->GetBlitter(), w->GetBlitter()) << "on the skin's blitter";

    ASSERT_EQ(NoException, Load("plain.xml", "<widget pos=\"(1.9, -2.9)\" size=\"3,4\"><x/></widget>", w));
    EXPECT_EQ(Math::Vector2t<int>(1, -2), w->GetPosition());
    EXPECT_EQ(Math::Vector2t<int>(3, 4), w->GetSize());
    EXPECT_EQ(0, w->GetChildCount()) << "a widget's children are ignored";

    ASSERT_EQ(NoException, Load("layout.xml",
                                "<?xml version=\"1.0\"?>\n<studio_root pos=\"(5, 5)\">\n"
                                "  <widget pos=\"( 10 ,20 )\" size=\"(1, 1)\"/>\n  <widget/>\n"
                                "  <studio_root><widget pos=\"(7, 8)\"/></studio_root>\n</studio_root>\n",
                                w));
    EXPECT_EQ(Math::Vector2t<int>(0, 0), w->GetPosition()) << "a container takes no position";
    ASSERT_EQ(3, w->GetChildCount());
    EXPECT_EQ(Math::Vector2t<int>(10, 20), w->GetChild(0)->GetPosition());
    EXPECT_EQ(Math::Vector2t<int>(2, 2), w->GetChild(0)->GetSize()) << "raised to the minimum size";
    // This child has no size attribute, so it shows the size a plain widget starts with.
    EXPECT_EQ(Math::Vector2t<int>(100, 100), w->GetChild(1)->GetSize());
    ASSERT_EQ(1, w->GetChild(2)->GetChildCount());
    EXPECT_EQ(Math::Vector2t<int>(7, 8), w->GetChild(2)->GetChild(0)->GetPosition());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(w->GetChild(i)->IsVisible()) << i;
    EXPECT_TRUE(w->GetChild(2)->HasFocus()) << "each child shown and focused in turn";

    // The same descriptor again: the cached container.
    GUI::Widget* again = nullptr;
    // The file now holds an element the loader refuses, so success proves that it was not read
    // again.
    ASSERT_EQ(NoException, Load("layout.xml", "<bogus/>", again));
    EXPECT_EQ(w, again);

    // An element registered with the proxy is found before any file of that name.
    Managed<Xml::RWElement> element(Xml::RWElement::Create());
    element->SetName("widget");
    element->SetAttribute("pos", "(3, 9)");
    String descriptor = proxy->AddAnonymous(ResourceTypeXmlElement, element.Get());
    // If the proxy preferred the file, this content would make the load fail.
    KorvanTest::WriteFile(scratch.File(descriptor.GetCString()), "<bogus/>");
    w = static_cast<GUI::Widget*>(proxy->Get(ResourceTypeGUIWidget, descriptor));
    loaded.push_back(w);
    EXPECT_EQ(Math::Vector2t<int>(3, 9), w->GetPosition());
}

TEST_F(GUILoaderTest, ReportsUnknownElementsBadVectorsAndMissingRegistrations)
{
    // The inner.xml row shows that one bad child fails the whole container, even after a good
    // sibling. The broken.xml row compares only the loader's prefix and leaves the XML parser's
    // own wording open.
    const struct
    {
        const char* file;
        const char* text;
        const char* message;
    } cases[] = {
        {"bogus.xml", "<bogus/>", "GUI Loader: Unsupported widget name 'bogus', try another loader\n"},
        {"inner.xml", "<studio_root><widget/><frame/></studio_root>",
         "GUI Loader: Unsupported widget name 'frame', try another loader\n"},
        {"short.xml", "<widget pos=\"(10)\"/>", "GUI Loader: Invalid Vector2 String\n"},
        {"large.xml", "<widget size=\"(1e30, 1)\"/>", "GUI Loader: Invalid Vector2 String\n"},
        {"word.xml", "<widget pos=\"(x, 1)\"/>", "GUI Loader: Unable to convert string to float\n"},
        {"broken.xml", "<widget", "GUI Loader: "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        GUI::Widget* w = nullptr;
        std::string message = Load(c.file, c.text, w);
        EXPECT_EQ(nullptr, w);
        // The text must begin with the descriptor that was asked for; the loader's own message may
        // stand anywhere after it.
        EXPECT_EQ(0u, message.find(std::string("Descriptor '") + c.file + "' could not be converted"))
            << message;
        EXPECT_NE(std::string::npos, message.find(c.message)) << message;
    }

    // Without the skin or the studio root in the proxy.
    GUI::Widget* w = nullptr;
    // One registration is removed at a time, and the skin is put back before the root is taken
    // away, so each message has a single cause. Even a plain widget needs both.
    proxy->SetSkin(nullptr);
    std::string message = Load("noskin.xml", "<widget/>", w);
    EXPECT_NE(std::string::npos, message.find("GUI Loader: ResoruceProxy: No GUI::Skin set")) << message;
    proxy->SetSkin(host.root->GetSkin());
    proxy->SetStudioRoot(nullptr);
    message = Load("noroot.xml", "<widget/>", w);
    EXPECT_NE(std::string::npos, message.find("GUI Loader: ResourceProxy: No Studio::Root set")) << message;
    // Puts the root back so that TearDown finds the proxy as the host had set it up.
    proxy->SetStudioRoot(host.root);
}

// Every container's children come back to the loader through the proxy: containers nest up to 32 deep.
TEST_F(GUILoaderTest, ContainersNestUpTo32Deep)
{
    // Wraps one widget in the given number of containers, so nested(32) has 32 containers and the
    // widget below them as a 33rd level.
    auto nested = [](int levels)
    {
        std::string text;
        for (int i = 0; i < levels; i++)
            text += "<studio_root>";
        text += "<widget pos=\"(7, 8)\"/>";
        for (int i = 0; i < levels; i++)
            text += "</studio_root>";
        return text;
    };
    GUI::Widget* w = nullptr;
    ASSERT_EQ(NoException, Load("deepest.xml", nested(32), w));
    // Each step checks for exactly one child and goes down to it; after 32 steps w is the
    // innermost widget. The outermost one stays in the loaded list, so moving w loses no
    // reference.
    for (int i = 0; i < 32; i++)
    {
        ASSERT_EQ(1, w->GetChildCount()) << i;
        w = w->GetChild(0);
    }
    EXPECT_EQ(Math::Vector2t<int>(7, 8), w->GetPosition());

    const std::string refused = "GUILoader: containers nested deeper than 32 levels";
    // One container more than the limit is enough to be refused.
    std::string message = Load("deeper.xml", nested(33), w);
    EXPECT_NE(std::string::npos, message.find(refused)) << message;
    // A document of 100,000 nested containers, made element by element.
    KorvanTest::Register(*proxy, "chain", {ResourceTypeXmlDocument},
                         [](ResourceType, String descriptor, ResourceProxy*) -> Object*
                         {
                             // This loader answers for a single descriptor and throws for others,
                             // so it cannot supply a document for other names.
                             if (descriptor != "chain.xml")
                                 throw Exception("not here");
                             return new KorvanTest::ChainDocument(
                                 KorvanTest::ChainDocument::Repeat({}, {"studio_root", {}}, 100000));
                         });
    // The depth limit must stop the descent early here, with the same message as for 33 levels,
    // instead of following all 100,000. The call bypasses Load because no file is involved.
    message = MessageOf([&] { Managed<Object> chain(proxy->Get(ResourceTypeGUIWidget, "chain.xml")); });
    EXPECT_NE(std::string::npos, message.find(refused)) << message;
}

} // namespace
