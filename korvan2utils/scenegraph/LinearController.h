// A key-frame curve: keys of one value per component, linearly interpolated at the time on top of the
// render state and held constant before the first and after the last key.
#pragma once

#include "korvan/core/Array.h"
#include "korvan2utils/scenegraph/Controller.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

class LinearController : public Controller
{
public:
    LinearController(int components, const float* defaults);
    virtual ~LinearController();

    // Appended at the end: callers add keys in ascending time. Components from count on take the defaults.
    void AddKey(float time, int count, const float* values);
    void Reserve(int keyCount);
    int GetKeyCount() const { return keyTimes.GetCount(); }

    int GetTypeId() override { return 0x10002; }
    int GetComponentCount() override { return componentCount; }
    int Evaluate(State* state, int maxCount, float* out) override;

private:
    void CopyKey(int key, int n, float* out) const;

    int componentCount;
    // Where the last search ended; steadily advancing time starts the next one there.
    int cachedKey;
    Array<float> defaults;
    Array<float> keyTimes;
    Array<float> keyValues;
};

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
