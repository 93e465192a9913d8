// Studio::Tracker's controller editing: joystick 0 bakes, clears and retypes the row under the play
// position, jumps between keys and flies a camera kept in the block's first seven tracks.
#include "korvan2utils/application/Application.h"
#include "korvan2utils/render/Camera.h"
#include "korvan2utils/studio/Tracker.h"

#include <cmath>

namespace Korvan
{
namespace Utils
{
namespace Studio
{

namespace
{

// Every call of EditWithController edits one row from the state of joystick 0. A row spans
// resolution time steps and its key sits on the first of them. Buttons come first and act on whole
// rows or change the current row. The sticks then load the row's keys into a temporary camera,
// move it and write the changed components back. Only the keys carry the flight from one call to
// the next.
const float DeadZone = 0.25f;

bool Beyond(float a)
{
    return std::fabs(a) > DeadZone;
}

// Taking off the dead zone before cubing lets speed grow from zero at its edge, and the cube keeps
// the sign: 0.75 gives 0.125, 1 gives about 0.42, -1 about -0.42. Call it only where Beyond holds,
// as smaller inputs come out with the opposite sign.
float Curve(float a)
{
    return a > 0.0f ? std::pow(a - DeadZone, 3.0f) : std::pow(a + DeadZone, 3.0f);
}

} // namespace

// Finds only a key exactly on the row's first step, not an interpolated value. On false, out is
// left untouched, so the caller's default stands.
bool Tracker::GetTrackValue(int track, int row, float* out)
{
    Pattern* pattern = PatternOf(track);
    Key key;
    if (!pattern || !pattern->GetKeyAt(row * resolution, key))
        return false;
    *out = key.rightValue;
    return true;
}

void Tracker::SetTrackValue(int track, int row, float value)
{
    Pattern* pattern = PatternOf(track);
    if (!pattern)
        return;
    int t = row * resolution;
    // With resolution 4, row 3 starts at 12 and the steps 13 to 15 are emptied, so the row keeps
    // no key but the one at its start.
    if (resolution > 1)
        pattern->RemoveKeysInRange(t + 1, resolution - 1);
    Key key;
    key.interpolation = InterpolationModeCosine;
    key.leftValue = value;
    // A key already at t replaces the defaults above, so its interpolation survives, and in
    // right-only mode its left value too.
    pattern->GetKeyAt(t, key);
    if (!rightOnly)
        key.leftValue = value;
    key.rightValue = value;
    key.time = t;
    pattern->SetKey(key);
}

void Tracker::BakeRow(int row)
{
    int t = row * resolution;
    for (int k = 0; k < PatternCount(); ++k)
    {
        Pattern* pattern = block->patterns[k];
        if (resolution > 1)
            pattern->RemoveKeysInRange(t + 1, resolution - 1);
        Key before;
        Key key;
        key.interpolation = pattern->GetKeyBefore(t, before) ? before.interpolation : InterpolationModeCosine;
        // Equal left and right values make the baked key continuous, without a step at t.
        key.leftValue = key.rightValue = pattern->GetValue(t);
        key.time = t;
        pattern->SetKey(key);
    }
}

void Tracker::ClearRow(int row)
{
    for (int k = 0; k < PatternCount(); ++k)
        block->patterns[k]->RemoveKeysInRange(row * resolution, resolution);
}

void Tracker::CycleInterpolation(int row)
{
    for (int k = 0; k < PatternCount(); ++k)
    {
        Key key;
        if (!block->patterns[k]->GetKeyAt(row * resolution, key))
            continue;
        // Linear becomes cosine, cosine becomes hold, and hold or any other mode becomes linear.
        key.interpolation = key.interpolation == InterpolationModeLinear
                                ? InterpolationModeCosine
                                : (key.interpolation == InterpolationModeCosine ? InterpolationModeHold
                                                                                : InterpolationModeLinear);
        block->patterns[k]->SetKey(key);
    }
}

// The order matters: buttons change the keys, and perhaps i, before the sticks read them. A row
// baked in this call can be flown at once, while a cleared one has no keys left to move.
bool Tracker::EditWithController(int i)
{
    Application* app = root->GetApplication();
    if (!app || app->GetJoystickCount() == 0)
        return false;
    bool changed = false;
    if (app->WasJoystickButtonPressed(0, 0))
    {
        BakeRow(i);
        changed = true;
    }
    if (app->WasJoystickButtonPressed(0, 1))
    {
        ClearRow(i);
        changed = true;
    }
    if (app->WasJoystickButtonPressed(0, 2))
    {
        CycleInterpolation(i);
        changed = true;
    }
    if (app->WasJoystickButtonPressed(0, 3))
        SetEditMode(!rightOnly);
    for (int button = 4; button <= 5; ++button)
    {
        if (!app->WasJoystickButtonPressed(0, button))
            continue;
        int t = i * resolution;
        bool found = false;
        // Where the jump lands if no track has a key on that side: the block's start or its end.
        int time = button == 4 ? 0 : block->length;
        for (int k = 0; k < PatternCount(); ++k)
        {
            Key key;
            bool has = button == 4 ? block->patterns[k]->GetKeyBefore(t, key)
                                   : block->patterns[k]->GetKeyAfter(t, key);
            if (!has)
                continue;
            // Picks the nearest key over all tracks: from t = 20, earlier keys at 8 and 16 give
            // 16, which is row 4 at resolution 4.
            if (!found || (button == 4 ? key.time > time : key.time < time))
                time = key.time;
            found = true;
        }
        // Key times count from the block's start, so the start is added to get the play position.
        root->SetTimeInQticks(static_cast<double>(time + block->start));
        // The rest of the call works on the new row; the division takes a key between two rows to
        // the row that contains it.
        i = time / resolution;
        FollowRow(i);
        changed = true;
    }
    if (Beyond(app->GetJoystickAxis(0, 2)) && FollowRow(i))
        changed = true;

    float values[7];
    bool keyed[7];
    for (int k = 0; k < 7; ++k)
    {
        values[k] = 0.0f;
        keyed[k] = GetTrackValue(k, i, &values[k]);
    }
    Managed<Camera> camera(new Camera);
    camera->SetPosition(Math::Vector3t<float>(values[0], values[1], values[2]));
    camera->SetTurn(values[3]);
    camera->SetRoll(values[4]);
    camera->SetPitch(values[5]);
    camera->SetFov(values[6]);
    float d = static_cast<float>(app->GetFrameTime());
    auto write = [&](int track, float value)
    {
        // Flying changes existing keys and adds none. A component without a key starts from 0 in
        // the camera and is not stored.
        if (keyed[track])
            SetTrackValue(track, i, value);
    };
    auto writePosition = [&]()
    {
        Math::Vector3t<float> p = camera->GetPosition();
        write(0, p.x);
        write(1, p.y);
        write(2, p.z);
    };
    float a = app->GetJoystickAxis(0, 0);
    if (Beyond(a))
    {
        // With d = 0.02, full deflection moves 0.421875 * 1000 * 0.02 = 8.4375 units.
        camera->Strafe(Curve(a) * 1000.0f * d);
        writePosition();
        changed = true;
    }
    a = app->GetJoystickAxis(0, 1);
    if (Beyond(a))
    {
        if (app->IsJoystickButtonDown(0, 9))
            camera->MoveUp(Curve(a) * -1000.0f * d);
        else
            camera->MoveForward(Curve(a) * -1000.0f * d);
        writePosition();
        changed = true;
    }
    // While held, this button switches axis 3 from turn to roll and axis 4 from pitch to field of
    // view.
    bool alternate = app->IsJoystickButtonDown(0, 8);
    a = app->GetJoystickAxis(0, 3);
    if (Beyond(a))
    {
        if (alternate)
        {
            camera->AddRoll(Curve(a) * 360.0f * d);
            write(4, camera->GetRoll());
        }
        else
        {
            camera->AddTurn(Curve(a) * 360.0f * d);
            write(3, camera->GetTurn());
        }
        changed = true;
    }
    a = app->GetJoystickAxis(0, 4);
    if (Beyond(a))
    {
        if (alternate)
        {
            camera->Zoom(Curve(a) * -120.0f * d);
            write(6, camera->GetFov());
        }
        else
        {
            camera->AddPitch(Curve(a) * -360.0f * d);
            write(5, camera->GetPitch());
        }
        changed = true;
    }
    return changed;
}

} // namespace Studio
} // namespace Utils
} // namespace Korvan
