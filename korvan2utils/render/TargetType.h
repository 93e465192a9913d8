// The kinds of target an effect is applied to, as bit values so that a set of kinds fits in one int.
#pragma once

namespace Korvan
{
namespace Utils
{

enum TargetType : int
{
    TargetDrawable = 1,
    TargetPlayable = 2,
    TargetLight = 4,
    TargetCamera = 8,
    TargetSolid = 16
};

} // namespace Utils
} // namespace Korvan
