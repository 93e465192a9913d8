// Kind names and the entry to the intersection table.
#include "korvan2utils/shapes/Shape.h"

#include "korvan2utils/shapes/IntersectionProxy.h"

namespace Korvan
{
namespace Utils
{
namespace Shapes
{

bool Shape::Intersects(Shape* other)
{
    IntersectionProxy* proxy = IntersectionProxy::GetGlobal();
    // The first test made makes the table and registers it, so later tests find it through
    // GetGlobal.
    if (!proxy)
    {
        proxy = new IntersectionProxy(8);
        IntersectionProxy::SetGlobal(proxy);
    }
    return proxy->Test(this, other);
}

String Shape::GetTypeName()
{
    return GetTypeName(GetShapeType());
}

String Shape::GetTypeName(int kind)
{
    // Indexed by ShapeType, so the order must follow the enum: kind 4 gives "Sphere". A new kind
    // needs its name here and a higher limit in the check below.
    static const char* const names[] = {"Point",  "Line",       "Plane",           "Triangle",
                                        "Sphere", "BoxAligned", "ChamferCylinder", "Frustum"};
    if (kind < 0 || kind > 7)
        return "Unknown shape";
    return names[kind];
}

} // namespace Shapes
} // namespace Utils
} // namespace Korvan
