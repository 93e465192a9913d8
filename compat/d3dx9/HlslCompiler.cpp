// HLSL to GLSL through glslang (HLSL to SPIR-V) and SPIRV-Cross (SPIR-V to GLSL 3.30 and reflection).
#define ENABLE_HLSL 1
#include "compat/d3dx9/HlslCompiler.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_glsl.hpp>

#include <algorithm>
#include <cctype>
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
    void emit_fixup() override
    {
        CompilerGLSL::emit_fixup();
        if (get_execution_model() == spv::ExecutionModelVertex)
        {
            statement("gl_Position.xy += k_viewport.zw * vec2(1.0, -1.0) * gl_Position.w;");
            statement("gl_Position.y = -gl_Position.y;");
        }
    }
};

class Includer : public glslang::TShader::Includer
{
public:
    explicit Includer(ID3DXInclude* include) : include(include) {}

    IncludeResult* includeLocal(const char* header, const char*, size_t) override
    {
        return Open(D3DXINC_LOCAL, header);
    }
    IncludeResult* includeSystem(const char* header, const char*, size_t) override
    {
        return Open(D3DXINC_SYSTEM, header);
    }
    void releaseInclude(IncludeResult* result) override
    {
        if (!result)
            return;
        include->Close(result->headerData);
        delete result;
    }

private:
    IncludeResult* Open(D3DXINCLUDE_TYPE type, const char* header)
    {
        if (!include)
            return nullptr;
        LPCVOID data = nullptr;
        UINT bytes = 0;
        if (FAILED(include->Open(type, header, nullptr, &data, &bytes)) || !data)
            return nullptr;
        return new IncludeResult(header, static_cast<const char*>(data), bytes, nullptr);
    }

    ID3DXInclude* include;
};

void StartGlslang()
{
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

// glslang writes "ERROR:"; callers look for "error" as Direct3D's compiler writes it.
std::string ToCompilerLog(std::string text)
{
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
    for (char& c : semantic)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (semantic.rfind("SV_", 0) == 0)
        semantic = semantic.substr(3);
    if (semantic == "TARGET" || semantic.rfind("TARGET", 0) == 0)
        semantic = "COLOR" + semantic.substr(6);
    if (semantic.empty() || !std::isdigit(static_cast<unsigned char>(semantic.back())))
        semantic += "0";
    return semantic;
}

int SemanticIndex(const std::string& semantic, const char* prefix)
{
    size_t n = std::strlen(prefix);
    if (semantic.compare(0, n, prefix) != 0)
        return -1;
    return std::atoi(semantic.c_str() + n);
}

std::string Preamble(const HlslCompiler::Request& request)
{
    std::string p;
    if (request.rowMajor)
        p += "#pragma pack_matrix(row_major)\n";
    // POSITION is the clip-space output of the vertex stage (and, read by a pixel shader, the fragment
    // position); DEPTH is the pixel stage's depth output. VPOS and VFACE stay ordinary inputs here and
    // become the fragment position and facing in the GLSL.
    p += "#define POSITION SV_Position\n#define POSITION0 SV_Position\n";
    if (request.stage == ShaderCode::Pixel)
        p += "#define DEPTH SV_Depth\n#define DEPTH0 SV_Depth\n";
    for (const auto& [name, value] : request.macros)
        p += "#define " + name + " " + value + "\n";
    return p;
}

bool Fail(std::string& log, const std::string& message)
{
    log += "error: " + message + "\n";
    return false;
}

bool Reflect(GlslWriter& writer, ShaderCode& out, std::string& log)
{
    const bool vertex = out.stage == ShaderCode::Vertex;
    spirv_cross::ShaderResources resources = writer.get_shader_resources();

    // Inputs and outputs are renamed and placed by semantic so that the two stages and the vertex
    // declarations meet: attributes at location n for TEXCOORDn, varyings matched by name.
    for (const spirv_cross::Resource& r : resources.stage_inputs)
    {
        std::string semantic =
            NormalSemantic(writer.get_decoration_string(r.id, spv::DecorationUserSemantic));
        if (vertex)
        {
            writer.set_name(r.id, "a_" + semantic);
            int index = SemanticIndex(semantic, "TEXCOORD");
            if (index < 0 || index > 15)
                return Fail(log, "vertex input semantic '" + semantic +
                                     "' is not supported (use TEXCOORD0 to TEXCOORD15)");
            writer.set_decoration(r.id, spv::DecorationLocation, static_cast<uint32_t>(index));
        }
        else if (semantic == "VPOS0" || semantic == "VFACE0")
        {
            // Not a varying: the input is left undeclared and its name stands for the GL built-in.
            const spirv_cross::SPIRType& type = writer.get_type(r.type_id);
            if (type.basetype != spirv_cross::SPIRType::Float || type.columns != 1 || !type.array.empty() ||
                (semantic == "VFACE0" && type.vecsize != 1))
                return Fail(log, "pixel input '" + semantic.substr(0, semantic.size() - 1) +
                                     "' has an unsupported type");
            std::string name = "v_" + semantic;
            writer.set_name(r.id, name);
            writer.set_remapped_variable_state(r.id, true);
            // gl_FragCoord is shifted onto Direct3D's pixel centres below, with every other use of it.
            static const char* const position[] = {"", "gl_FragCoord.x", "gl_FragCoord.xy",
                                                   "vec3(gl_FragCoord.xy, 0.0)",
                                                   "vec4(gl_FragCoord.xy, 0.0, 0.0)"};
            std::string value = semantic == "VFACE0" ? "(gl_FrontFacing ? 1.0 : -1.0)"
                                                     : std::string("(") + position[type.vecsize] + ")";
            writer.add_header_line("#define " + name + " " + value);
        }
        else
        {
            writer.set_name(r.id, "v_" + semantic);
            writer.unset_decoration(r.id, spv::DecorationLocation);
        }
    }
    for (const spirv_cross::Resource& r : resources.stage_outputs)
    {
        std::string semantic =
            NormalSemantic(writer.get_decoration_string(r.id, spv::DecorationUserSemantic));
        if (vertex)
        {
            writer.set_name(r.id, "v_" + semantic);
            writer.unset_decoration(r.id, spv::DecorationLocation);
        }
        else
        {
            int index = SemanticIndex(semantic, "COLOR");
            if (index < 0 || index > 3)
                return Fail(log, "pixel output semantic '" + semantic + "' is not supported");
            writer.set_name(r.id, "o_" + semantic);
            writer.set_decoration(r.id, spv::DecorationLocation, static_cast<uint32_t>(index));
        }
    }

    const char* stageTag = vertex ? "V" : "P";
    uint32_t floatRegister = 0;
    if (resources.uniform_buffers.size() > 1)
        return Fail(log, "constant buffers are not supported; declare constants as globals");
    for (const spirv_cross::Resource& r : resources.uniform_buffers)
    {
        const spirv_cross::SPIRType& block = writer.get_type(r.base_type_id);
        std::set<uint32_t> used;
        for (const spirv_cross::BufferRange& range : writer.get_active_buffer_ranges(r.id))
            used.insert(range.index);
        out.blockName = std::string("KGlobals") + stageTag;
        writer.set_name(r.base_type_id, out.blockName);
        writer.set_name(r.id, std::string("kg") + stageTag);
        writer.unset_decoration(r.id, spv::DecorationBinding);
        writer.unset_decoration(r.id, spv::DecorationDescriptorSet);
        size_t size = writer.get_declared_struct_size(block);
        out.blockSize = static_cast<uint32_t>((size + 15) / 16 * 16);
        for (uint32_t i = 0; i < block.member_types.size(); ++i)
        {
            if (!used.count(i))
                continue;
            const spirv_cross::SPIRType& type = writer.get_type(block.member_types[i]);
            ShaderConstant c;
            c.name = writer.get_member_name(r.base_type_id, i);
            if (type.basetype == spirv_cross::SPIRType::Struct)
                return Fail(log, "structure constant '" + c.name + "' is not supported");
            if (type.array.size() > 1)
                return Fail(log, "multi-dimensional array constant '" + c.name + "' is not supported");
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
            case spirv_cross::SPIRType::UInt:
            case spirv_cross::SPIRType::Boolean:
                c.parameterType = D3DXPT_BOOL;
                c.scalar = ShaderConstant::Bool;
                break;
            default:
                return Fail(log, "constant '" + c.name + "' has an unsupported type");
            }
            c.elements = type.array.empty() ? 1 : type.array[0];
            c.offset = writer.type_struct_member_offset(block, i);
            c.arrayStride = type.array.empty() ? 0 : writer.type_struct_member_array_stride(block, i);
            c.vectorStride = 16;
            // glslang keeps an HLSL RxC matrix as R SPIR-V vectors of C components; its memory vectors are
            // those (D3DX's "rows" packing) unless the member is decorated row-major in SPIR-V terms.
            if (type.columns > 1)
            {
                bool spirvRowMajor = writer.has_member_decoration(r.base_type_id, i, spv::DecorationRowMajor);
                c.rows = type.columns;
                c.columns = type.vecsize;
                c.parameterClass = spirvRowMajor ? D3DXPC_MATRIX_COLUMNS : D3DXPC_MATRIX_ROWS;
                c.vectorsPerElement = spirvRowMajor ? c.columns : c.rows;
                c.componentsPerVector = spirvRowMajor ? c.rows : c.columns;
                c.vectorStride = writer.type_struct_member_matrix_stride(block, i);
            }
            else
            {
                c.rows = 1;
                c.columns = type.vecsize;
                c.parameterClass = type.vecsize > 1 ? D3DXPC_VECTOR : D3DXPC_SCALAR;
                c.vectorsPerElement = 1;
                c.componentsPerVector = type.vecsize;
            }
            c.registerSet = D3DXRS_FLOAT4;
            c.registerIndex = floatRegister;
            c.registerCount = c.elements * c.vectorsPerElement;
            floatRegister += c.registerCount;
            out.constants.push_back(c);
        }
    }
    if (floatRegister > (vertex ? 256u : 224u))
        return Fail(log, "too many constant registers");

    uint32_t samplerRegister = 0;
    for (const spirv_cross::Resource& r : resources.sampled_images)
    {
        const spirv_cross::SPIRType& type = writer.get_type(r.type_id);
        ShaderConstant c;
        c.name = writer.get_name(r.id);
        c.glslName = std::string("ks") + stageTag + "_" + c.name;
        writer.set_name(r.id, c.glslName);
        writer.unset_decoration(r.id, spv::DecorationBinding);
        writer.unset_decoration(r.id, spv::DecorationDescriptorSet);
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
            return Fail(log, "sampler '" + c.name + "' has an unsupported type");
        }
        c.parameterClass = D3DXPC_OBJECT;
        c.elements = type.array.empty() ? 1 : type.array[0];
        c.registerSet = D3DXRS_SAMPLER;
        c.registerIndex = samplerRegister;
        c.registerCount = c.elements;
        samplerRegister += c.elements;
        out.constants.push_back(c);
    }
    if (!resources.separate_images.empty() || !resources.separate_samplers.empty())
        return Fail(log, "separate texture and sampler objects are not supported");
    if (samplerRegister > (vertex ? 4u : 16u))
        return Fail(log, "too many samplers");
    return true;
}
} // namespace

bool HlslCompiler::Compile(const Request& request, ShaderCode& out, std::string& log)
{
    StartGlslang();
    const EShLanguage language = request.stage == ShaderCode::Vertex ? EShLangVertex : EShLangFragment;
    const EShMessages messages =
        static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl |
                                 EShMsgHlslDX9Compatible | EShMsgHlslLegalization);
    std::string preamble = Preamble(request);
    glslang::TShader shader(language);
    const char* text = request.source.c_str();
    const int length = static_cast<int>(request.source.size());
    const char* fileName = "source";
    shader.setStringsWithLengthsAndNames(&text, &length, &fileName, 1);
    shader.setPreamble(preamble.c_str());
    shader.setEntryPoint(request.entry.c_str());
    shader.setSourceEntryPoint(request.entry.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setEnvTargetHlslFunctionality1();
    shader.setAutoMapLocations(true);
    shader.setAutoMapBindings(true);
    shader.setHlslIoMapping(true);
    Includer includer(request.include);
    bool parsed = shader.parse(GetDefaultResources(), 100, false, messages, includer);
    log = ToCompilerLog(shader.getInfoLog());
    if (!parsed)
    {
        if (log.find("error") == std::string::npos)
            log += "error: compilation failed\n";
        return false;
    }
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages) || !program.mapIO())
    {
        log += ToCompilerLog(program.getInfoLog());
        return Fail(log, "the entry point '" + request.entry + "' could not be linked");
    }
    std::vector<uint32_t> spirv;
    glslang::SpvOptions options;
    options.disableOptimizer = false;
    options.validate = false;
    spv::SpvBuildLogger logger;
    glslang::GlslangToSpv(*program.getIntermediate(language), spirv, &logger, &options);
    if (spirv.empty())
        return Fail(log, "no code was produced");

    out = ShaderCode();
    out.stage = request.stage;
    try
    {
        GlslWriter writer(std::move(spirv));
        spirv_cross::CompilerGLSL::Options glsl;
        glsl.version = 330;
        glsl.es = false;
        glsl.enable_420pack_extension = false;
        glsl.vertex.fixup_clipspace = false;
        glsl.vertex.flip_vert_y = false;
        writer.set_common_options(glsl);
        if (!Reflect(writer, out, log))
            return false;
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
        while ((at = out.glsl.find(from, at)) != std::string::npos)
        {
            out.glsl.replace(at, from.size(), to);
            at += to.size();
        }
    }
    return true;
}
} // namespace compat
