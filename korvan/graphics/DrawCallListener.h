// A hook called before every draw of a device, for tools.
#pragma once

namespace Korvan
{
namespace Graphics
{

class DrawCallListener
{
public:
    virtual ~DrawCallListener() {}
    virtual void OnDrawCall() = 0;
};

} // namespace Graphics
} // namespace Korvan
