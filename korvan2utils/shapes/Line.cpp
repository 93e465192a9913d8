// Lines have no debug drawing.
#include "korvan2utils/shapes/Line.h"

#include "korvan/core/Exception.h"

namespace Korvan
{
namespace Utils
{
namespace Shapes
{

void Line::Draw(GeoStream*)
{
    throw Exception("Line::Draw() not implemented");
}

} // namespace Shapes
} // namespace Utils
} // namespace Korvan
