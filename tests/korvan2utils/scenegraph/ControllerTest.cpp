// Constant, key-framed and composite controllers evaluated at times on the render state.
#include "korvan/core/Managed.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/scenegraph/CompositeController.h"
#include "korvan2utils/scenegraph/ConstantController.h"
#include "korvan2utils/scenegraph/LinearController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace Korvan::Utils::SceneGraph;

namespace
{

// A linear controller of one component with keys of (time, value).
LinearController* Curve(std::vector<std::pair<float, float>> keys)
{
    // The default for the single component. The keys added below supply that component themselves,
    // so it would show only for an empty list.
    const float zero = 0;
    // The caller receives the initial reference; the tests hand it to a Managed, which releases
    // it.
    auto* c = new LinearController(1, &zero);
    for (auto& k : keys)
        c->AddKey(k.first, 1, &k.second);
    return c;
}

// Evaluates one component at the given time and leaves the time stack as it was. The result starts
// at -1, a value no caller expects, so an Evaluate that writes nothing is noticed.
float At(Controller* c, State& state, double time)
{
    state.Time.Push(time);
    float out = -1;
    c->Evaluate(&state, 1, &out);
    state.Time.Pop();
    return out;
}

TEST(ControllerTest, LinearControllerInterpolatesAndHoldsTheEndKeys)
{
    State state;
    // The line rises by 5 per unit of time, so 0.5 gives 2.5 and 1 gives 5. Before the first key
    // the value stays at 0, and after the last it stays at 10.
    Managed<LinearController> c(Curve({{0, 0}, {2, 10}}));
    struct Case
    {
        double time;
        float value;
    } cases[] = {{1, 5}, {-1, 0}, {3, 10}, {2, 10}, {0, 0}, {0.5, 2.5f}};
    for (const Case& k : cases)
        EXPECT_FLOAT_EQ(At(c.Get(), state, k.time), k.value) << "time " << k.time;
    EXPECT_EQ(c->GetTypeId(), 0x10002);
}

TEST(ControllerTest, TheCachedKeyMovesBackAndForward)
{
    State state;
    // The curve climbs to 10 and falls back. The times jump between its halves: 1.5 lies on the
    // fall and 0.5 on the climb, both giving 5, so a search that moved in one direction only would
    // go wrong. 1.0 ends exactly on the middle key.
    Managed<LinearController> c(Curve({{0, 0}, {1, 10}, {2, 0}}));
    const double times[] = {1.5, 0.5, 1.9, 0.1, 2.5, 1.0};
    const float values[] = {5, 5, 1, 1, 0, 10};
    // The tolerance allows for rounding, since times such as 1.9 have no exact binary form.
    for (int i = 0; i < 6; i++)
        EXPECT_NEAR(At(c.Get(), state, times[i]), values[i], 1e-5f) << "time " << times[i];
}

TEST(ControllerTest, KeysTakeDefaultsForTheComponentsTheyLack)
{
    State state;
    const float defaults[] = {1, 2, 3};
    Managed<LinearController> c(new LinearController(3, defaults));
    float out[3] = {-1, -1, -1};

    // No key: the defaults at any time.
    state.Time.Push(100);
    EXPECT_EQ(c->Evaluate(&state, 3, out), 3);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{1, 2, 3}));

    // One key: that key at any time.
    const float seven = 7;
    // The key carries one value for a controller of three components, so 7 replaces the first and
    // the defaults 2 and 3 fill the rest. It applies at time 100 although the key is at 5.
    c->AddKey(5, 1, &seven);
    EXPECT_EQ(c->Evaluate(&state, 3, out), 3);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{7, 2, 3}));
    state.Time.Pop();
}

TEST(ControllerTest, AnEmptyTimeStackReadsTimeZero)
{
    State state;
    // Time zero lies halfway between the keys, giving 6. Holding either end key would give 4 or 8,
    // so the result proves that zero was used.
    Managed<LinearController> c(Curve({{-1, 4}, {1, 8}}));
    float out = 0;
    // Pops until nothing is left, so the test does not depend on what a new State puts on the
    // stack.
    while (!state.Time.IsEmpty())
        state.Time.Pop();
    c->Evaluate(&state, 1, &out);
    EXPECT_FLOAT_EQ(out, 6);
}

TEST(ControllerTest, KeysAtEqualTimesGiveTheLaterKeyWithoutNaN)
{
    State state;
    // The search stops on a pair of equal times only where it starts: at the first key.
    Managed<LinearController> c(Curve({{0, 0}, {0, 5}, {1, 9}}));
    EXPECT_FLOAT_EQ(At(c.Get(), state, 0.0), 5);
    // Halfway from the later key at time 0, with value 5, to the key at time 1, with value 9,
    // gives 7. Starting from the earlier key would give 4.5.
    EXPECT_FLOAT_EQ(At(c.Get(), state, 0.5), 7);
    // A step between two keys: up to the time the earlier key, then the later.
    Managed<LinearController> step(Curve({{0, 0}, {1, 5}, {1, 9}, {2, 9}}));
    EXPECT_FLOAT_EQ(At(step.Get(), state, 1.0), 5);
    EXPECT_FLOAT_EQ(At(step.Get(), state, 1.5), 9);
    // Only equal keys: the later one holds between them.
    Managed<LinearController> flat(Curve({{3, 1}, {3, 2}}));
    // Interpolating between these two keys would divide a zero distance by a zero span, which
    // gives NaN, hence the explicit check.
    float v = At(flat.Get(), state, 3.0);
    EXPECT_FALSE(std::isnan(v));
    EXPECT_FLOAT_EQ(v, 2);
}

TEST(ControllerTest, EvaluateWritesAtMostMaxCount)
{
    State state;
    const float values[] = {4, 5, 6};
    Managed<ConstantController> c(new ConstantController(3, values));
    float out[16];
    // Filling the buffer with -1 makes any write beyond the allowed or available count visible.
    for (float& f : out)
        f = -1;
    EXPECT_EQ(c->Evaluate(&state, 1, out), 1);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], -1);
    // Room for 16 does not lead to 16 writes: the controller returns 3, its own component count,
    // and the fourth element keeps its -1.
    EXPECT_EQ(c->Evaluate(&state, 16, out), 3);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{4, 5, 6, -1}));
    EXPECT_EQ(c->GetTypeId(), 0x10001);

    Managed<ConstantController> one(new ConstantController(2.5f));
    EXPECT_EQ(one->GetComponentCount(), 1);
}

TEST(ControllerTest, CompositeTakesComponentsOfItsSourcesAndZeroWhereUnset)
{
    State state;
    const float values[] = {4, 5, 6};
    Managed<ConstantController> source(new ConstantController(3, values));
    Managed<CompositeController> c(new CompositeController(3));
    // The arguments are the composite's component, the source and the source's component, so
    // component 1 takes the third value, 6. Components 0 and 2 have no source and read as zero.
    c->SetSource(1, source.Get(), 2);
    // One reference belongs to the Managed above and one to the composite.
    EXPECT_EQ(source->GetReferenceCount(), 2);
    float out[3] = {-1, -1, -1};
    EXPECT_EQ(c->Evaluate(&state, 3, out), 3);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{0, 6, 0}));
    EXPECT_EQ(c->GetTypeId(), 0x20001);

    // Setting the same source again keeps one reference; a null source unsets the component.
    c->SetSource(1, source.Get(), 0);
    EXPECT_EQ(source->GetReferenceCount(), 2);
    c->SetSource(1, nullptr, 0);
    EXPECT_EQ(source->GetReferenceCount(), 1);
    c->Evaluate(&state, 3, out);
    EXPECT_EQ(out[1], 0);
}

TEST(ControllerTest, CompositeReadsAnimatedSourcesAtTheStateTime)
{
    State state;
    Managed<LinearController> curve(Curve({{0, 0}, {2, 10}}));
    Managed<CompositeController> c(new CompositeController(2));
    // One curve feeds both components. At time 1 it is halfway from 0 to 10, so each must read 5.
    c->SetSource(0, curve.Get(), 0);
    c->SetSource(1, curve.Get(), 0);
    state.Time.Push(1);
    float out[2];
    c->Evaluate(&state, 2, out);
    EXPECT_FLOAT_EQ(out[0], 5);
    EXPECT_FLOAT_EQ(out[1], 5);
}

TEST(ControllerTest, CompositeOverALargeSourceStaysInItsBuffer)
{
    State state;
    // Each value equals its index, so a result tells directly which source component was read.
    std::vector<float> values(300);
    for (int i = 0; i < 300; i++)
        values[i] = static_cast<float>(i);
    Managed<ConstantController> big(new ConstantController(300, values.data()));
    Managed<CompositeController> c(new CompositeController(4));
    // 255 is the last index among the 256 evaluated, so it still delivers its value. The three
    // sources set after it ask for indices that were not filled in, and must read as zero and not
    // as leftover buffer contents.
    c->SetSource(0, big.Get(), 255);
    c->SetSource(1, big.Get(), 299); // beyond the 256 evaluated
    c->SetSource(2, big.Get(), 400); // beyond the source
    const float small[] = {1, 2};
    Managed<ConstantController> two(new ConstantController(2, small));
    c->SetSource(3, two.Get(), 2); // one past what the source writes
    float out[4] = {-1, -1, -1, -1};
    EXPECT_EQ(c->Evaluate(&state, 4, out), 4);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{255, 0, 0, 0}));
}

} // namespace
