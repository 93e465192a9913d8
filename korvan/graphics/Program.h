// A linked set of shaders with the table of their named parameters.
#pragma once

#include "korvan/core/Object.h"
#include "korvan/core/String.h"
#include "korvan/graphics/Parameter.h"

namespace Korvan
{
namespace Graphics
{

class Program : public Object
{
public:
    // Receives every program as its destruction ends, so that a table keyed by a program's address can
    // drop the entry before another program is made at that address. One receiver; null removes it.
    typedef void (*DestroyHandler)(Program* program);
    static void SetDestroyHandler(DestroyHandler handler);

    Program() {}
    virtual ~Program();

    virtual int GetParameterCount() = 0;
    // The same parameter for the same name every time, also for a name no stage declares (it is then not
    // valid). The program owns its parameters.
    virtual Parameter* GetParameter(String name) = 0;
    virtual Parameter* GetParameter(int index) = 0;
};

} // namespace Graphics
} // namespace Korvan
