// Writes small seed inputs for the WAV, Ogg, zip, sync data, timeline, layout, scene-file, COLLADA and XML
// fuzz targets into the folder given on the command line (its subfolders wav/, ogg/, zip/, syncdata/,
// timeline/, layout/, zeb/, wyn/, wynml/, collada/ and xml/), and inputs too long for seeds that each target
// is still run on once (long/xml/, long/syncdata/, long/timeline/).
#include "../korvan2utils/importers/ColladaDocuments.h"
#include "../korvan2utils/loaders/AudioFixtures.h"
#include "../korvan2utils/resources/ZipFixture.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "tools/authoring/WynWriter.h"
#include "tools/syncdata/Timeline.h"

#include <filesystem>
#include <iostream>

using namespace KorvanTest;

namespace
{

void Save(const std::filesystem::path& path, const Bytes& bytes)
{
    WriteFile(path.string(), std::string(bytes.begin(), bytes.end()));
}

// A geometry of every data type and remap the version knows, with both index types and sub-mesh lists.
Authoring::ZebGeometry Geometry(const std::string& magic, const std::string& indexType)
{
    Authoring::ZebGeometry g;
    g.magic = magic;
    g.vertexCount = 4;
    Authoring::ZebAttribute position;
    position.data = Authoring::FloatData({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    g.attributes.push_back(position);
    if (Authoring::ZebVersion(magic) > 100)
    {
        Authoring::ZebAttribute uv;
        uv.semantic = "TEXCOORD0";
        uv.dataType = "int16";
        uv.remap = "scale_and_bias";
        uv.scale = 2;
        uv.bias = -1;
        uv.components = 2;
        uv.data = Authoring::Int16Data({0, 0, 1, 0, 1, 1, 0, 1});
        g.attributes.push_back(uv);
        Authoring::ZebAttribute colour;
        colour.semantic = "K_COLOR";
        colour.dataType = "byte";
        colour.remap = "normalize";
        colour.components = 4;
        colour.data = Authoring::Int8Data(std::vector<int8_t>(16, 100));
        g.attributes.push_back(colour);
    }
    g.primitive = "triangles";
    g.indexType = indexType;
    g.indices = {0, 1, 2, 0, 2, 3, 0, 1};
    g.subMeshes = {Authoring::ZebSubMesh{"triangles", 0, 4, 6, 0},
                   Authoring::ZebSubMesh{"lines", 6, 2, 2, 0}};
    return g;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: fuzz_seeds FOLDER\n";
        return 1;
    }
    std::filesystem::path root = argv[1];
    for (const char* folder :
         {"wav", "ogg", "zip", "syncdata", "timeline", "layout", "zeb", "wyn", "wynml", "collada", "xml"})
        std::filesystem::create_directories(root / folder);

    WavFormat mono8;
    mono8.channels = 1;
    mono8.bitsPerSample = 8;
    WavFormat extensible;
    extensible.formatExtraBytes = 24;
    Save(root / "wav/stereo16.wav", WriteWav(WavFormat(), {Chunk("data", Bytes(64, 3))}));
    Save(root / "wav/mono8.wav",
         WriteWav(mono8, {Chunk("LIST", Bytes(9, 1)), Chunk("data", Bytes(33, 200))}));
    Save(root / "wav/extensible.wav", WriteWav(extensible, {Chunk("data", Bytes(16, 9))}));

    Save(root / "ogg/mono.ogg", EncodeOgg(1, 8000, 3000));
    Save(root / "ogg/stereo.ogg", EncodeOgg(2, 22050, 2500));
    Bytes chained = EncodeOgg(2, 11025, 1500, 1);
    Bytes link = EncodeOgg(1, 11025, 1200, 2);
    chained.insert(chained.end(), link.begin(), link.end());
    Save(root / "ogg/chained.ogg", chained);

    ScratchFolder scratch("seeds");
    std::string text(300, 'k');
    WriteFile((root / "zip/mixed.zip").string(),
              WriteZip(scratch.File("mixed.zip"), {{"a.txt", text, true},
                                                   {"dir/c.bin", "binary\x01\x02", false},
                                                   {"stored.bin", std::string(100, 's'), false},
                                                   {"empty", "", false}}));
    WriteFile((root / "zip/one.zip").string(), WriteZip(scratch.File("one.zip"), {{"B.TXT", "bee", true}}));

    // A timeline with every statement, and the sync data it makes with one block removed and one renamed.
    const std::string timeline = "group .Camera .Camera.Position.x .Camera.Fov\n"
                                 "group .Slime .Slime.Time\n"
                                 "block .Camera 0 8:0:0:0 Intro\n"
                                 "key .Camera.Fov 0 linear 60\n"
                                 "key .Camera.Fov 2:0:0:0 cosine 60 90\n"
                                 "key .Camera.Position.x 1:0:0:0 hold -3.5\n"
                                 "block .Slime 64 128\n"
                                 "key .Slime.Time 0 linear 0\n"
                                 "block .Camera 4:0:0:0 2:0:0:0\n";
    WriteFile((root / "timeline/show.txt").string(), timeline);
    // Keys in falling time and at one time, which the tool sorts once.
    WriteFile((root / "timeline/unordered.txt").string(),
              "group g a b\nblock g 0 64\nkey b 30 hold 1\nkey a 20 linear 2\nkey b 10 cosine 3 4\n"
              "key b 30 linear 5\nkey a 0 hold 6\n");
    Korvan::Utils::ProbeProxy probes;
    probes.SetGlobal();
    Korvan::Utils::Studio::SyncData data;
    SyncTool::ParseTimeline(timeline, &data);
    WriteFile((root / "syncdata/show.bin").string(), SyncTool::WriteChecked(&data));
    data.RemoveBlock(1);
    WriteFile((root / "syncdata/removed.bin").string(), SyncTool::WriteChecked(&data));
    Korvan::Utils::Studio::SyncData empty;
    WriteFile((root / "syncdata/empty.bin").string(), SyncTool::WriteChecked(&empty));
    // Lines as editors end them (CRLF, a lone CR, LF), after a byte order mark, placing a block that ends at
    // the last qtick of an int; and the file it makes.
    const std::string lineEnds = "\xEF\xBB\xBFgroup .C .C.x # CRLF\r\nblock .C 2147483583 64 Last\r"
                                 "key .C.x 0 hold 3e38\n\r\nkey .C.x 63 linear -1 2\r";
    WriteFile((root / "timeline/lineends.txt").string(), lineEnds);
    {
        Korvan::Utils::Studio::SyncData last;
        SyncTool::ParseTimeline(lineEnds, &last);
        WriteFile((root / "syncdata/lastqtick.bin").string(), SyncTool::WriteChecked(&last));
    }
    // A block that would end past the last qtick of an int, which both refuse.
    WriteFile((root / "timeline/pastend.txt").string(), "group g a\nblock g 2147483647 2147483647\n");
    {
        std::string file;
        auto number = [&file](int32_t v) { file.append(reinterpret_cast<const char*>(&v), 4); };
        number(1);
        number(1);
        file += "a";
        number(1);
        number(1);
        file += "g";
        number(1);
        number(0);
        number(1);
        number(2147483647);
        number(2147483647);
        number(0);
        number(1);
        number(0);
        number(0);
        WriteFile((root / "syncdata/pastend.bin").string(), file);
    }
    // What the writer never makes: a pattern whose keys come out of order, some at one time, and links to
    // more probes under one parent than a node scans for a name.
    {
        std::string file;
        auto number = [&file](int32_t v) { file.append(reinterpret_cast<const char*>(&v), 4); };
        auto text = [&](const std::string& t)
        {
            number(int32_t(t.size()));
            file += t;
        };
        number(1);
        text(".P");
        number(1);
        text(".G");
        number(1);
        number(0);
        number(1);
        number(0);
        number(64);
        number(0);
        number(1);
        const int32_t times[] = {32, 0, 48, 0, 16, 32, 8};
        number(7);
        for (int k = 0; k < 7; ++k)
        {
            const float value = float(k);
            number(k % 3);
            file.append(reinterpret_cast<const char*>(&value), 4);
            file.append(reinterpret_cast<const char*>(&value), 4);
            number(times[k]);
        }
        number(1);
        number(0);
        number(12);
        for (int p = 11; p >= 0; --p)
            text(".P.p" + std::to_string(p));
        WriteFile((root / "syncdata/unordered.bin").string(), file);
    }
    // Names the reader refuses: two tracks a<NUL>b and a<NUL>c linked to probes of those names, and a link
    // to a name whose last part is empty.
    {
        std::string file;
        auto number = [&file](int32_t v) { file.append(reinterpret_cast<const char*>(&v), 4); };
        auto text = [&](const std::string& t)
        {
            number(int32_t(t.size()));
            file += t;
        };
        number(2);
        text(std::string("a\0b", 3));
        text(std::string("a\0c", 3));
        number(0);
        number(0);
        number(2);
        for (int t = 0; t < 2; ++t)
        {
            number(t);
            number(1);
            text(std::string(".a\0", 3) + char('b' + t));
        }
        WriteFile((root / "syncdata/nul.bin").string(), file);
        file.clear();
        number(1);
        text("T");
        number(0);
        number(0);
        number(1);
        number(0);
        number(1);
        text(".a.");
        WriteFile((root / "syncdata/emptypart.bin").string(), file);
    }

    // Studio layouts as the root writes them, and one of every vector form.
    WriteFile((root / "layout/empty.xml").string(),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<studio_root />\n");
    WriteFile(
        (root / "layout/windows.xml").string(),
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<studio_root >\n"
        "  <widget pos=\"(120, 40)\" size=\"(50, 60)\" />\n  <widget pos=\"( 1.9 ,-2.9 )\" size=\"3,4\" />\n"
        "  <studio_root >\n    <widget />\n  </studio_root>\n</studio_root>\n");
    WriteFile((root / "layout/widget.xml").string(),
              "<widget pos=\"(1e30, 0)\" size=\"(1, 2, 3)\"><x/></widget>");
    WriteFile((root / "layout/tools.xml").string(),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<studio_root >\n"
              "  <probe_monitor pos=\"(30, 40)\" size=\"(400, 58)\" >\n    <watch probe=\".Cam\" />\n"
              "    <watch />\n    <watch probe=\"..A.B..\" />\n  </probe_monitor>\n"
              "  <probe_browser pos=\"(5, 6)\" size=\"(400, 300)\" />\n"
              "  <framebuffer_browser pos=\"(0, 0)\" size=\"(10, 10)\" />\n"
              "  <tracker pos=\"(10, 250)\" size=\"(600, 300)\" />\n  <tracker />\n"
              "  <sequencer pos=\"(0, 300)\" size=\"(-5, 99999)\" />\n</studio_root>\n");

    // Scene files.
    for (const char* magic : {"ZEB100", "ZEB101", "ZEB102", "ZEB200"})
        for (const char* indexType : {"int32", "short"})
            WriteFile((root / "zeb" / (std::string(magic) + "_" + indexType + ".zeb")).string(),
                      Authoring::WriteZeb(Geometry(magic, indexType)));
    Authoring::WynWriter wyn;
    wyn.Linear("walk", 3, {{0, {0, 0, 0}}, {2, {2, 4, 6}}})
        .Composite("pair", {Authoring::WynSource::Of("walk", 1), Authoring::WynSource::Constant(9)})
        .Geometry("quad", Geometry("ZEB200", "int16"))
        .Geometry("old", Geometry("ZEB101", "int"));
    WriteFile((root / "wyn/library.wyn").string(), wyn.Bytes());
    WriteFile((root / "wyn/empty.wyn").string(), "WYN200");
    // Documents over the files the Wynml target puts beside them (lib.wyn, pic.tga, shader.cg).
    WriteFile((root / "wynml/scene.wynml").string(),
              "<wynml><import desc=\"lib.wyn\"/>"
              "<linear_controller id=\"spin\" components=\"4\"><key time=\"0\" value=\"0,0,1,0\"/>"
              "<key time=\"1\" value=\"0,0,1,90\"/></linear_controller>"
              "<composite_controller id=\"mix\" components=\"3\"><comp value=\"walk\" comp=\"2\"/>"
              "<comp value=\"0.5\"/></composite_controller>"
              "<material id=\"m\"><diffuse value=\"1,0.5,0.25\"/><shininess tex=\"pic.tga\" comp=\"a\"/>"
              "<program desc=\"shader.cg\"/></material>"
              "<name value=\"root\"><time value=\"0.5\"><rotate value=\"spin\"><translate value=\"mix\">"
              "<scale value=\"(2, 2, 2)\"><matrix value=\"1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1\">"
              "<apply_material id=\"m\"><draw_geometry id=\"quad\"/></apply_material></matrix></scale>"
              "</translate></rotate></time>"
              "<light type=\"spot\" color=\"1,1,1\" falloff_angle=\"30\"/><camera xfov=\"60\" up=\"0,0,1\"/>"
              "<shape type=\"box\" min=\"0,0,0\" max=\"1,1,1\" bounds=\"drawable,solid\"><solid/></shape>"
              "<shape type=\"sphere\" position=\"0,0,0\" radius=\"2\" bounds=\"light\"/>"
              "<reflectivity value=\"0.5\" comp=\"r\"/><emission tex=\"pic.tga\"/></name></wynml>");
    WriteFile((root / "wynml/node.wynml").string(),
              "<translate value=\"1,2,3\"><name value=\"leaf\"/><scene desc=\"doc.wynml\"/></translate>");

    for (const auto& document : KorvanTest::SeedDocuments())
    {
        WriteFile((root / "collada" / document.first).string(), document.second);
        WriteFile((root / "xml" / document.first).string(), document.second);
    }
    // Texts of every construct whose nesting the XML reader measures before it parses: comments, character
    // data, declarations of both encodings, quoted values, entities that reach far and multi-byte
    // characters.
    const std::pair<const char*, std::string> texts[] = {
        {"markup.xml", "<?xml version=\"1.0\"?><!DOCTYPE a SYSTEM \"a.dtd\"><a x='1' y=\"/>\"><!-- <b> -->"
                       "<![CDATA[<c>]]><?pi <d>?><e/><f>text &amp; &#65; &#x42;</f></a>"},
        {"entities.xml", "<a v=\"&#x\"><b><b>x1;\"><c/></a>"},
        {"utf8.xml", "\xef\xbb\xbf<a>\xe2\x82\xac<b>\xe2</b></a><c/>"},
        {"latin1.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a n=\"caf\xe9\">\xe9</a>"},
    };
    for (const auto& text : texts)
        WriteFile((root / "xml" / text.first).string(), text.second);
    // Far deeper than the reader takes: the target must refuse it without TinyXML, whose recursion
    // overflows the stack on it. No seed: libFuzzer makes inputs up to the length of the longest seed, and
    // this one's 700,000 bytes slow a run down a hundredfold.
    std::string deep;
    for (int i = 0; i < 100000; i++)
        deep += "<a>";
    for (int i = 0; i < 100000; i++)
        deep += "</a>";
    std::filesystem::create_directories(root / "long/xml");
    WriteFile((root / "long/xml/deep.xml").string(), deep);
    // A link to a probe name of 300,000 parts, and a timeline track of one: nothing that walks or frees
    // the probe tree may go a call deeper for each part.
    std::string parts;
    for (int i = 0; i < 300000; i++)
        parts += ".a";
    {
        std::string file;
        auto number = [&file](int32_t v) { file.append(reinterpret_cast<const char*>(&v), 4); };
        number(1);
        number(1);
        file += "T";
        number(0);
        number(0);
        number(1);
        number(0);
        number(1);
        number(int32_t(parts.size()));
        file += parts;
        std::filesystem::create_directories(root / "long/syncdata");
        WriteFile((root / "long/syncdata/deep.bin").string(), file);
    }
    std::filesystem::create_directories(root / "long/timeline");
    WriteFile((root / "long/timeline/deep.txt").string(), "group G " + parts + "\nblock G 0 10\n");
    return 0;
}
