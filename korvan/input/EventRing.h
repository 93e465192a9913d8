// The fixed ring of events that the keyboard and the mouse queue their window-fed events in.
#pragma once

namespace Korvan
{
namespace Input
{

// Posting copies into storage inside the ring: no allocation and no lock. One slot stays free to tell a
// full ring from an empty one; when the ring is full a new event pushes out the oldest, so the events
// kept are always the latest ones in their order.
template <typename T> class EventRing
{
public:
    static const int Size = 65536;

    EventRing() : readIndex(0), writeIndex(0) {}

    void Post(const T& event)
    {
        records[writeIndex] = event;
        writeIndex = (writeIndex + 1) % Size;
        if (writeIndex == readIndex)
            readIndex = (readIndex + 1) % Size;
    }

    bool HasNext() const { return readIndex != writeIndex; }

    // Only when HasNext is true.
    T TakeNext()
    {
        T event = records[readIndex];
        readIndex = (readIndex + 1) % Size;
        return event;
    }

private:
    T records[Size];
    int readIndex;
    int writeIndex;
};

} // namespace Input
} // namespace Korvan
