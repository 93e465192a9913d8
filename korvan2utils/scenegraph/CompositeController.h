// A controller whose components are components of other controllers, one source per component.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/scenegraph/Controller.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class CompositeController : public Controller
{
public:
    // Sources evaluate into a buffer of this many floats; components past it are not produced.
    static const int MaxSourceComponents = 256;

    explicit CompositeController(int components);
    virtual ~CompositeController();

    // component lies in [0, components); a null source leaves the component unset (it reads 0).
    void SetSource(int component, Controller* source, int sourceComponent);

    int GetTypeId() override { return 0x20001; }
    int GetComponentCount() override { return componentCount; }
    int Evaluate(State* state, int maxCount, float* out) override;

private:
    Array<Managed<Controller>> sources;
    Array<int> sourceComponents;
    int componentCount;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
