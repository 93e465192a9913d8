// Which channel of a scalar material map carries the value.
#pragma once

namespace Korvan
{
namespace Utils
{

enum TextureComponent : int
{
    ComponentNone = 0,
    ComponentRed = 1,
    ComponentGreen = 2,
    ComponentBlue = 3,
    ComponentAlpha = 4
};

} // namespace Utils
} // namespace Korvan
