// The instantiations of the four-component vector that the engine uses.
#include "korvan/math/Vector4t.h"

namespace Korvan
{
namespace Math
{

template class Vector4t<float>;
template class Vector4t<short>;
template class Vector4t<unsigned char>;

} // namespace Math
} // namespace Korvan
