// 2D textures.
#include "compat/d3d9/Texture9.h"

namespace compat
{
// Turns a caller's rectangle into the box that storage.Lock takes, with right and bottom still
// exclusive and one slice from 0 to 1. A null rectangle passes and leaves the box as it was.
bool RectToBox(const RECT* rect, D3DBOX& box)
{
    if (!rect)
        return true;
    // Cast to UINT, -1 would become 4294967295.
    if (rect->left < 0 || rect->top < 0 || rect->right < 0 || rect->bottom < 0)
        return false;
    box = {static_cast<UINT>(rect->left),
           static_cast<UINT>(rect->top),
           static_cast<UINT>(rect->right),
           static_cast<UINT>(rect->bottom),
           0,
           1};
    return true;
}

HRESULT Texture9::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    D3DBOX box{};
    if (!locked || !RectToBox(rect, box))
        return D3DERR_INVALIDCALL;
    INT slice = 0;
    return storage.Lock(0, level, rect ? &box : nullptr, locked->Pitch, slice, locked->pBits, flags);
}
} // namespace compat
