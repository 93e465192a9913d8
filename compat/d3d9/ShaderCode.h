// The compiled form of one shader stage as the compiler hands it to the device: GLSL text and the table of
// the constants and samplers it uses, with their registers and their place in the stage's uniform block.
#pragma once

#include "compat/win32/windef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace compat
{
struct ShaderConstant
{
    enum Scalar : uint32_t
    {
        Float,
        Int,
        Bool
    };

    std::string name;
    uint32_t parameterClass = 0; // D3DXPARAMETER_CLASS
    uint32_t parameterType = 0;  // D3DXPARAMETER_TYPE
    uint32_t rows = 1;
    uint32_t columns = 1;
    uint32_t elements = 1; // 1 for a non-array
    uint32_t registerSet = 0;
    uint32_t registerIndex = 0;
    uint32_t registerCount = 0; // registers of the whole array
    // Where the values sit in the stage's uniform block (numeric constants) or the GLSL name (samplers).
    uint32_t offset = 0;
    uint32_t arrayStride = 0;
    uint32_t vectorStride = 0;      // bytes between the register-sized vectors of one element
    uint32_t vectorsPerElement = 1; // registers per element
    uint32_t componentsPerVector = 1;
    uint32_t scalar = Float;
    std::string glslName;
    // The initialiser's values as the constant table hands them out (floats, INTs or BOOLs, matrices row by
    // row), empty without one. A structure (D3DXPC_STRUCT) holds no registers itself (vectorsPerElement 0):
    // its members follow it, named "structure.member".
    std::vector<uint32_t> defaultValue;
};

struct ShaderCode
{
    enum Stage : uint32_t
    {
        Vertex,
        Pixel
    };

    Stage stage = Vertex;
    std::string glsl;
    std::string blockName; // the stage's uniform block, empty when the stage has no constants
    uint32_t blockSize = 0;
    std::vector<ShaderConstant> constants; // numeric constants first, then samplers, as the table lists them

    std::vector<DWORD> Serialize() const;
    // Reads what Serialize wrote; false for anything else.
    static bool Parse(const DWORD* code, ShaderCode& out);
};
} // namespace compat
