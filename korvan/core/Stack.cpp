// Instantiations of the stack for the core's own element types.
#include "korvan/core/Stack.h"

#include "korvan/core/String.h"

namespace Korvan
{

template class Stack<int>;
template class Stack<float>;
template class Stack<double>;
template class Stack<String>;

} // namespace Korvan
