// The text form of a widget position or size in the layout file: "(x, y)".
#pragma once

#include "korvan/core/String.h"
#include "korvan/math/Vector2t.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

inline String FormatVector2(Math::Vector2t<int> v)
{
    return String::Format("(%d, %d)", v.x, v.y);
}

} // namespace Studio
} // namespace Utils
} // namespace Korvan
