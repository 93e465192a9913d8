// Typewriter: the page table and the typing of a page into one vertex stream.
#include "demos/quelfor/Typewriter.h"

#include "korvan/core/Exception.h"
#include "korvan/core/Stack.h"
#include "korvan/graphics/Enumerations.h"
#include "korvan2utils/draw2d/Collage2DBuilder.h"
#include "korvan2utils/loaders/Bitmap2D.h"
#include "korvan2utils/render/State.h"

#include <cstdint>

using namespace Korvan;
using namespace Korvan::Utils;

namespace
{

// The blanks at the end of a page keep the typed text on screen for a few seconds.
#define HOLD "                "

// Captions: a time code, then one line. Headings and group names: one line. The report: many lines and a
// signature. Credits: a role, then one name a line.
const char* const PageTexts[Typewriter::PageCount] = {
    "void",
    "21:04\nquelfor: a night at the mill" HOLD,
    "quelfor was put together by" HOLD,
    "and sends its greetings to" HOLD,
    "lowfield collective" HOLD,
    "ninth orbit" HOLD,
    "saltmarsh" HOLD,
    "paper lanterns" HOLD,
    "22:17\nsomething moves in the corridor" HOLD,
    "FIELD REPORT 7/B\n"
    "subject: the gathering at the old mill\n"
    "\n"
    "at nine the first vans arrived and\n"
    "unloaded crates of humming boxes.\n"
    "by ten the lower hall was full of\n"
    "people staring at flickering screens.\n"
    "nobody danced. nobody left.\n"
    "at midnight the lights turned green\n"
    "and a low bass line shook the floor.\n"
    "we counted four hundred attendees,\n"
    "two dogs and one very tired caterer.\n"
    "recommendation: let them carry on.\n"
    "\n"
    "signed, the night watch" HOLD,
    "23:59\nthe last train has left" HOLD "\n",
    "00:41\nthe lights go out one by one" HOLD,
    "code:\nhalvard\nmirelle" HOLD,
    "gfx:\nosk\ntamsin" HOLD,
    "music:\nbrightwater" HOLD,
};

#undef HOLD

// Strings built on first use and kept to the end of the program.
const String* Pages()
{
    // The initialiser of a local static runs once, so the first call converts the whole table and
    // later calls return the same pointer. GetPage can therefore hand out references into it.
    static const String* pages = []
    {
        static String table[Typewriter::PageCount];
        for (int i = 0; i < Typewriter::PageCount; ++i)
            table[i] = String(PageTexts[i]);
        return table;
    }();
    return pages;
}

// A glyph quad of two triangles in the plane y = 0, top-left corner at (left, top) in x and z.
void Glyph(GeoStream* stream, const Texture2DCollage* atlas, unsigned int tile, float left, float top,
           float width, float height)
{
    // The tile corners run from 0 at the bottom left to 1 bottom right, 2 top right and 3 top
    // left. Both triangles start at the top left and share the diagonal to the bottom right, so
    // they wind the same way. The colour is whatever the caller set last.
    const Math::Vector2t<float> c0 = atlas->GetTileCorner0(static_cast<int>(tile));
    const Math::Vector2t<float> c1 = atlas->GetTileCorner1(static_cast<int>(tile));
    const Math::Vector2t<float> c2 = atlas->GetTileCorner2(static_cast<int>(tile));
    const Math::Vector2t<float> c3 = atlas->GetTileCorner3(static_cast<int>(tile));
    const float right = left + width;
    const float bottom = top - height;
    stream->TexCoord(c3.x, c3.y, 0, 0);
    stream->Vertex(left, 0, top);
    stream->TexCoord(c2.x, c2.y, 0, 0);
    stream->Vertex(right, 0, top);
    stream->TexCoord(c1.x, c1.y, 0, 0);
    stream->Vertex(right, 0, bottom);
    stream->TexCoord(c3.x, c3.y, 0, 0);
    stream->Vertex(left, 0, top);
    stream->TexCoord(c1.x, c1.y, 0, 0);
    stream->Vertex(right, 0, bottom);
    stream->TexCoord(c0.x, c0.y, 0, 0);
    stream->Vertex(left, 0, bottom);
}

} // namespace

Typewriter::Typewriter(Application* application)
    : camera(String("Typewriter.Camera")), pageProbe("Typewriter.String"), timeProbe("Typewriter.Time")
{
    font = "typewriter.ttf:72";
    program = "typewriter.cg";

    // Codes outside 32 to 127 have no tile; they are never typed.
    tiles.SetCount(256);
    // SetCount leaves new integer slots uninitialised, so they are zeroed here. With 256 slots,
    // every unsigned char is a valid index.
    for (int code = 0; code < 256; ++code)
        tiles[code] = 0;
    Typography::FontFace* face = font.Get();
    Managed<Collage2DBuilder> builder(new Collage2DBuilder());
    for (int code = 32; code <= 127; ++code)
    {
        Resource<Bitmap2D, ResourceTypeBitmap2D> glyph(face->GetGlyphBitmap(code));
        tiles[code] = static_cast<unsigned int>(builder->Add(glyph, 1, 1));
    }
    atlas = builder->Build(application->GetGraphicsDevice(), Graphics::PixelFormatRGBA8, 2);
    quads = new GeoStream(application->GetGraphicsDevice(), 10000);
}

Typewriter::~Typewriter() {}

// Page 0 is a valid argument although Render never draws it; numbers outside the table throw,
// whereas Render ignores them.
const String& Typewriter::GetPage(int page)
{
    if (page < 0 || page >= PageCount)
        throw Exception("Typewriter::GetPage(): No such page");
    return Pages()[page];
}

// Works in two passes over the page: the first adds up typing times until it finds the character
// the clock has reached, the second lays out the text before it and then that character on its
// own.
void Typewriter::Render(State* state)
{
    const int page = pageProbe.GetValue();
    if (page == 0)
        return;
    // Probe values outside the table draw nothing. Both early returns come before the first push,
    // so there is nothing to undo.
    if (page < 1 || page >= PageCount)
        return;
    const String& text = Pages()[page];
    Typography::FontFace* face = font.Get();
    const float lineHeight = static_cast<float>(face->GetLineHeight());

    camera.Update();
    state->View.SetTop(camera.GetViewMatrix());
    state->Projection.SetTop(
        camera.GetProjectionMatrix(state->GraphicsDevice.Peek(), 16.0f / 9.0f, 1.0f, 10000.0f));

    state->GraphicsProgram.Push(program.Get());
    state->DiffuseMap.Push(atlas->GetTexture());
    state->DepthStencilState.Duplicate();
    state->DepthStencilState.Peek().depthTest = false;
    state->RasterizerState.Peek().cullFace = Graphics::CullFaceNone;
    state->BlendState.Duplicate();
    Graphics::BlendStateDescriptor& blend = state->BlendState.Peek();
    blend.enabled = true;
    // Premultiplied blending: the source is added as it stands and the target is scaled by one
    // minus alpha. The fading character below therefore scales its colour and alpha together.
    blend.srcOperand = Graphics::BlendOperandOne;
    blend.dstOperand = Graphics::BlendOperandOneMinusSrcAlpha;
    blend.srcAlphaOperand = Graphics::BlendOperandOne;
    blend.dstAlphaOperand = Graphics::BlendOperandOneMinusSrcAlpha;

    // Everything pushed above comes off again, also when a step below fails.
    struct Pops
    {
        State* state;
        ~Pops()
        {
            // Runs when Render's scope closes, after state->End() on the normal path and after the
            // handler's End when an Exception is passed on.
            state->DiffuseMap.Pop();
            state->GraphicsProgram.Pop();
            state->DepthStencilState.Pop();
            state->BlendState.Pop();
        }
    } pops{state};

    state->Begin();
    try
    {
        // Which character is being typed (k) and how far (f, 1 at the start of its typing, 0 at the end).
        const int n = text.GetLength();
        const float t = timeProbe.GetValue();
        float elapsed = 0;
        float duration = 1.0f;
        float scroll = 0;
        uint32_t random = 13373;
        int k = 0;
        float f = 0;
        for (int i = 0; i < n; ++i)
        {
            const char c = text.GetChar(i);
            if (c == '\r')
                continue;
            // elapsed is the moment the previous character finishes, so a clock below it means
            // that character is still being typed. With elapsed 1.2, duration 0.3 and t 1.1, f is
            // about 0.33. A negative clock stops at i = 0 with k = -1, and nothing is drawn. If
            // the loop ends without a break, k and f stay 0, leaving just the first character with
            // colour and alpha 0.
            if (t < elapsed)
            {
                k = i - 1;
                f = (elapsed - t) / duration;
                if (f > 1)
                    f = 1;
                break;
            }
            // Unsigned arithmetic wraps at 32 bits, and the low 16 bits give u from 0 to 1. The
            // first step yields 18042042, so u is about 0.3 and an ordinary first character takes
            // about 0.14 seconds.
            random = random * 1337u + 162341u;
            const float u = static_cast<float>((random & 0xFFFF) / 65535.0);
            if (c == '\n')
            {
                scroll += lineHeight;
                // Between 0.4 and 0.6 seconds, against 0.05 to 0.35 for other characters.
                duration = (u * 2 - 1) * 0.1f + 0.5f;
            }
            else
            {
                duration = u * 0.3f + 0.05f;
            }
            elapsed += duration;
        }

        quads->Begin(Graphics::PrimitiveTypeTriangles);
        // The loop has already counted the newline being typed as a full line, so the part still
        // to come is taken back: with a line height of 80 and f at 0.25, this line has moved 60.
        // Reading character k needs a page that is not empty, which holds for the whole table.
        if (k >= 0 && text.GetChar(k) == '\n')
            scroll -= lineHeight * f;

        float x = 0;
        // Starting at the scroll height and dropping a line per newline puts the current line at z
        // = 0 once its newline is typed, with earlier lines above it.
        float z = scroll;
        quads->Color(1, 1, 1, 1);
        for (int i = 0; i < k; ++i)
        {
            // The conversion to unsigned keeps codes above 127 from becoming negative indices into
            // tiles.
            const unsigned char c = static_cast<unsigned char>(text.GetChar(i));
            if (c == '\r')
                continue;
            if (c == '\n')
            {
                z -= lineHeight;
                x = 0;
            }
            else if (c == ' ')
            {
                x += static_cast<float>(face->GetAdvance(32));
            }
            else
            {
                const Math::Vector2t<int> offset = face->GetGlyphOffset(c);
                Bitmap2D* bitmap = face->GetGlyphBitmap(c);
                // Quads take the bitmap's own size, one unit per pixel. The vertical offset is
                // subtracted because z grows upwards.
                Glyph(quads.Get(), atlas.Get(), tiles[c], x + offset.x, z - offset.y,
                      static_cast<float>(bitmap->GetWidth()), static_cast<float>(bitmap->GetHeight()));
                x += static_cast<float>(face->GetAdvance(c));
            }
        }

        if (k >= 0)
        {
            const unsigned char c = static_cast<unsigned char>(text.GetChar(k));
            if (c != '\n' && c != '\r' && c != ' ')
            {
                const Math::Vector2t<int> offset = face->GetGlyphOffset(c);
                Bitmap2D* bitmap = face->GetGlyphBitmap(c);
                const float w = static_cast<float>(bitmap->GetWidth());
                const float h = static_cast<float>(bitmap->GetHeight());
                // The quad grows around its centre: at f = 0.5 a 20 by 30 glyph becomes 30 by 45,
                // moved 5 left and 7.5 up. It shrinks to normal size as it fades out, and once k
                // moves on the loop above draws it in full white.
                quads->Color(f, f, f, f);
                Glyph(quads.Get(), atlas.Get(), tiles[c], x + offset.x - w * f / 2, z - offset.y + h * f / 2,
                      w * (1 + f), h * (1 + f));
            }
        }
        quads->End(true);
    }
    catch (const Exception&)
    {
        state->End();
        throw;
    }
    state->End();
}
