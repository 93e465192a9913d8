// Key editing and evaluation of a pattern.
#include "korvan2utils/studio/Pattern.h"

#include "korvan/core/Exception.h"

#include <cmath>
#include <cstdint>

namespace Korvan
{
namespace Utils
{
namespace Studio
{

namespace
{

// Range ends are added in 64 bits, so a range reaching past the int range is still a range.
bool InRange(int time, int start, int length)
{
    return time >= start && (int64_t)time < (int64_t)start + length;
}

} // namespace

Pattern::Pattern() : cursor(0) {}

Pattern::~Pattern() {}

Pattern* Pattern::Clone() const
{
    Pattern* clone = new Pattern();
    clone->cursor = cursor;
    clone->keys.Reserve(keys.GetCount());
    for (int i = 0; i < keys.GetCount(); ++i)
        clone->keys.Add(keys[i]);
    return clone;
}

void Pattern::SetKey(const Key& given)
{
    // A copy: the key may be one of this pattern's own.
    const Key key = given;
    // The keys are sorted with one per time: the first key not earlier than the new one is the one it
    // replaces or the place it goes, which gives the keys that appending and sorting would give. Keys
    // that come in ascending time, as the file has them, go at the end without moving any other.
    int first = 0;
    int end = keys.GetCount();
    while (first < end)
    {
        const int middle = first + (end - first) / 2;
        if (keys[middle].time < key.time)
            first = middle + 1;
        else
            end = middle;
    }
    if (first < keys.GetCount() && keys[first].time == key.time)
    {
        keys[first] = key;
        return;
    }
    keys.Add(key);
    for (int i = keys.GetCount() - 1; i > first; --i)
        keys[i] = keys[i - 1];
    keys[first] = key;
}

void Pattern::ReserveKeys(int n)
{
    keys.Reserve(n);
}

bool Pattern::GetKeyAt(int time, Key& out) const
{
    for (int i = 0; i < keys.GetCount(); ++i)
    {
        if (keys[i].time > time)
            return false;
        if (keys[i].time == time)
        {
            out = keys[i];
            return true;
        }
    }
    return false;
}

bool Pattern::GetKeyBefore(int time, Key& out) const
{
    bool found = false;
    for (int i = 0; i < keys.GetCount() && keys[i].time < time; ++i)
    {
        out = keys[i];
        found = true;
    }
    return found;
}

bool Pattern::GetKeyAfter(int time, Key& out) const
{
    for (int i = 0; i < keys.GetCount(); ++i)
    {
        if (keys[i].time > time)
        {
            out = keys[i];
            return true;
        }
    }
    return false;
}

void Pattern::GetKeysInRange(int start, int length, Array<Key>& out) const
{
    for (int i = 0; i < keys.GetCount(); ++i)
        if (InRange(keys[i].time, start, length))
            out.Add(keys[i]);
}

void Pattern::RemoveKeysInRange(int start, int length)
{
    for (int i = keys.GetCount() - 1; i >= 0; --i)
        if (InRange(keys[i].time, start, length))
            keys.RemoveAt(i);
    if (cursor >= keys.GetCount())
        cursor = keys.GetCount() > 0 ? keys.GetCount() - 1 : 0;
}

float Pattern::GetValue(double t)
{
    int count = keys.GetCount();
    if (count == 0)
        return 0.0f;
    int last = count - 1;
    if (cursor > last)
        cursor = last;
    while (cursor > 0 && keys[cursor].time > t)
        --cursor;
    while (cursor < last && keys[cursor + 1].time < t)
        ++cursor;

    if (cursor == last)
    {
        // Only a single key can lie after t here.
        if (t < keys[last].time)
            return keys[0].leftValue;
        return keys[last].rightValue;
    }

    const Key& a = keys[cursor];
    const Key& b = keys[cursor + 1];
    float f = (float)((t - a.time) / ((double)b.time - a.time));
    switch (a.interpolation)
    {
    case InterpolationModeHold:
        return a.rightValue;
    case InterpolationModeLinear:
        return a.rightValue + (b.leftValue - a.rightValue) * f;
    case InterpolationModeCosine:
    {
        float w = 0.5f - 0.5f * std::cos((float)(f * M_PI));
        return a.rightValue + (b.leftValue - a.rightValue) * w;
    }
    default:
        throw Exception("Invalid InterpolationMode");
    }
}

} // namespace Studio
} // namespace Utils
} // namespace Korvan
