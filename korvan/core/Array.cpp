// The array's failures, and its instantiations for the core's own element types: compiling every
// member here catches template errors before any user does.
#include "korvan/core/Array.h"

#include "korvan/core/String.h"

namespace Korvan
{

void ThrowArrayEmpty()
{
    throw Exception("The array doesn't contain any elements");
}

void ThrowArrayValueMissing()
{
    throw Exception("The Array doesn't contain the given value");
}

template class Array<bool>;
template class Array<char>;
template class Array<int>;
template class Array<unsigned int>;
template class Array<float>;
template class Array<double>;
template class Array<String>;
template class Array<Object*>;
template class Array<void*>;

} // namespace Korvan
