// The Wyn reader: controllers and embedded geometries added to a scene under their names, composites over
// earlier records, the refusals of corrupt files, and files cut inside every record.
#include "korvan2utils/importers/Wyn.h"
#include "SceneFiles.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/scenegraph/LinearController.h"
#include "tools/authoring/Bytes.h"

#include <gtest/gtest.h>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace KorvanTest;
using Authoring::WynSource;
using Authoring::WynWriter;

namespace
{

// Each test gets a device and proxy of its own. Scenes are locals of the test bodies, so they are
// already destroyed when the fixture's destructor looks at the device.
class WynTest : public ::testing::Test
{
protected:
    WynTest() : device(new CpuDevice) { proxy.SetGraphicsDevice(device); }
    ~WynTest() override
    {
        // The proxy lets go of the device first. The count is then read while the fixture's own
        // reference still keeps the device valid, and that reference is given up last. An object
        // that outlives its test shows up here as a count other than zero.
        proxy.SetGraphicsDevice(nullptr);
        EXPECT_EQ(device->alive, 0);
        device->Release();
    }

    // Loads the bytes into the scene and returns the message of the failure, empty when none.
    std::string Load(const std::string& bytes, Scene* into)
    {
        Managed<IO::Stream> stream(MakeStream(bytes));
        try
        {
            Loaders::Wyn::Load(into, Resource<IO::Stream, ResourceTypeInputStream>(stream.Get()), &proxy);
        }
        catch (Exception& e)
        {
            // The text is copied into the returned string, so it outlives the exception.
            return e.GetMessage().GetCString();
        }
        return "";
    }

    std::vector<float> Evaluate(SceneGraph::Controller* controller, double time, int count)
    {
        // The state is shared by all evaluations of a test, so the time is pushed only for this
        // call and popped again afterwards.
        state.Time.Push(time);
        // The buffer starts at -99, so a component the controller counts but does not write fails
        // the comparison. Cutting it to the returned count makes a wrong number of components fail
        // too.
        std::vector<float> out(static_cast<size_t>(count), -99.0f);
        out.resize(static_cast<size_t>(controller->Evaluate(&state, count, out.data())));
        state.Time.Pop();
        return out;
    }

    CpuDevice* device;
    ResourceProxy proxy;
    State state;
};

TEST_F(WynTest, RecordsAddControllersAndGeometriesUnderTheirNames)
{
    Managed<Scene> scene(new Scene);
    // The six bytes of the magic alone are a valid file with no records.
    EXPECT_EQ(Load("WYN200", scene.Get()), "");
    EXPECT_EQ(scene->GetControllerCount(), 0);
    EXPECT_EQ(scene->GetGeometryCount(), 0);

    WynWriter file;
    file.Geometry("quad", Quad())
        .Linear("walk", 3, {{0, {1, 2, 3}}, {2, {3, 4, 5}}})
        .Composite("mix", {WynSource::Of("walk", 2), WynSource::Constant(7), WynSource::Of("walk", 0)})
        .Geometry("lines", Quad("ZEB101"));
    ASSERT_EQ(Load(file.Bytes(), scene.Get()), "");
    ASSERT_EQ(scene->GetGeometryCount(), 2);
    EXPECT_EQ(scene->GetGeometry("quad").Get()->GetIndexCount(), 6);
    EXPECT_EQ(scene->GetGeometry("lines").Get()->GetSubMeshCount(), 1);
    auto* walk = static_cast<SceneGraph::LinearController*>(scene->GetController("walk"));
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->GetKeyCount(), 2);
    // Time 1 lies halfway between the keys at 0 and 2, so (1, 2, 3) and (3, 4, 5) give (2, 3, 4).
    // Time 5 is past the last key and holds its value.
    EXPECT_EQ(Evaluate(walk, 1, 3), (std::vector<float>{2, 3, 4}));
    EXPECT_EQ(Evaluate(walk, 5, 3), (std::vector<float>{3, 4, 5}));
    SceneGraph::Controller* mix = scene->GetController("mix");
    ASSERT_NE(mix, nullptr);
    // At time 0 walk is (1, 2, 3). The sources pick its component 2, the constant 7 and its
    // component 0, which gives (3, 7, 1).
    EXPECT_EQ(Evaluate(mix, 0, 3), (std::vector<float>{3, 7, 1}));

    // A second file adds to the same scene; its composites see what the first one added.
    WynWriter more;
    more.Composite("late", {WynSource::Of("mix", 1)});
    ASSERT_EQ(Load(more.Bytes(), scene.Get()), "");
    EXPECT_EQ(Evaluate(scene->GetController("late"), 0, 1), (std::vector<float>{7}));
}

TEST_F(WynTest, CorruptFilesAreRefusedAndTheFailingRecordAddsNothing)
{
    const std::string sizeFailure = "Reached end of stream before string was terminated";
    // Makes a file with one linear record whose single key has as many values as the record
    // declares. The declared count is then the only thing wrong with it.
    auto linear = [](uint32_t components) {
        return WynWriter().Linear("c", components, {{0, std::vector<float>(components, 1.0f)}}).Bytes();
    };
    // A whole record comes first and must survive. The record after it is put together by hand,
    // with a tag the reader does not know.
    std::string unknownTag = WynWriter().Linear("kept", 1, {{0, {1}}}).Bytes();
    Authoring::Bytes record;
    record.String("Camera200");
    record.String("cam");
    unknownTag += record.data;
    // Each row is a file and the exact message it must fail with. The row with the key count keeps
    // the first 38 bytes of a good file and appends four bytes as a huge count, so the reader has
    // to run out of stream instead of trusting the number. The composite over a later record fails
    // because sources are looked up among the records already read.
    const struct
    {
        const char* what;
        std::string bytes;
        std::string message;
    } rows[] = {
        {"wrong magic", "WYN100", "Wyn::Load(): Unsupported WYN Version / Corrupt file"},
        {"under six bytes", "WYN2", "Could not read specified amount of bytes"},
        {"unknown tag", unknownTag, "Corrupt WYN file"},
        {"linear of no component", linear(0), "Corrupt WYN file"},
        {"linear of 257 components", linear(257), "Corrupt WYN file"},
        {"composite of no component", WynWriter().Composite("c", {}).Bytes(), "Corrupt WYN file"},
        {"composite of 257 components",
         WynWriter().Composite("c", std::vector<WynSource>(257, WynSource::Constant(1))).Bytes(),
         "Corrupt WYN file"},
        {"composite over a later record",
         WynWriter().Composite("c", {WynSource::Of("later", 0)}).Linear("later", 1, {}).Bytes(),
         "Corrupt WYN file"},
        {"composite source of kind 2", WynWriter().Composite("c", {WynSource{2, 0, "", 0}}).Bytes(),
         "Corrupt WYN file"},
        {"duplicate geometry", WynWriter().Geometry("g", Quad()).Geometry("g", Quad()).Bytes(),
         "Map::Add(): Can't add element. Map allready contains the given key"},
        {"key count past the end",
         WynWriter().Linear("c", 4, {}).Bytes().substr(0, 6 + 23 + 5 + 4) +
             std::string("\xff\xff\xff\x0f", 4),
         sizeFailure},
        {"broken embedded geometry", WynWriter().Geometry("g", Quad("ZEB999")).Bytes(), "Unsupported Format"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        Managed<Scene> scene(new Scene);
        EXPECT_EQ(Load(row.bytes, scene.Get()), row.message);
        // Only whole records before the failing one are in the scene.
        const bool keeps =
            std::string(row.what) == "unknown tag" || std::string(row.what) == "duplicate geometry";
        // One record stays in two rows: the controller "kept" before the unknown tag, and the
        // first "g" before its duplicate. In the other rows the first record already fails.
        EXPECT_EQ(scene->GetControllerCount() + scene->GetGeometryCount(), keeps ? 1 : 0);
    }
}

TEST_F(WynTest, AFileCutInsideAnyRecordFailsWithTheWholeRecordsBeforeTheCut)
{
    WynWriter file;
    file.Linear("walk", 2, {{0, {1, 2}}, {1, {3, 4}}});
    // The file's size after each record marks where a cut leaves only whole records.
    const size_t afterLinear = file.Bytes().size();
    file.Geometry("quad", Quad());
    const size_t afterGeometry = file.Bytes().size();
    file.Composite("mix", {WynSource::Of("walk", 1), WynSource::Constant(2)});
    const std::string bytes = file.Bytes();
    // Cuts start at 6 because anything shorter breaks the magic, which the test of corrupt files
    // covers.
    for (size_t n = 6; n <= bytes.size(); n++)
    {
        Managed<Scene> scene(new Scene);
        std::string message = Load(bytes.substr(0, n), scene.Get());
        // A cut exactly between two records is itself a valid, shorter file and must load without
        // a message.
        const bool boundary = n == 6 || n == afterLinear || n == afterGeometry || n == bytes.size();
        EXPECT_EQ(message.empty(), boundary) << n << ": " << message;
        // Each comparison adds one for a record that is complete at this length. A cut one byte
        // after afterLinear gives 1 + 0 + 0, so the scene holds walk and nothing of the geometry.
        const int whole = (n >= afterLinear) + (n >= afterGeometry) + (n == bytes.size());
        EXPECT_EQ(scene->GetControllerCount() + scene->GetGeometryCount(), whole) << n;
    }
}

} // namespace
