// ChamferCylinders have no debug drawing.
#include "korvan2utils/shapes/ChamferCylinder.h"

#include "korvan/core/Exception.h"

namespace Korvan
{
namespace Utils
{
namespace Shapes
{

void ChamferCylinder::Draw(GeoStream*)
{
    throw Exception("ChamferCylinder::Draw() not implemented");
}

} // namespace Shapes
} // namespace Utils
} // namespace Korvan
