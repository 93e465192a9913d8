// A rasterizer descriptor already converted to the Direct3D 9 render-state values it sets.
#pragma once

#include "compat/d3d9/d3d9.h"
#include "korvan/graphics/RasterizerState.h"
#include "korvan/graphics/RasterizerStateDescriptor.h"

namespace Korvan
{
namespace Graphics
{

class D3D9RasterizerState : public RasterizerState
{
public:
    explicit D3D9RasterizerState(const RasterizerStateDescriptor& descriptor);
    virtual ~D3D9RasterizerState() {}

    void Apply(IDirect3DDevice9* device) const;

    float pointSize;
    // Carried but not applied.
    float secondSize;
    DWORD cullMode;
    bool scissorTest;
};

} // namespace Graphics
} // namespace Korvan
