// The instantiations of the two-component vector that the engine uses.
#include "korvan/math/Vector2t.h"

namespace Korvan
{
namespace Math
{

template class Vector2t<int>;
template class Vector2t<float>;
template class Vector2t<short>;

} // namespace Math
} // namespace Korvan
