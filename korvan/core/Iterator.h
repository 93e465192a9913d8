// Iterator: the forward iterator every map hands out over its entries.
#pragma once

#include "korvan/core/Object.h"

namespace Korvan
{

// A new iterator stands before the first element: call MoveNext, and read GetCurrent only after it
// returned true.
template <typename T> class Iterator : public Object
{
public:
    virtual ~Iterator() {}
    virtual T GetCurrent() = 0;
    virtual bool MoveNext() = 0;
};

} // namespace Korvan
