// The program-wide tables that exist before the program's main code runs and are destroyed only at exit:
// the window-handle registries, the widget list, the parameter-set cache, the icosahedron and the
// launcher's lists.
#pragma once

#include "compat/win32/windows.h"
#include "korvan/core/Array.h"
#include "korvan/core/HashMap.h"
#include "korvan/core/LinearMap.h"
#include "korvan/math/Vector2t.h"
#include "korvan/math/Vector3t.h"

namespace Korvan
{
class Win32Window;
namespace Input
{
class Context;
}
namespace Graphics
{
class Program;
}
namespace Utils
{
struct ParameterSet;
namespace GUI
{
class Widget;
}
} // namespace Utils

// The window that owns each native handle; a destroyed window's entry keeps its key with a null value.
extern LinearMap<HWND, Win32Window*> WindowRegistry;
// The input context that receives each window's input messages.
extern LinearMap<HWND, Input::Context*> InputContextRegistry;
// Every GUI widget not yet collected, each holding the reference the list took.
extern Array<Utils::GUI::Widget*> GlobalWidgets;
// The render state's automatic parameter set of each program, made on the program's first use.
extern HashMap<Graphics::Program*, Utils::ParameterSet*> ParameterSetCache;
// The twelve vertices of the unit icosahedron.
extern const Math::Vector3t<float> IcosahedronVertices[12];
// The display sizes and physical aspect ratios that the launcher dialog offers.
extern Array<Math::Vector2t<int>> LauncherResolutions;
extern Array<Math::Vector2t<int>> LauncherAspectRatios;

} // namespace Korvan
