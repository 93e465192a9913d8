// The XML writer: its exact layout, escaping, and documents written and read back by the parser.
#include "korvan2utils/xml/Writer.h"

#include "../ToolFiles.h"
#include "TextStream.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/io/NativeFileSystem.h"
#include "korvan2utils/loaders/XmlLoader.h"
#include "korvan2utils/xml/RWDocument.h"
#include "korvan2utils/xml/RWElement.h"
#include "tests/DeviceNode.h"
#include "tests/korvan2utils/resources/ZipFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

using namespace Korvan;
using namespace Korvan::Utils;
using KorvanTest::TextStream;

namespace
{

// Builds small trees of named elements, has the writer turn them into text in memory, and compares
// that text with the exact layout expected. Some texts are also read back, by the engine's own
// loader or by xmllint, to show that attribute values and nesting survive the trip. Two helpers
// carry most tests: one makes a named element, the other wraps a root in a document and returns
// what was written. An element made here is handed on to a parent, a document or a Managed, and
// the tests release none by hand. The last test writes to a full device to see the failure
// reported.
Xml::RWElement* Named(const char* name)
{
    Xml::RWElement* element = Xml::RWElement::Create();
    element->SetName(String(name));
    return element;
}

// The document and the stream live only for this call, and the text is copied out before they go.
// A test therefore finishes with its root before passing it in; none touches the element
// afterwards.
std::string Written(Xml::Element* root)
{
    Managed<Xml::RWDocument> document(Xml::RWDocument::Create(root));
    Managed<TextStream> stream(new TextStream());
    Xml::WriteDocument(Resource<Xml::Document, ResourceTypeXmlDocument>(document.Get()),
                       Resource<IO::Stream, ResourceTypeOutputStream>(stream.Get()));
    return stream->text;
}

// WriteDocument puts this ahead of the root, while WriteElement alone writes no declaration, as
// the lone element in the first test shows.
const std::string Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

} // namespace

TEST(XmlWriter, WritesOneLinePerTagWithTwoBlanksPerLevel)
{
    Managed<Xml::RWElement> lone(Named("a"));
    Managed<TextStream> stream(new TextStream());
    Xml::WriteElement(lone.Get(), stream.Get(), 0);
    EXPECT_EQ("<a />\n", stream->text);
    EXPECT_EQ(4, stream->writes); // "<", the name, " ", "/>\n": each piece on its own

    // a with attribute b="c", children d and e (e with a child f and inner text, which is not written),
    // and a sibling g of a.
    Xml::RWElement* a = Named("a");
    // The opening tag has a blank after the name and another after each attribute, so this one
    // ends in "c" followed by a blank and the bracket. A tag without attributes keeps the first
    // blank, as in "<e >".
    a->SetAttribute(String("b"), String("c"));
    a->AddChild(Named("d"));
    Xml::RWElement* e = Named("e");
    e->SetInnerText(String("never written"));
    e->AddChild(Named("f"));
    a->AddChild(e);
    // A sibling of the root is written after it at level 0, so the expected text has two top-level
    // elements. It is compared as a string and not parsed.
    a->AddSibling(Named("g"));
    EXPECT_EQ(Declaration + "<a b=\"c\" >\n"
                            "  <d />\n"
                            "  <e >\n"
                            "    <f />\n"
                            "  </e>\n"
                            "</a>\n"
                            "<g />\n",
              Written(a));
}

TEST(XmlWriter, AttributesKeepMapOrderAndAReadMissingNameIsWrittenEmpty)
{
    Xml::RWElement* root = Named("r");
    root->SetAttribute(String("m"), String("1"));
    root->SetAttribute(String("b"), String("2"));
    root->SetAttribute(String("x"), String("3"));
    // Reading an absent name is not neutral: it answers an empty string and leaves the name behind
    // as an attribute. This read has to come before the attributes are collected below, or the
    // expected text would lack missing="".
    EXPECT_EQ("", std::string(root->GetAttribute(String("missing")).GetCString()));
    EXPECT_TRUE(root->HasAttribute(String("missing")));

    // The writer walks the attributes in the map's own iteration order, whatever it is.
    Map<String, String> order;
    root->GetAttributes(&order);
    std::string expected = "<r ";
    Managed<Iterator<Pair<String, String>>> it = order.GetIterator();
    while (it->MoveNext())
        expected += std::string(it->GetCurrent().key.GetCString()) + "=\"" +
                    it->GetCurrent().value.GetCString() + "\" ";
    EXPECT_EQ(Declaration + expected + "/>\n", Written(root));
    // Three attributes were set; the fourth is the one the read added.
    EXPECT_EQ(4, order.GetCount());
}

TEST(XmlWriter, ASecondValueForOneNameIsRefusedAndTheFirstKept)
{
    Managed<Xml::RWElement> element(Named("a"));
    element->SetAttribute(String("k"), String("first"));
    try
    {
        // The exception comes from the map's Add, so setting an attribute can add a name but not
        // replace its value. FAIL() on the next line returns from the test, so the check after the
        // catch is reached only when this call has thrown.
        element->SetAttribute(String("k"), String("second"));
        FAIL() << "no exception";
    }
    catch (Exception& e)
    {
        EXPECT_STREQ("Map::Add(): Map already contains the given key", e.GetMessage().GetCString());
    }
    EXPECT_STREQ("first", element->GetAttribute(String("k")).GetCString());
}

TEST(XmlWriter, ValuesAreEscapedSoThatTheyReadBackUnchanged)
{
    struct Case
    {
        const char* value;
        // An apostrophe stays as it is because the writer puts values between double quotes. Tab,
        // line feed and carriage return become decimal references to their codes 9, 10 and 13, so
        // a closing "\r\n" gives "&#13;&#10;".
        const char* escaped;
    } cases[] = {
        {"plain", "plain"},     {"say \"hi\"", "say &quot;hi&quot;"},
        {"a & b", "a &amp; b"}, {"<tag>", "&lt;tag&gt;"},
        {"it's", "it's"},       {"", ""},
        {"a\tb", "a&#9;b"},     {"line\nnext\r\n", "line&#10;next&#13;&#10;"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_STREQ(c.escaped, Xml::EscapeQuotes(String(c.value)).GetCString());

        Xml::RWElement* root = Named("v");
        root->SetAttribute(String("value"), String(c.value));
        std::string text = Written(root);
        Managed<Xml::Document> read(Loaders::XmlLoader::Parse(
            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size())));
        // The escaped form was checked on its own above; this checks that the parser undoes it,
        // including for the empty value.
        EXPECT_STREQ(c.value, read->GetRoot()->GetAttribute(String("value")).GetCString());
    }
}

// A conforming reader (xmllint) turns a tab, line feed or carriage return standing in an attribute value
// into a blank; written as character references they read back as they were.
TEST(XmlWriter, ValuesReadBackUnchangedByAConformingReader)
{
    // A missing tool fails the test instead of skipping it, and returns before a file is made.
    ASSERT_TRUE(KorvanTest::HaveTool("xmllint")) << "xmllint is missing (tools/setup.sh installs it)";
    const char* values[] = {"plain", "tab\there", "two\nlines", "cr\rlf\r\n", "\t\n\r mixed <&> \"q\" '"};
    // The process id keeps test programs running at the same time from sharing one file. Within
    // this test the same path serves each value in turn.
    std::string path = (std::filesystem::temp_directory_path() /
                        ("korvan_xmlwriter_" + std::to_string(getpid()) + ".xml"))
                           .string();
    for (const char* value : values)
    {
        SCOPED_TRACE(value);
        Xml::RWElement* root = Named("v");
        root->SetAttribute(String("value"), String(value));
        KorvanTest::WriteToolFile(path, Written(root));
        int status = 0;
        // The XPath string() prints the bare value with its references resolved, so it can be
        // compared with the unescaped original.
        std::string read = KorvanTest::RunTool("xmllint --xpath 'string(/v/@value)' '" + path + "'", &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(read, std::string(value) + "\n"); // xmllint ends what it prints with a line feed
    }
    // The checks in the loop are EXPECTs, which do not return, so the file is removed even after a
    // mismatch.
    std::remove(path.c_str());
}

TEST(XmlWriter, ABuiltTreeWrittenAndReadBackHasTheSameShape)
{
    Xml::RWElement* root = Named("studio_root");
    for (int i = 0; i < 3; ++i)
    {
        Xml::RWElement* tool = Named(i == 1 ? "probe_monitor" : "tracker");
        tool->SetAttribute(String("pos"), String(i * 10));
        tool->SetAttribute(String("size"), String("(100, 50)"));
        // Only the middle tool gets children. The tool after it must then read back as its
        // sibling, which shows that the nested level was closed at the right place.
        if (i == 1)
            for (const char* probe : {"Part", "Postproc.Glow"})
            {
                Xml::RWElement* watch = Named("watch");
                watch->SetAttribute(String("name"), String(probe));
                tool->AddChild(watch);
            }
        root->AddChild(tool);
    }
    std::string text = Written(root);
    Managed<Xml::Document> read(Loaders::XmlLoader::Parse(reinterpret_cast<const unsigned char*>(text.data()),
                                                          static_cast<int>(text.size())));

    Xml::Element* element = read->GetRoot();
    ASSERT_NE(nullptr, element);
    EXPECT_STREQ("studio_root", element->GetName().GetCString());
    // Filled depth first: each tool with its position, then its watches. The position i * 10 for i
    // = 1 gives "probe_monitor@10", followed by its two watches and then "tracker@20".
    std::vector<std::string> seen;
    for (Xml::Element* tool = element->GetFirstChild(); tool; tool = tool->GetNextSibling())
    {
        EXPECT_EQ(element, tool->GetParent());
        seen.push_back(std::string(tool->GetName().GetCString()) + "@" +
                       tool->GetAttribute(String("pos")).GetCString());
        for (Xml::Element* watch = tool->GetFirstChild(); watch; watch = watch->GetNextSibling())
            seen.push_back(std::string("watch ") + watch->GetAttribute(String("name")).GetCString());
    }
    EXPECT_EQ((std::vector<std::string>{"tracker@0", "probe_monitor@10", "watch Part", "watch Postproc.Glow",
                                        "tracker@20"}),
              seen);
}

// The writer does not look at what each piece's write answers; a file that refused some of the text is
// heard of at the document's end, with its path and reason. The file is a node of the full device in the
// test's own folder.
TEST(XmlWriter, ADocumentTheFileRefusesThrowsItsReason)
{
    KorvanTest::ScratchFolder scratch("xmlwriter");
    // An empty answer means the node was made; otherwise the text is the reason, and becomes the
    // message of the skip.
    const std::string noDevice = KorvanTest::MakeDeviceNode(scratch.path / "full", KorvanTest::Device::Full);
    if (!noDevice.empty())
        GTEST_SKIP() << noDevice;
    Managed<IO::FileSystem> folder(IO::NativeFileSystem::Create(scratch.Root().c_str()));
    // Opening the full device succeeds; it is writing to it that fails, with the system's "No
    // space left on device".
    Managed<IO::Stream> full(folder->OpenFile("full", IO::FileModeWrite));
    Managed<Xml::RWDocument> document(Xml::RWDocument::Create(Named("studio_root")));
    try
    {
        Xml::WriteDocument(Resource<Xml::Document, ResourceTypeXmlDocument>(document.Get()),
                           Resource<IO::Stream, ResourceTypeOutputStream>(full.Get()));
        FAIL() << "no exception";
    }
    catch (const Exception& e)
    {
        // The file was opened by the bare name "full", yet the message has to carry its whole path
        // in the scratch folder.
        EXPECT_EQ("Could not write " + scratch.File("full") + ": No space left on device",
                  e.GetMessage().GetCString());
    }
}
