// One frame of the playback loop on the headless Direct3D 9 device, read back from the back buffer: the
// picture fitted to the display's aspect ratio with black bands, the framebuffer's clear colour from the
// probe through post-processing, the part chosen by the probe "Part" rendering upright even when it leaves
// back-face culling on, and the state's stacks as they were.
#include "DemoFixture.h"

#include "demos/quelfor/Playback.h"
#include "korvan2utils/probes/ProbeValue.h"

#include <memory>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace DemoTest;

namespace
{

// Fills the upper half of the framebuffer with its colour and leaves back-face culling on.
class BandPart : public Part
{
public:
    // The colour is given in bytes; Render scales it to fractions.
    explicit BandPart(Pixel colour) : colour(colour), program("progressbar.cg") {}

    void Render(State* state) override
    {
        // Noted so that the test can check which time reached the part and how often it was
        // called.
        seenTime = state->Time.Peek();
        calls++;
        // This changes the top of the stack in place, with no push, so the setting outlives the
        // call and the rest of the frame has to cope with it.
        state->RasterizerState.Peek().cullFace = Graphics::CullFaceBack;
        // Paired with the Pop at the end; without it the test's stack counts would differ after
        // the frame.
        state->GraphicsProgram.Push(program.Get());
        Managed<GeoStream> quad(new GeoStream(state->GraphicsDevice.Peek(), 6));
        state->Begin();
        quad->Begin(Graphics::PrimitiveTypeTriangles);
        quad->Color(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, colour[3] / 255.0f);
        // Two triangles cover y from 0 to 1 over the full width. Both run counter-clockwise with y
        // up, so culling treats them alike.
        const float corners[6][2] = {{-1, 0}, {1, 0}, {1, 1}, {-1, 0}, {1, 1}, {-1, 1}};
        for (const auto& corner : corners)
            quad->Vertex(corner[0], corner[1], 0, 1);
        quad->End(true);
        state->End();
        state->GraphicsProgram.Pop();
    }

    Pixel colour;
    Resource<Graphics::Program, ResourceTypeProgram> program;
    // Stays at -1 until the part is rendered, a time no test passes in.
    double seenTime = -1;
    int calls = 0;
};

// A test calls Prepare for a window size, sets the probe "Part", draws with Frame and checks the
// back buffer with Wrong. Release undoes Prepare, so one test can go through several windows.
class PlaybackTest : public DemoFixture
{
protected:
    // Only the files are set up here. The application starts in Prepare, because its size differs
    // from case to case.
    void SetUp() override
    {
        files->files["progressbar.cg"] = Text(kColourProgram);
        files->files["fbprog.cg"] = Text(kFramebufferProgram);
        files->files["desaturate.cg"] = Text(kDesaturateProgram);
        files->files["distort.cg"] = Text(kDistortProgram);
        files->files["blit.cg"] = Text(kBlitProgram);
        files->files["lines.png"] = UniformPng(4, 4, {255, 255, 255, 255});
        files->files["typewriter.ttf"] = ReadFile(kFontPath);
        files->files["typewriter.cg"] = Text(kTypewriterProgram);
    }

    // Everything one frame needs, for a window of the size on a display of the ratio.
    void Prepare(int width, int height, float ratio)
    {
        // The application comes first, as its resolution decides the picture, and the picture's
        // size then decides the post-processing, the framebuffer and the quad.
        Start(width, height);
        picture = Playback::FitPicture(app->GetResolution(), ratio);
        postproc = new Postproc(app->GetGraphicsDevice(), static_cast<float>(picture.width),
                                static_cast<float>(picture.height));
        typewriter = new Typewriter(app);
        framebuffer = std::make_unique<Framebuffer>(picture.width, picture.height, 0,
                                                    Graphics::PixelFormatRGBA8, true, true);
        framebuffer->Lock();
        quad = Playback::MakePictureQuad(app->GetGraphicsDevice(), app->GetResolution(), picture);
        program = "fbprog.cg";
        partProbe = ProbeValue<int>("Part");
        SetClearColour({51, 102, 153, 255});
        // The tests expect the clear colour to come out unchanged, so saturation and value are
        // both set to 1.
        ProbeValue<float>("Saturation").SetValue(1);
        ProbeValue<float>("Value").SetValue(1);
    }

    // Lets go of everything Prepare made before deleting the application it was made with. The
    // handles are emptied and app is set to null, so the second call from TearDown, after a test
    // that has already released, deletes nothing twice.
    void Release()
    {
        program = Resource<Graphics::Program, ResourceTypeProgram>();
        quad = nullptr;
        framebuffer.reset();
        typewriter = nullptr;
        postproc = nullptr;
        partProbe = ProbeValue<int>();
        delete app;
        app = nullptr;
    }

    void TearDown() override
    {
        // The table holds plain pointers, so it is emptied before the band it points to is
        // destroyed. The band holds a program resource and therefore goes before the application.
        parts.Clear();
        band.reset();
        Release();
        DemoFixture::TearDown();
    }

    static void SetClearColour(Pixel c)
    {
        // Bytes become fractions of 1: 51, 102 and 153 give 0.2, 0.4 and 0.6.
        ProbeValue<float>("ClearColor.x").SetValue(c[0] / 255.0f);
        ProbeValue<float>("ClearColor.y").SetValue(c[1] / 255.0f);
        ProbeValue<float>("ClearColor.z").SetValue(c[2] / 255.0f);
        ProbeValue<float>("ClearColor.w").SetValue(c[3] / 255.0f);
    }

    void Frame(double time)
    {
        Playback::RenderFrame(app->GetState(), framebuffer.get(), parts, partProbe, postproc, typewriter,
                              quad.Get(), program, time);
    }

    // Pixels of the back buffer that are not as expected: the colour inside the picture's rows [top,
    // bottom), black bands around the picture.
    int Wrong(const std::function<Pixel(int x, int y)>& expected)
    {
        // The back buffer is read once for the whole comparison, rows from the top.
        const std::vector<Pixel> pixels = BackBuffer();
        const int width = app->GetResolution().x, height = app->GetResolution().y;
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const Pixel& p = pixels[static_cast<size_t>(y) * width + x];
                const Pixel e = expected(x, y);
                // Alpha is compared too, and a difference of 1 per channel is allowed for
                // rounding. The break counts a pixel once however many of its channels differ.
                for (int c = 0; c < 4; ++c)
                    if (std::abs(p[c] - e[c]) > 1)
                    {
                        // Every wrong pixel is counted, but only the first three are printed, so a
                        // wholly wrong picture does not flood the log.
                        if (wrong++ < 3)
                            ADD_FAILURE() << "pixel " << x << ", " << y << " is " << p[0] << " " << p[1]
                                          << " " << p[2] << " " << p[3];
                        break;
                    }
            }
        return wrong;
    }

    // The quad's fractions count from the bottom of the window: with an odd band the extra row is on top.
    int Top() const { return app->GetResolution().y - picture.y - picture.height; }

    bool Inside(int x, int y) const
    {
        // Both ranges exclude their end. In the 400 x 400 window Top is 400 - 87 - 225 = 88, so
        // rows 88 to 312 belong to the picture.
        return x >= picture.x && x < picture.x + picture.width && y >= Top() && y < Top() + picture.height;
    }

    Playback::Picture picture{};
    Managed<Postproc> postproc;
    Managed<Typewriter> typewriter;
    std::unique_ptr<Framebuffer> framebuffer;
    Managed<GeoStream> quad;
    Resource<Graphics::Program, ResourceTypeProgram> program;
    ProbeValue<int> partProbe;
    // Does not own its parts; band below keeps the one that is added.
    HashMap<int, Part*> parts{6};
    std::unique_ptr<BandPart> band;
};

TEST_F(PlaybackTest, ThePictureFitsTheDisplayBetweenBlackBands)
{
    struct Case
    {
        int width, height;
        float ratio;
        Playback::Picture expected;
    };
    // The picture is 16:9 in each case: 1024 wide gives 576 rows and bands of (768 - 576) / 2 =
    // 96, and 800 high gives 1422 columns and bands of 89. At 400 x 400 the bands share 175 rows,
    // so y is 87 and the odd row goes on top.
    const std::vector<Case> cases = {
        {640, 360, 16.0f / 9.0f, {0, 0, 640, 360}},
        {1024, 768, 4.0f / 3.0f, {0, 96, 1024, 576}},
        {1600, 800, 2.0f, {89, 0, 1422, 800}},
        {400, 400, 1.0f, {0, 87, 400, 225}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Prepare(c.width, c.height, c.ratio);
        EXPECT_EQ(c.expected.x, picture.x);
        EXPECT_EQ(c.expected.y, picture.y);
        EXPECT_EQ(c.expected.width, picture.width);
        EXPECT_EQ(c.expected.height, picture.height);
        // The part table is empty in this test, so the picture shows nothing but the clear colour.
        partProbe.SetValue(0);
        Frame(1.0);
        EXPECT_EQ(0, Wrong(
                         [&](int x, int y) {
                             // The bands are expected with alpha 0 and the picture with alpha 255,
                             // so the two differ in alpha as well as colour.
                             return Inside(x, y) ? Pixel{51, 102, 153, 255} : Pixel{0, 0, 0, 0};
                         }));
        // The next case starts an application of its own size, so this one has to be gone first.
        Release();
    }
}

TEST_F(PlaybackTest, ThePartOfTheProbeRendersUprightAndTheStacksStayAsTheyWere)
{
    // The picture is 320 x 180 with bands of 30 rows, which puts the middle used below at row 30 +
    // 90 = 120.
    Prepare(320, 240, 4.0f / 3.0f);
    band = std::make_unique<BandPart>(Pixel{200, 40, 10, 255});
    parts.Add(2, band.get());
    State* state = app->GetState();
    auto counts = [&]
    {
        return std::vector<int>{state->Framebuffer.GetCount(),       state->GraphicsProgram.GetCount(),
                                state->DiffuseMap.GetCount(),        state->DiffuseMapSampler.GetCount(),
                                state->TargetEffect.GetCount(),      state->Time.GetCount(),
                                state->DepthStencilState.GetCount(), state->BlendState.GetCount()};
    };
    // Taken once before the first frame and compared after each one, so a stack that grows by one
    // entry per frame is caught at once.
    const std::vector<int> before = counts();

    struct Case
    {
        float probe;
        bool drawn;
    };
    // The probe's value truncated toward zero is the key.
    for (const Case& c : std::vector<Case>{{2.9f, true}, {-0.5f, false}, {3, false}, {2, true}})
    {
        SCOPED_TRACE(c.probe);
        const int calls = band->calls;
        // Written as a float, while RenderFrame is given the int probe of the same name. So 2.9
        // finds key 2, and -0.5 becomes key 0, which has no part.
        ProbeValue<float>("Part").SetValue(c.probe);
        Frame(12.25);
        // A matching key must render the part exactly once, any other key not at all.
        EXPECT_EQ(c.drawn ? calls + 1 : calls, band->calls);
        // The framebuffer's upper half is the window's upper half: the picture is upright, and its
        // triangles survive the culling the part left on.
        const int middle = Top() + picture.height / 2;
        EXPECT_EQ(0, Wrong(
                         [&](int x, int y)
                         {
                             if (!Inside(x, y))
                                 return Pixel{0, 0, 0, 0};
                             if (c.drawn && y < middle)
                                 return Pixel{200, 40, 10, 255};
                             return Pixel{51, 102, 153, 255};
                         }));
        EXPECT_EQ(before, counts());
    }
    EXPECT_EQ(12.25, band->seenTime);
    // The frame's time stays on top of the stack afterwards, although the stack's depth is
    // unchanged.
    EXPECT_EQ(12.25, state->Time.Peek());
}

TEST_F(PlaybackTest, EmptyHandlesFailWithTheirMessages)
{
    Prepare(320, 180, 16.0f / 9.0f);
    partProbe.SetValue(0);
    // A handle that was never assigned stands in for the typewriter; everything else the frame
    // needs is in place, so the message can only come from it.
    Managed<Typewriter> none;
    EXPECT_EQ("Managed nullpointer access attempt",
              MessageOf(
                  [&]
                  {
                      Playback::RenderFrame(app->GetState(), framebuffer.get(), parts, partProbe, postproc,
                                            none, quad.Get(), program, 0);
                  }));
    // The frame that threw left its framebuffer on the stack, so it is taken off before the next
    // attempt.
    app->GetState()->Framebuffer.Pop();
    Resource<Graphics::Program, ResourceTypeProgram> empty;
    EXPECT_EQ("Accessing uninitialized resource",
              MessageOf(
                  [&]
                  {
                      // Now the typewriter is valid and only the program is empty, which fails
                      // with the resource's message and not the handle's.
                      Playback::RenderFrame(app->GetState(), framebuffer.get(), parts, partProbe, postproc,
                                            typewriter, quad.Get(), empty, 0);
                  }));
}

} // namespace
