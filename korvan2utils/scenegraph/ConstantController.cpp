// Constant values.
#include "korvan2utils/scenegraph/ConstantController.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

// Stores a fixed vector of floats, copied at construction, and hands back its leading part from
// Evaluate without looking at the state.
ConstantController::ConstantController(int count, const float* values)
{
    this->values.Reserve(count);
    for (int i = 0; i < count; i++)
        this->values.Add(values[i]);
}

ConstantController::ConstantController(float value)
{
    values.Add(value);
}

ConstantController::~ConstantController() {}

int ConstantController::Evaluate(State*, int maxCount, float* out)
{
    // A negative maxCount makes n negative: the loop writes nothing and the return value is
    // clamped to 0.
    int n = maxCount < values.GetCount() ? maxCount : values.GetCount();
    for (int i = 0; i < n; i++)
        out[i] = values[i];
    return n < 0 ? 0 : n;
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
