// The program-wide tables, built in this order before any ordinary static object of the program and
// destroyed in the reverse order at exit. Each owning table registers its destruction with the C runtime's
// exit list when it is built; a table destroys only itself, never what its entries point to.
#include "korvan/platform/StaticTables.h"

// Built ahead of the ordinary static objects of every other file, so that those may already use them.
#define KORVAN_STATIC_TABLE __attribute__((init_priority(200)))

namespace Korvan
{

namespace
{
const float A = 0.5257311f;
const float B = 0.8506508f;
} // namespace

LinearMap<HWND, Win32Window*> WindowRegistry KORVAN_STATIC_TABLE;
LinearMap<HWND, Input::Context*> InputContextRegistry KORVAN_STATIC_TABLE;
Array<Utils::GUI::Widget*> GlobalWidgets KORVAN_STATIC_TABLE;
HashMap<Graphics::Program*, Utils::ParameterSet*> ParameterSetCache KORVAN_STATIC_TABLE(6);
const Math::Vector3t<float> IcosahedronVertices[12] KORVAN_STATIC_TABLE = {
    {-A, 0, B}, {A, 0, B},   {-A, 0, -B}, {A, 0, -B}, {0, B, A},  {0, B, -A},
    {0, -B, A}, {0, -B, -A}, {B, A, 0},   {-B, A, 0}, {B, -A, 0}, {-B, -A, 0},
};
Array<Math::Vector2t<int>> LauncherResolutions KORVAN_STATIC_TABLE;
Array<Math::Vector2t<int>> LauncherAspectRatios KORVAN_STATIC_TABLE;

} // namespace Korvan
