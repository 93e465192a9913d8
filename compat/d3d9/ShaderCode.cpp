// Serialisation of compiled shader code into the DWORD stream that stands for Direct3D's shader tokens.
#include "compat/d3d9/ShaderCode.h"

#include <cstring>

namespace compat
{
namespace
{
// Writes a ShaderCode as a flat run of DWORDs and reads it back, so compiled shaders can travel
// through interfaces that take only a token pointer. Serialize frames the data with a start
// marker, a total size and an end marker; Parse checks that frame, then reads the fields in
// exactly the written order. Nothing in the stream names a field, so any change of layout must be
// made on both sides.
const DWORD kMagic = 0x4b534831; // "KSH1"
const DWORD kEnd = 0x4b534845;

class Writer
{
public:
    void U32(uint32_t v) { words.push_back(v); }
    void Str(const std::string& s)
    {
        U32(static_cast<uint32_t>(s.size()));
        size_t at = words.size();
        // Strings are a byte count followed by zero-padded words: 5 bytes take one count word and
        // two data words.
        words.resize(at + (s.size() + 3) / 4, 0);
        if (!s.empty())
            std::memcpy(&words[at], s.data(), s.size());
    }
    std::vector<DWORD> words;
};

class Reader
{
public:
    explicit Reader(const DWORD* p) : p(p) {}
    uint32_t U32() { return *p++; }
    bool Str(std::string& s)
    {
        uint32_t n = U32();
        // Lengths above 64 MiB are refused before anything is copied.
        if (n > (1u << 26))
            return false;
        s.assign(reinterpret_cast<const char*>(p), n);
        p += (n + 3) / 4;
        return true;
    }
    const DWORD* p;
};
} // namespace

std::vector<DWORD> ShaderCode::Serialize() const
{
    Writer w;
    w.U32(kMagic);
    w.U32(0); // total size in words, filled below
    w.U32(stage);
    w.Str(glsl);
    w.Str(blockName);
    w.U32(blockSize);
    w.U32(static_cast<uint32_t>(constants.size()));
    for (const ShaderConstant& c : constants)
    {
        w.Str(c.name);
        w.Str(c.glslName);
        // Parse lists these same members in this same order; swapping two on one side would
        // silently exchange their values.
        for (uint32_t v : {c.parameterClass, c.parameterType, c.rows, c.columns, c.elements, c.registerSet,
                           c.registerIndex, c.registerCount, c.offset, c.arrayStride, c.vectorStride,
                           c.vectorsPerElement, c.componentsPerVector, c.scalar})
            w.U32(v);
        w.U32(static_cast<uint32_t>(c.defaultValue.size()));
        for (uint32_t v : c.defaultValue)
            w.U32(v);
    }
    w.U32(kEnd);
    // The count includes both markers, so the end marker sits at index size - 1, where Parse looks
    // for it.
    w.words[1] = static_cast<DWORD>(w.words.size());
    return w.words;
}

bool ShaderCode::Parse(const DWORD* code, ShaderCode& out)
{
    if (!code || code[0] != kMagic || code[code[1] - 1] != kEnd)
        return false;
    Reader r(code + 2);
    // From here on out is overwritten, so after a false return it may hold part of a shader.
    out = ShaderCode();
    out.stage = r.U32() == Pixel ? Pixel : Vertex;
    if (!r.Str(out.glsl) || !r.Str(out.blockName))
        return false;
    out.blockSize = r.U32();
    uint32_t count = r.U32();
    for (uint32_t i = 0; i < count; ++i)
    {
        ShaderConstant c;
        if (!r.Str(c.name) || !r.Str(c.glslName))
            return false;
        for (uint32_t* v : {&c.parameterClass, &c.parameterType, &c.rows, &c.columns, &c.elements,
                            &c.registerSet, &c.registerIndex, &c.registerCount, &c.offset, &c.arrayStride,
                            &c.vectorStride, &c.vectorsPerElement, &c.componentsPerVector, &c.scalar})
            *v = r.U32();
        uint32_t defaults = r.U32();
        if (defaults > (1u << 16))
            return false;
        for (uint32_t k = 0; k < defaults; ++k)
            c.defaultValue.push_back(r.U32());
        out.constants.push_back(c);
    }
    // Reading must finish exactly on the end marker, which exposes most mismatches between writer
    // and reader.
    return r.U32() == kEnd;
}
} // namespace compat
