// The test hooks on Present: the Present log (one real time a line) and the picture dump (the back buffer
// as PNG at chosen Presents or times of the virtual clock), and the virtual clock moving per Present.
#include "compat/d3d9/PresentHooks.h"
#include "compat/win32/TestClock.h"
#include "tests/compat/d3d9/DeviceFixture.h"

#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Runs the Present hooks through a real device and checks the files and messages they leave
// behind. A test sets environment variables, calls Reload so that the hooks start afresh with
// them, presents some frames and then reads the log or the pictures from a folder of its own.
// TearDown clears the variables and resets the hooks again, so no setting reaches the next test.
class PresentHooksTest : public DeviceFixture
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side out of each other's folder.
        folder = fs::temp_directory_path() / ("korvan-present-hooks-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        DeviceFixture::SetUp();
    }
    void TearDown() override
    {
        DeviceFixture::TearDown();
        // The variables go before the resets below, so hooks that start afresh afterwards find
        // none of them.
        for (const char* name : {"KORVAN_TEST_CLOCK", "KORVAN_TEST_PRESENT_LOG", "KORVAN_TEST_PICTURES"})
            unsetenv(name);
        compat::ResetTestClock();
        compat::ResetPresentHooks();
        fs::remove_all(folder);
    }

    static void Reload()
    {
        compat::ResetTestClock();
        compat::ResetPresentHooks();
    }

    // Clears the back buffer to the colour and presents it.
    void PresentColour(D3DCOLOR colour)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on to its own checks.
        ASSERT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0));
        ASSERT_EQ(D3D_OK, device->Present(nullptr, nullptr, nullptr, nullptr));
    }

    // The picture's pixels as 0xRRGGBB, row 0 first; empty when it cannot be read.
    static std::vector<uint32_t> ReadPicture(const fs::path& path, unsigned& width, unsigned& height)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            return {};
        // Set between the two read calls, this makes libpng convert to three bytes a pixel.
        // PNG_IMAGE_SIZE depends on it, so the buffer is sized afterwards.
        image.format = PNG_FORMAT_RGB;
        std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr))
            return {};
        width = image.width;
        height = image.height;
        std::vector<uint32_t> pixels(width * height);
        // The bytes 10 20 30 (hex) become 0x102030.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = (uint32_t)bytes[3 * i] << 16 | (uint32_t)bytes[3 * i + 1] << 8 | bytes[3 * i + 2];
        return pixels;
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted to compare with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
};

TEST_F(PresentHooksTest, TheLogHasOneRisingRealTimePerPresent)
{
    const fs::path log = folder / "presents.txt";
    setenv("KORVAN_TEST_PRESENT_LOG", log.c_str(), 1);
    Reload();
    for (int i = 0; i < 4; ++i)
    {
        PresentColour(0xff000000u);
        Sleep(2);
    }
    std::ifstream in(log);
    std::vector<double> times;
    for (double t; in >> t;)
        times.push_back(t);
    ASSERT_EQ(4u, times.size());
    // The log counts in seconds: the 2 ms sleep after each Present puts at least 0.002 between
    // neighbouring lines.
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 0.002) << i;
}

TEST_F(PresentHooksTest, PicturesAtChosenPresentsAndVirtualTimesShowThatFramesBackBuffer)
{
    setenv("KORVAN_TEST_CLOCK", "0.25", 1);
    // The items mix Present numbers and times. Five Presents at 0.25 s each never reach 9 s, so @9
    // must leave no file.
    setenv("KORVAN_TEST_PICTURES", (folder.string() + ":2,@0.5,@0.6,5,@9").c_str(), 1);
    Reload();
    LARGE_INTEGER before, after;
    QueryPerformanceCounter(&before);
    // Present n is drawn at virtual time (n - 1) / 4: @0.5 is Present 3, @0.6 Present 4.
    const D3DCOLOR colours[] = {0xff102030u, 0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffffffu};
    for (D3DCOLOR colour : colours)
        PresentColour(colour);
    QueryPerformanceCounter(&after);
    // Each Present moves the counter by 0.25 s, which is 250000000 ticks, and nothing else may
    // move it.
    EXPECT_EQ(5 * 250000000ll, after.QuadPart - before.QuadPart);

    EXPECT_EQ((std::vector<std::string>{"at0.5.png", "at0.6.png", "f2.png", "f5.png"}), Names());
    struct Case
    {
        // Presents 2, 3, 4 and 5 were red, green, blue and white. A picture taken one frame early
        // or late would show a neighbour's colour.
        const char* name;
        uint32_t colour;
    } cases[] = {{"f2.png", 0xff0000u}, {"at0.5.png", 0x00ff00u}, {"at0.6.png", 0x0000ffu}, {"f5.png", 0xffffffu}};
    for (const Case& c : cases)
    {
        unsigned width = 0, height = 0;
        const std::vector<uint32_t> pixels = ReadPicture(folder / c.name, width, height);
        EXPECT_EQ(kWidth, width) << c.name;
        EXPECT_EQ(kHeight, height) << c.name;
        EXPECT_EQ(std::vector<uint32_t>(kWidth * kHeight, c.colour), pixels) << c.name;
    }
}

TEST_F(PresentHooksTest, ThePictureKeepsTheBackBuffersRowOrder)
{
    setenv("KORVAN_TEST_PICTURES", (folder.string() + ":1").c_str(), 1);
    Reload();
    ASSERT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0));
    const RECT top = {0, 0, (LONG)kWidth, 1};
    ASSERT_EQ(D3D_OK, device->Clear(1, &top, D3DCLEAR_TARGET, 0xffff8000u, 1.0f, 0));
    // Read before Present, while the back buffer still holds the frame that the picture should
    // show.
    const std::vector<uint32_t> back = ReadBackBuffer();
    ASSERT_EQ(D3D_OK, device->Present(nullptr, nullptr, nullptr, nullptr));
    unsigned width = 0, height = 0;
    const std::vector<uint32_t> pixels = ReadPicture(folder / "f1.png", width, height);
    ASSERT_EQ(back.size(), pixels.size());
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i] & 0xffffffu, pixels[i]) << i;
    // Row 0 is orange and row 1 black, which tells a picture stored upside down from a right one.
    EXPECT_EQ(0xff8000u, pixels[0]);
    EXPECT_EQ(0u, pixels[kWidth]);
}

TEST_F(PresentHooksTest, AListThatDoesNotParseIsSaidAndDumpsNothing)
{
    const std::string f = folder.string();
    // In turn: no colon, an empty list, Present 0, a trailing comma, @ without a number, a
    // negative time, a word, and an empty folder name.
    for (const std::string& text : {f, f + ":", f + ":0", f + ":3,", f + ":@", f + ":@-1", f + ":x", std::string(":1")})
    {
        SCOPED_TRACE(text);
        setenv("KORVAN_TEST_PICTURES", text.c_str(), 1);
        Reload();
        // The capture starts after Reload and ends after one Present, and the comparison is exact,
        // so the message has to appear there once and alone.
        testing::internal::CaptureStderr();
        PresentColour(0xff000000u);
        EXPECT_EQ("KORVAN_TEST_PICTURES: \"" + text +
                      "\" is not FOLDER:ITEM,... with ITEM a Present from 1 or @SECONDS\n",
                  testing::internal::GetCapturedStderr());
    }
    EXPECT_TRUE(Names().empty());
}
} // namespace
