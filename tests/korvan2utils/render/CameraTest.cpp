// Cameras: direction and up over a table of angles (the negative-angle reduction included), the moves, the
// view matrix, and the probe-driven camera.
#include "FakeDevice.h"

#include "korvan2utils/probes/ProbeProxy.h"
#include "korvan2utils/render/Camera.h"
#include "korvan2utils/render/Effect.h"
#include "korvan2utils/render/PCamera.h"

#include <gtest/gtest.h>

#include <string>

using namespace Korvan;
using Vector = Math::Vector3t<float>;

namespace
{

::testing::AssertionResult Near(const Vector& actual, const Vector& expected)
{
    // The tolerance is absolute and applies to each component separately. It absorbs the rounding
    // of the float sines and cosines, where an exact 0 may come out as a tiny number, and the six
    // digits to which values such as 0.173648 are written in the tables.
    const float tolerance = 1e-4f;
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") instead of (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

// Each row sets three angles on a camera of its own and compares the two derived vectors. At pitch
// 0 a turn of t gives the direction (cos t, -sin t, 0): 90 gives (0, -1, 0), and 450 gives the
// same after a full turn is taken off. The -400 row acts as -80, so x is cos 80 = 0.173648 and y
// is sin 80 = 0.984808.
TEST(CameraTest, DirectionAndUpFollowTheAnglesWithNegativeAnglesReducedAsTheCameraPathsWereMade)
{
    const struct
    {
        float turn, pitch, roll;
        Vector direction, up;
    } cases[] = {
        {0, 0, 0, {1, 0, 0}, {0, 0, 1}},
        {90, 0, 0, {0, -1, 0}, {0, 0, 1}},
        {450, 0, 0, {0, -1, 0}, {0, 0, 1}},
        {270, 0, 0, {0, 1, 0}, {0, 0, 1}},
        // Between -360 and 0 an angle acts as twice itself: -45 as -90, -90 as -180, -180 as -360.
        {-45, 0, 0, {0, 1, 0}, {0, 0, 1}},
        {-90, 0, 0, {-1, 0, 0}, {0, 0, 1}},
        {-180, 0, 0, {1, 0, 0}, {0, 0, 1}},
        {-360, 0, 0, {1, 0, 0}, {0, 0, 1}},
        // -400: remainder -40, plus -400 gives -440, that is -80.
        {-400, 0, 0, {0.173648f, 0.984808f, 0}, {0, 0, 1}},
        {0, 90, 0, {0, 0, 1}, {-1, 0, 0}},
        {0, -45, 0, {0, 0, -1}, {1, 0, 0}},
        {0, 0, 90, {1, 0, 0}, {0, 1, 0}},
        {0, 0, -45, {1, 0, 0}, {0, -1, 0}},
        // Pitch is about the turned side axis.
        {90, 90, 0, {0, 0, 1}, {0, 1, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("turn " + std::to_string(c.turn) + ", pitch " + std::to_string(c.pitch) + ", roll " +
                     std::to_string(c.roll));
        // The camera is reference counted and starts with one reference, which the Release at the
        // end of the row gives back. A new one per row keeps the angles of one row out of the
        // next.
        Utils::Camera* camera = new Utils::Camera;
        camera->SetTurn(c.turn);
        camera->SetPitch(c.pitch);
        camera->SetRoll(c.roll);
        EXPECT_TRUE(Near(camera->GetDirection(), c.direction));
        EXPECT_TRUE(Near(camera->GetUp(), c.up));
        // The stored angles are not changed by the reduction.
        EXPECT_EQ(camera->GetTurn(), c.turn);
        EXPECT_EQ(camera->GetPitch(), c.pitch);
        EXPECT_EQ(camera->GetRoll(), c.roll);
        camera->Release();
    }
}

// The moves accumulate on one camera, so each expected position builds on the one before it, and
// inserting a move changes the expectations after it.
TEST(CameraTest, ANewCameraAndItsMoves)
{
    Utils::Camera* camera = new Utils::Camera;
    EXPECT_EQ(camera->GetTargetType(), Utils::TargetCamera);
    EXPECT_EQ(camera->GetFov(), 45.0f);
    EXPECT_TRUE(Near(camera->GetPosition(), {0, 0, 0}));
    // The target is one unit ahead of the position along the direction, here the origin plus (1,
    // 0, 0). After the moves below, the position (3, -1, 2) gives (4, -1, 2) in the same way.
    EXPECT_TRUE(Near(camera->GetTarget(), {1, 0, 0}));

    // A positive strafe goes to the right, which is direction cross up: (1, 0, 0) x (0, 0, 1) =
    // (0, -1, 0).
    camera->Strafe(1);
    EXPECT_TRUE(Near(camera->GetPosition(), {0, -1, 0}));
    camera->MoveUp(2);
    EXPECT_TRUE(Near(camera->GetPosition(), {0, -1, 2}));
    camera->MoveForward(3);
    EXPECT_TRUE(Near(camera->GetPosition(), {3, -1, 2}));
    EXPECT_TRUE(Near(camera->GetTarget(), {4, -1, 2}));

    // Moves follow the angles: turned a quarter, forward is -Y and right is -X; rolled a quarter, up is +Y
    // and right is +Z.
    camera->SetPosition({0, 0, 0});
    // Two steps of 45 show that AddTurn adds to the stored angle; if it replaced the angle, 45
    // would be read back.
    camera->AddTurn(45);
    camera->AddTurn(45);
    EXPECT_EQ(camera->GetTurn(), 90.0f);
    // One forward along -Y gives (0, -1, 0), then two to the right along -X give (-2, -1, 0).
    camera->MoveForward(1);
    camera->Strafe(2);
    EXPECT_TRUE(Near(camera->GetPosition(), {-2, -1, 0}));
    // The turn goes back to 0 first, so that the roll acts on a camera facing +X. From (-2, -1,
    // 0), one up along +Y gives (-2, 0, 0) and one right along +Z gives (-2, 0, 1).
    camera->SetTurn(0);
    camera->AddRoll(90);
    camera->MoveUp(1);
    camera->Strafe(1);
    EXPECT_TRUE(Near(camera->GetPosition(), {-2, 0, 1}));
    camera->AddPitch(30);
    EXPECT_EQ(camera->GetPitch(), 30.0f);

    // Zoom subtracts its amount from the field of view: 45 - 10 = 35, then 35 + 20 = 55.
    camera->Zoom(10);
    EXPECT_EQ(camera->GetFov(), 35.0f);
    camera->Zoom(-20);
    EXPECT_EQ(camera->GetFov(), 55.0f);
    camera->Release();
}

// Three points are carried through the matrix: the position, the target one unit ahead, and the
// point one unit along up. Together they pin the translation and the images of both axes, so a
// wrong sign or a swapped axis fails at least one check.
TEST(CameraTest, TheViewMatrixPutsTheCameraAtTheOriginLookingDownMinusZWithUpAlongY)
{
    const struct
    {
        float turn, pitch, roll;
        Vector position;
    } cases[] = {
        {0, 0, 0, {0, 0, 0}}, {90, 0, 0, {1, 2, 3}}, {30, -20, 10, {-5, 4, 2}}, {200, 60, -45, {0, 7, 0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("turn " + std::to_string(c.turn) + ", pitch " + std::to_string(c.pitch));
        Utils::Camera* camera = new Utils::Camera;
        camera->SetTurn(c.turn);
        camera->SetPitch(c.pitch);
        camera->SetRoll(c.roll);
        camera->SetPosition(c.position);
        const Math::Matrix4 view = camera->GetViewMatrix();
        EXPECT_TRUE(Near(view.Transform(camera->GetPosition()), {0, 0, 0}));
        EXPECT_TRUE(Near(view.Transform(camera->GetTarget()), {0, 0, -1}));
        EXPECT_TRUE(Near(view.Transform(camera->GetPosition() + camera->GetUp()), {0, 1, 0}));
        camera->Release();
    }
}

TEST(CameraTest, TheProjectionTakesTheDevicesDepthConvention)
{
    Testing::FakeDevice device;
    Utils::Camera* camera = new Utils::Camera;
    // 60 differs from the 45 of a new camera, so a projection that ignored the set value would not
    // match.
    camera->SetFov(60);
    const Math::Matrix4 projection = camera->GetProjectionMatrix(&device, 2.0f, 1.0f, 100.0f);
    const Math::Matrix4 expected =
        Math::Matrix4::CreatePerspective(device.GetClipSpaceConvention(), 60, 2.0f, 1.0f, 100.0f);
    // The elements are compared exactly, without a tolerance, because both matrices come from the
    // same inputs.
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(projection[i], expected[i]) << i;
    camera->Release();
}

TEST(CameraTest, AnEffectReceivesACameraThroughApplyToCameraOnly)
{
    struct Collector : Utils::Effect
    {
        // The pointer is stored without a reference, so the list is compared before the camera is
        // released.
        void ApplyToCamera(Utils::Target* target, Utils::State*) override { cameras.push_back(target); }
        void ApplyToDrawable(Utils::Drawable*, Utils::State*) override { others++; }
        void ApplyToLight(Utils::Target*, Utils::State*) override { others++; }
        std::vector<Utils::Target*> cameras;
        int others = 0;
    };
    Collector* effect = new Collector;
    Utils::Camera* camera = new Utils::Camera;
    // The state may be null here because the overrides above never look at it.
    effect->Apply(camera, nullptr);
    EXPECT_EQ(effect->cameras, std::vector<Utils::Target*>({camera}));
    EXPECT_EQ(effect->others, 0);
    camera->Release();
    effect->Release();
}

TEST(CameraTest, AProbeCameraReadsTheProbesNamedAfterItOnEachUpdate)
{
    Utils::ProbeProxy probes;
    // The proxy has to be global before the probe camera is constructed, or the constructor
    // throws, as the last test shows. It is declared before the camera and lives until the end of
    // the test, so it outlasts the camera's Release.
    probes.SetGlobal();
    Utils::PCamera* camera = new Utils::PCamera("Camera");
    // Without sync data every probe reads 0: the camera looks along +X from the origin with fov 0.
    camera->Update();
    // The probe value replaces the field of view: 0 is read here, not the 45 of a plain new
    // camera.
    EXPECT_EQ(camera->GetFov(), 0.0f);
    EXPECT_TRUE(Near(camera->GetDirection(), {1, 0, 0}));
    EXPECT_TRUE(Near(camera->GetPosition(), {0, 0, 0}));

    const struct
    {
        const char* name;
        float value;
    } values[] = {{"Camera.Position.x", 1},
                  {"Camera.Position.y", 2},
                  {"Camera.Position.z", 3},
                  {"Camera.Turn", 90},
                  {"Camera.Roll", 10},
                  {"Camera.Pitch", -20},
                  {"Camera.Fov", 70},
                  // Another camera's probes are not read.
                  {"Light.Fov", 5}};
    // Probe names are the camera's name, a dot and the property. The Light entry differs from a
    // camera probe just in that prefix, so reading it by mistake would give a field of view of 5
    // instead of 70.
    for (const auto& v : values)
        probes.SetValue(probes.GetIndex(v.name), v.value);
    // Between updates the camera keeps its values.
    EXPECT_EQ(camera->GetFov(), 0.0f);
    // Only this call brings the new values in; the check above it still saw the old field of view.
    camera->Update();
    EXPECT_TRUE(Near(camera->GetPosition(), {1, 2, 3}));
    EXPECT_EQ(camera->GetTurn(), 90.0f);
    EXPECT_EQ(camera->GetRoll(), 10.0f);
    EXPECT_EQ(camera->GetPitch(), -20.0f);
    EXPECT_EQ(camera->GetFov(), 70.0f);
    EXPECT_EQ(camera->GetTargetType(), Utils::TargetCamera);
    camera->Release();
}

// No proxy is made global in this test. When it runs in the same process after the test above, it
// also relies on that test's proxy no longer being the global one once its scope has ended.
TEST(CameraTest, AProbeCameraNeedsTheGlobalProbeProxy)
{
    EXPECT_THROW(Utils::PCamera("Camera"), Exception);
}

} // namespace
