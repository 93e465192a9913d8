// The Present log and the picture dump (test hooks).
#include "compat/d3d9/PresentHooks.h"

#include "compat/win32/TestClock.h"

#include <epoxy/gl.h>
#include <png.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Logs the time of each Present and saves chosen back buffers as PNG files, steered by two
// environment variables. One shared Hooks object holds the parsed settings, the open log and the
// Present count; it loads itself on the first Present and again after a reset. Each Present is
// counted and logged first, then matched against the wanted frame numbers and times. The monotonic
// clock read here supplies the log's values and, when the virtual clock gives no time, the base
// for timed pictures.
double RealSeconds()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

struct TimedPicture
{
    double seconds;
    std::string name;
};

struct Hooks
{
    bool loaded = false;
    FILE* log = nullptr;
    std::string folder;
    std::vector<long> frames;
    std::vector<TimedPicture> times; // by time
    size_t nextTime = 0;
    long presents = 0;
    double firstReal = 0;

    void Close()
    {
        if (log)
            std::fclose(log);
        log = nullptr;
    }

    void Load()
    {
        // The environment is read once; later Presents return here until ResetPresentHooks clears
        // the flag.
        if (loaded)
            return;
        loaded = true;
        Close();
        // Everything a former run left is dropped, so after a reset Presents count from 1 again
        // and timed pictures start over.
        folder.clear();
        frames.clear();
        times.clear();
        nextTime = 0;
        presents = 0;
        if (const char* path = std::getenv("KORVAN_TEST_PRESENT_LOG"))
        {
            log = std::fopen(path, "w");
            if (!log)
                std::fprintf(stderr, "KORVAN_TEST_PRESENT_LOG: cannot write \"%s\"\n", path);
        }
        if (const char* text = std::getenv("KORVAN_TEST_PICTURES"))
            LoadPictures(text);
    }

    void LoadPictures(const std::string& text)
    {
        // The last colon splits folder from items, so the folder may hold colons itself: "a:b:3"
        // gives folder "a:b" and frame 3. Without a colon, good is false and the loop below never
        // runs.
        const size_t colon = text.rfind(':');
        bool good = colon != std::string::npos && colon > 0 && colon + 1 < text.size();
        std::vector<long> f;
        std::vector<TimedPicture> t;
        size_t start = colon + 1;
        // Running while start equals the size makes a trailing comma yield an empty item, which is
        // refused: "out:3," fails as a whole.
        while (good && start <= text.size())
        {
            size_t end = text.find(',', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string item = text.substr(start, end - start);
            char* stop = nullptr;
            if (item.size() > 1 && item[0] == '@')
            {
                const double seconds = std::strtod(item.c_str() + 1, &stop);
                // The number must use up the whole item; infinities, NaN and negative times are
                // refused.
                good = *stop == 0 && std::isfinite(seconds) && seconds >= 0;
                t.push_back({seconds, "at" + item.substr(1) + ".png"});
            }
            else
            {
                const long frame = item.empty() ? 0 : std::strtol(item.c_str(), &stop, 10);
                good = !item.empty() && *stop == 0 && frame >= 1;
                f.push_back(frame);
            }
            start = end + 1;
        }
        // Items were gathered in locals, so one bad item leaves folder empty, which is what
        // RunPresentHooks takes as pictures off.
        if (!good)
        {
            std::fprintf(stderr,
                         "KORVAN_TEST_PICTURES: \"%s\" is not FOLDER:ITEM,... with ITEM a Present from 1 "
                         "or @SECONDS\n",
                         text.c_str());
            return;
        }
        folder = text.substr(0, colon);
        frames = f;
        times = t;
        // nextTime walks this list once from the front, which needs ascending times; equal times
        // keep their written order.
        std::stable_sort(times.begin(), times.end(),
                         [](const TimedPicture& a, const TimedPicture& b) { return a.seconds < b.seconds; });
    }
};

Hooks& TheHooks()
{
    static Hooks hooks;
    return hooks;
}

// The read framebuffer as an RGB PNG, row 0 first.
void WritePicture(const std::string& path, int width, int height)
{
    std::vector<unsigned char> pixels((size_t)width * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    FILE* file = std::fopen(path.c_str(), "wb");
    // Each step depends on the one before, so a failed open or allocation ends as a null info and
    // shares one failure branch. libpng reports later errors by jumping back to the setjmp, which
    // brings them to the same clean-up.
    png_structp png = file ? png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr) : nullptr;
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png)))
    {
        std::fprintf(stderr, "KORVAN_TEST_PICTURES: cannot write \"%s\"\n", path.c_str());
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
        if (file)
            std::fclose(file);
        return;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    // Drop the alpha byte of each pixel.
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < height; ++y)
        png_write_row(png, pixels.data() + (size_t)y * width * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}
} // namespace

namespace compat
{
void RunPresentHooks(int width, int height)
{
    Hooks& hooks = TheHooks();
    hooks.Load();
    const double real = RealSeconds();
    // The first Present sets time zero for the real clock, so an item @0 is written at once.
    if (++hooks.presents == 1)
        hooks.firstReal = real;
    if (hooks.log)
    {
        std::fprintf(hooks.log, "%.9f\n", real);
        // Flushed per line so that the log is complete up to the last Present even if the process
        // ends abruptly.
        std::fflush(hooks.log);
    }
    if (hooks.folder.empty())
        return;
    if (std::find(hooks.frames.begin(), hooks.frames.end(), hooks.presents) != hooks.frames.end())
        WritePicture(hooks.folder + "/f" + std::to_string(hooks.presents) + ".png", width, height);
    // One Present can satisfy several times: with @1 and @1.2 and Presents at 0.9 and 1.3 seconds,
    // the second writes both files from the same back buffer. nextTime then moves past them, so
    // each is written once.
    double seconds = 0;
    if (!TestClockElapsed(seconds))
        seconds = real - hooks.firstReal;
    // A small margin: steps of the virtual clock add up to times written in decimals.
    while (hooks.nextTime < hooks.times.size() && seconds + 1e-6 >= hooks.times[hooks.nextTime].seconds)
        WritePicture(hooks.folder + "/" + hooks.times[hooks.nextTime++].name, width, height);
}

void ResetPresentHooks()
{
    Hooks& hooks = TheHooks();
    hooks.Close();
    hooks.loaded = false;
}
} // namespace compat
