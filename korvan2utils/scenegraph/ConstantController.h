// A controller that gives the same values whatever the state.
#pragma once

#include "korvan/core/Array.h"
#include "korvan2utils/scenegraph/Controller.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class ConstantController : public Controller
{
public:
    ConstantController(int count, const float* values);
    explicit ConstantController(float value);
    virtual ~ConstantController();

    int GetTypeId() override { return 0x10001; }
    int GetComponentCount() override { return values.GetCount(); }
    int Evaluate(State* state, int maxCount, float* out) override;

private:
    Array<float> values;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
