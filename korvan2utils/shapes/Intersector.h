// The overlap test of one ordered pair of shape kinds, registered in the intersection table.
#pragma once

namespace Korvan
{
namespace Utils
{
namespace Shapes
{

class Shape;

class Intersector
{
public:
    virtual ~Intersector() {}

    // The kinds it handles, in the order Test expects them.
    virtual void GetShapeTypes(int& first, int& second) = 0;
    // first and second are of the reported kinds.
    virtual bool Test(Shape* first, Shape* second) = 0;
};

} // namespace Shapes
} // namespace Utils
} // namespace Korvan
