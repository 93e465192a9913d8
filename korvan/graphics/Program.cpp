// The program base: tells the registered receiver about every program that goes.
#include "korvan/graphics/Program.h"

namespace Korvan
{
namespace Graphics
{

namespace
{
// Constant-initialised, so a receiver may be set from any static initialiser.
Program::DestroyHandler destroyHandler = nullptr;
} // namespace

void Program::SetDestroyHandler(DestroyHandler handler)
{
    destroyHandler = handler;
}

Program::~Program()
{
    if (destroyHandler != nullptr)
        destroyHandler(this);
}

} // namespace Graphics
} // namespace Korvan
