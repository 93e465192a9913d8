// A track of the sync data: the full dotted name of the probe it was made for. Tracks are told apart by
// identity; the sync data's track table owns them.
#pragma once

#include "korvan/core/String.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

class Track
{
public:
    explicit Track(String name) : name(name) {}

    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;

    String name;
};

} // namespace Studio
} // namespace Utils
} // namespace Korvan
