// Linear interpolation between keys, searched from the key of the last evaluation.
#include "korvan2utils/scenegraph/LinearController.h"

#include "korvan2utils/render/State.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

// Plays back a keyed vector of floats, blending linearly between the two keys around the state's
// current time. AddKey appends to the times and to a flat value array; nothing sorts the keys, so
// they must be added in ascending time. Evaluate holds the end keys outside their range and
// remembers its interval in cachedKey, so evaluating changes the object.
LinearController::LinearController(int components, const float* defaults)
    : componentCount(components < 0 ? 0 : components), cachedKey(0)
{
    this->defaults.Reserve(componentCount);
    for (int i = 0; i < componentCount; i++)
        this->defaults.Add(defaults[i]);
}

LinearController::~LinearController() {}

void LinearController::AddKey(float time, int count, const float* values)
{
    keyTimes.Add(time);
    // Missing components come from the defaults, which keeps each key exactly componentCount
    // floats wide, as the indexing in CopyKey requires.
    for (int i = 0; i < componentCount; i++)
        keyValues.Add(i < count ? values[i] : defaults[i]);
}

void LinearController::Reserve(int keyCount)
{
    keyTimes.Reserve(keyCount);
    keyValues.Reserve(keyCount * componentCount);
}

void LinearController::CopyKey(int key, int n, float* out) const
{
    const float* values = keyValues.GetData() + key * componentCount;
    for (int i = 0; i < n; i++)
        out[i] = values[i];
}

int LinearController::Evaluate(State* state, int maxCount, float* out)
{
    int n = maxCount < componentCount ? maxCount : componentCount;
    if (n < 0)
        n = 0;
    const int keys = keyTimes.GetCount();
    if (keys == 0)
    {
        for (int i = 0; i < n; i++)
            out[i] = defaults[i];
        return n;
    }
    if (keys == 1)
    {
        CopyKey(0, n, out);
        return n;
    }

    // An empty time stack counts as time 0.
    float t = state->Time.IsEmpty() ? 0.0f : static_cast<float>(state->Time.Peek());
    const int last = keys - 1;
    if (t > keyTimes[last])
    {
        CopyKey(last, n, out);
        return n;
    }
    if (t < keyTimes[0])
    {
        CopyKey(0, n, out);
        return n;
    }

    int k = cachedKey > last ? 0 : cachedKey;
    // The search walks from the cached interval in either direction, so times that move in small
    // steps need few comparisons.
    while (k < last && t > keyTimes[k + 1])
        k++;
    while (k > 0 && t < keyTimes[k])
        k--;
    cachedKey = k;
    if (k == last)
    {
        CopyKey(last, n, out);
        return n;
    }

    const float t0 = keyTimes[k];
    const float t1 = keyTimes[k + 1];
    // Keys at the same time: the later one holds from that time on, rather than a division by zero.
    if (!(t1 > t0))
    {
        CopyKey(k + 1, n, out);
        return n;
    }
    // With keys at times 2 and 4 holding 10 and 20, time 3 gives f = 0.5 and a result of 15.
    const float f = (t - t0) / (t1 - t0);
    const float* a = keyValues.GetData() + k * componentCount;
    const float* b = a + componentCount;
    for (int i = 0; i < n; i++)
        out[i] = a[i] + f * (b[i] - a[i]);
    return n;
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
