// Reference counting of engine objects.
#include "korvan/core/Object.h"

namespace Korvan
{

Object::~Object() {}

void Object::AddRef()
{
    ++referenceCount;
}

void Object::Release()
{
    if (--referenceCount == 0)
        delete this;
}

} // namespace Korvan
