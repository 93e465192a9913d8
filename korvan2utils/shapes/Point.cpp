// Points have no debug drawing.
#include "korvan2utils/shapes/Point.h"

#include "korvan/core/Exception.h"

namespace Korvan
{
namespace Utils
{
namespace Shapes
{

void Point::Draw(GeoStream*)
{
    throw Exception("Point::Draw() not implemented");
}

} // namespace Shapes
} // namespace Utils
} // namespace Korvan
