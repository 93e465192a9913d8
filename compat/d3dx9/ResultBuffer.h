// A block of bytes handed out by the shader services: compiled code or compiler messages.
#pragma once

#include "compat/d3dx9/d3dx9.h"

#include <vector>

namespace compat
{
class ResultBuffer : public ID3DXBuffer
{
public:
    explicit ResultBuffer(size_t bytes);
    ResultBuffer(const void* data, size_t bytes);

    ULONG AddRef() override { return ++references; }
    ULONG Release() override;
    LPVOID GetBufferPointer() override { return bytes.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(size); }

private:
    // Kept in DWORDs so that the code can be read as DWORD tokens.
    std::vector<DWORD> bytes;
    size_t size;
    ULONG references = 1;
};
} // namespace compat
