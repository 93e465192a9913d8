// The XML loader: parsed documents walked through the read-only elements, parse errors and caching.
#include "korvan2utils/loaders/XmlLoader.h"
#include "korvan2utils/loaders/XmlNesting.h"

#include "ImageFixtures.h"
#include "korvan/core/Managed.h"
#include "korvan/core/Map.h"
#include "korvan2utils/resources/FileOpener.h"
#include "korvan2utils/resources/Resource.h"
#include "tests/MessageOf.h"
#include "tests/korvan2utils/loaders/NestedXml.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace KorvanTest;
using namespace Korvan::Utils::Loaders;

namespace
{

Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Serves three small documents from memory through a resource proxy with a file opener and the XML
// loader, so that the tests go through the same path as a program's resource requests.
class XmlLoading : public ::testing::Test
{
protected:
    void SetUp() override
    {
        files = new MemoryFileSystem();
        files->files["scene.xml"] =
            Text("<?xml version=\"1.0\"?>\n<scene a=\"1\" b=\"two\">\n"
                 "  <node name=\"n1\"/>\n  <!-- c -->\n  <node name=\"n2\">text</node>\n"
                 "</scene>\n");
        files->files["empty.xml"] = Bytes();
        // The end tag closes a while b is still open, which the parser reports as an error.
        files->files["bad.xml"] = Text("<a><b></a>");
        proxy.SetFileSystem(files);
        files->Release(); // the proxy holds its own reference
        for (ResourceProxy::Service* service :
             std::initializer_list<ResourceProxy::Service*>{new FileOpener(), new XmlLoader()})
        {
            // The loop gives up its own reference right after adding, so the proxy must keep one
            // for the service to outlive this loop.
            proxy.AddService(service);
            service->Release();
        }
    }

    ResourceProxy proxy;
    // Not owned: the file system lives as long as the proxy refers to it.
    MemoryFileSystem* files;
};

} // namespace

TEST_F(XmlLoading, WalksTheParsedTreeReadOnly)
{
    Resource<Xml::Document, ResourceTypeXmlDocument> document(&proxy, String("scene.xml"));
    Xml::Element* root = document.Get()->GetRoot();
    ASSERT_NE(nullptr, root);
    EXPECT_STREQ("scene", root->GetName().GetCString());
    EXPECT_EQ(nullptr, root->GetParent());
    EXPECT_STREQ("two", root->GetAttribute(String("b")).GetCString());
    // Attribute names are case-sensitive, and a missing one reads as an empty string. Telling
    // missing from empty takes HasAttribute.
    EXPECT_STREQ("", root->GetAttribute(String("B")).GetCString());
    EXPECT_TRUE(root->HasAttribute(String("a")));
    EXPECT_FALSE(root->HasAttribute(String("z")));
    Map<String, String> attributes;
    root->GetAttributes(&attributes);
    EXPECT_EQ(2, attributes.GetCount());

    Xml::Element* first = root->GetFirstChild();
    ASSERT_NE(nullptr, first);
    // Asking again must give the same object, so that element pointers can be compared and kept
    // while the document lives.
    EXPECT_EQ(first, root->GetFirstChild());
    // Asked twice on purpose: the answer "no children" has to hold on a repeated call as well.
    EXPECT_EQ(nullptr, first->GetFirstChild());
    EXPECT_EQ(nullptr, first->GetFirstChild());
    // The comment between the two nodes is not an element and is stepped over.
    Xml::Element* second = first->GetNextSibling();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(root, second->GetParent());
    EXPECT_STREQ("n2", second->GetAttribute(String("name")).GetCString());
    EXPECT_STREQ("text", second->GetInnerText().GetCString());
    // The text inside the node is reached through GetInnerText and does not count as a child.
    EXPECT_EQ(nullptr, second->GetFirstChild());
    EXPECT_EQ(nullptr, second->GetNextSibling());

    // Each setter throws with its own name in the message, and the name read afterwards is still
    // the old one.
    EXPECT_EQ("Xml::Element::SetName(): Document is read-only",
              MessageOf([&] { root->SetName(String("x")); }));
    EXPECT_EQ("Xml::Element::SetAttribute(): Document is read-only",
              MessageOf([&] { root->SetAttribute(String("a"), String("2")); }));
    EXPECT_EQ("Xml::Element::SetInnerText(): Document is read-only",
              MessageOf([&] { root->SetInnerText(String("x")); }));
    EXPECT_STREQ("scene", root->GetName().GetCString());

    Resource<Xml::Document, ResourceTypeXmlDocument> again(&proxy, String("scene.xml"));
    // The first resource is still held here, so the second request has to return the same document
    // instead of parsing again.
    EXPECT_EQ(document.Get(), again.Get());
}

TEST_F(XmlLoading, ParseErrorsCarryTheParsersDescription)
{
    // Constructing the Resource is enough to make the error appear; no call to Get is needed. The
    // text is searched for, not compared whole, so whatever surrounds it in the message does not
    // matter.
    std::string empty =
        MessageOf([&] { Resource<Xml::Document, ResourceTypeXmlDocument> d(&proxy, String("empty.xml")); });
    EXPECT_NE(std::string::npos, empty.find("XmlLoader: Error document empty.")) << empty;
    std::string bad =
        MessageOf([&] { Resource<Xml::Document, ResourceTypeXmlDocument> d(&proxy, String("bad.xml")); });
    EXPECT_NE(std::string::npos, bad.find("XmlLoader: ")) << bad;
    // Gives Parse a valid pointer to go with the length 0. Called directly, it reports the bare
    // description without the "XmlLoader: " prefix.
    const unsigned char nothing = 0;
    EXPECT_EQ("Error document empty.",
              MessageOf([&] { Managed<Xml::Document> d(XmlLoader::Parse(&nothing, 0)); }));
}

// TinyXML stops without an error at a DOCTYPE with an internal subset, as the iso-codes tables that ship
// with the system have: a document that yields no root element is refused, not handed out rootless.
TEST(XmlRootElement, DocumentsWithoutARootElementAreRefused)
{
    const std::string systemTable = "/usr/share/xml/iso-codes/iso_3166-1.xml";
    std::ifstream table(systemTable, std::ios::binary);
    ASSERT_TRUE(table.good()) << systemTable << " is missing (tools/setup.sh installs iso-codes)";
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    std::string isoCodes((std::istreambuf_iterator<char>(table)), std::istreambuf_iterator<char>());
    // The DOCTYPE cases differ in the subset alone: with entities in brackets the root is lost,
    // with an external identifier it is read. Blanks fail earlier, with the parser's own error and
    // not the missing root.
    const struct
    {
        const char* name;
        std::string text;
        std::string message; // empty: read, with the root named "r"
    } cases[] = {
        {"iso-codes table", isoCodes, "XML document has no root element"},
        {"internal subset", "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY a \"b\">\n]>\n<r x=\"1\"/>\n",
         "XML document has no root element"},
        {"declaration and comment only", "<?xml version=\"1.0\"?>\n<!-- nothing else -->\n",
         "XML document has no root element"},
        {"blanks only", "  \n\t", "Error document empty."},
        {"external DOCTYPE", "<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"r.dtd\">\n<r x=\"1\"/>\n", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const unsigned char* data = reinterpret_cast<const unsigned char*>(c.text.data());
        // The length goes in separately; Parse is not told of the terminating zero.
        int length = static_cast<int>(c.text.size());
        if (c.message.empty())
        {
            Managed<Xml::Document> document(XmlLoader::Parse(data, length));
            ASSERT_NE(document->GetRoot(), nullptr);
            EXPECT_STREQ(document->GetRoot()->GetName().GetCString(), "r");
        }
        else
            EXPECT_EQ(MessageOf([&] { Managed<Xml::Document> d(XmlLoader::Parse(data, length)); }),
                      c.message);
    }
}

// The nesting TinyXML reaches, measured on the text as TinyXML steps through it: markup inside comments,
// character data and quoted values does not count, a numeric entity reaches to the next ';' and, in a
// UTF-8 document, a multi-byte character's lead byte carries the bytes after it along.
TEST(XmlNesting, CountsTheElementsTinyXmlHasOpen)
{
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // The depth is the largest number of elements open at once, the empty ones included: in the
    // first case a, c and d make 3. In the entity case, &#x runs on to the ';' and swallows the
    // quote and both b tags, so the value ends at the quote after it and c is the second level.
    const struct
    {
        const char* what;
        std::string text;
        int depth;
    } cases[] = {
        {"siblings and children", "<a><b/><c><d></d></c><e/></a>", 3},
        {"markup in a comment", "<a><!-- <b><b><b> --></a>", 1},
        {"markup in character data", "<a><![CDATA[<b><b>]]></a>", 1},
        {"'>' and '/>' in quoted values", "<a x=\"/>\"><b y='>'/><c z=\"</a>\"></c></a>", 2},
        {"an entity reaching past the quote", "<a v=\"&#x\"><b><b>x1;\"><c/></a>", 2},
        {"a decimal entity reaching past '<'", "<a>&#<b><b><b>#9;<c/></a>", 2},
        {"a lead byte carrying '</' along in UTF-8", utf8 + "<a>\xe2</a><b/>", 2},
        {"and a zero byte", "\xef\xbb\xbf<a>\xe2\x82" + std::string(1, '\0') + "<b><c/></b></a>", 3},
        {"a zero byte ends the text", "<a>" + std::string(1, '\0') + "<b><c/></b></a>", 1},
        {"the same byte in another encoding",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xe2</a><b/>", 1},
        {"text after the root ends the document", "<a/> text <b><b></b></b>", 1},
        {"an internal subset ends the document", "<!DOCTYPE a [<!ENTITY x \"y\">]><a><b/></a>", 0},
        {"a start tag cut short is open", "<a><b c=\"1\"", 2},
        {"deeper than asked", KorvanTest::NestedXml(3000), 1025},
    };
    for (const auto& c : cases)
    {
        // Four zero bytes follow the text but are left out of the length passed, so a look past
        // the end meets zeros.
        const std::string padded = c.text + std::string(4, '\0');
        // Counting stops one past the limit: 3000 levels with a limit of 1024 give 1025, which is
        // enough to tell that the document is too deep.
        EXPECT_EQ(XmlNesting::Depth(padded.c_str(), static_cast<int>(c.text.size()), 1024), c.depth)
            << c.what;
    }
}

TEST(XmlNesting, DocumentsNestedDeeperThanTheLimitAreRefusedBeforeTheyAreParsed)
{
    // The last depth allowed, the first one refused, and one far beyond, where a parser that
    // recursed per level would need a very deep stack.
    for (int levels : {1024, 1025, 100000})
    {
        const std::string text = KorvanTest::NestedXml(levels);
        const unsigned char* data = reinterpret_cast<const unsigned char*>(text.data());
        const std::string message = MessageOf(
            [&] { Managed<Xml::Document> d(XmlLoader::Parse(data, static_cast<int>(text.size()))); });
        // NoException is what MessageOf returns when the call did not throw.
        EXPECT_EQ(message, levels > 1024 ? "XML document nested deeper than 1024 elements" : NoException)
            << levels;
    }
}

// A document goes without a level of recursion per sibling element, also when one of them is still held.
TEST(XmlRootElement, AMillionSiblingsAreReleasedInALoop)
{
    // Releasing siblings by recursion would need about a million nested calls here and overflow
    // the stack.
    std::string text = "<r>";
    for (int i = 0; i < 1000000; i++)
        text += "<n/>";
    text += "</r>";
    Managed<Xml::Document> document(
        XmlLoader::Parse(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size())));
    int count = 0;
    Xml::Element* held = nullptr;
    // The loop borrows its pointers without taking references, and the tenth element is remembered
    // in the same way.
    for (Xml::Element* e = document->GetRoot()->GetFirstChild(); e; e = e->GetNextSibling())
        if (++count == 10)
            held = e;
    EXPECT_EQ(count, 1000000);
    // The reference must be taken before the document goes, or held would point to a released
    // element. The document then lets go of its part, and the last Release frees the tenth element
    // with the 999,990 after it, again a long chain.
    held->AddRef();
    document = nullptr;
    // The held element keeps the siblings after it until it goes too.
    held->Release();
}
