// The intersection table.
#include "korvan2utils/shapes/IntersectionProxy.h"

#include "korvan/core/Exception.h"
#include "korvan2utils/shapes/Intersectors.h"
#include "korvan2utils/shapes/Shape.h"

namespace Korvan
{
namespace Utils
{
namespace Shapes
{

namespace
{
// Picks the overlap test for two shapes from a square table indexed by their kinds. The
// constructor fills the table with intersectors it owns; Test looks up the pair, then the swapped
// pair, and passes the shapes in the order the entry expects. The program-wide pointer is null
// until SetGlobal and is only stored, never deleted here.
IntersectionProxy* global = nullptr;
}

IntersectionProxy::IntersectionProxy(int count) : count(count < 0 ? 0 : count)
{
    // Must come before the registrations, which write into it; a count of 8 gives 64 entries, null
    // where no intersector is set.
    table.assign(static_cast<size_t>(this->count) * static_cast<size_t>(this->count), nullptr);
    owned = {new Intersectors::BoxAlignedBoxAligned, new Intersectors::BoxAlignedChamferCylinder,
             new Intersectors::BoxAlignedFrustum,    new Intersectors::ChamferCylinderChamferCylinder,
             new Intersectors::LineBoxAligned,       new Intersectors::LinePlane,
             new Intersectors::LineSphere,           new Intersectors::PointBoxAligned,
             new Intersectors::PointChamferCylinder, new Intersectors::PointFrustum,
             new Intersectors::PointPlane,           new Intersectors::PointSphere,
             new Intersectors::SphereBoxAligned,     new Intersectors::SphereChamferCylinder,
             new Intersectors::SphereFrustum,        new Intersectors::SphereSphere};
    for (Intersector* intersector : owned)
        Register(intersector);
}

IntersectionProxy::~IntersectionProxy()
{
    // Deletes through owned, not the table, which may hold a caller's intersectors and may have
    // lost some of these to replacements.
    for (Intersector* intersector : owned)
        delete intersector;
}

void IntersectionProxy::Register(Intersector* intersector)
{
    int first = -1, second = -1;
    intersector->GetShapeTypes(first, second);
    // An intersector with a kind outside the table is ignored without an error.
    if (first < 0 || first >= count || second < 0 || second >= count)
        return;
    table[static_cast<size_t>(first * count + second)] = intersector;
}

Intersector* IntersectionProxy::Find(int first, int second) const
{
    if (first < 0 || first >= count || second < 0 || second >= count)
        return nullptr;
    return table[static_cast<size_t>(first * count + second)];
}

bool IntersectionProxy::Test(Shape* a, Shape* b)
{
    const int ka = a->GetShapeType();
    const int kb = b->GetShapeType();
    if (Intersector* intersector = Find(ka, kb))
        return intersector->Test(a, b);
    // A sphere and a point, in that order, have no built-in entry, so they are tested here as
    // point and sphere.
    if (Intersector* intersector = Find(kb, ka))
        return intersector->Test(b, a);
    throw Exception("IntersectionProxy does not support intersection-check between " + a->GetTypeName() +
                    " and " + b->GetTypeName() + ".");
}

IntersectionProxy* IntersectionProxy::GetGlobal()
{
    return global;
}

void IntersectionProxy::SetGlobal(IntersectionProxy* proxy)
{
    global = proxy;
}

} // namespace Shapes
} // namespace Utils
} // namespace Korvan
