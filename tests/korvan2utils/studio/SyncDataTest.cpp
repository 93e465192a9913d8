// The sync data model: pattern evaluation against values worked out by hand, block editing and Apply.
#include "korvan2utils/studio/SyncData.h"
#include "korvan2utils/probes/ProbeProxy.h"
#include "tests/MessageOf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <map>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace Korvan::Utils::Studio;

namespace
{

// The left value is what a segment arriving at the key ends on, and the right value is what the
// segment leaving it starts from, so a key can make the curve jump.
Key MakeKey(int time, float left, float right, int mode = InterpolationModeLinear)
{
    Key key;
    key.interpolation = mode;
    key.leftValue = left;
    key.rightValue = right;
    key.time = time;
    return key;
}

// Keys (0, right 1) and (16, left 3, right 5) with the first key's mode.
void TwoKeys(Pattern& pattern, int mode)
{
    pattern.SetKey(MakeKey(0, 0.0f, 1.0f, mode));
    pattern.SetKey(MakeKey(16, 3.0f, 5.0f, mode));
}

// A quarter of the way from 1 to 3, along half a cosine wave: the angle is a quarter of pi, the
// weight 0.5 - 0.5 * 0.7071 = 0.1464, and the value about 1.2929.
const float CosineAtQuarter = 1.0f + 2.0f * (0.5f - 0.5f * std::cos(float(M_PI / 4)));

} // namespace

TEST(PatternTest, EvaluatesAsWorkedOutByHand)
{
    struct Row
    {
        const char* what;
        int keys; // 0: none, 1: single key at 10, 2: two keys
        int mode;
        double t;
        float expected;
    };
    // With two keys the segment climbs from the first key's right value 1 to the second's left
    // value 3 over 16 units. Linear at 8 gives 1 + 2 * 0.5 = 2, and at -8 the same line runs
    // backwards to 1 - 2 * 0.5 = 0. Cosine at -4 equals cosine at 4 because the cosine of a
    // negative angle is that of the positive one.
    const Row rows[] = {
        {"no keys", 0, 0, 3.0, 0.0f},
        {"before a single key: its left value", 1, 0, 5.0, 1.0f},
        {"at a single key: its right value", 1, 0, 10.0, 2.0f},
        {"after a single key", 1, 0, 20.0, 2.0f},
        {"linear half way", 2, InterpolationModeLinear, 8.0, 2.0f},
        {"cosine a quarter of the way", 2, InterpolationModeCosine, 4.0, CosineAtQuarter},
        {"hold inside the segment", 2, InterpolationModeHold, 15.5, 1.0f},
        {"linear extrapolated before the first key", 2, InterpolationModeLinear, -8.0, 0.0f},
        {"hold before the first key", 2, InterpolationModeHold, -8.0, 1.0f},
        {"cosine mirrored before the first key", 2, InterpolationModeCosine, -4.0, CosineAtQuarter},
        {"after the last key: its right value", 2, InterpolationModeLinear, 40.0, 5.0f},
    };
    for (const Row& row : rows)
    {
        // A new pattern for each row, since what GetValue returns at a key depends on the
        // evaluations made before it.
        Pattern pattern;
        if (row.keys == 1)
            pattern.SetKey(MakeKey(10, 1.0f, 2.0f));
        if (row.keys == 2)
            TwoKeys(pattern, row.mode);
        EXPECT_NEAR(pattern.GetValue(row.t), row.expected, 1e-6) << row.what;
    }
}

TEST(PatternTest, AtAKeyTheResultDependsOnWhereTheCursorCameFrom)
{
    Pattern forward;
    TwoKeys(forward, InterpolationModeLinear);
    // This call is more than a check: it puts the cursor inside the first segment, so the next
    // call reaches 16 from before and gets the left value 3.
    EXPECT_FLOAT_EQ(forward.GetValue(8.0), 2.0f);
    EXPECT_FLOAT_EQ(forward.GetValue(16.0), 3.0f); // the end of the segment before

    Pattern backward;
    TwoKeys(backward, InterpolationModeLinear);
    // Evaluating past the last key first means that 16 is then reached from behind, which gives
    // the right value 5 instead of 3.
    EXPECT_FLOAT_EQ(backward.GetValue(20.0), 5.0f);
    EXPECT_FLOAT_EQ(backward.GetValue(16.0), 5.0f); // the key's own right value

    Pattern hold;
    TwoKeys(hold, InterpolationModeHold);
    // Reached from before, a hold segment keeps its starting value 1 even at its end, so neither
    // value of the key at 16 shows.
    EXPECT_FLOAT_EQ(hold.GetValue(16.0), 1.0f);
}

TEST(PatternTest, AnUnknownModeThrowsOnlyInsideItsSegment)
{
    Pattern pattern;
    pattern.SetKey(MakeKey(0, 0.0f, 1.0f, InterpolationModeLinear));
    // A segment takes its mode from the key it starts at, so mode 3 governs 16 to 32 and the
    // segment before stays linear.
    pattern.SetKey(MakeKey(16, 3.0f, 3.0f, 3));
    pattern.SetKey(MakeKey(32, 7.0f, 7.0f, 3));
    EXPECT_FLOAT_EQ(pattern.GetValue(8.0), 2.0f);
    // Past the last key its right value is returned without looking at its mode, so the unknown
    // mode there does no harm.
    EXPECT_FLOAT_EQ(pattern.GetValue(40.0), 7.0f);
    try
    {
        pattern.GetValue(20.0);
        FAIL() << "no exception";
    }
    catch (Exception& e)
    {
        EXPECT_STREQ(e.GetMessage().GetCString(), "Invalid InterpolationMode");
    }
}

TEST(PatternTest, KeysStaySortedOnePerTimeAndAreFoundByRange)
{
    Pattern pattern;
    pattern.SetKey(MakeKey(20, 2.0f, 2.0f));
    pattern.SetKey(MakeKey(4, 1.0f, 1.0f));
    pattern.SetKey(MakeKey(12, 9.0f, 9.0f));
    // The second key at 12 replaces the first with all its fields, so four calls leave three keys.
    pattern.SetKey(MakeKey(12, 3.0f, 4.0f, InterpolationModeHold));
    ASSERT_EQ(pattern.GetKeyCount(), 3);
    EXPECT_EQ(pattern.GetKey(0).time, 4);
    EXPECT_EQ(pattern.GetKey(1).time, 12);
    EXPECT_EQ(pattern.GetKey(1).interpolation, InterpolationModeHold);
    EXPECT_FLOAT_EQ(pattern.GetKey(1).rightValue, 4.0f);
    EXPECT_EQ(pattern.GetKey(2).time, 20);

    Key key;
    EXPECT_TRUE(pattern.GetKeyAt(12, key));
    EXPECT_FALSE(pattern.GetKeyAt(13, key));
    // Before and after are strict: the key at 12 itself is passed over, and the first key has
    // nothing before it.
    EXPECT_TRUE(pattern.GetKeyBefore(12, key));
    EXPECT_EQ(key.time, 4);
    EXPECT_FALSE(pattern.GetKeyBefore(4, key));
    EXPECT_TRUE(pattern.GetKeyAfter(12, key));
    EXPECT_EQ(key.time, 20);
    EXPECT_FALSE(pattern.GetKeyAfter(20, key));

    Array<Key> found;
    // The second argument is a length. The range starts at 4, which is included, and ends at 20,
    // which is not, so the key at 20 is left out.
    pattern.GetKeysInRange(4, 16, found);
    ASSERT_EQ(found.GetCount(), 2);
    EXPECT_EQ(found[0].time, 4);
    EXPECT_EQ(found[1].time, 12);
    // A range reaching past the int range still holds what lies after its start.
    Array<Key> wide;
    // 5 + INT_MAX does not fit an int, so the end has to be worked out in a wider type or the keys
    // at 12 and 20 would be missed.
    pattern.GetKeysInRange(5, INT_MAX, wide);
    EXPECT_EQ(wide.GetCount(), 2);

    // The range covers 10 up to 30 and so takes out both 12 and 20.
    pattern.RemoveKeysInRange(10, 20);
    ASSERT_EQ(pattern.GetKeyCount(), 1);
    EXPECT_EQ(pattern.GetKey(0).time, 4);

    // The caller holds the clone and has to give it back with Release.
    Pattern* clone = pattern.Clone();
    EXPECT_EQ(clone->GetKeyCount(), 1);
    clone->Release();
}

// SetKey gives the keys that replacing the key of the same time, or appending and sorting, gives: one key
// per time in time order, all four fields of the key set last.
TEST(PatternTest, SetKeyReplacesTheKeyOfItsTimeOrPutsTheKeyInTimeOrder)
{
    Pattern pattern;
    // A std::map holds one entry per time in ascending order, which makes it a simple model to
    // compare the pattern with after every call.
    std::map<int, Key> expected;
    auto set = [&](int time, float value, const char* what)
    {
        // The right value is the negated left one, so swapped fields would show, and the remainder
        // keeps the mode within 0 to 2.
        const Key key = MakeKey(time, value, -value, static_cast<int>(value) % 3);
        pattern.SetKey(key);
        expected[time] = key;
        // A failed ASSERT leaves only this lambda, not the test, which is why the long loop below
        // checks HasFailure itself.
        ASSERT_EQ(pattern.GetKeyCount(), static_cast<int>(expected.size())) << what;
        int i = 0;
        for (const auto& entry : expected)
        {
            const Key& got = pattern.GetKey(i++);
            EXPECT_EQ(got.time, entry.second.time) << what;
            EXPECT_EQ(got.interpolation, entry.second.interpolation) << what;
            EXPECT_EQ(got.leftValue, entry.second.leftValue) << what;
            EXPECT_EQ(got.rightValue, entry.second.rightValue) << what;
        }
    };
    set(16, 1.0f, "into an empty pattern");
    set(32, 2.0f, "after the last");
    set(0, 3.0f, "before the first");
    set(24, 4.0f, "between two");
    set(0, 5.0f, "over the first");
    set(32, 6.0f, "over the last");
    set(24, 7.0f, "over one between");
    set(INT_MIN, 8.0f, "at the earliest time");
    set(INT_MAX, 9.0f, "at the latest time");
    set(INT_MAX, 10.0f, "over the latest");
    set(-1, 11.0f, "between a negative and a positive time");
    // Many keys in an order of their own, most times set several times.
    uint32_t state = 12345;
    for (int i = 0; i < 3000 && !testing::Test::HasFailure(); ++i)
    {
        // Unsigned arithmetic wraps by definition, so each run gets the same sequence. The top ten
        // bits less 512 give times from -512 to 511.
        state = state * 1664525u + 1013904223u;
        set(static_cast<int>(state >> 22) - 512, static_cast<float>(i), "in an order of their own");
    }
}

// Each test starts with one group of two tracks and no blocks.
class SyncDataTest : public ::testing::Test
{
protected:
    SyncDataTest()
    {
        probes.SetGlobal();
        x = probes.GetProbe("Camera.x");
        y = probes.GetProbe("Camera.y");
        int group = data.AddGroup(".Camera");
        int tx = data.AddTrack(".Camera.x");
        int ty = data.AddTrack(".Camera.y");
        camera = data.GetGroup(group);
        camera->tracks.Add(data.GetTrack(tx));
        camera->tracks.Add(data.GetTrack(ty));
        // Only the first track is linked; the second stays unlinked so that a test can show Apply
        // leaves its probe alone.
        data.LinkProbe(tx, x);
    }

    // A block of the camera group whose x pattern is linear from value at 0 to value + 64 at 64.
    int Block(int start, int length, float value)
    {
        // The new block has one pattern per track in the group's track order, so patterns[0]
        // belongs to ".Camera.x". Key times count from the block's start, not from time zero.
        int slot = data.CreateBlock(start, length, camera);
        data.GetBlock(slot)->patterns[0]->SetKey(MakeKey(0, value, value));
        data.GetBlock(slot)->patterns[0]->SetKey(MakeKey(64, value + 64, value + 64));
        return slot;
    }

    float Value(Probe* probe) { return probes.GetValue(probe->GetIndex()); }

    ProbeProxy probes;
    SyncData data;
    // Borrowed from the sync data; the fixture never releases it.
    TrackGroup* camera;
    Probe* x;
    Probe* y;
};

TEST_F(SyncDataTest, ABlockIsActiveStrictlyInsideItsStretchAndFoundFromItsStart)
{
    Block(64, 64, 0.0f);
    // Both ends of the stretch and a time on either side of it. The probe is set to -1 before
    // each, a value the block cannot produce, so any write would show.
    const double untouched[] = {64.0, 128.0, 10.0, 200.0};
    for (double t : untouched)
    {
        probes.SetValue(x->GetIndex(), -1.0f);
        data.Apply(t);
        EXPECT_FLOAT_EQ(Value(x), -1.0f) << t;
    }
    // 64.5 is 0.5 into the block, where the pattern's value is 0.5.
    data.Apply(64.5);
    EXPECT_FLOAT_EQ(Value(x), 0.5f);
    data.Apply(127.0);
    EXPECT_FLOAT_EQ(Value(x), 63.0f);

    // The qualifier is needed because the fixture's own Block method hides the type's name.
    Studio::Block* found = nullptr;
    // Unlike Apply, FindBlock counts the start as inside; the end at 128 is outside for both.
    EXPECT_TRUE(data.FindBlock(64.0, ".Camera", found));
    EXPECT_EQ(found, data.GetBlock(0));
    // Cleared so that the last check shows a failed search leaves the pointer alone. Group names
    // are matched by case.
    found = nullptr;
    EXPECT_FALSE(data.FindBlock(128.0, ".Camera", found));
    EXPECT_FALSE(data.FindBlock(64.0, ".camera", found));
    EXPECT_EQ(found, nullptr);
}

TEST_F(SyncDataTest, TheHigherSlotWinsAndUnlinkedTracksChangeNothing)
{
    Block(0, 128, 0.0f);
    Block(0, 128, 100.0f);
    // A value for the unlinked track, inside a block that is active at 32; the probe still keeps
    // its -2.
    data.GetBlock(0)->patterns[1]->SetKey(MakeKey(0, 7.0f, 7.0f));
    probes.SetValue(y->GetIndex(), -2.0f);
    data.Apply(32.0);
    // Slot 0 alone would give 32; slot 1 overwrites it with 100 + 32.
    EXPECT_FLOAT_EQ(Value(x), 132.0f);
    EXPECT_FLOAT_EQ(Value(y), -2.0f);
}

TEST_F(SyncDataTest, RemovedSlotsStayEmptyAndKeepTheOthersWhereTheyAre)
{
    for (int i = 0; i < 4; ++i)
        Block(i * 64, 64, float(i));
    data.RemoveBlock(2);
    // Removing an empty slot again does nothing.
    data.RemoveBlock(2);
    EXPECT_EQ(data.GetBlockCount(), 4);
    EXPECT_EQ(data.GetBlock(2), nullptr);
    EXPECT_EQ(data.GetBlock(3)->start, 192);
    // An empty slot within the range accepts these three calls and ignores them; only a slot
    // number outside the range is refused.
    data.SetBlockName(2, "gone");
    data.MoveBlock(2, 5);
    data.ResizeBlock(2, 5);
    // Move and resize take differences, not new values: 192 - 2 = 190 and 64 + 6 = 70.
    data.MoveBlock(3, -2);
    data.ResizeBlock(3, 6);
    EXPECT_EQ(data.GetBlock(3)->start, 190);
    EXPECT_EQ(data.GetBlock(3)->length, 70);
    data.Apply(150.0); // skips the empty slot

    // A name for a slot the sync data does not have is refused, and no block's name changes.
    for (int outside : {-1, 4, 1000})
        EXPECT_EQ(KorvanTest::MessageOf([&] { data.SetBlockName(outside, "stray"); }),
                  "SyncData::SetBlockName(): No block slot " + std::to_string(outside) +
                      "; the sync data has 4")
            << outside;
    for (int i : {0, 1, 3})
        EXPECT_EQ(data.GetBlock(i)->name, "Block") << i;
}

TEST_F(SyncDataTest, ARemovedGroupTakesItsBlocksButStaysValidForBlocksHeldElsewhere)
{
    Block(0, 64, 0.0f);
    // The clone is independent of the model's block but refers to the same group, which keeps that
    // group alive once the model drops it.
    Studio::Block* clipboard = data.GetBlock(0)->Clone();
    data.AddGroup("other");
    TrackGroup* other = data.GetGroup(1);
    data.CreateBlock(0, 64, other);

    data.RemoveGroup(camera);
    EXPECT_EQ(data.GetGroupCount(), 1);
    EXPECT_EQ(data.GetGroupIndex(camera), -1);
    EXPECT_EQ(data.GetBlock(0), nullptr);
    EXPECT_NE(data.GetBlock(1), nullptr);
    // The group's tracks remain in the sync data; only the group and its blocks go.
    EXPECT_EQ(data.GetTrackCount(), 2);
    try
    {
        data.RemoveGroup(camera);
        FAIL() << "no exception";
    }
    catch (Exception& e)
    {
        EXPECT_STREQ(e.GetMessage().GetCString(), "The Array doesn't contain the given value");
    }
    EXPECT_EQ(data.GetGroupCount(), 1);

    // The clipboard's block still reads its group and tracks (AddressSanitizer watches), after a Clear
    // too, and goes back into the model.
    data.Clear();
    EXPECT_EQ(clipboard->group->tracks.GetCount(), 2);
    EXPECT_EQ(clipboard->group->tracks[0]->name, ".Camera.x");
    EXPECT_EQ(clipboard->patterns.GetCount(), 2);
    EXPECT_EQ(clipboard->name, "Block");
    data.AddBlock(clipboard);
    // 10 lies inside the block's 0 to 64, so Apply does reach its patterns and tracks.
    data.Apply(10.0);
}

TEST_F(SyncDataTest, BlocksNearTheEndOfTheIntRangeEndWhereTheySay)
{
    // The end is INT_MAX + 900, which no int can hold; a wrapped sum would put it before the start
    // and the block would never be active.
    int slot = Block(INT_MAX - 100, 1000, 0.0f);
    data.Apply(double(INT_MAX) - 50.0);
    EXPECT_FLOAT_EQ(Value(x), 50.0f);
    Studio::Block* found = nullptr;
    // The time itself lies past the int range, yet before the block's end.
    EXPECT_TRUE(data.FindBlock(double(INT_MAX) + 100.0, ".Camera", found));
    EXPECT_EQ(found, data.GetBlock(slot));
}
