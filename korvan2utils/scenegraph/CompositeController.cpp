// Components gathered from other controllers.
#include "korvan2utils/scenegraph/CompositeController.h"

#include "korvan2utils/scenegraph/Hold.h"

namespace Korvan
{
namespace Utils
{
namespace SceneGraph
{

// Builds a vector by picking one component from the source controller of each slot. SetSource
// fills the slots, held in two parallel arrays, and Evaluate runs each source into a scratch
// buffer and copies the chosen float out. Slots start with no source and component -1, either of
// which makes Evaluate yield 0.
CompositeController::CompositeController(int components) : componentCount(components < 0 ? 0 : components)
{
    sources.Reserve(componentCount);
    sourceComponents.Reserve(componentCount);
    for (int i = 0; i < componentCount; i++)
    {
        sources.AddEmpty();
        sourceComponents.Add(-1);
    }
}

CompositeController::~CompositeController() {}

void CompositeController::SetSource(int component, Controller* source, int sourceComponent)
{
    // A slot out of range is ignored without an error.
    if (component < 0 || component >= componentCount)
        return;
    Hold(sources[component], source);
    sourceComponents[component] = sourceComponent;
}

int CompositeController::Evaluate(State* state, int maxCount, float* out)
{
    int n = maxCount < componentCount ? maxCount : componentCount;
    if (n < 0)
        n = 0;
    float buffer[MaxSourceComponents];
    for (int i = 0; i < n; i++)
    {
        Controller* source = sources[i].Get();
        const int wanted = sourceComponents[i];
        out[i] = 0.0f;
        if (!source || wanted < 0 || wanted >= MaxSourceComponents)
            continue;
        // A larger source is cut to the buffer; a component it did not write reads 0.
        int count = source->GetComponentCount();
        if (count > MaxSourceComponents)
            count = MaxSourceComponents;
        // The source runs once per slot, so one feeding three slots is evaluated three times.
        // Sources write from component 0 on, so the leading part is requested to reach the wanted
        // one.
        const int written = source->Evaluate(state, count, buffer);
        if (wanted < written)
            out[i] = buffer[wanted];
    }
    return n;
}

} // namespace SceneGraph
} // namespace Utils
} // namespace Korvan
