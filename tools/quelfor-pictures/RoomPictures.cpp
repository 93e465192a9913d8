// Drawing the pictures of the board room and the cube room: value noise, boards, panels and tiles, chalk
// strokes and chalk text (glyphs through FreeType).
#include "tools/quelfor-pictures/RoomPictures.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace QuelforPictures
{

namespace
{

// Computes pictures pixel by pixel from hashes and wrapped noise, so their patterns come out the
// same on each run. Hash makes single choices such as a board's length or a stone's colour, while
// Fbm layers Noise for grain and mottling. A surface starts as a blend of colours, and joints,
// bevels and shadows are then multiplied in, so the order of the steps matters. Chalk takes
// another path: strokes and glyphs gather in a Mask and are blended over the finished board once,
// at the end. Where a picture's size in noise cells equals the period, its opposite edges meet.
const float Pi = 3.14159265f;

// 0 to 1 from two numbers.
float Hash(int a, int b)
{
    // The casts to unsigned make the products wrap instead of overflowing, so negative or large
    // inputs are allowed.
    uint32_t h = static_cast<uint32_t>(a) * 374761393u + static_cast<uint32_t>(b) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Both ends can occur: low bits of 0xFFFF give exactly 1. Callers that pick from a table
    // therefore scale by a little less than its length, such as 4.99 for five entries, so that 1
    // still gives index 4 and not 5.
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Octaves of the noise, each twice as fine and half as strong, 0 to 1; wraps with period cells.
float Fbm(double x, double y, int period, uint32_t seed, int octaves)
{
    float sum = 0, weight = 0, amplitude = 1;
    for (int o = 0; o < octaves; ++o)
    {
        // Each octave gets a seed of its own, so the layers do not repeat one lattice at different
        // scales.
        sum += amplitude * Noise(x, y, period, seed + static_cast<uint32_t>(o) * 101u);
        weight += amplitude;
        amplitude *= 0.5f;
        x *= 2;
        y *= 2;
        // The period in cells doubles along with the coordinates, so each octave wraps at the same
        // place in the picture as the first.
        period *= 2;
    }
    // Dividing by the summed amplitudes brings the result back to 0 to 1: three octaves weigh 1 +
    // 0.5 + 0.25 = 1.75. At least one octave is needed, or this divides zero by zero.
    return sum / weight;
}

float Clamp01(float v)
{
    return std::min(std::max(v, 0.0f), 1.0f);
}

// Rises from 0 at from to 1 at to with level ends, and stays at 0 or 1 outside them. The two
// limits must differ, because their difference is the divisor.
float SmoothStep(float from, float to, float v)
{
    const float t = Clamp01((v - from) / (to - from));
    return t * t * (3 - 2 * t);
}

Colour Scaled(Colour c, float f)
{
    return {c.r * f, c.g * f, c.b * f};
}

// Does not clamp t, so callers keep their weights within 0 to 1 to stay between the two colours.
Colour Lerp(Colour a, Colour b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Picture Blank(int width, int height, Colour colour)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<size_t>(width) * height, colour);
    return picture;
}

// How far (x, y) lies from the segment a-b.
float SegmentDistance(float x, float y, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    // This is the squared length, which is what the projection divides by. A segment of no length
    // takes t = 0, so the result is the distance to its single point.
    const float length = dx * dx + dy * dy;
    // Clamping the projection makes points beyond an end measure to that end, which gives strokes
    // round caps and round joins.
    const float t = length > 0 ? Clamp01(((x - ax) * dx + (y - ay) * dy) / length) : 0;
    const float px = ax + t * dx - x, py = ay + t * dy - y;
    return std::sqrt(px * px + py * py);
}

// A coverage mask, 0 to 1 a pixel, that strokes and glyphs are added into (keeping the larger).
struct Mask
{
    // The size must match the picture the mask is laid over, since both are read with the same x
    // and y.
    int width, height;
    std::vector<float> cover;
    Mask(int w, int h) : width(w), height(h), cover(static_cast<size_t>(w) * h, 0.0f) {}
    // Pixels outside the mask are dropped, so strokes and glyphs may run over the border. Keeping
    // the larger value stops crossing or joined strokes from adding up to more than full cover.
    void Add(int x, int y, float c)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        float& at = cover[static_cast<size_t>(y) * width + x];
        at = std::max(at, c);
    }
    // Unlike Add, this does not check the range: x and y must lie inside the mask.
    float At(int x, int y) const { return cover[static_cast<size_t>(y) * width + x]; }
};

// A polyline of the given width into the mask, its edge a pixel soft.
void Stroke(Mask& mask, const std::vector<float>& points, float width)
{
    // The points are a flat list of x and y pairs, and stepping by two makes each segment start
    // where the last one ended. Fewer than two points draw nothing.
    for (size_t i = 0; i + 3 < points.size(); i += 2)
    {
        const float ax = points[i], ay = points[i + 1], bx = points[i + 2], by = points[i + 3];
        // The box reaches a full width plus a pixel beyond the segment, more than the half width
        // and half pixel that can receive cover, so the soft edge is not cut off.
        const int x0 = static_cast<int>(std::floor(std::min(ax, bx) - width - 1));
        const int x1 = static_cast<int>(std::ceil(std::max(ax, bx) + width + 1));
        const int y0 = static_cast<int>(std::floor(std::min(ay, by) - width - 1));
        const int y1 = static_cast<int>(std::ceil(std::max(ay, by) + width + 1));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
            {
                const float d = SegmentDistance(x + 0.5f, y + 0.5f, ax, ay, bx, by);
                // Cover falls from 1 to 0 over one pixel centred on the stroke's edge. For a width
                // of 2.2 it is 1 up to a distance of 0.6, 0.5 at 1.1 and 0 from 1.6 on.
                mask.Add(x, y, Clamp01(width / 2 + 0.5f - d));
            }
    }
}

// An ellipse's outline (or, filled, its inside) about (cx, cy), turned by angle.
void Ellipse(Mask& mask, float cx, float cy, float rx, float ry, float angle, float width, bool filled)
{
    const float c = std::cos(angle), s = std::sin(angle);
    if (filled)
    {
        // The larger radius bounds the ellipse at whatever angle it is turned, and the extra pixel
        // leaves room for the soft edge.
        const int r = static_cast<int>(std::ceil(std::max(rx, ry))) + 1;
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
            {
                // Turns the offset back by the angle and divides by the radii, so the ellipse
                // becomes a unit circle. Both radii must be above zero.
                const float u = (x * c + y * s) / rx, v = (-x * s + y * c) / ry;
                // An approximate distance to the outline in pixels, negative inside. It is exact
                // for a circle; for a long ellipse it is too small along the long axis, which only
                // changes how soft the edge is there.
                const float d = (std::sqrt(u * u + v * v) - 1) * std::min(rx, ry);
                mask.Add(static_cast<int>(cx) + x, static_cast<int>(cy) + y, Clamp01(0.5f - d));
            }
        return;
    }
    std::vector<float> points;
    // The count includes 48, where the angle is a full turn, so the last point falls on the first
    // and closes the outline.
    for (int k = 0; k <= 48; ++k)
    {
        const float a = 2 * Pi * k / 48;
        const float ex = rx * std::cos(a), ey = ry * std::sin(a);
        points.push_back(cx + ex * c - ey * s);
        points.push_back(cy + ex * s + ey * c);
    }
    Stroke(mask, points, width);
}

// Text in the font at its baseline from (x, y), size pixels high, the glyphs stretched by stretchY and
// slanted by slant (x moved right by slant times the height above the baseline).
class Lettering
{
public:
    explicit Lettering(const std::string& fontPath)
    {
        if (FT_Init_FreeType(&library) != 0)
            throw std::runtime_error("FreeType does not start");
        if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0)
        {
            // The destructor does not run when a constructor throws, so the library has to be
            // released here.
            FT_Done_FreeType(library);
            throw std::runtime_error("cannot open the font " + fontPath);
        }
    }
    ~Lettering()
    {
        // The face belongs to the library and must go first. Copying is deleted below because two
        // owners would release the same handles twice.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    Lettering(const Lettering&) = delete;
    Lettering& operator=(const Lettering&) = delete;

    void Write(Mask& mask, const std::u32string& text, float x, float y, int size, float stretchY,
               float slant)
    {
        // A width of 0 tells FreeType to use the height for both. The size stays set on the face,
        // so each call sets it anew.
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
        FT_Matrix matrix;
        // The matrix is in 16.16 fixed point, where 0x10000 is 1. A slant of 0.25 becomes 16384 in
        // xy, moving a point a quarter of its height to the right.
        matrix.xx = 0x10000;
        matrix.xy = static_cast<FT_Fixed>(slant * 0x10000);
        matrix.yx = 0;
        matrix.yy = static_cast<FT_Fixed>(stretchY * 0x10000);
        // The pen counts in 64ths of a pixel, so x = 22 starts at 1408. The baseline's y is left
        // out here and added when the bitmap is placed, because FreeType's y runs up and the
        // picture's runs down.
        FT_Vector pen = {static_cast<FT_Pos>(x * 64), 0};
        for (char32_t code : text)
        {
            // Set again for each glyph because the pen has moved. FreeType renders the glyph at
            // that offset, fractions of a pixel included, and bitmap_left then already holds the
            // pen's position.
            FT_Set_Transform(face, &matrix, &pen);
            // A glyph that fails to load is skipped without moving the pen, so the next one takes
            // its place.
            if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0)
                continue;
            const FT_GlyphSlot glyph = face->glyph;
            const FT_Bitmap& bitmap = glyph->bitmap;
            for (unsigned row = 0; row < bitmap.rows; ++row)
                for (unsigned column = 0; column < bitmap.width; ++column)
                {
                    const float c =
                        bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column] / 255.0f;
                    // bitmap_top is how far the bitmap's first row lies above the baseline, so it
                    // is subtracted: with y = 52 and a top of 30, row 0 lands on picture row 22.
                    mask.Add(glyph->bitmap_left + static_cast<int>(column),
                             static_cast<int>(y) - glyph->bitmap_top + static_cast<int>(row), c);
                }
            pen.x += glyph->advance.x;
            pen.y += glyph->advance.y;
        }
    }

private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// A rectangle's frame darker at its lower and right edges and lighter at its upper and left ones, as a
// raised or sunk moulding lit from above: the shade for (x, y) within bevel pixels of the edge, 1 inside.
float Bevel(int x, int y, int left, int top, int right, int bottom, int bevel, bool raised)
{
    // Distances in pixels to the four sides, 0 on the outermost row or column. The right and
    // bottom limits are exclusive, hence the 1 taken off.
    const int dl = x - left, dt = y - top, dr = right - 1 - x, db = bottom - 1 - y;
    const int nearest = std::min(std::min(dl, dt), std::min(dr, db));
    // Outside the rectangle as well as inside the frame the shade is 1, so callers can multiply
    // the results of several rectangles together.
    if (nearest < 0 || nearest >= bevel)
        return 1.0f;
    // For a raised moulding the left and upper sides are lit; a sunk one swaps light and shade.
    // Where two sides are equally near, as on a corner's diagonal, the left or upper one decides.
    const bool lit = (nearest == dl || nearest == dt) != !raised;
    return lit ? 1.18f : 0.72f;
}

} // namespace

// Lays 16 rows of planks, each cut into boards of hashed lengths. A board may cross the picture's
// right border and go on at the left, so the floor repeats without a seam.
Picture OakFloor()
{
    const int size = 512, plank = 32;
    Picture picture = Blank(size, size, {0, 0, 0});
    const Colour light = {0.62f, 0.43f, 0.25f}, dark = {0.42f, 0.26f, 0.14f};
    const int lengths[] = {128, 160, 192, 224, 256};
    for (int row = 0; row < size / plank; ++row)
    {
        // The row's boards, end to end round the picture from an offset of their own.
        std::vector<int> ends;
        int at = static_cast<int>(Hash(row, 1) * size);
        const int start = at;
        // Adds boards until the row has gone once round. The last one is cut to end exactly at
        // start + size, so it may be shorter than any length in the table: from a start of 100 the
        // row ends at 612.
        while (at < start + size)
        {
            const int length = lengths[static_cast<int>(Hash(row, at) * 4.99f)];
            at = std::min(at + length, start + size);
            ends.push_back(at);
        }
        for (int y = row * plank; y < (row + 1) * plank; ++y)
            for (int x = 0; x < size; ++x)
            {
                // Which board of the row, counted from the row's offset.
                const int along = x < start ? x + size : x;
                int board = 0, boardStart = start;
                while (ends[static_cast<size_t>(board)] <= along)
                    boardStart = ends[static_cast<size_t>(board++)];
                const int boardEnd = ends[static_cast<size_t>(board)];
                // A row holds far fewer than 64 boards, since none but the last is shorter than
                // 128 pixels, so no two boards share a number. It drives each board's own grain,
                // phase and tone.
                const int id = row * 64 + board;
                const float local = static_cast<float>(y - row * plank) / plank;
                // Growth rings: stripes along the board, bent by a slow noise.
                const float bend = Fbm(x / 64.0, local * 2 + id * 7.3, 8, 11 + static_cast<uint32_t>(id), 3);
                const float rings =
                    0.5f + 0.5f * std::sin(2 * Pi * (local * 2.3f + bend * 3.5f + Hash(id, 3)));
                const float fibre = Noise(x / 4.0, (y + id * 13) * 0.9, 128, 5);
                const float tone = 0.82f + 0.3f * Hash(id, 2);
                // The weights add up to at most 0.35 + 0.4 + 0.25 = 1, so the mix does not go past
                // the light colour.
                Colour c = Lerp(dark, light, 0.35f + 0.4f * rings * rings + 0.25f * fibre);
                c = Scaled(c, tone * (0.93f + 0.1f * Fbm(x / 32.0, y / 32.0, 16, 9, 2)));
                // Joints: the boards' long sides and their ends, darker, with the edges eased.
                const int side = std::min(y - row * plank, (row + 1) * plank - 1 - y);
                const int end = std::min(along - boardStart, boardEnd - 1 - along);
                const int joint = std::min(side, end);
                if (joint == 0)
                    c = Scaled(c, 0.35f);
                else if (joint == 1)
                    c = Scaled(c, 0.8f);
                picture.At(x, y) = c;
            }
    }
    return picture;
}

// Draws a sheet of veneer with no joints that repeats both ways. The height holds eight whole
// rings of 32 pixels, and the noise periods match the size in cells, so row 255 leads into row 0.
Picture Walnut()
{
    const int width = 512, height = 256;
    Picture picture = Blank(width, height, {0, 0, 0});
    const Colour light = {0.55f, 0.36f, 0.22f}, dark = {0.3f, 0.18f, 0.1f};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float bend = Fbm(x / 128.0, y / 64.0, 4, 21, 4);
            const float rings = 0.5f + 0.5f * std::sin(2 * Pi * (y / 32.0f + bend * 4.0f));
            const float fibre = Noise(x / 4.0, y / 2.0, 128, 23);
            const float figure = Fbm(x / 64.0, y / 32.0, 8, 25, 3);
            // The cube narrows the light part of each ring: a value of 0.5 becomes 0.125, leaving
            // thin pale lines between wide dark ones.
            Colour c = Lerp(dark, light, 0.25f + 0.5f * std::pow(rings, 3.0f) + 0.25f * fibre);
            picture.At(x, y) = Scaled(c, 0.85f + 0.3f * figure);
        }
    return picture;
}

// Stacks the wall's bands from cornice to skirting by testing each row against limits that grow
// downwards. The chain of tests relies on that order: rows 21, 358, 371 and 493 here.
Picture ClassroomWall()
{
    const int size = 512;
    Picture picture = Blank(size, size, {0, 0, 0});
    const float unitsHigh = 12, unitsWide = 8;
    const Colour plaster = {0.86f, 0.8f, 0.68f}, cornice = {0.93f, 0.91f, 0.86f};
    const Colour rail = {0.45f, 0.29f, 0.17f}, paint = {0.2f, 0.35f, 0.34f}, skirting = {0.22f, 0.14f, 0.09f};
    // Two units of the eight across make a panel 128 pixels wide, so four fit exactly and the wall
    // repeats sideways.
    const int panel = static_cast<int>(size * 2 / unitsWide);
    // Turns a height above the floor into a row counted from the top: 3.6 of 12 units gives 8.4 /
    // 12 * 512 = 358.4, so row 358.
    auto rowAt = [&](float z) { return static_cast<int>(std::lround((unitsHigh - z) / unitsHigh * size)); };
    const int corniceBottom = rowAt(11.5f), railTop = rowAt(3.6f), railBottom = rowAt(3.3f);
    const int skirtingTop = rowAt(0.45f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float mottle = Fbm(x / 64.0, y / 64.0, 8, 31, 4);
            Colour c;
            if (y < corniceBottom)
            {
                // Mouldings: bands of light and shade down the cornice.
                const float band = 0.85f + 0.15f * std::sin(static_cast<float>(y) * 0.9f);
                c = Scaled(cornice, band * (0.96f + 0.04f * mottle));
                // A dark last row draws the cornice's shadow against the plaster.
                if (y == corniceBottom - 1)
                    c = Scaled(c, 0.7f);
            }
            else if (y < railTop)
            {
                const float trowel = Noise(x / 32.0, y / 6.0, 16, 33);
                c = Scaled(plaster, 0.9f + 0.08f * mottle + 0.03f * trowel);
            }
            else if (y < railBottom)
            {
                const float grain = Noise(x / 8.0, y * 1.5, 64, 35);
                c = Scaled(rail, (0.85f + 0.2f * grain) * (y == railTop ? 1.25f : 1.0f));
            }
            else if (y < skirtingTop)
            {
                // Raised panels between stiles and rails, lit from above.
                const int px = x % panel;
                const int inset = 10, top = railBottom + 8, bottom = skirtingTop - 8;
                float shade = 1.0f;
                // Columns are taken within one panel, so a single rectangle serves all four. The
                // second bevel starts where the first, four pixels wide, ends, and is sunk, so a
                // raised frame is followed by a narrow step down.
                if (px >= inset && px < panel - inset && y >= top && y < bottom)
                    shade = Bevel(px, y, inset, top, panel - inset, bottom, 4, true) *
                            Bevel(px, y, inset + 4, top + 4, panel - inset - 4, bottom - 4, 2, false);
                c = Scaled(paint, shade * (0.92f + 0.1f * mottle));
            }
            else
                c = Scaled(skirting, 0.9f + 0.15f * mottle);
            picture.At(x, y) = c;
        }
    return picture;
}

// Two tiles each way, with the grid between them split over their borders: the outer two pixels of
// each tile make a strip four pixels wide where tiles meet, also across the picture's edges.
Picture CeilingTiles()
{
    const int size = 256, tile = 128;
    Picture picture = Blank(size, size, {0, 0, 0});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const int tx = x % tile, ty = y % tile;
            const int edge = std::min(std::min(tx, ty), std::min(tile - 1 - tx, tile - 1 - ty));
            Colour c;
            if (edge < 2)
                c = {0.78f, 0.78f, 0.76f};
            else
            {
                // Fissures: dark worm-like pits in the mineral fibre.
                const float fissure = Noise(x / 2.0, y / 2.0, 128, 41);
                // Noise below 0.72 leaves the tile plain, and from 0.85 on the pit has its full
                // depth of 0.7 times the light.
                const float pits = 1.0f - 0.3f * SmoothStep(0.72f, 0.85f, fissure);
                c = Scaled({0.9f, 0.9f, 0.87f}, pits * (0.95f + 0.05f * Fbm(x / 32.0, y / 32.0, 8, 43, 2)));
                // Two darker pixels inside the strip set the tile back from the grid.
                if (edge < 4)
                    c = Scaled(c, 0.85f);
            }
            picture.At(x, y) = c;
        }
    return picture;
}

// Paints the dusty slate first, collects all the writing and drawings in one mask, then blends the
// mask in chalk colour. A font that cannot be opened ends the call with the exception from
// Lettering.
Picture Chalkboard(const std::string& fontPath)
{
    const int width = 512, height = 256;
    // A unit of the board is 32 pixels across and 42.7 down: drawings stretch their heights by this.
    const float tall = (height / 6.0f) / (width / 16.0f);
    Picture picture = Blank(width, height, {0, 0, 0});
    const Colour slate = {0.09f, 0.17f, 0.13f}, wiped = {0.17f, 0.26f, 0.21f};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Swathes of the wiper: long horizontal smears of chalk dust, and dust settled at the bottom.
            const float swathe = Fbm(x / 128.0, y / 20.0, 4, 51, 3);
            // The settled dust grows over the last 30 rows: row 241 is halfway and adds 0.25. Both
            // parts together can reach 1.3, so the sum is clamped before the blend.
            const float dust =
                SmoothStep(0.45f, 0.75f, swathe) * 0.8f + SmoothStep(height - 30.0f, height, y) * 0.5f;
            const float grain = Noise(x / 2.0, y / 2.0, 256, 53);
            picture.At(x, y) = Scaled(Lerp(slate, wiped, Clamp01(dust)), 0.92f + 0.12f * grain);
        }
    Mask chalk(width, height);
    Lettering letters(fontPath);
    letters.Write(chalk, U"Quelfor", 22, 52, 38, tall, 0.25f);
    Stroke(chalk, {20, 62, 180, 60}, 2.2f);
    letters.Write(chalk, U"f(t) = sin(2\u03c0 t / T)", 26, 108, 20, tall, 0.2f);
    letters.Write(chalk, U"T = 60 / 140 s", 26, 142, 20, tall, 0.2f);
    letters.Write(chalk, U"a night at the mill", 26, 228, 16, tall, 0.2f);
    // A sine wave on its axes.
    Stroke(chalk, {300, 30, 300, 130}, 1.6f);
    Stroke(chalk, {292, 80, 490, 80}, 1.6f);
    Stroke(chalk, {484, 75, 491, 80, 484, 85}, 1.6f);
    std::vector<float> wave;
    for (int k = 0; k <= 60; ++k)
    {
        const float t = static_cast<float>(k) / 60;
        wave.push_back(302 + t * 180);
        // Two full waves over 180 pixels, their height shrinking from 38 towards 70 percent of it.
        // The sine is subtracted because rows count downwards.
        wave.push_back(80 - 38 * std::sin(t * 4 * Pi) * (1 - 0.3f * t));
    }
    Stroke(chalk, wave, 2.0f);
    for (int k = 1; k <= 4; ++k)
        Stroke(chalk, {302 + k * 45.0f, 76, 302 + k * 45.0f, 84}, 1.4f);
    // A cube in perspective, its hidden edges dashed.
    const float cube[8][2] = {{220, 170}, {270, 170}, {270, 220}, {220, 220},
                              {240, 152}, {290, 152}, {290, 202}, {240, 202}};
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (int e = 0; e < 12; ++e)
    {
        const float* a = cube[edges[e][0]];
        const float* b = cube[edges[e][1]];
        // Corner 7 is the back face's lower left one, behind the front face, so the three edges
        // that meet there are dashed.
        const bool hidden = edges[e][0] == 7 || edges[e][1] == 7;
        const int dashes = hidden ? 6 : 1;
        for (int d = 0; d < dashes; ++d)
        {
            // Each dash fills the first half of its sixth of the edge: dash 2 runs from 0.333 to
            // 0.417. A visible edge is one dash over the whole length.
            const float t0 = static_cast<float>(d) / dashes, t1 = t0 + (hidden ? 0.5f : 1.0f) / dashes;
            Stroke(chalk,
                   {a[0] + (b[0] - a[0]) * t0, a[1] + (b[1] - a[1]) * t0, a[0] + (b[0] - a[0]) * t1,
                    a[1] + (b[1] - a[1]) * t1},
                   1.8f);
        }
    }
    // A bar of music: the staff, a clef's curl and notes climbing.
    for (int line = 0; line < 5; ++line)
    {
        const float y = 170 + line * 8 * tall / 1.33f;
        Stroke(chalk, {320, y, 492, y + 1}, 1.2f);
    }
    Ellipse(chalk, 334, 186, 6, 12, 0.2f, 1.6f, false);
    Stroke(chalk, {336, 164, 332, 214}, 1.6f);
    const float notes[6][2] = {{362, 205}, {386, 197}, {410, 189}, {434, 197}, {458, 181}, {478, 189}};
    for (const auto& note : notes)
    {
        Ellipse(chalk, note[0], note[1], 5.5f, 4, -0.4f, 1.0f, true);
        Stroke(chalk, {note[0] + 5, note[1] - 1, note[0] + 5, note[1] - 30}, 1.4f);
    }
    // The beams join the tops of the stems, five pixels right of a note and 30 above it: the note
    // at (362, 205) gives (367, 175). Moving a note means moving its beam.
    Stroke(chalk, {367, 175, 391, 167}, 3.0f);
    Stroke(chalk, {439, 167, 463, 151}, 3.0f);
    // The chalk: white, its strokes broken by the board's grain.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float cover = chalk.At(x, y);
            if (cover <= 0)
                continue;
            // Even full cover lets the board through where the noise is low: the chalk's share
            // runs from 0.55 to 1.
            const float broken = 0.55f + 0.45f * Noise(x / 1.5, y / 1.5, 342, 57);
            picture.At(x, y) = Lerp(picture.At(x, y), {0.92f, 0.93f, 0.9f}, cover * broken);
        }
    return picture;
}

// Packs several small pictures into one, each in its own region over a mid-grey ground. The notes
// on the cork board are painted straight into the picture, so they must come after the cork has
// been filled in.
Picture ClassroomDetails()
{
    Picture picture = Blank(DetailsSize, DetailsSize, {0.5f, 0.5f, 0.5f});
    // Calls shade with positions counted from the region's own corner and overwrites what was
    // there. At does not check its range, so a region must lie wholly inside the picture.
    auto fill = [&](const PixelRegion& r, auto shade)
    {
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                picture.At(r.left + x, r.top + y) = shade(x, y);
    };
    // The door: painted wood, four sunk panels, a steel handle and kick plate.
    fill(DoorRegion,
         [](int x, int y)
         {
             const float grain = Noise(x / 3.0, y / 24.0, 64, 61);
             Colour c = Scaled({0.5f, 0.31f, 0.18f}, 0.88f + 0.2f * grain);
             const int panels[4][4] = {
                 {14, 16, 60, 118}, {68, 16, 114, 118}, {14, 132, 60, 214}, {68, 132, 114, 214}};
             for (const auto& p : panels)
                 c = Scaled(c, Bevel(x, y, p[0], p[1], p[2], p[3], 4, false));
             // The kick plate replaces the wood's colour instead of shading it, so it has to
             // follow the panels; the dark outline comes last and covers both.
             if (y >= 232 && x >= 6 && x < 122)
                 c = Scaled({0.7f, 0.7f, 0.72f}, 0.9f + 0.1f * Noise(x / 2.0, y / 2.0, 64, 63));
             const int hx = x - 106, hy = y - 124;
             // A round knob of radius 6 about (106, 124), with a short lever reaching left from
             // it.
             if (hx * hx + hy * hy < 36 || (x >= 96 && x < 108 && y >= 122 && y < 127))
                 c = {0.8f, 0.8f, 0.78f};
             if (x < 3 || x >= 125 || y < 3)
                 c = Scaled(c, 0.6f);
             return c;
         });
    // The clock: a round white dial in a square wooden case.
    fill(ClockRegion,
         [](int x, int y)
         {
             const float dx = x - 63.5f, dy = y - 63.5f;
             const float r = std::sqrt(dx * dx + dy * dy);
             // The tests go from the outside in, each returning early: wooden case, dark ring,
             // then the dial.
             if (r > 56)
                 return Scaled({0.35f, 0.22f, 0.13f}, 0.85f + 0.2f * Noise(x / 3.0, y / 12.0, 64, 65));
             if (r > 52)
                 return Colour{0.15f, 0.15f, 0.15f};
             Colour c = {0.95f, 0.94f, 0.9f};
             // With these arguments the angle is 0 at twelve and grows clockwise: a pixel straight
             // to the right gives a quarter turn, so hour 3. The left half gives negative hours,
             // such as -3 for nine, which the test for every third mark handles alike.
             const float angle = std::atan2(dx, -dy);
             const float hour = angle / (2 * Pi) * 12;
             const float nearest = std::round(hour);
             // The angle to the nearest hour times the radius is a length in pixels, which keeps
             // the marks equally wide along their length instead of wedge-shaped.
             const float off = std::fabs(hour - nearest) * 2 * Pi / 12 * r;
             const bool major = static_cast<int>(nearest) % 3 == 0;
             if (r > (major ? 40 : 44) && r < 49 && off < (major ? 2.2f : 1.2f))
                 c = {0.1f, 0.1f, 0.1f};
             // Ten past ten: the hour hand short and thick, the minute hand long, the second hand red.
             auto hand = [&](float turns, float length, float width)
             {
                 const float a = turns * 2 * Pi;
                 // The width is compared with the distance to the hand's middle line, so it is
                 // half the hand's thickness.
                 return SegmentDistance(dx, dy, 0, 0, std::sin(a) * length, -std::cos(a) * length) < width;
             };
             // Turns are parts of the dial: 10.1667 / 12 puts the hour hand just past ten, 10 / 60
             // the minute hand at two. Later tests paint over earlier ones, so the second hand
             // crosses both and the hub covers all three.
             if (hand(10.1667f / 12, 28, 2.6f) || hand(10.0f / 60, 42, 1.8f))
                 c = {0.08f, 0.08f, 0.08f};
             if (hand(35.0f / 60, 46, 0.7f))
                 c = {0.75f, 0.1f, 0.08f};
             if (r < 3.5f)
                 c = {0.1f, 0.1f, 0.1f};
             return c;
         });
    // The cork board: speckled cork in a wooden frame, with notes and a drawing pinned to it.
    fill(PinboardRegion,
         [](int x, int y)
         {
             if (x < 6 || y < 6 || x >= 250 || y >= 122)
                 return Scaled({0.45f, 0.3f, 0.18f}, (x < 6 || y < 6) ? 1.1f : 0.8f);
             const float speck = Noise(x / 1.3, y / 1.3, 197, 67);
             return Scaled({0.68f, 0.5f, 0.32f}, 0.8f + 0.35f * speck);
         });
    const struct
    {
        int left, top, width, height;
        Colour paper;
    } notes[] = {{18, 16, 50, 64, {0.95f, 0.95f, 0.92f}},  {78, 24, 44, 40, {0.98f, 0.9f, 0.45f}},
                 {132, 14, 58, 76, {0.95f, 0.95f, 0.92f}}, {200, 30, 40, 44, {0.7f, 0.85f, 0.95f}},
                 {84, 74, 40, 38, {0.98f, 0.75f, 0.8f}},   {196, 82, 46, 32, {0.98f, 0.9f, 0.45f}}};
    for (const auto& n : notes)
    {
        for (int y = 0; y < n.height; ++y)
            for (int x = 0; x < n.width; ++x)
            {
                Colour c = n.paper;
                // Lines of writing, a shadow along the lower and right edges.
                if (y > 8 && y % 7 == 0 && x > 4 && x < n.width - 4 - static_cast<int>(Hash(y, n.left) * 14))
                    c = Scaled(c, 0.55f);
                picture.At(PinboardRegion.left + n.left + x, PinboardRegion.top + n.top + y) = c;
            }
        for (int k = 1; k <= 2; ++k)
        {
            picture.At(PinboardRegion.left + n.left + n.width + k - 1,
                       PinboardRegion.top + n.top + n.height / 2) =
                Scaled(picture.At(PinboardRegion.left + n.left + n.width + k - 1,
                                  PinboardRegion.top + n.top + n.height / 2),
                       0.6f);
            for (int x = 0; x < n.width; ++x)
            {
                // Each shadow row is shifted one pixel further right than the one above. It
                // darkens what is already there, so the cork's speckle shows through.
                Colour& below = picture.At(PinboardRegion.left + n.left + x + k,
                                           PinboardRegion.top + n.top + n.height + k - 1);
                below = Scaled(below, 0.7f);
            }
        }
        const int pinX = PinboardRegion.left + n.left + n.width / 2, pinY = PinboardRegion.top + n.top + 5;
        // A disc of radius 3 centred near the top of the note, with its upper left part lighter as
        // a highlight.
        for (int y = -3; y <= 3; ++y)
            for (int x = -3; x <= 3; ++x)
                if (x * x + y * y <= 9)
                    picture.At(pinX + x, pinY + y) =
                        x + y < -1 ? Colour{1.0f, 0.5f, 0.45f} : Colour{0.8f, 0.1f, 0.08f};
    }
    // The view through the window: a sky lightening towards the horizon, clouds, a line of trees and the
    // window's frame and bars against the light.
    fill(WindowRegion,
         [](int x, int y)
         {
             const float h = static_cast<float>(y) / WindowRegion.height;
             Colour c = Lerp({0.45f, 0.62f, 0.92f}, {0.85f, 0.9f, 0.95f}, h);
             const float cloud = SmoothStep(0.55f, 0.75f, Fbm(x / 40.0, y / 18.0, 4, 71, 4));
             // Clouds fade out towards the horizon, as the factor falls from 1 at the top to 0 at
             // the bottom.
             c = Lerp(c, {1.0f, 1.0f, 1.0f}, cloud * (1 - h));
             // The second coordinate is fixed, so the noise varies with x alone and gives one
             // treetop height per column, between 0.68 and 0.76 of the way down.
             const float trees = 0.68f + 0.08f * Fbm(x / 12.0, 0.5, 11, 73, 3);
             if (h > trees)
                 c = Scaled({0.2f, 0.32f, 0.18f}, 0.7f + 0.5f * Noise(x / 3.0, y / 3.0, 43, 75));
             if (h > 0.9f)
                 c = Scaled({0.45f, 0.45f, 0.42f}, 0.9f + 0.1f * Noise(x / 4.0, y, 32, 77));
             // Ground, trees and sky are covered by the frame and bars because these are tested
             // last; where a bar meets the frame, the frame's colour wins.
             const bool frame = x < 7 || x >= 121 || y < 7 || y >= 169;
             const bool bar = std::abs(x - 64) < 3 || std::abs(y - 70) < 3;
             if (frame || bar)
                 c = frame ? Colour{0.42f, 0.4f, 0.36f} : Colour{0.5f, 0.48f, 0.44f};
             return c;
         });
    // A map of made-up lands: a sea, coasts from noise, a grid, a frame.
    fill(MapRegion,
         [](int x, int y)
         {
             if (x < 5 || y < 5 || x >= 251 || y >= 155)
                 return Colour{0.25f, 0.2f, 0.15f};
             // One noise value serves as the height of the land. Above 0.52 it shades from sand to
             // green, below it from deep to pale water towards the coast.
             const float land = Fbm(x / 48.0, y / 48.0, 8, 79, 5);
             Colour c =
                 land > 0.52f
                     ? Lerp({0.85f, 0.8f, 0.6f}, {0.55f, 0.68f, 0.42f}, SmoothStep(0.52f, 0.7f, land))
                     : Lerp({0.55f, 0.7f, 0.82f}, {0.72f, 0.84f, 0.9f}, SmoothStep(0.35f, 0.52f, land));
             // A narrow range of heights on either side of the shore is darkened, which draws the
             // coastline as a contour.
             if (land > 0.515f && land < 0.53f)
                 c = Scaled(c, 0.6f);
             if ((x - 5) % 30 == 0 || (y - 5) % 30 == 0)
                 c = Scaled(c, 0.85f);
             return c;
         });
    return picture;
}

// Four slabs with a tone each, over which stones are scattered by hashing the coordinates of
// 8-pixel cells, so no list of stones is kept.
Picture TerrazzoFloor()
{
    const int size = 512, slab = 256;
    Picture picture = Blank(size, size, {0, 0, 0});
    const Colour base = {0.78f, 0.76f, 0.72f};
    const Colour chips[4] = {
        {0.35f, 0.34f, 0.33f}, {0.95f, 0.94f, 0.9f}, {0.62f, 0.4f, 0.32f}, {0.7f, 0.62f, 0.45f}};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const int sx = x / slab, sy = y / slab;
            const float tone = 0.94f + 0.1f * Hash(sx, sy + 81);
            Colour c = Scaled(base, tone * (0.95f + 0.07f * Fbm(x / 64.0, y / 64.0, 8, 83, 3)));
            // Chips: cells of a jittered grid, each holding a stone of a colour and size of its own.
            const int cell = 8;
            const int cx = x / cell, cy = y / cell;
            // The offsets 1, 2 and 3 on cy * 3 give each cell separate numbers for place across,
            // place down and radius, shared with no other cell of its column. The centre lies 1 to
            // 7 pixels into the cell.
            const float jx = Hash(cx, cy * 3 + 1) * (cell - 2) + 1;
            const float jy = Hash(cx, cy * 3 + 2) * (cell - 2) + 1;
            // Radii run from 0.6 to 2.4 pixels. Only the stone of the pixel's own cell is tested.
            const float radius = 0.6f + 1.8f * Hash(cx, cy * 3 + 3);
            const float dx = (x % cell) + 0.5f - jx, dy = (y % cell) + 0.5f - jy;
            if (dx * dx + dy * dy < radius * radius)
                c = Lerp(c, chips[static_cast<int>(Hash(cx, cy) * 3.99f)], 0.8f);
            const int edge =
                std::min(std::min(x % slab, y % slab), std::min(slab - 1 - x % slab, slab - 1 - y % slab));
            // The joints: a groove two pixels wide with eased edges.
            if (edge < 3)
                c = Scaled(c, edge == 0 ? 0.5f : (edge == 1 ? 0.75f : 0.92f));
            picture.At(x, y) = c;
        }
    return picture;
}

// Two cast panels, one above the other, each with six tie holes at the same places. Stains, holes
// and pits are multiplied onto the mottled grey, and the joints come last so that they cut through
// everything.
Picture ConcreteWall()
{
    const int size = 512, panelHigh = 256;
    Picture picture = Blank(size, size, {0, 0, 0});
    const Colour grey = {0.64f, 0.62f, 0.59f};
    // Tie holes: three across and two down a panel.
    auto tieHole = [&](int x, int y, float& distance, int& below)
    {
        const int px = x % size, py = y % panelHigh;
        distance = 1e9f;
        below = -1;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j)
            {
                const float hx = size * (i + 0.5f) / 3, hy = panelHigh * (j + 0.5f) / 2;
                const float d = std::sqrt((px - hx) * (px - hx) + (py - hy) * (py - hy));
                distance = std::min(distance, d);
                // The lower hole is tested second and overwrites the upper: at row 200 of a panel
                // the result is first 136, from the hole at 64, then 8, from the hole at 192.
                if (std::fabs(px - hx) < 4 && py > hy)
                    below = static_cast<int>(py - hy);
            }
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float mottle = Fbm(x / 64.0, y / 64.0, 8, 91, 5);
            // The boards of the formwork: faint horizontal bands 32 pixels high, each a little different.
            const float boards = 0.97f + 0.05f * Hash(y / 32, 93);
            Colour c = Scaled(grey, boards * (0.86f + 0.22f * mottle));
            if (y % 32 == 0)
                c = Scaled(c, 0.93f);
            float hole;
            int below;
            tieHole(x, y, hole, below);
            // A faint streak runs down from each hole and fades over 90 rows: at 45 it takes off
            // at most 4 percent.
            if (below > 0 && below < 90)
                c = Scaled(c, 1.0f - 0.08f * (1.0f - below / 90.0f) * Noise(x / 2.0, y / 16.0, 256, 95));
            // The hole is darkest at its centre, 0.35, and reaches 0.85 at its rim; a ring two
            // pixels wide around it is lightened.
            if (hole < 5)
                c = Scaled(c, 0.35f + 0.1f * hole);
            else if (hole < 7)
                c = Scaled(c, 1.1f);
            // Pits: small air holes scattered over the face.
            if (Noise(x / 2.0, y / 2.0, 256, 97) > 0.9f)
                c = Scaled(c, 0.6f);
            // The joints between the panels, a pixel either side of their borders.
            const int py = y % panelHigh;
            if (py == 0 || py == panelHigh - 1 || x == 0 || x == size - 1)
                c = Scaled(c, 0.55f);
            picture.At(x, y) = c;
        }
    return picture;
}

} // namespace QuelforPictures
