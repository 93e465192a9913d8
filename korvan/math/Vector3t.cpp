// The instantiation of the three-component vector that the engine uses.
#include "korvan/math/Vector3t.h"

namespace Korvan
{
namespace Math
{

template class Vector3t<float>;

} // namespace Math
} // namespace Korvan
