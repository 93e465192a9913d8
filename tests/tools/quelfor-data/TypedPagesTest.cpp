// The typed pages of the show as the archive's font sets them and the built sync data frames them: every
// 1/30 s over 230 s, a page that shows lies inside the picture through the typewriter's camera (also where
// the character being typed is drawn at up to double size and while a newline glides the text up), reads from
// left to right and upright, with lines tall enough to read and small enough to leave the part in view.
#include "tests/demos/quelfor/DemoFixture.h"

#include "demos/quelfor/Typewriter.h"
#include "korvan/io/MemoryStream.h"
#include "korvan/math/Matrix4.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/render/PCamera.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/studio/SyncData.h"
#include "korvan2utils/studio/SyncDataFile.h"
#include "korvan2utils/typography/FontFace.h"
#include "tests/korvan2utils/resources/ZipFixture.h"
#include "tools/quelfor-score/Sections.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>

using namespace Korvan;
using namespace Korvan::Utils;

namespace
{

class TypedPagesTest : public DemoTest::DemoFixture
{
protected:
    void SetUp() override
    {
        StartOnArchive(160, 90);
        const std::string bytes = KorvanTest::ReadFile(QUELFOR_SYNCDATA);
        ASSERT_FALSE(bytes.empty());
        Managed<IO::MemoryStream> stream(new IO::MemoryStream());
        stream->Write(bytes.data(), 1, static_cast<int>(bytes.size()));
        stream->Seek(IO::SeekOriginBegin, 0);
        data = std::make_unique<Studio::SyncData>();
        Studio::SyncDataFile::Read(data.get(), stream.Get());
    }

    // The sync data goes before the probes it drives.
    void TearDown() override
    {
        data.reset();
        DemoFixture::TearDown();
    }

    std::unique_ptr<Studio::SyncData> data;
};

// Where a point of the plane of the text (x across, z up) falls in the picture: -1 to 1 across and up.
struct Seen
{
    float x, y;
    bool inFront;
};

Seen Project(const Math::Matrix4& viewProjection, float x, float z)
{
    const Math::Vector4t<float> clip = viewProjection.Transform(Math::Vector4t<float>(x, 0, z, 1));
    return {clip.x / clip.w, clip.y / clip.w, clip.w > 1.0f};
}

TEST_F(TypedPagesTest, EveryPageLiesInsideThePictureReadableAndLeavesThePartInView)
{
    Resource<Typography::FontFace, ResourceTypeFontFace> font("typewriter.ttf:72");
    const float lineHeight = static_cast<float>(font.Get()->GetLineHeight());
    const float ascender = static_cast<float>(font.Get()->GetAscender());
    const float descender = static_cast<float>(font.Get()->GetDescender());
    const float advance = static_cast<float>(font.Get()->GetAdvance('M'));
    ASSERT_GT(lineHeight, 0);
    ASSERT_GT(advance, 0);

    ProbeProxy* probes = app->GetProbeProxy();
    PCamera camera(String("Typewriter.Camera"));
    const int pageIndex = probes->GetIndex("Typewriter.String");
    const double qticksPerSecond = QuelforScore::BeatsPerMinute / 60.0 * QuelforScore::QticksPerBeat;
    std::set<int> shown;
    for (int n = 0; n <= 230 * 30; ++n)
    {
        const double seconds = n / 30.0;
        probes->Reset();
        data->Apply(seconds * qticksPerSecond);
        const int page = static_cast<int>(probes->GetValue(pageIndex));
        if (page < 1 || page >= Typewriter::PageCount)
            continue;
        SCOPED_TRACE("page " + std::to_string(page) + " at " + std::to_string(seconds) + " s");
        shown.insert(page);

        // The page as the typewriter sets it: the line being typed on the baseline z = 0, each newline typed
        // so far a line above it; blanks are not drawn.
        const std::string text = Typewriter::GetPage(page).GetCString();
        const int newlines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        size_t longest = 0;
        for (size_t start = 0; start <= text.size();)
        {
            size_t end = std::min(text.find('\n', start), text.size());
            const std::string line = text.substr(start, end - start);
            const size_t last = line.find_last_not_of(' ');
            longest = std::max(longest, last == std::string::npos ? 0 : last + 1);
            start = end + 1;
        }
        // The character being typed, on the baseline, grows to twice its size about its centre.
        const float grown = (ascender + descender) / 2;
        const float left = -advance / 2, right = longest * advance + advance / 2;
        const float bottom = -descender - grown, top = std::max(newlines * lineHeight, grown) + ascender;

        camera.Update();
        ASSERT_GT(camera.GetFov(), 0.0f);
        const Math::Matrix4 viewProjection =
            camera.GetProjectionMatrix(app->GetGraphicsDevice(), 16.0f / 9.0f, 1.0f, 10000.0f) *
            camera.GetViewMatrix();
        float lowX = 2, highX = -2, lowY = 2, highY = -2;
        for (float x : {left, right})
            for (float z : {bottom, top})
            {
                const Seen seen = Project(viewProjection, x, z);
                ASSERT_TRUE(seen.inFront) << "corner (" << x << ", " << z << ") behind the camera";
                EXPECT_TRUE(std::fabs(seen.x) < 0.95f && std::fabs(seen.y) < 0.95f)
                    << "corner (" << x << ", " << z << ") at (" << seen.x << ", " << seen.y << ")";
                lowX = std::min(lowX, seen.x);
                highX = std::max(highX, seen.x);
                lowY = std::min(lowY, seen.y);
                highY = std::max(highY, seen.y);
            }
        // Left to right and upright, not seen from behind or upside down.
        const Seen origin = Project(viewProjection, 0, 0);
        const Seen across = Project(viewProjection, advance * 10, 0);
        const Seen up = Project(viewProjection, 0, lineHeight);
        EXPECT_GT(across.x - origin.x, std::fabs(across.y - origin.y));
        EXPECT_GT(up.y - origin.y, std::fabs(up.x - origin.x));
        // A line at least 6 % of the picture's height (27 of its 450 rows at 800 x 600), the page at most a
        // quarter of the picture.
        ASSERT_GT((up.y - origin.y) / 2, 0.06f);
        ASSERT_LT((highX - lowX) * (highY - lowY) / 4, 0.25f);
    }
    EXPECT_GE(shown.size(), 5u) << "a handful of pages in the show";
}

} // namespace
