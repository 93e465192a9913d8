// The built program as a process in a folder of its own on a real X server: driven by the test script
// (the exit status of no archive, no display and a failure after the start, the loading bar's costs against
// a scripted start, Cancel and close, the scripts that fail, Save Soundtrack and its failures, Open NFO; the
// whole show on the virtual clock with pictures at chosen times, the parts drawing and the typed pages' text
// where the timeline puts it, in a CTest entry of its own) and by real X input (Escape, the window manager's
// close request, a save typed into GTK's chooser, the failure's box where the script's variable is empty;
// Escape and the close request to the show's window) and by quit signals while the launcher or a box over it
// is open.
#include "tests/compat/win32/XTestInput.h"
#include "tests/demos/quelfor/LauncherSamples.h"
#include "tests/korvan2utils/resources/ZipFixture.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

namespace
{
namespace fs = std::filesystem;

// Kept open for the whole run: the X server resets when its last client goes, and the program started
// meanwhile would find no display.
void KeepServer()
{
    static Display* display = XOpenDisplay(nullptr);
    (void)display;
}

struct Outcome
{
    int status;
    std::string err;
};

// A member of a zip archive, whole; empty when it is not there.
std::string ReadMember(const std::string& archive, const char* name)
{
    std::string bytes;
    unzFile zip = unzOpen(archive.c_str());
    if (!zip)
        return bytes;
    if (unzLocateFile(zip, name, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK)
    {
        char block[4096];
        for (int got; (got = unzReadCurrentFile(zip, block, sizeof block)) > 0;)
            bytes.append(block, (size_t)got);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return bytes;
}

// The loading bar's costs in progressbar.bin: an int32 count, then a double each (little-endian).
std::vector<double> ReadCosts(const std::string& bytes)
{
    std::vector<double> costs;
    int32_t count = -1;
    if (bytes.size() >= 4)
        std::memcpy(&count, bytes.data(), 4);
    if (count < 0 || bytes.size() != 4 + 8 * (size_t)count)
        return costs;
    costs.resize((size_t)count);
    std::memcpy(costs.data(), bytes.data() + 4, 8 * (size_t)count);
    return costs;
}

// A dumped picture: RGB bytes, row 0 at the top.
struct Picture
{
    unsigned width = 0, height = 0;
    std::vector<unsigned char> rgb;

    const unsigned char* At(unsigned x, unsigned y) const { return &rgb[3 * ((size_t)y * width + x)]; }
    // Pixels that differ from the colour by more than a rounding step in some channel.
    size_t CountOtherThan(const unsigned char colour[3]) const
    {
        size_t count = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            count += std::abs(rgb[i] - colour[0]) > 2 || std::abs(rgb[i + 1] - colour[1]) > 2 ||
                     std::abs(rgb[i + 2] - colour[2]) > 2;
        return count;
    }
    // Pixels whose channels add up to more than the sum given.
    size_t CountBrighterThan(int sum) const
    {
        size_t count = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            count += rgb[i] + rgb[i + 1] + rgb[i + 2] > sum;
        return count;
    }
};

Picture ReadPicture(const std::string& path)
{
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return picture;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return picture;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb = std::move(rgb);
    return picture;
}

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The name the picture dump gives a picture at a time, and the list item that asks for it.
std::string TimeText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

// A folder with the archive (music.ogg of the given bytes, unless none), where the program runs.
class ProgramXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KeepServer();
        music.resize(1 << 20);
        for (size_t i = 0; i < music.size(); ++i)
            music[i] = (char)((i * 7919u) >> 5);
    }

    void WriteArchive(bool withMusic = true)
    {
        std::vector<KorvanTest::ZipEntry> entries = {{"studio/readme.txt", "nothing", false}};
        if (withMusic)
            entries.push_back({"music.ogg", music, true});
        KorvanTest::WriteZip(scratch.File("quelfor.vxq"), entries);
    }

    // The demo's own archive as the build made it: what OK needs to start the show.
    void CopyBuiltArchive()
    {
        fs::copy_file(QUELFOR_BUILT_ARCHIVE, scratch.File("quelfor.vxq"),
                      fs::copy_options::overwrite_existing);
    }

    // Runs the program with the script (none: no script) after the shell prefix, on the X server of the
    // command in server when it names one; its exit status and standard error. The program's process id is in
    // pid while it runs.
    Outcome Run(const std::string& script, const std::string& prefix = "",
                const std::string& environment = "")
    {
        std::string command = "cd '" + scratch.Root() + "' && " + prefix + " exec " + server +
                              " env -u KORVAN_TEST_UI " + "SDL_VIDEODRIVER=x11 " + environment + " " +
                              (script.empty() ? "" : "KORVAN_TEST_UI='" + script + "'") + " '" +
                              QUELFOR_PROGRAM + "' >'" + scratch.File("out") + "' 2>'" + scratch.File("err") +
                              "'";
        const pid_t child = fork();
        if (child == 0)
        {
            // The quit signals as a viewer's shell would leave them, even where this test's were ignored.
            signal(SIGINT, SIG_DFL);
            signal(SIGTERM, SIG_DFL);
            execl("/bin/sh", "sh", "-c", command.c_str(), (char*)nullptr);
            _exit(127);
        }
        pid = child;
        int status = 0;
        waitpid(child, &status, 0);
        pid = 0;
        Outcome outcome = {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                           KorvanTest::ReadFile(scratch.File("err"))};
        // What the sound and the GL driver say on a machine without them is not the program's.
        std::string kept;
        size_t start = 0;
        while (start < outcome.err.size())
        {
            size_t end = outcome.err.find('\n', start);
            end = end == std::string::npos ? outcome.err.size() : end + 1;
            std::string line = outcome.err.substr(start, end - start);
            if (line.rfind("ALSA lib ", 0) != 0)
                kept += line;
            start = end;
        }
        outcome.err = kept;
        return outcome;
    }

    KorvanTest::ScratchFolder scratch{"quelfor-program"};
    // A command that runs the program on an X server of its own, or empty: the test's server.
    std::string server;
    std::atomic<pid_t> pid{0};
    std::string music;
};

TEST_F(ProgramXvfbTest, WithoutTheArchiveOnlyTheBoxSaysSoAndTheExitIsOne)
{
    Outcome outcome = Run("click 1");
    EXPECT_EQ(1, outcome.status);
    // No launcher: its step was never played.
    EXPECT_EQ("Korvan Exception: Could not open Zip-archive: quelfor.vxq\n", outcome.err);
}

TEST_F(ProgramXvfbTest, WithoutADisplayTheLauncherSaysWhyAndTheProgramEndsThereWithOne)
{
    WriteArchive();
    Outcome outcome = Run("", "unset DISPLAY WAYLAND_DISPLAY;");
    EXPECT_EQ(1, outcome.status);
    // Nothing starts after it: no word of a graphics backend that the launcher never set.
    EXPECT_EQ("DialogBoxParamA: no display for dialogs (GTK could not open one)\n", outcome.err);
}

// A failure once the show's window is open (an archive without the loading bar's program) unwinds the
// running application, is told in the box and ends the program with 1.
TEST_F(ProgramXvfbTest, AFailureAfterTheStartIsToldInTheBoxAndTheExitIsOne)
{
    WriteArchive();
    Outcome outcome = Run("uncheck 1005;click 1");
    EXPECT_EQ(1, outcome.status);
    EXPECT_EQ(0u,
              outcome.err.rfind("Korvan Exception: Descriptor 'progressbar.cg' could not be converted", 0))
        << outcome.err;
}

TEST_F(ProgramXvfbTest, CancelOrClosingEndsAtOnce)
{
    CopyBuiltArchive();
    for (const char* script : {"click 2", "close"})
    {
        Outcome outcome = Run(script);
        EXPECT_EQ(0, outcome.status) << script << ": " << outcome.err;
        EXPECT_EQ("", outcome.err) << script;
    }
}

// The built archive's loading costs against a scripted start: the virtual clock at 100 seconds a Present
// ends the show three frames after loading, the log counts every Present (the bar's frames, the one that
// ends loading, the show's frames at 0, 100 and 200 seconds), and the bar's last frame is full to the frame's
// right edge.
TEST_F(ProgramXvfbTest, TheBuiltLoadingCostsHaveOneEntryPerBarFrameAndTheBarEndsAtItsRightEdge)
{
    CopyBuiltArchive();
    const std::vector<double> costs = ReadCosts(ReadMember(QUELFOR_BUILT_ARCHIVE, "progressbar.bin"));
    ASSERT_FALSE(costs.empty()) << "no costs in the archive's progressbar.bin";
    for (double cost : costs)
        EXPECT_TRUE(std::isfinite(cost) && cost > 0) << cost;
    const size_t bars = costs.size();
    KorvanTest::ScratchFolder pictures("quelfor-bar-pictures");
    const std::string log = pictures.File("presents.txt");
    std::string frames = std::to_string(bars);
    if (bars > 1)
        frames += "," + std::to_string(bars - 1);
    Outcome outcome = Run("click 1", "",
                          "KORVAN_TEST_CLOCK=100 KORVAN_TEST_PRESENT_LOG='" + log +
                              "' KORVAN_TEST_PICTURES='" + pictures.Root() + ":" + frames + "'");
    ASSERT_EQ(0, outcome.status) << outcome.err;
    // The launcher's defaults: "4x FSAA", or what the driver makes below it, said on stderr.
    EXPECT_EQ(LauncherSamples::Said(4), outcome.err);

    std::ifstream in(log);
    size_t presents = 0;
    for (double t; in >> t;)
        ++presents;
    EXPECT_EQ(bars + 4, presents) << "frames of the bar in the start: " << (int)presents - 4
                                  << "; run tools/measure-loading.sh after the demo's loads change";

    // The frame is grey (0.2) from -0.625 to 0.625 across and -0.0625 to 0.0625 up, the bar white over it,
    // in a window of the screen's size (the launcher's only resolution on Xvfb).
    const unsigned char white[3] = {255, 255, 255};
    const Picture last = ReadPicture(pictures.File("f" + std::to_string(bars) + ".png"));
    ASSERT_GE(last.width, 640u);
    ASSERT_GE(last.height, 480u);
    const unsigned w = last.width, h = last.height, right = w * 13 / 16, middle = h / 2;
    for (unsigned x : {w * 3 / 16 + 2, w / 2, right - 3})
        EXPECT_EQ(0, std::memcmp(white, last.At(x, middle), 3)) << "at x " << x;
    EXPECT_EQ(0, last.At(right + 2, middle)[0]);
    EXPECT_EQ(0, last.At(w / 2, h * 15 / 32 - 2)[0]);
    if (bars > 1)
    {
        // The frame before was not yet full.
        const Picture before = ReadPicture(pictures.File("f" + std::to_string(bars - 1) + ".png"));
        ASSERT_EQ(w, before.width);
        EXPECT_NE(0, std::memcmp(white, before.At(right - 3, middle), 3));
    }
}

// The sections of the show from sections.txt: first bar, bars, part key, name.
struct Section
{
    int firstBar, bars, part;
    std::string name;
};

std::vector<Section> ReadSections()
{
    std::vector<Section> sections;
    std::ifstream in(QUELFOR_SECTIONS);
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line);
        Section section;
        if (line.empty() || line[0] == '#' || !(words >> section.firstBar >> section.bars >> section.part))
            continue;
        words >> section.name;
        sections.push_back(section);
    }
    return sections;
}

// The whole show in a window of 800 x 600 on the virtual clock, the launcher answered by the dialog
// script, with pictures at chosen times of the show. A CTest entry of its own, well inside its limit. The
// program runs on a virtual X server of its own with a screen of 800 x 600 (Xvfb offers the screen's mode
// only), whatever screen the test has: the test passes in its executable run whole too.
class ProgramShowXvfbTest : public ProgramXvfbTest
{
protected:
    ProgramShowXvfbTest() { server = "xvfb-run -a -s '-screen 0 800x600x24'"; }

    // Seconds of the virtual clock per Present: 460 frames for the 230 seconds of the show.
    static constexpr double Step = 0.5;
    static constexpr double ShowLength = 230.0;
    static constexpr double SecondsPerBar = 4 * 60.0 / 140.0;
};

// A typed page in a picture: the time, once its text is typed, and the window's rectangle that holds the
// text (the picture is 800 x 450 between the bands, the text's lines placed by the timeline's camera).
struct TypedPage
{
    double seconds;
    unsigned left, top, right, bottom;
    const char* what;
};

// What the pictures must show. Every section of sections.txt gets a picture in its middle; the parts in
// PartsIn must draw there, the others are not in the show yet and their pictures are only taken. Each
// of TypedPages must show the typed text in its rectangle. Add a part's key, or a page, as it lands.
const std::vector<int> PartsIn = {1, 2, 3, 4, 5, 6, 7};
const std::vector<TypedPage> TypedPages = {
    {9.5, 40, 405, 620, 500, "the title over the board room"},
    {43.5, 50, 85, 215, 215, "the credits over the slime"},
    {74.5, 40, 405, 620, 495, "the caption in the corridor"},
    {181.5, 50, 110, 540, 170, "a greeting over the balls"},
};

// The glyphs of the typed text are white where they cover a pixel wholly, whatever is under them: in the
// rectangle, across its whole width (each third), and hardly anywhere else.
void ExpectTypedText(const Picture& picture, const TypedPage& page)
{
    size_t inside = 0, outside = 0, thirds[3] = {0, 0, 0};
    const unsigned third = (page.right - page.left) / 3;
    for (unsigned y = 0; y < picture.height; ++y)
        for (unsigned x = 0; x < picture.width; ++x)
        {
            const unsigned char* p = picture.At(x, y);
            if (p[0] < 250 || p[1] < 250 || p[2] < 250)
                continue;
            if (x >= page.left && x < page.right && y >= page.top && y < page.bottom)
            {
                ++inside;
                ++thirds[std::min(2u, (x - page.left) / third)];
            }
            else
                ++outside;
        }
    EXPECT_GE(inside, 400u) << "white pixels of the text in its rectangle";
    for (size_t count : thirds)
        EXPECT_GE(count, 40u) << "white pixels in each third of the rectangle";
    EXPECT_LE(outside * 10, inside) << "white pixels outside the rectangle";
}

TEST_F(ProgramShowXvfbTest, OkPlaysTheShowToItsEndOnTheVirtualClockAndEachPartDraws)
{
    CopyBuiltArchive();
    // The show's frame at time 0 follows the bar's frames and the Present that ends loading: its time t is
    // drawn at (bars + 1) x Step + t of the virtual clock.
    const size_t bars = ReadCosts(ReadMember(QUELFOR_BUILT_ARCHIVE, "progressbar.bin")).size();
    ASSERT_GT(bars, 0u);
    const double offset = (double)(bars + 1) * Step;

    struct Shot
    {
        double seconds;
        std::string what;
        bool drawn;
        const TypedPage* page = nullptr;
    };
    std::vector<Shot> shots;
    for (const Section& section : ReadSections())
    {
        const double middle = (section.firstBar + section.bars / 2.0) * SecondsPerBar;
        shots.push_back({std::floor(middle / Step) * Step,
                         "part " + std::to_string(section.part) + " (" + section.name + ")",
                         std::find(PartsIn.begin(), PartsIn.end(), section.part) != PartsIn.end()});
    }
    ASSERT_FALSE(shots.empty()) << "no sections in " << QUELFOR_SECTIONS;
    for (const TypedPage& page : TypedPages)
        shots.push_back({page.seconds, page.what, true, &page});
    // The last frame: the show ran to its end.
    shots.push_back({ShowLength - Step, "the last frame", false});

    KorvanTest::ScratchFolder pictures("quelfor-show-pictures");
    const std::string log = pictures.File("presents.txt");
    std::string items;
    for (const Shot& shot : shots)
        items += (items.empty() ? "" : ",") + std::string("@") + TimeText(offset + shot.seconds);
    std::ostringstream clock;
    clock << Step;
    Outcome outcome = Run("uncheck 1005;select 1002 800x600;click 1", "",
                          "KORVAN_TEST_CLOCK=" + clock.str() + " KORVAN_TEST_PRESENT_LOG='" + log +
                              "' KORVAN_TEST_PICTURES='" + pictures.Root() + ":" + items + "'");
    EXPECT_EQ(0, outcome.status) << outcome.err;
    EXPECT_EQ(std::string::npos, outcome.err.find("Korvan Exception")) << outcome.err;

    // The bar's frames, the Present that ends loading, then a frame per step from 0 to the end (the last
    // step's sum may fall on either side of it): the times above are those of the show.
    std::ifstream in(log);
    size_t presents = 0;
    for (double t; in >> t;)
        ++presents;
    const double frames = ShowLength / Step;
    EXPECT_NEAR((double)(bars + 1) + frames, (double)presents, 1.0);

    // The clear colour of the timeline is black; the bands beside the picture are too.
    const unsigned char clear[3] = {0, 0, 0};
    for (const Shot& shot : shots)
    {
        SCOPED_TRACE(shot.what + " at " + TimeText(shot.seconds) + " s");
        const Picture picture = ReadPicture(pictures.File("at" + TimeText(offset + shot.seconds) + ".png"));
        ASSERT_EQ(800u, picture.width) << "no picture: the show did not get there";
        ASSERT_EQ(600u, picture.height);
        if (shot.drawn)
        {
            EXPECT_GE(picture.CountOtherThan(clear), 1000u) << "only the clear colour";
            // Something in it lit for a watcher to see, not a dark glimmer: 2 % of the picture brighter
            // than a dim grey.
            EXPECT_GE(picture.CountBrighterThan(90), 800u * 600u / 50) << "too dark to see";
        }
        if (shot.page)
            ExpectTypedText(picture, *shot.page);
    }

    // The program wrote nothing into its folder.
    EXPECT_EQ((std::vector<std::string>{"err", "out", "quelfor.vxq"}), NamesIn(scratch.Root()));
}

// A step that finds nothing, one that a disabled control refuses (as it would a click) and a script that
// ends with the dialog open end the program with 3 where they happen: the steps after them are not played.
TEST_F(ProgramXvfbTest, AScriptThatFindsNothingIsRefusedOrEndsWithTheDialogOpenFailsWithThree)
{
    WriteArchive();
    struct Case
    {
        const char* script;
        const char* said;
    } cases[] = {
        {"uncheck 1005", "KORVAN_TEST_UI: the script ended with the dialog \"quelfor\" open\n"},
        {"click 99;click 2", "KORVAN_TEST_UI: \"click 99\": no such control in \"quelfor\"\n"},
        {"select 1004 16x FSAA;click 2",
         "KORVAN_TEST_UI: \"select 1004 16x FSAA\": the list has no such line\n"},
        {"click 4", "KORVAN_TEST_UI: a save dialog opened without a \"save\" step before it\n"},
        {"check 1007;click 2", "KORVAN_TEST_UI: \"check 1007\": the control is disabled\n"},
    };
    for (const Case& c : cases)
    {
        Outcome outcome = Run(c.script);
        EXPECT_EQ(3, outcome.status) << c.script;
        EXPECT_EQ(c.said, outcome.err);
    }
}

TEST_F(ProgramXvfbTest, SaveSoundtrackWritesAByteExactCopyAndCancelWritesNothing)
{
    WriteArchive();
    const std::string path = scratch.File("saved.ogg");
    Outcome saved = Run("save " + path + ";click 4;click 2");
    EXPECT_EQ(0, saved.status);
    EXPECT_EQ("quelfor: Soundtrack saved as: " + path + "\n", saved.err);
    EXPECT_TRUE(KorvanTest::ReadFile(path) == music);

    fs::remove(path);
    Outcome cancelled = Run("save cancel;click 4;click 2");
    EXPECT_EQ(0, cancelled.status);
    EXPECT_EQ("", cancelled.err);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(ProgramXvfbTest, SavingOverAFileKeepsItsPermissionsAndALinkStaysALink)
{
    WriteArchive();
    const std::string path = scratch.File("old.ogg"), link = scratch.File("link.ogg");
    std::ofstream(path) << "the old soundtrack";
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(path, link);
    for (const std::string& chosen : {path, link})
    {
        Outcome saved = Run("save " + chosen + ";click 4;click 2");
        EXPECT_EQ(0, saved.status);
        EXPECT_EQ("quelfor: Soundtrack saved as: " + chosen + "\n", saved.err);
        EXPECT_TRUE(KorvanTest::ReadFile(path) == music) << chosen;
        EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                  fs::status(path).permissions());
        EXPECT_TRUE(fs::is_symlink(link));
        std::ofstream(path) << "the old soundtrack";
    }
    EXPECT_EQ((std::vector<std::string>{"err", "link.ogg", "old.ogg", "out", "quelfor.vxq"}),
              NamesIn(scratch.Root()));
}

// A failed save is told in a box over the launcher (the demo's title, the path and the reason), and the
// launcher stays: its Cancel ends the program as ever.
TEST_F(ProgramXvfbTest, AFailedSaveIsToldOverTheLauncherWhichStaysAndLeavesTheOldFileOrNone)
{
    WriteArchive();
    const std::string missingFolder = scratch.File("missing/saved.ogg"),
                      limited = scratch.File("limited.ogg"), existing = scratch.File("existing.ogg");
    const std::string old = "the old soundtrack";
    std::ofstream(existing) << old;
    // A limit of 100 blocks of 512 bytes: the music is 1 MiB.
    const std::string limit = "ulimit -f 100;";
    struct Case
    {
        std::string path, prefix, said;
    } cases[] = {
        {missingFolder, "", "quelfor: Could not save " + missingFolder + ": No such file or directory\n"},
        {limited, limit, "quelfor: Could not save " + limited + ": File too large\n"},
        {existing, limit, "quelfor: Could not save " + existing + ": File too large\n"},
    };
    for (const Case& c : cases)
    {
        Outcome outcome = Run("save " + c.path + ";click 4;click 2", c.prefix);
        EXPECT_EQ(0, outcome.status) << c.path;
        EXPECT_EQ(c.said, outcome.err);
        // Nothing of the new file, and the old one as it was.
        EXPECT_EQ((std::vector<std::string>{"err", "existing.ogg", "out", "quelfor.vxq"}),
                  NamesIn(scratch.Root()))
            << c.path;
        EXPECT_TRUE(KorvanTest::ReadFile(existing) == old) << "the old file changed";
    }

    // The archive's failure is told the same way.
    WriteArchive(false);
    Outcome noMusic = Run("save " + limited + ";click 4;click 2");
    EXPECT_EQ(0, noMusic.status);
    EXPECT_EQ("quelfor: Could not save " + limited + ": Couldn't locate file in zip-archive: music.ogg\n",
              noMusic.err);
    EXPECT_FALSE(fs::exists(limited));
}

// A device is written in place, and one that refuses the bytes is told over the launcher: a node of the
// full device made in the test's own folder, which stays that device with nothing beside it.
TEST_F(ProgramXvfbTest, ADeviceThatRefusesTheBytesIsWrittenInPlaceAndToldOverTheLauncher)
{
    WriteArchive();
    const fs::path devices = scratch.path / "devices";
    fs::create_directories(devices);
    const std::string full = (devices / "full").string();
    const dev_t fullDevice = makedev(1, 7);
    if (mknod(full.c_str(), S_IFCHR | 0666, fullDevice) != 0)
        GTEST_SKIP() << "a device node cannot be made here (mknod: " << std::strerror(errno) << ")";
    const int probe = open(full.c_str(), O_WRONLY);
    if (probe < 0)
        GTEST_SKIP() << "the device node made in the scratch folder cannot be opened here (a file system "
                     << "mounted without devices?): " << std::strerror(errno);
    const bool refuses = write(probe, "x", 1) < 0 && errno == ENOSPC;
    close(probe);
    ASSERT_TRUE(refuses) << full << " is not the full device";

    Outcome outcome = Run("save " + full + ";click 4;click 2");
    EXPECT_EQ(0, outcome.status);
    EXPECT_EQ("quelfor: Could not save " + full + ": No space left on device\n", outcome.err);
    struct stat status;
    ASSERT_EQ(0, lstat(full.c_str(), &status));
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    EXPECT_EQ(fullDevice, status.st_rdev);
    EXPECT_EQ(std::vector<std::string>{"full"}, NamesIn(devices.string()));
}

// After a refused save the launcher takes another save, which works, and a cancel, in one run.
TEST_F(ProgramXvfbTest, AfterARefusedSaveTheLauncherSavesAgainAndCancels)
{
    WriteArchive();
    const std::string refused = "/proc/x.ogg", path = scratch.File("saved.ogg");
    Outcome outcome =
        Run("save " + refused + ";click 4;save " + path + ";click 4;save cancel;click 4;click 2");
    EXPECT_EQ(0, outcome.status);
    // The reason is the system's (the folder refuses the file that would be made in it).
    const std::string told = "quelfor: Could not save " + refused + ": ";
    const size_t reasonEnd = outcome.err.find('\n');
    ASSERT_EQ(0u, outcome.err.find(told)) << outcome.err;
    ASSERT_NE(std::string::npos, reasonEnd) << outcome.err;
    EXPECT_GT(reasonEnd, told.size()) << "no reason";
    EXPECT_EQ("quelfor: Soundtrack saved as: " + path + "\n", outcome.err.substr(reasonEnd + 1));
    EXPECT_TRUE(KorvanTest::ReadFile(path) == music);
    EXPECT_EQ((std::vector<std::string>{"err", "out", "quelfor.vxq", "saved.ogg"}), NamesIn(scratch.Root()));
}

// The chooser has room for any path the platform can open: one of about 300 bytes is saved, one of
// PATH_MAX - 1 bytes goes to the save (which names it), and a longer one is told as too long over the
// launcher, which stays, in one run.
TEST_F(ProgramXvfbTest, APathAsLongAsThePlatformAllowsIsSavedAndALongerOneIsTold)
{
    WriteArchive();
    const fs::path folder = scratch.path / std::string(100, 'a') / std::string(100, 'b');
    fs::create_directories(folder);
    const std::string prefix = folder.string() + "/";
    ASSERT_LT(prefix.size() + 4, 300u);
    const std::string saved = prefix + std::string(300 - prefix.size() - 4, 'c') + ".ogg";
    // Paths of folders that are not there, PATH_MAX - 1 and PATH_MAX bytes long.
    auto longPath = [this](size_t length)
    {
        std::string path = scratch.Root();
        while (path.size() + 200 < length)
            path += std::string(199, 'd') + "/";
        return path + std::string(length - path.size() - 4, 'e') + ".ogg";
    };
    const std::string longest = longPath(PATH_MAX - 1), tooLong = longPath(PATH_MAX);
    ASSERT_EQ((size_t)PATH_MAX, tooLong.size());

    Outcome outcome =
        Run("save " + saved + ";click 4;save " + longest + ";click 4;save " + tooLong + ";click 4;click 2");
    EXPECT_EQ(0, outcome.status);
    const std::string savedLine = "quelfor: Soundtrack saved as: " + saved + "\n",
                      longestLine = "quelfor: Could not save " + longest + ": ",
                      tooLongLine =
                          "quelfor: Could not save the soundtrack: the chosen path is longer than the " +
                          std::to_string(PATH_MAX - 1) + " bytes a path may have\n";
    EXPECT_EQ(0u, outcome.err.find(savedLine)) << outcome.err;
    EXPECT_EQ(savedLine.size(), outcome.err.find(longestLine)) << outcome.err;
    EXPECT_EQ(outcome.err.size() - tooLongLine.size(), outcome.err.find(tooLongLine)) << outcome.err;
    EXPECT_EQ(3, std::count(outcome.err.begin(), outcome.err.end(), '\n')) << outcome.err;
    EXPECT_TRUE(KorvanTest::ReadFile(saved) == music);
    EXPECT_EQ(std::vector<std::string>{fs::path(saved).filename().string()}, NamesIn(folder.string()));
    EXPECT_EQ((std::vector<std::string>{std::string(100, 'a'), "err", "out", "quelfor.vxq"}),
              NamesIn(scratch.Root()));
}

TEST_F(ProgramXvfbTest, OpenNfoHandsTheInfoTextsAbsolutePathToTheRegisteredViewer)
{
    WriteArchive();
    // A viewer of text registered for this run only.
    fs::create_directories(scratch.path / "data/applications");
    fs::create_directories(scratch.path / "config");
    const std::string record = scratch.File("record"), viewer = scratch.File("viewer.sh");
    std::ofstream(viewer) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record << ".tmp' && mv '" << record
                          << ".tmp' '" << record << "'\n";
    fs::permissions(viewer, fs::perms::owner_all);
    std::ofstream(scratch.path / "data/applications/korvan-viewer.desktop")
        << "[Desktop Entry]\nType=Application\nName=Korvan viewer\nExec=" << viewer
        << " %f\nMimeType=text/plain;\nNoDisplay=true\n";
    std::ofstream(scratch.path / "config/mimeapps.list")
        << "[Default Applications]\ntext/plain=korvan-viewer.desktop\n";
    const std::string environment =
        "XDG_DATA_HOME='" + scratch.File("data") + "' XDG_CONFIG_HOME='" + scratch.File("config") + "'";

    // Without the file nothing happens.
    Outcome absent = Run("click 3;click 2", "", environment);
    EXPECT_EQ(0, absent.status);
    EXPECT_EQ("", absent.err);

    std::ofstream(scratch.path / "file_id.diz") << "quelfor\n";
    Outcome opened = Run("click 3;click 2", "", environment);
    EXPECT_EQ(0, opened.status);
    EXPECT_EQ("", opened.err);
    // The viewer runs on its own: wait for it, bounded.
    for (int i = 0; i < 1000 && !fs::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(scratch.File("file_id.diz"), KorvanTest::ReadFile(record));
}

// Real input on the program's launcher from the test's thread while the program runs.
class ProgramInputXvfbTest : public ProgramXvfbTest
{
protected:
    // The input returns an empty text when it did all it meant to, or what it could not find; then the
    // program is ended, so that the test does not wait for it.
    Outcome RunWithInput(std::function<std::string(testing_xinput::XTestInput&)> act)
    {
        return RunWithInput(act, "", "", AttachToLauncher);
    }

    // Finds the launcher and waits for its focus; what it could not find, else an empty text.
    static std::string AttachToLauncher(testing_xinput::XTestInput& x)
    {
        testing::AssertionResult found = x.AttachToTopLevel("quelfor");
        if (found)
            found = x.WaitForFocus();
        return found ? std::string() : std::string("no launcher: ") + found.message();
    }

    // The same with the script and the environment given, the input on the window that attach finds
    // (it returns what it could not find, else an empty text).
    Outcome RunWithInput(std::function<std::string(testing_xinput::XTestInput&)> act,
                         const std::string& script, const std::string& environment,
                         std::function<std::string(testing_xinput::XTestInput&)> attach)
    {
        Outcome outcome = {-1, ""};
        std::promise<void> ended;
        std::future<void> end = ended.get_future();
        finished = false;
        std::thread program(
            [this, &outcome, &ended, &script, &environment]
            {
                outcome = Run(script, "", environment);
                finished = true;
                ended.set_value();
            });
        testing_xinput::XTestInput x;
        std::string problem = attach(x);
        if (problem.empty())
            problem = act(x);
        if (x.display)
            x.Sync();
        // Once the input is done the program ends by itself, well within a generous deadline.
        if (problem.empty() && end.wait_for(std::chrono::seconds(120)) != std::future_status::ready)
            problem = "the program still ran 120 seconds after the input";
        if (!problem.empty())
        {
            ADD_FAILURE() << problem;
            for (int i = 0; i < 1000 && pid == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (pid)
                kill(pid, SIGKILL);
        }
        program.join();
        return outcome;
    }

    // Set once the program of RunWithInput has ended.
    std::atomic<bool> finished{false};

    // Presses "Save Soundtrack" and waits for the focused chooser.
    static std::string OpenChooser(testing_xinput::XTestInput& x, testing_xinput::XTestInput& chooser)
    {
        // "Save Soundtrack" at 223, 164, 77 x 14 dialog units of 7 x 14 pixels per 4 x 8.
        x.MoveToWindowPoint((2 * 223 + 77) * 7 / 8, (2 * 164 + 14) * 14 / 16);
        x.Click(1);
        x.Sync();
        if (!chooser.AttachToTopLevel("Save Soundtrack") || !chooser.WaitForFocus())
            return "no focused chooser";
        return "";
    }

    // Saves as "typed.ogg" in the chooser, which opens in the working directory: a name of letters typed
    // over the proposed one; then waits for the focused box that tells the save.
    static std::string SaveTyped(testing_xinput::XTestInput& x, testing_xinput::XTestInput& box)
    {
        testing_xinput::XTestInput chooser;
        std::string problem = OpenChooser(x, chooser);
        if (!problem.empty())
            return problem;
        // The name field has the focus with the proposed name in it.
        chooser.Key(XK_Control_L, true);
        chooser.Tap(XK_a);
        chooser.Key(XK_Control_L, false);
        Type(chooser, "typed.ogg");
        chooser.Tap(XK_Return);
        chooser.Sync();
        if (!box.AttachToTopLevel("quelfor", x.xWindow) || !box.WaitForFocus())
            return "no focused box after the save";
        return "";
    }

    // Types text into the focused widget, one key per character.
    static void Type(testing_xinput::XTestInput& x, const std::string& text)
    {
        for (char c : text)
        {
            const char name[2] = {c, 0};
            KeySym symbol = c == '/'   ? XK_slash
                            : c == '.' ? XK_period
                            : c == '-' ? XK_minus
                                       : XStringToKeysym(name);
            x.Tap(symbol);
        }
        x.Sync();
    }
};

TEST_F(ProgramInputXvfbTest, EscapeEndsTheProgramWithZero)
{
    WriteArchive();
    Outcome outcome = RunWithInput(
        [](testing_xinput::XTestInput& x)
        {
            x.Tap(XK_Escape);
            return std::string();
        });
    EXPECT_EQ(0, outcome.status);
    EXPECT_EQ("", outcome.err);
}

// The script's variable set but empty is no script: the failure's box is a window that waits for the
// viewer (here without the archive), and its OK ends the program with 1.
TEST_F(ProgramInputXvfbTest, AnEmptyScriptIsNoneAndTheFailuresBoxWaitsForItsOk)
{
    Outcome outcome = RunWithInput(
        [](testing_xinput::XTestInput& x)
        {
            x.Tap(XK_Return);
            return std::string();
        },
        "", "KORVAN_TEST_UI=",
        [](testing_xinput::XTestInput& x)
        {
            testing::AssertionResult found = x.AttachToTopLevel("Korvan Exception");
            if (found)
                found = x.WaitForFocus();
            return found ? std::string() : std::string("no box: ") + found.message();
        });
    EXPECT_EQ(1, outcome.status);
    EXPECT_EQ("", outcome.err);
}

TEST_F(ProgramInputXvfbTest, TheCloseRequestEndsTheProgramWithZero)
{
    WriteArchive();
    Outcome outcome = RunWithInput(
        [](testing_xinput::XTestInput& x)
        {
            x.RequestClose();
            return std::string();
        });
    EXPECT_EQ(0, outcome.status);
    EXPECT_EQ("", outcome.err);
}

// Escape or the window manager's close request to the show's window ends the show as its end would: the
// sound's thread stopped, everything released in order, the exit code 0 and nothing on standard error.
// The launcher is answered by the script (a window of the screen's size); the virtual clock moves so
// little a frame that the show cannot end by itself meanwhile.
TEST_F(ProgramInputXvfbTest, EscapeOrTheCloseRequestToTheShowsWindowEndsTheProgramWithZero)
{
    CopyBuiltArchive();
    // The show's first frame follows the bar's frames and the Present that ends loading.
    const size_t firstFrame = ReadCosts(ReadMember(QUELFOR_BUILT_ARCHIVE, "progressbar.bin")).size() + 2;
    ASSERT_GT(firstFrame, 2u);
    const std::string log = scratch.File("presents.txt");
    auto show = [this, &log, firstFrame](testing_xinput::XTestInput& x) -> std::string
    {
        size_t presents = 0;
        for (testing_xinput::Deadline deadline(600); presents < firstFrame;)
        {
            if (finished)
                return "the program ended after " + std::to_string(presents) + " Presents";
            if (deadline.Passed())
                return "no frame of the show after " + std::to_string(presents) + " Presents";
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::ifstream in(log);
            presents = 0;
            for (double t; in >> t;)
                ++presents;
        }
        // The launcher's window went before the show's was made.
        testing::AssertionResult found = x.AttachToTopLevel("quelfor");
        return found ? std::string() : std::string("no window of the show: ") + found.message();
    };
    for (const testing_xinput::EndingInput& c : testing_xinput::EndingInputs())
    {
        SCOPED_TRACE(c.what);
        fs::remove(log);
        Outcome outcome = RunWithInput(c.act, "uncheck 1005;click 1",
                                       "KORVAN_TEST_CLOCK=0.001 KORVAN_TEST_PRESENT_LOG='" + log + "'", show);
        EXPECT_EQ(0, outcome.status);
        EXPECT_EQ("", outcome.err);
    }
}

TEST_F(ProgramInputXvfbTest, ASaveTypedIntoTheChooser)
{
    WriteArchive();
    const std::string path = scratch.File("typed.ogg");
    Outcome outcome = RunWithInput(
        [](testing_xinput::XTestInput& x) -> std::string
        {
            testing_xinput::XTestInput box;
            std::string problem = SaveTyped(x, box);
            if (!problem.empty())
                return problem;
            box.Tap(XK_Return);
            box.Sync();
            if (!x.WaitForFocus())
                return std::string("the launcher did not get the focus back");
            x.Tap(XK_Escape);
            return std::string();
        });
    EXPECT_EQ(0, outcome.status);
    EXPECT_TRUE(KorvanTest::ReadFile(path) == music);
}

// A quit request by signal closes what is open as its Cancel would, and the launcher's Cancel ends the
// program at once with its code.
TEST_F(ProgramInputXvfbTest, SigtermOrSigintEndsTheProgramAsCancelWhateverTheLauncherHasOpen)
{
    WriteArchive();
    enum Open
    {
        Launcher,
        Chooser,
        SavedBox
    };
    struct Case
    {
        int signal;
        Open open;
        const char* what;
    } cases[] = {
        {SIGTERM, Launcher, "SIGTERM, the launcher"},
        {SIGINT, Launcher, "SIGINT, the launcher"},
        {SIGTERM, Chooser, "SIGTERM, the save chooser over it"},
        {SIGINT, SavedBox, "SIGINT, the box after a save over it"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Outcome outcome = RunWithInput(
            [this, &c](testing_xinput::XTestInput& x) -> std::string
            {
                testing_xinput::XTestInput chooser, box;
                std::string problem = c.open == Chooser    ? OpenChooser(x, chooser)
                                      : c.open == SavedBox ? SaveTyped(x, box)
                                                           : "";
                if (problem.empty())
                    kill(pid, c.signal);
                return problem;
            });
        EXPECT_EQ(0, outcome.status);
        EXPECT_EQ("", outcome.err);
    }
}
} // namespace
