// Cube textures.
#include "compat/d3d9/CubeTexture9.h"

#include "compat/d3d9/Texture9.h"

namespace compat
{
HRESULT CubeTexture9::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                               DWORD flags)
{
    D3DBOX box{};
    // The cast turns a negative face into a large number, so one comparison covers both ends.
    if (!locked || static_cast<UINT>(face) > 5 || !RectToBox(rect, box))
        return D3DERR_INVALIDCALL;
    INT slice = 0;
    // A null rectangle locks the whole level, and the slice pitch is dropped.
    return storage.Lock(face, level, rect ? &box : nullptr, locked->Pitch, slice, locked->pBits, flags);
}
} // namespace compat
