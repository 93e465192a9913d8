// The keys of one track within one block, sorted by time, and their evaluation at a time in qticks.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Object.h"
#include "korvan2utils/studio/Key.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

class Pattern : public Object
{
public:
    Pattern();
    virtual ~Pattern();

    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    // A new pattern with the same cursor and a copy of every key.
    Pattern* Clone() const;

    // Replaces the key of the same time, or adds the key and keeps the keys sorted.
    void SetKey(const Key& key);
    // Makes room for n keys at once, as the file reader does for a pattern whose key count it knows.
    void ReserveKeys(int n);
    bool GetKeyAt(int time, Key& out) const;
    // The nearest key strictly before or strictly after the time.
    bool GetKeyBefore(int time, Key& out) const;
    bool GetKeyAfter(int time, Key& out) const;
    // Every key with start <= time < start + length, in time order.
    void GetKeysInRange(int start, int length, Array<Key>& out) const;
    void RemoveKeysInRange(int start, int length);

    int GetKeyCount() const { return keys.GetCount(); }
    const Key& GetKey(int index) const { return keys[index]; }

    // The curve at t qticks from the block start; throws "Invalid InterpolationMode" inside a segment whose
    // first key has an unknown mode.
    float GetValue(double t);

private:
    // Where the last evaluation started: playing forward or backward steps from here.
    int cursor;
    Array<Key> keys;
};

} // namespace Studio
} // namespace Utils
} // namespace Korvan
