// make-launcher-pictures OUTPUT.cpp: draws the launcher's title picture and the program's icon and writes
// them as pixel tables (red, green, blue, alpha per pixel, rows from the top) into a C++ source.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
// A small command-line tool paints two RGBA pictures in memory and prints them as C++ arrays. Both
// painters start from a fully transparent picture and lay colours over it one blend at a time, so
// the order of the calls decides what covers what. The entry point opens the output, writes a
// fixed heading, then paints and writes the title and after it the icon. It returns 2 for a wrong
// argument count and 1 when the file can't be opened or closed.
struct Picture
{
    int width, height;
    std::vector<unsigned char> pixels;

    Picture(int width, int height) : width(width), height(height), pixels(width * height * 4, 0) {}

    void Blend(int x, int y, float r, float g, float b, float a)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        unsigned char* p = &pixels[(y * width + x) * 4];
        // Colours and a must lie in 0 to 1 so that the results fit a byte. With a = 1 the old
        // pixel vanishes; white at a = 0.5 over 0 gives lround(127.5) = 128.
        const float keep = 1.0f - a;
        p[0] = (unsigned char)std::lround(p[0] * keep + r * 255 * a);
        p[1] = (unsigned char)std::lround(p[1] * keep + g * 255 * a);
        p[2] = (unsigned char)std::lround(p[2] * keep + b * 255 * a);
        p[3] = (unsigned char)std::lround(p[3] * keep + 255 * a);
    }
};

// Letters of five columns by seven rows, a bit per column from the left.
const unsigned char Glyphs[][7] = {
    {0x0e, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0d}, // Q
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e}, // U
    {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x1f}, // E
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1f}, // L
    {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x10}, // F
    {0x0e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e}, // O
    {0x1e, 0x11, 0x11, 0x1e, 0x14, 0x12, 0x11}, // R
};

void DrawWord(Picture& picture, int left, int top, int scale, float r, float g, float b, float a)
{
    // The mask 0x10 is the leftmost of five columns. Letters advance by 6 columns, which leaves
    // one empty between them, and each set bit becomes a square of scale by scale pixels.
    for (int letter = 0; letter < 7; ++letter)
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column)
                if (Glyphs[letter][row] & (0x10 >> column))
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            picture.Blend(left + (letter * 6 + column) * scale + dx, top + row * scale + dy,
                                          r, g, b, a);
}

// Night sky over a sea of interfering waves, the name across it.
Picture TitlePicture()
{
    Picture picture(303, 119);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            const float t = (float)y / picture.height;
            const float dx1 = x - 60.0f, dy1 = y - 130.0f, dx2 = x - 250.0f, dy2 = y - 150.0f;
            // Two sines of weight 0.25 around 0.5 keep the sum within 0 to 1. Both ring centres
            // lie below the last row, 118.
            const float waves = 0.5f + 0.25f * std::sin(std::sqrt(dx1 * dx1 + dy1 * dy1) * 0.22f) +
                                0.25f * std::sin(std::sqrt(dx2 * dx2 + dy2 * dy2) * 0.17f);
            // Zero down to row 65 (65 / 119 = 0.546), then rising toward 1 at the bottom, so the
            // waves fade in.
            const float sea = t > 0.55f ? (t - 0.55f) / 0.45f : 0.0f;
            picture.Blend(x, y, 0.05f + 0.10f * t, 0.02f + 0.05f * t, 0.15f + 0.25f * t, 1.0f);
            picture.Blend(x, y, 0.2f + 0.5f * waves, 0.6f * waves, 0.9f, sea * 0.6f);
            // A few fixed stars above the horizon.
            const unsigned hash = (unsigned)(x * 73856093u) ^ (unsigned)(y * 19349663u);
            // The hash depends on x and y alone, so each run places the same stars, about one
            // pixel in 331 over rows 0 to 59.
            if (t < 0.5f && hash % 331u == 0)
                picture.Blend(x, y, 1.0f, 1.0f, 0.9f, 0.8f);
        }
    for (int x = 0; x < picture.width; ++x)
        picture.Blend(x, 65, 0.9f, 0.6f, 1.0f, 0.7f);
    // Seven letters of 6 columns less the last gap are 41 columns, or 246 pixels, so left becomes
    // (303 - 246) / 2 = 28.
    const int scale = 6, wordWidth = (7 * 6 - 1) * scale;
    const int left = (picture.width - wordWidth) / 2, top = 14;
    // The shadow has to come first, or it would darken the letters.
    DrawWord(picture, left + 3, top + 3, scale, 0.0f, 0.0f, 0.0f, 0.5f);
    DrawWord(picture, left, top, scale, 1.0f, 0.85f, 0.35f, 1.0f);
    return picture;
}

// A bright ring with a tail on a dark disc.
Picture Icon()
{
    Picture picture(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const float dx = x + 0.5f - 16.0f, dy = y + 0.5f - 16.0f;
            const float distance = std::sqrt(dx * dx + dy * dy);
            if (distance < 15.5f)
                picture.Blend(x, y, 0.08f, 0.04f, 0.2f, 1.0f);
            if (distance > 7.0f && distance < 11.5f)
                picture.Blend(x, y, 1.0f, 0.85f, 0.35f, 1.0f);
            // The factor 1/sqrt(2) turns x - y into the distance from the diagonal; below 1.8 it
            // admits differences of up to 2.
            const float tail = std::fabs((x - y) * 0.7071f);
            if (tail < 1.8f && x > 18 && x < 27)
                picture.Blend(x, y, 1.0f, 0.85f, 0.35f, 1.0f);
        }
    return picture;
}

void Write(FILE* out, const char* name, const Picture& picture)
{
    std::fprintf(out, "const int %sWidth = %d, %sHeight = %d;\n", name, picture.width, name, picture.height);
    std::fprintf(out, "const unsigned char %sPixels[%zu] = {", name, picture.pixels.size());
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        std::fprintf(out, "%s%u,", i % 24 == 0 ? "\n    " : "", picture.pixels[i]);
    std::fprintf(out, "\n};\n");
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make-launcher-pictures OUTPUT.cpp\n");
        return 2;
    }
    FILE* out = std::fopen(argv[1], "w");
    if (!out)
    {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(
        out, "// Made by make-launcher-pictures at build time: the launcher's title picture and the icon.\n"
             "#include \"demos/quelfor/LauncherPictures.h\"\n\n");
    Write(out, "LauncherTitle", TitlePicture());
    Write(out, "LauncherIcon", Icon());
    // Closing flushes what is still buffered, so a failed write may show only here.
    return std::fclose(out) == 0 ? 0 : 1;
}
