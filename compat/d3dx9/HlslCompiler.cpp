// HLSL to GLSL through glslang (HLSL to SPIR-V) and SPIRV-Cross (SPIR-V to GLSL 3.30 and reflection).
#define ENABLE_HLSL 1
#include "compat/d3dx9/HlslCompiler.h"

#include "compat/d3dx9/GlobalDeclarations.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_glsl.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <set>

namespace compat
{
namespace
{
// Appends Direct3D's window conventions to every vertex shader: pixel centres on integer coordinates (a
// half-pixel shift of the current viewport) and row 0 at the top (a y flip; the device stores every
// surface with Direct3D's row order).
class GlslWriter : public spirv_cross::CompilerGLSL
{
public:
    explicit GlslWriter(std::vector<uint32_t> spirv) : CompilerGLSL(std::move(spirv)) {}

protected:
    // SPIRV-Cross calls this hook where the shader's position is final, so the statements added
    // here act on the finished gl_Position. The base class runs first; Compile switches its own
    // clip-space and y fix-ups off, which leaves the position to the two lines below.
    void emit_fixup() override
    {
        CompilerGLSL::emit_fixup();
        if (get_execution_model() == spv::ExecutionModelVertex)
        {
            // The shift is multiplied by w because the division by w comes later; that way it is
            // the same distance on screen at every depth. It is written for y pointing up, hence
            // the -1 for y, and so has to come before the flip. After the flip both components
            // point the way Direct3D's window coordinates grow.
            statement("gl_Position.xy += k_viewport.zw * vec2(1.0, -1.0) * gl_Position.w;");
            statement("gl_Position.y = -gl_Position.y;");
        }
    }
};

// Lets glslang's include callbacks read through the caller's ID3DXInclude. A result points
// straight at the buffer the handler returned, so that buffer stays open until glslang releases
// the result.
class Includer : public glslang::TShader::Includer
{
public:
    explicit Includer(ID3DXInclude* include) : include(include) {}

    // The including file's name and the depth are ignored. The handler gets the header name as
    // written and a null parent, so it has to resolve nested includes by itself.
    IncludeResult* includeLocal(const char* header, const char*, size_t) override
    {
        return Open(D3DXINC_LOCAL, header);
    }
    IncludeResult* includeSystem(const char* header, const char*, size_t) override
    {
        return Open(D3DXINC_SYSTEM, header);
    }
    // Takes null as well, since Open returns null for an include it could not read. Any other
    // result was made by Open after it had checked the handler, so include is not null below.
    void releaseInclude(IncludeResult* result) override
    {
        if (!result)
            return;
        // Close needs the data pointer held in the result, so it comes before the delete.
        include->Close(result->headerData);
        delete result;
    }

private:
    IncludeResult* Open(D3DXINCLUDE_TYPE type, const char* header)
    {
        // Without a handler every #include fails: null tells glslang that the header was not
        // found, and glslang writes the message.
        if (!include)
            return nullptr;
        LPCVOID data = nullptr;
        UINT bytes = 0;
        if (FAILED(include->Open(type, header, nullptr, &data, &bytes)) || !data)
            return nullptr;
        return new IncludeResult(header, static_cast<const char*>(data), bytes, nullptr);
    }

    // Borrowed from the request and may be null.
    ID3DXInclude* include;
};

// Compile calls this first. call_once makes threads that compile at the same time wait until
// glslang's process-wide tables are ready.
void StartGlslang()
{
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

// glslang writes "ERROR:"; callers look for "error" as Direct3D's compiler writes it.
std::string ToCompilerLog(std::string text)
{
    // Only the prefix with its colon and space is replaced, so "ERROR: source:3: x" becomes
    // "error: source:3: x" while the word inside a message stays. Compile relies on the lower-case
    // form when it checks whether a failed step has explained itself.
    for (const auto& [from, to] : {std::pair<const char*, const char*>{"ERROR: ", "error: "},
                                   std::pair<const char*, const char*>{"WARNING: ", "warning: "}})
    {
        size_t at = 0;
        std::string f = from;
        while ((at = text.find(f, at)) != std::string::npos)
        {
            text.replace(at, f.size(), to);
            at += std::strlen(to);
        }
    }
    return text;
}

// "TEXCOORD" or "texcoord3" as "TEXCOORD0" / "TEXCOORD3".
std::string NormalSemantic(std::string semantic)
{
    // Upper case comes first because the prefix tests below are case-sensitive. "SV_Target1" goes
    // through "SV_TARGET1" and "TARGET1" to "COLOR1", and "color" becomes "COLOR0".
    for (char& c : semantic)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (semantic.rfind("SV_", 0) == 0)
        semantic = semantic.substr(3);
    if (semantic == "TARGET" || semantic.rfind("TARGET", 0) == 0)
        semantic = "COLOR" + semantic.substr(6);
    // Looks at the last character alone, so "TEXCOORD12" stays as it is. The added 0 matters for
    // linking: a vertex output TEXCOORD and a pixel input TEXCOORD0 must get the same GLSL name.
    if (semantic.empty() || !std::isdigit(static_cast<unsigned char>(semantic.back())))
        semantic += "0";
    return semantic;
}

// The number after the prefix, or -1 when the semantic does not start with it: with "TEXCOORD",
// "TEXCOORD7" gives 7 and "NORMAL0" gives -1. Expects the upper-case form made by NormalSemantic.
int SemanticIndex(const std::string& semantic, const char* prefix)
{
    size_t n = std::strlen(prefix);
    if (semantic.compare(0, n, prefix) != 0)
        return -1;
    return std::atoi(semantic.c_str() + n);
}

// The text glslang reads ahead of the source. Compile gives it to the preprocessing pass alone:
// the output of that pass has the macros already replaced, so the second pass gets no preamble.
std::string Preamble(const HlslCompiler::Request& request)
{
    std::string p;
    if (request.rowMajor)
        p += "#pragma pack_matrix(row_major)\n";
    // POSITION is the clip-space output of the vertex stage (and, read by a pixel shader, the fragment
    // position); DEPTH is the pixel stage's depth output. VPOS and VFACE stay ordinary inputs here and
    // become the fragment position and facing in the GLSL.
    p += "#define POSITION SV_Position\n#define POSITION0 SV_Position\n";
    // Left out for the vertex stage, where DEPTH keeps its meaning as an ordinary semantic name.
    if (request.stage == ShaderCode::Pixel)
        p += "#define DEPTH SV_Depth\n#define DEPTH0 SV_Depth\n";
    for (const auto& [name, value] : request.macros)
        p += "#define " + name + " " + value + "\n";
    return p;
}

// Appends to the log, keeping earlier warnings, and returns false so that a caller can report and
// leave in one statement.
bool Fail(std::string& log, const std::string& message)
{
    log += "error: " + message + "\n";
    return false;
}

// "file:line: " of the first appearance of a name, or nothing when the source does not show it.
std::string At(const GlobalDeclarations& globals, const std::string& name)
{
    std::string where = globals.LocationOf(name);
    return where.empty() ? where : where + ": ";
}

// For a declaration that is already known. Null gives an empty prefix, so messages can be built
// the same way for globals without a declaration.
std::string At(const GlobalDeclarations::Declaration* d)
{
    return d ? d->location + ": " : std::string();
}

// Lays a structure of the constant block out by GL's std140 rules, members in their order, and returns its
// size. glslang packs structures as HLSL does (a float2 after a float shares its 16 bytes), which GLSL 3.30
// cannot express; the shader reads members by name, so only the offsets the device writes to change.
uint32_t LayOutStd140(GlslWriter& writer, uint32_t structType, uint32_t& alignment)
{
    // Each member's offset is rounded up to its alignment and written back as a decoration. For
    // float a, float2 b, float3 c, float d the offsets are 0, 8, 16 and 28, and the size is 32.
    const spirv_cross::SPIRType& type = writer.get_type(structType);
    uint32_t offset = 0;
    alignment = 16;
    for (uint32_t i = 0; i < type.member_types.size(); ++i)
    {
        const uint32_t memberType = type.member_types[i];
        const spirv_cross::SPIRType& member = writer.get_type(memberType);
        uint32_t align = 4, size = 4;
        // Tested before structures and matrices because an array of either is also measured by its
        // stride. A float4 array of 3 elements with stride 16 takes 48 bytes.
        if (!member.array.empty())
        {
            // Arrays keep their stride (a whole register per element, as in std140).
            align = 16;
            size = writer.type_struct_member_array_stride(type, i);
            for (uint32_t n : member.array)
                size *= n;
        }
        else if (member.basetype == spirv_cross::SPIRType::Struct)
        {
            uint32_t inner = 16;
            // The nested structure is laid out first because its new size decides where the next
            // member starts. Its members' offsets count from its own beginning; AddConstant adds
            // the outer offset later.
            size = LayOutStd140(writer, memberType, inner);
            align = inner;
        }
        else if (member.columns > 1)
        {
            // The size is the number of vectors in memory times their stride. An HLSL float4x3 is
            // 4 SPIR-V columns of 3 components: with a stride of 16 it takes 64 bytes, or 48 when
            // it is decorated row-major and stored as 3 vectors.
            const bool rowMajor = writer.has_member_decoration(structType, i, spv::DecorationRowMajor);
            align = 16;
            size = writer.type_struct_member_matrix_stride(type, i) *
                   (rowMajor ? member.vecsize : member.columns);
        }
        else
        {
            // The lower bound of 4 gives types narrower than 32 bits a whole word. A
            // three-component vector is aligned like one of four but takes 12 bytes, so a float
            // after a float3 goes into the same 16 bytes.
            const uint32_t bytes = std::max(4u, member.width / 8);
            size = bytes * member.vecsize;
            align = bytes * (member.vecsize == 3 ? 4 : member.vecsize);
        }
        // Rounds up to a multiple of align: offset 4 with alignment 8 gives (4 + 7) / 8 * 8 = 8.
        offset = (offset + align - 1) / align * align;
        writer.set_member_decoration(structType, i, spv::DecorationOffset, offset);
        offset += size;
    }
    // The size is padded to whole 16-byte units, so whatever follows a nested structure starts on
    // a new one.
    return (offset + alignment - 1) / alignment * alignment;
}

// The numeric constants of one global: a leaf, or a structure followed by its members (named
// "parent.member"), with registers counted from 0 within the global.
bool AddConstant(GlslWriter& writer, uint32_t structType, uint32_t member, uint32_t baseOffset,
                 const std::string& name, const std::string& where, std::vector<ShaderConstant>& out,
                 uint32_t& nextRegister, std::string& log)
{
    // Reads the offsets that LayOutStd140 wrote, so the layout must have been done before. Calls
    // itself for structures, appending entries depth first.
    const spirv_cross::SPIRType& parent = writer.get_type(structType);
    const uint32_t typeId = parent.member_types[member];
    const spirv_cross::SPIRType& type = writer.get_type(typeId);
    ShaderConstant c;
    c.name = name;
    // Offsets in the table count from the start of the block: a member at 16 in a structure at 32
    // gets 48.
    c.offset = baseOffset + writer.type_struct_member_offset(parent, member);
    c.registerSet = D3DXRS_FLOAT4;
    // Still relative to the global. Reflect adds the global's first register once Place has chosen
    // it.
    c.registerIndex = nextRegister;
    if (type.basetype == spirv_cross::SPIRType::Struct)
    {
        if (!type.array.empty())
            return Fail(log, where + "the constant '" + name +
                                 "' is an array of structures, which is not supported");
        // The structure itself holds no registers of its own; its members follow it in the table.
        c.parameterClass = D3DXPC_STRUCT;
        c.parameterType = D3DXPT_VOID;
        c.vectorsPerElement = 0;
        c.componentsPerVector = 0;
        c.vectorStride = 0;
        // Kept as an index because the members pushed below can make the vector reallocate, which
        // would leave a reference to the structure's entry dangling.
        const size_t at = out.size();
        out.push_back(c);
        for (uint32_t i = 0; i < type.member_types.size(); ++i)
            if (!AddConstant(writer, typeId, i, c.offset, name + "." + writer.get_member_name(typeId, i),
                             where, out, nextRegister, log))
                return false;
        // The members have advanced nextRegister by what they use, so the difference is the
        // structure's total: a float4 and a float4x4 make 1 + 4 = 5.
        out[at].registerCount = nextRegister - out[at].registerIndex;
        return true;
    }
    if (type.array.size() > 1)
        return Fail(log, where + "the constant '" + name +
                             "' is a multi-dimensional array, which is not supported");
    switch (type.basetype)
    {
    case spirv_cross::SPIRType::Float:
        c.parameterType = D3DXPT_FLOAT;
        c.scalar = ShaderConstant::Float;
        break;
    case spirv_cross::SPIRType::Int:
        c.parameterType = D3DXPT_INT;
        c.scalar = ShaderConstant::Int;
        break;
    // glslang stores an HLSL bool in a constant block as a uint, so the unsigned type is reported
    // as BOOL here.
    case spirv_cross::SPIRType::UInt:
    case spirv_cross::SPIRType::Boolean:
        c.parameterType = D3DXPT_BOOL;
        c.scalar = ShaderConstant::Bool;
        break;
    default:
        return Fail(log, where + "the constant '" + name + "' has a type this compiler does not support");
    }
    // Anything that is not an array counts as one element with stride 0, so the register and
    // default-value sums need no special case.
    c.elements = type.array.empty() ? 1 : type.array[0];
    c.arrayStride = type.array.empty() ? 0 : writer.type_struct_member_array_stride(parent, member);
    c.vectorStride = 16;
    // glslang keeps an HLSL RxC matrix as R SPIR-V vectors of C components; its memory vectors are
    // those (D3DX's "rows" packing) unless the member is decorated row-major in SPIR-V terms.
    if (type.columns > 1)
    {
        // Rows and columns are those of the HLSL type in both cases; only the split into registers
        // differs. A float4x3 is 4 registers of 3 components without the decoration and 3
        // registers of 4 with it.
        bool spirvRowMajor = writer.has_member_decoration(structType, member, spv::DecorationRowMajor);
        c.rows = type.columns;
        c.columns = type.vecsize;
        c.parameterClass = spirvRowMajor ? D3DXPC_MATRIX_COLUMNS : D3DXPC_MATRIX_ROWS;
        c.vectorsPerElement = spirvRowMajor ? c.columns : c.rows;
        c.componentsPerVector = spirvRowMajor ? c.rows : c.columns;
        c.vectorStride = writer.type_struct_member_matrix_stride(parent, member);
    }
    else
    {
        c.rows = 1;
        c.columns = type.vecsize;
        c.parameterClass = type.vecsize > 1 ? D3DXPC_VECTOR : D3DXPC_SCALAR;
        c.vectorsPerElement = 1;
        c.componentsPerVector = type.vecsize;
    }
    // Each element starts a new register however small it is: a float array of 5 takes 5
    // registers, a float4x4 array of 3 takes 12. Advancing nextRegister places the next member of
    // the same structure right behind.
    c.registerCount = c.elements * c.vectorsPerElement;
    nextRegister += c.registerCount;
    out.push_back(c);
    return true;
}

// The initialiser of a global as the default values of its constants [first, last), in the words
// Direct3D's tables hold (floats, INTs, BOOLs), in declaration order with matrices row by row.
bool SetDefaults(const GlobalDeclarations::Declaration& d, std::vector<ShaderConstant>& constants,
                 size_t first, size_t last, std::string& log)
{
    // The values come as one flat list without types. They are counted against the constants first
    // and then dealt out in order, so nothing is stored when the count is wrong.
    std::vector<double> values;
    std::string error;
    if (!GlobalDeclarations::Evaluate(d.initializer, values, error))
        return Fail(log, d.location + ": " + error + " (initialiser of '" + d.name + "')");
    size_t needed = 0;
    // Structure entries are skipped because their members are in the same range and would be
    // counted twice. Counts components, not registers: two float4x3 elements need 24 values.
    for (size_t i = first; i < last; ++i)
        if (constants[i].parameterClass != D3DXPC_STRUCT)
            needed += constants[i].elements * constants[i].rows * constants[i].columns;
    // Applies to a single constant that is neither an array nor a structure: float4 c = 1 becomes
    // 1, 1, 1, 1. An array of 3 floats with one value goes on to the check below and is refused.
    if (values.size() == 1 && last - first == 1 && constants[first].elements == 1)
        values.assign(needed, values[0]); // a scalar initialises every component
    if (values.size() != needed)
        return Fail(log, d.location + ": the initialiser of '" + d.name + "' has " +
                             std::to_string(values.size()) + " values where " + std::to_string(needed) +
                             " are needed");
    size_t at = 0;
    for (size_t i = first; i < last; ++i)
    {
        ShaderConstant& c = constants[i];
        if (c.parameterClass == D3DXPC_STRUCT)
            continue;
        for (size_t k = 0; k < c.elements * c.rows * c.columns; ++k)
        {
            // Values are taken in source order, row by row, whatever packing the matrix has in
            // registers.
            const double v = values[at++];
            uint32_t word = 0;
            // A float keeps its bit pattern, so 1.0 is stored as 0x3F800000. An INT drops its
            // fraction and -1 becomes 0xFFFFFFFF; a BOOL becomes 0 or 1.
            if (c.scalar == ShaderConstant::Float)
            {
                const float f = static_cast<float>(v);
                std::memcpy(&word, &f, 4);
            }
            else
                word = c.scalar == ShaderConstant::Int ? static_cast<uint32_t>(static_cast<int32_t>(v))
                                                       : v != 0.0;
            c.defaultValue.push_back(word);
        }
    }
    // A structure's default is its members' one after the other.
    for (size_t i = first; i < last; ++i)
        if (constants[i].parameterClass == D3DXPC_STRUCT)
            for (size_t k = i + 1; k < last; ++k)
                if (constants[k].name.rfind(constants[i].name + ".", 0) == 0 &&
                    constants[k].parameterClass != D3DXPC_STRUCT)
                    constants[i].defaultValue.insert(constants[i].defaultValue.end(),
                                                     constants[k].defaultValue.begin(),
                                                     constants[k].defaultValue.end());
    return true;
}

// Places globals of `registers` consecutive registers each: those bound with register(xN) first, where they
// ask (refusing overlaps), then the others in the lowest free registers. Returns the first register of
// each, or an empty list after a failure.
struct Placement
{
    // Points into the GlobalDeclarations object, which must outlive the placement. Null when no
    // declaration was found for the name; such a global is placed like an unbound one.
    const GlobalDeclarations::Declaration* declaration;
    std::string name;
    uint32_t registers;
};

// Success is the return value, and `first` runs parallel to globals. After a failure it may be
// partly filled and must not be used. Registers from 0 up to limit - 1 are handed out.
bool Place(const std::vector<Placement>& globals, char kind, uint32_t limit, const char* what,
           std::vector<uint32_t>& first, std::string& log)
{
    // For each register the index of the global that holds it, or -1 while it is free. The index
    // lets a message name the other global.
    std::vector<int> owner(limit, -1);
    first.assign(globals.size(), 0);
    auto fits = [&](uint32_t at, uint32_t n)
    {
        // Subtracts instead of computing at + n, which could wrap round for a huge index from the
        // source: 4294967295 + 2 would come out as 1 and seem to fit.
        if (at > limit || n > limit - at)
            return false;
        for (uint32_t r = at; r < at + n; ++r)
            if (owner[r] >= 0)
                return false;
        return true;
    };
    auto take = [&](size_t g, uint32_t at)
    {
        for (uint32_t r = at; r < at + globals[g].registers; ++r)
            owner[r] = static_cast<int>(g);
        first[g] = at;
    };
    // Were everything placed in one pass, an unbound global could take a register that a later one
    // asks for. With a unbound and then b bound to c0, b gets 0 and a gets 1.
    for (size_t g = 0; g < globals.size(); ++g)
    {
        const GlobalDeclarations::Declaration* d = globals[g].declaration;
        if (!d || !d->registerKind)
            continue;
        const std::string binding =
            "register(" + std::string(1, d->registerKind) + std::to_string(d->registerIndex) + ")";
        // Catches a register of the wrong set, such as s0 on a float4 or c0 on a sampler.
        if (d->registerKind != kind)
            return Fail(log,
                        d->location + ": " + binding + " cannot hold the " + what + " '" + d->name + "'");
        if (!fits(d->registerIndex, globals[g].registers))
        {
            // fits answers no for two different reasons, so the range is tested again to choose
            // the message.
            if (d->registerIndex >= limit || globals[g].registers > limit - d->registerIndex)
                return Fail(log, d->location + ": " + binding + " of '" + d->name +
                                     "' lies past the last register");
            return Fail(log, d->location + ": " + binding + " of '" + d->name +
                                 "' overlaps the registers of '" +
                                 globals[static_cast<size_t>(owner[d->registerIndex])].name + "'");
        }
        take(g, d->registerIndex);
    }
    for (size_t g = 0; g < globals.size(); ++g)
    {
        const GlobalDeclarations::Declaration* d = globals[g].declaration;
        if (d && d->registerKind)
            continue;
        // Takes the first gap that is long enough. With c2 bound, a float4x4 needs four registers
        // in a row and goes to c3, while a later float still gets c0. Reaching limit means that no
        // gap was found.
        uint32_t at = 0;
        while (at < limit && !fits(at, globals[g].registers))
            ++at;
        if (at >= limit)
            return Fail(log, At(d) + "too many " + std::string(what) + " registers are used ('" +
                                 globals[g].name + "' does not fit)");
        take(g, at);
    }
    return true;
}

// Checks the shader's interface, renames its variables and fills the constant table. It must run
// before the writer's compile, which prints the names and decorations set here, and it expects
// out.stage to be set.
bool Reflect(GlslWriter& writer, const GlobalDeclarations& globals, ShaderCode& out, std::string& log)
{
    const bool vertex = out.stage == ShaderCode::Vertex;
    spirv_cross::ShaderResources resources = writer.get_shader_resources();

    // Inputs and outputs are renamed and placed by semantic so that the two stages and the vertex
    // declarations meet: attributes at location n for TEXCOORDn, varyings matched by name.
    for (const spirv_cross::Resource& r : resources.stage_inputs)
    {
        // The string is present in the SPIR-V because Compile turns on
        // setEnvTargetHlslFunctionality1. The form written in the source is kept beside the
        // normalised one, since At looks it up in the source text.
        const std::string declared = writer.get_decoration_string(r.id, spv::DecorationUserSemantic);
        const std::string semantic = NormalSemantic(declared);
        const spirv_cross::SPIRType& type = writer.get_type(r.type_id);
        if (vertex)
        {
            writer.set_name(r.id, "a_" + semantic);
            // The index becomes the attribute location, so TEXCOORD3 is a_TEXCOORD3 at location 3.
            int index = SemanticIndex(semantic, "TEXCOORD");
            if (index < 0 || index > 15)
                return Fail(log, At(globals, declared) + "vertex input semantic '" + semantic +
                                     "' is not supported (use TEXCOORD0 to TEXCOORD15)");
            // Vertex elements reach the shader as floats, as Direct3D converts them.
            if (type.basetype != spirv_cross::SPIRType::Float)
                return Fail(log, At(globals, declared) + "vertex input '" + semantic +
                                     "' must have a float type (vertex elements arrive as floats)");
            writer.set_decoration(r.id, spv::DecorationLocation, static_cast<uint32_t>(index));
        }
        else if (semantic == "VPOS0" || semantic == "VFACE0")
        {
            // Not a varying: the input is left undeclared and its name stands for the GL built-in.
            if (type.basetype != spirv_cross::SPIRType::Float || type.columns != 1 || !type.array.empty() ||
                (semantic == "VFACE0" && type.vecsize != 1))
                return Fail(log, At(globals, declared) + "pixel input '" +
                                     semantic.substr(0, semantic.size() - 1) + "' has an unsupported type");
            std::string name = "v_" + semantic;
            writer.set_name(r.id, name);
            writer.set_remapped_variable_state(r.id, true);
            // gl_FragCoord is shifted onto Direct3D's pixel centres below, with every other use of it.
            static const char* const position[] = {"", "gl_FragCoord.x", "gl_FragCoord.xy",
                                                   "vec3(gl_FragCoord.xy, 0.0)",
                                                   "vec4(gl_FragCoord.xy, 0.0, 0.0)"};
            // Indexed by the number of components, 1 to 4; entry 0 only fills the gap. The
            // parentheses make a swizzle or operator after the macro apply to the whole value.
            std::string value = semantic == "VFACE0" ? "(gl_FrontFacing ? 1.0 : -1.0)"
                                                     : std::string("(") + position[type.vecsize] + ")";
            writer.add_header_line("#define " + name + " " + value);
        }
        else
        {
            // Each stage is compiled alone, so the locations glslang assigned need not agree
            // between the two. Without them GL links varyings by name, which is why both stages
            // use the prefix v_ and the normalised semantic.
            writer.set_name(r.id, "v_" + semantic);
            writer.unset_decoration(r.id, spv::DecorationLocation);
        }
    }
    for (const spirv_cross::Resource& r : resources.stage_outputs)
    {
        const std::string declared = writer.get_decoration_string(r.id, spv::DecorationUserSemantic);
        const std::string semantic = NormalSemantic(declared);
        if (vertex)
        {
            writer.set_name(r.id, "v_" + semantic);
            writer.unset_decoration(r.id, spv::DecorationLocation);
        }
        else
        {
            // Pixel colours go to locations 0 to 3. SV_Target2 arrives here as COLOR2 and becomes
            // output 2; the depth output is a built-in and is not in this list.
            int index = SemanticIndex(semantic, "COLOR");
            if (index < 0 || index > 3)
                return Fail(log, At(globals, declared) + "pixel output semantic '" + semantic +
                                     "' is not supported");
            writer.set_name(r.id, "o_" + semantic);
            writer.set_decoration(r.id, spv::DecorationLocation, static_cast<uint32_t>(index));
        }
    }
    if (vertex)
    {
        // Preamble turned POSITION into SV_Position, so it appears among the built-ins and not in
        // the loop above. It is required because emit_fixup reads and changes gl_Position in every
        // vertex shader.
        bool position = false;
        for (const spirv_cross::BuiltInResource& b : resources.builtin_outputs)
        {
            position = position || b.builtin == spv::BuiltInPosition;
            // GL ignores a shader's point size unless the device asks for it; the device takes the size from
            // D3DRS_POINTSIZE only.
            if (b.builtin == spv::BuiltInPointSize)
                return Fail(log, At(globals, "PSIZE") +
                                     "the vertex output PSIZE is not supported (set D3DRS_POINTSIZE)");
        }
        if (!position)
            return Fail(log, "the vertex shader does not write POSITION");
    }

    // Both stages end up in one GL program, where uniforms and blocks of the same name must match
    // in both. The tag keeps each stage's constants and samplers apart.
    const char* stageTag = vertex ? "V" : "P";
    // glslang gathers loose globals into one block, so a second block means that the source
    // declares a cbuffer.
    if (resources.uniform_buffers.size() > 1)
        return Fail(log, At(globals, "cbuffer") +
                             "more than one constant buffer is not supported; declare constants as globals");
    std::vector<Placement> placements;
    std::vector<size_t> starts; // the first constant of each global
    for (const spirv_cross::Resource& r : resources.uniform_buffers)
    {
        const spirv_cross::SPIRType& block = writer.get_type(r.base_type_id);
        std::set<uint32_t> used;
        // The members the shader really reads. The others get no table entry and no registers, but
        // they keep their room in the block because the layout covers every member.
        for (const spirv_cross::BufferRange& range : writer.get_active_buffer_ranges(r.id))
            used.insert(range.index);
        out.blockName = std::string("KGlobals") + stageTag;
        writer.set_name(r.base_type_id, out.blockName);
        writer.set_name(r.id, std::string("kg") + stageTag);
        // GLSL 3.30 without the 420pack extension has no binding qualifier, and GL has no
        // descriptor sets.
        writer.unset_decoration(r.id, spv::DecorationBinding);
        writer.unset_decoration(r.id, spv::DecorationDescriptorSet);
        uint32_t alignment = 16;
        // Must come before the size is taken and before AddConstant, since both read the offsets
        // written here.
        LayOutStd140(writer, r.base_type_id, alignment);
        size_t size = writer.get_declared_struct_size(block);
        out.blockSize = static_cast<uint32_t>((size + 15) / 16 * 16);
        for (uint32_t i = 0; i < block.member_types.size(); ++i)
        {
            if (!used.count(i))
                continue;
            const std::string name = writer.get_member_name(r.base_type_id, i);
            const GlobalDeclarations::Declaration* d = globals.Find(name);
            const std::string where = d ? At(d) : At(globals, name);
            uint32_t registers = 0;
            // Taken before AddConstant appends, so global g owns the entries from starts[g] up to
            // starts[g + 1].
            starts.push_back(out.constants.size());
            if (!AddConstant(writer, r.base_type_id, i, 0, name, where, out.constants, registers, log))
                return false;
            placements.push_back({d, name, registers});
            if (d && !d->initializer.empty() &&
                !SetDefaults(*d, out.constants, starts.back(), out.constants.size(), log))
                return false;
        }
    }
    std::vector<uint32_t> first;
    if (!Place(placements, 'c', vertex ? 256u : 224u, "constant", first, log))
        return false;
    // An end mark that gives the last global an upper bound in the loop below.
    starts.push_back(out.constants.size());
    // Turns registers counted within a global into real ones: a structure placed at c10 has its
    // first two float4 members at 10 and 11, and its own entry at 10 as well.
    for (size_t g = 0; g < placements.size(); ++g)
        for (size_t i = starts[g]; i < starts[g + 1]; ++i)
            out.constants[i].registerIndex += first[g];

    // Samplers have a register set of their own, so they are placed apart from the constants and
    // start again at 0.
    placements.clear();
    const size_t firstSampler = out.constants.size();
    for (const spirv_cross::Resource& r : resources.sampled_images)
    {
        const spirv_cross::SPIRType& type = writer.get_type(r.type_id);
        ShaderConstant c;
        // Read before the rename: the source name serves for the lookup in globals and for the
        // table, the prefixed one is what the GLSL declares.
        c.name = writer.get_name(r.id);
        c.glslName = std::string("ks") + stageTag + "_" + c.name;
        writer.set_name(r.id, c.glslName);
        writer.unset_decoration(r.id, spv::DecorationBinding);
        writer.unset_decoration(r.id, spv::DecorationDescriptorSet);
        const GlobalDeclarations::Declaration* d = globals.Find(c.name);
        switch (type.image.dim)
        {
        case spv::Dim1D:
            c.parameterType = D3DXPT_SAMPLER1D;
            break;
        case spv::Dim2D:
            c.parameterType = D3DXPT_SAMPLER2D;
            break;
        case spv::Dim3D:
            c.parameterType = D3DXPT_SAMPLER3D;
            break;
        case spv::DimCube:
            c.parameterType = D3DXPT_SAMPLERCUBE;
            break;
        default:
            return Fail(log, (d ? At(d) : At(globals, c.name)) + "sampler '" + c.name +
                                 "' has an unsupported type");
        }
        if (type.array.size() > 1)
            return Fail(log, At(d) + "sampler '" + c.name +
                                 "' is a multi-dimensional array, which is not supported");
        c.parameterClass = D3DXPC_OBJECT;
        c.elements = type.array.empty() ? 1 : type.array[0];
        c.registerSet = D3DXRS_SAMPLER;
        c.registerCount = c.elements;
        out.constants.push_back(c);
        placements.push_back({d, c.name, c.elements});
    }
    // Texture and sampler objects declared apart are not in sampled_images, so the loop above does
    // not see them. They are refused here instead of being left without a table entry.
    if (!resources.separate_images.empty() || !resources.separate_samplers.empty())
    {
        const std::string name = !resources.separate_images.empty() ? resources.separate_images[0].name
                                                                    : resources.separate_samplers[0].name;
        return Fail(
            log, At(globals, name) + "'" + name +
                     "': separate texture and sampler objects are not supported (use sampler2D and tex2D)");
    }
    if (!Place(placements, 's', vertex ? 4u : 16u, "sampler", first, log))
        return false;
    // The loop above added exactly one constant and one placement for each sampler, so the same
    // index serves both lists.
    for (size_t g = 0; g < placements.size(); ++g)
        out.constants[firstSampler + g].registerIndex = first[g];
    return true;
}
} // namespace

// Runs glslang twice, first to preprocess and then to parse the text that GlobalDeclarations has
// read and blanked. The linked result goes through SPIR-V to GlslWriter, where Reflect fills the
// table before the GLSL is printed. On false the log holds an error line and out must not be used,
// since it may be partly filled.
bool HlslCompiler::Compile(const Request& request, ShaderCode& out, std::string& log)
{
    StartGlslang();
    const EShLanguage language = request.stage == ShaderCode::Vertex ? EShLangVertex : EShLangFragment;
    const EShMessages messages =
        static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl |
                                 EShMsgHlslDX9Compatible | EShMsgHlslLegalization);
    const char* fileName = "source";
    // Shared by both passes so that they agree on entry point, language and target.
    auto setUp = [&](glslang::TShader& shader)
    {
        shader.setEntryPoint(request.entry.c_str());
        shader.setSourceEntryPoint(request.entry.c_str());
        shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientVulkan, 100);
        shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
        shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    };

    // The source is preprocessed first, so that the declarations glslang misreads (register bindings,
    // sampler_state blocks, initialisers) are read here with the macros and includes applied.
    std::string preamble = Preamble(request);
    std::string text;
    {
        glslang::TShader preprocessor(language);
        const char* source = request.source.c_str();
        const int length = static_cast<int>(request.source.size());
        preprocessor.setStringsWithLengthsAndNames(&source, &length, &fileName, 1);
        preprocessor.setPreamble(preamble.c_str());
        setUp(preprocessor);
        Includer includer(request.include);
        bool ok = preprocessor.preprocess(GetDefaultResources(), 100, ENoProfile, false, false, messages,
                                          &text, includer);
        // Replaces whatever the caller's log held; the later steps append to it.
        log = ToCompilerLog(preprocessor.getInfoLog());
        if (!ok)
        {
            // Callers search the log for "error", so a failure that glslang left unexplained gets
            // a line of its own.
            if (log.find("error") == std::string::npos)
                log += "error: preprocessing failed\n";
            return false;
        }
    }
    GlobalDeclarations globals;
    std::string error;
    // Changes text in place, so the pointer and length for the second pass are taken after it.
    // Because lines stay where they were, positions in glslang's later messages still fit.
    if (!globals.Read(text, fileName, request.stage, error))
        return Fail(log, error);

    glslang::TShader shader(language);
    const char* preprocessed = text.c_str();
    const int length = static_cast<int>(text.size());
    shader.setStringsWithLengthsAndNames(&preprocessed, &length, &fileName, 1);
    setUp(shader);
    // Makes glslang write the semantics into the SPIR-V as strings, which Reflect reads to name
    // and place inputs and outputs.
    shader.setEnvTargetHlslFunctionality1();
    // Vulkan rules ask for locations and bindings that Direct3D 9 sources do not give. The
    // automatic ones only carry the shader through glslang; Reflect replaces or removes them.
    shader.setAutoMapLocations(true);
    shader.setAutoMapBindings(true);
    shader.setHlslIoMapping(true);
    Includer includer(request.include);
    bool parsed = shader.parse(GetDefaultResources(), 100, false, messages, includer);
    log += ToCompilerLog(shader.getInfoLog());
    if (!parsed)
    {
        if (log.find("error") == std::string::npos)
            log += "error: compilation failed\n";
        return false;
    }
    glslang::TProgram program;
    // The program keeps a pointer to the shader. The shader is declared earlier and so is
    // destroyed after it.
    program.addShader(&shader);
    if (!program.link(messages) || !program.mapIO())
    {
        log += ToCompilerLog(program.getInfoLog());
        return Fail(log, "the entry point '" + request.entry + "' could not be linked");
    }
    std::vector<uint32_t> spirv;
    glslang::SpvOptions options;
    // glslang runs its legalisation passes for HLSL as part of the optimiser, so it stays enabled.
    options.disableOptimizer = false;
    options.validate = false;
    spv::SpvBuildLogger logger;
    glslang::GlslangToSpv(*program.getIntermediate(language), spirv, &logger, &options);
    if (spirv.empty())
        return Fail(log, "no code was produced");

    // Clears what an earlier compile left in out. The stage is set at once because Reflect takes
    // it from there.
    out = ShaderCode();
    out.stage = request.stage;
    // SPIRV-Cross reports what it cannot translate by throwing; the handler turns that into an
    // ordinary log line and a false result.
    try
    {
        GlslWriter writer(std::move(spirv));
        spirv_cross::CompilerGLSL::Options glsl;
        glsl.version = 330;
        glsl.es = false;
        glsl.enable_420pack_extension = false;
        // Leaves depth as the shader wrote it and the y flip to GlslWriter. Turning flip_vert_y on
        // as well would flip the image twice.
        glsl.vertex.fixup_clipspace = false;
        glsl.vertex.flip_vert_y = false;
        writer.set_common_options(glsl);
        if (!Reflect(writer, globals, out, log))
            return false;
        // Declares the k_viewport that emit_fixup's statements read. Pixel shaders get no such
        // statements and need no block.
        if (request.stage == ShaderCode::Vertex)
            writer.add_header_line("layout(std140) uniform KDriver { vec4 k_viewport; };");
        out.glsl = writer.compile();
    }
    catch (const std::exception& e)
    {
        return Fail(log, e.what());
    }
    if (request.stage == ShaderCode::Pixel)
    {
        // A pixel shader reads the position as Direct3D does: pixel centres at integer coordinates.
        const std::string from = "gl_FragCoord";
        const std::string to = "(gl_FragCoord - vec4(0.5, 0.5, 0.0, 0.0))";
        size_t at = 0;
        // Works on the finished text, so the VPOS macros from Reflect are shifted too. GL's pixel
        // centre (10.5, 3.5) becomes (10, 3), with z and w unchanged. The replacement contains the
        // searched name itself, so the search must go on behind it or it would not end.
        while ((at = out.glsl.find(from, at)) != std::string::npos)
        {
            out.glsl.replace(at, from.size(), to);
            at += to.size();
        }
    }
    return true;
}
} // namespace compat
