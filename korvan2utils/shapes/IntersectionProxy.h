// The table of intersectors by pair of shape kinds. One program-wide table of the eight kinds is made by the
// first intersection test and lives until the program ends.
#pragma once

#include "korvan2utils/shapes/Intersector.h"

#include <vector>

namespace Korvan
{
namespace Utils
{
namespace Shapes
{

class IntersectionProxy
{
public:
    // Registers the sixteen intersectors of the system.
    explicit IntersectionProxy(int count);
    ~IntersectionProxy();

    IntersectionProxy(const IntersectionProxy&) = delete;
    IntersectionProxy& operator=(const IntersectionProxy&) = delete;

    // Stored at its pair of kinds, replacing an earlier one; the caller keeps ownership.
    void Register(Intersector* intersector);
    // Tries the pair in both orders; a pair without an intersector, or a kind outside the table, throws.
    bool Test(Shape* a, Shape* b);
    int GetCount() const { return count; }

    static IntersectionProxy* GetGlobal();
    static void SetGlobal(IntersectionProxy* proxy);

private:
    Intersector* Find(int first, int second) const;

    int count;
    std::vector<Intersector*> table;
    // The sixteen of the constructor.
    std::vector<Intersector*> owned;
};

} // namespace Shapes
} // namespace Utils
} // namespace Korvan
