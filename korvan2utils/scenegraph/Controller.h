// The source of every animated value the scene graph reads: asked for a small vector of floats each time a
// node is traversed, with the render state, so that animated controllers can read the current time.
#pragma once

#include "korvan/core/Object.h"

namespace Korvan
{
namespace Utils
{

class State;

namespace SceneGraph
{

class Controller : public Object
{
public:
    Controller() {}
    virtual ~Controller() {}

    virtual int GetTypeId() = 0;
    virtual int GetComponentCount() = 0;
    // Writes the first min(maxCount, component count) components into out and returns that number.
    virtual int Evaluate(State* state, int maxCount, float* out) = 0;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
