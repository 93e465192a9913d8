// Compiling HLSL with D3DXCompileShader: profiles, semantic macros, error text and the constant table.
#include "compat/d3dx9/d3dx9.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Each test compiles a short HLSL string and checks three things that come back: the result code,
// the message text and the constant table; nothing is drawn and no device is needed. Compile fills
// a Compiled, which owns the returned objects, and Describe then looks up a constant in the table
// by name. Two tests go further and rebuild a table from the compiled code, to show that it
// carries the same information. The source below is shared: its two entry points read different
// globals, so the expected table depends on which one is compiled. The tests share constant data
// only, so their order does not matter.
const char* kSource = R"(
float4x4 WorldViewProjection;
float4x3 Bones[3];
float4 Tint;
float Unused;
float Scale;
int Count;
bool Flag;
sampler2D DiffuseMap;
samplerCUBE Environment;
sampler2D Layers[2];
struct VsIn { float4 position : K_POSITION; float2 uv : K_TEXCOORD0; };
struct VsOut { float4 position : POSITION; float2 uv : TEXCOORD0; float4 colour : COLOR0; };
VsOut vsMain(VsIn i)
{
    VsOut o;
    o.position = mul(WorldViewProjection, i.position) + float4(mul(i.position, Bones[1]), 0);
    o.uv = i.uv * Scale;
    o.colour = Tint * Count * Flag;
    return o;
}
float4 psMain(VsOut i) : COLOR
{
    return tex2D(DiffuseMap, i.uv) * Tint + texCUBE(Environment, i.colour.xyz) + tex2D(Layers[1], i.uv);
}
)";

// The vertex inputs become TEXCOORD0 and TEXCOORD8, while the plain TEXCOORD0 of VsOut is a
// different token and stays as it is. The null pair ends the list, as D3DX takes no count. kSource
// does not compile without these macros, which one of the failure cases relies on.
const D3DXMACRO kMacros[] = {{"K_POSITION", "TEXCOORD0"}, {"K_TEXCOORD0", "TEXCOORD8"}, {nullptr, nullptr}};

// Owns what one compilation returns, so a test that an ASSERT leaves early still releases it. Pass
// it by reference, as Compile does: a copy would release the same pointers a second time.
struct Compiled
{
    // Starts as a failure, so an instance that was never compiled cannot pass for a success.
    HRESULT result = E_FAIL;
    LPD3DXBUFFER code = nullptr;
    LPD3DXBUFFER errors = nullptr;
    LPD3DXCONSTANTTABLE table = nullptr;

    // The casts give the list one element type, which works because all three interfaces derive
    // from IUnknown. Null members are skipped, as a failed compilation leaves some of them unset.
    ~Compiled()
    {
        for (IUnknown* o :
             {static_cast<IUnknown*>(code), static_cast<IUnknown*>(errors), static_cast<IUnknown*>(table)})
            if (o)
                o->Release();
    }
    // The message is read up to its terminating zero, not by the buffer's size. Without a message
    // buffer the result is an empty string, so it can be streamed into an assertion whether or not
    // the compilation succeeded.
    std::string ErrorText() const
    {
        return errors ? std::string(static_cast<const char*>(errors->GetBufferPointer())) : std::string();
    }
};

// The defaults suit kSource: its semantic macros and row-major matrices. Pass nullptr and 0 for a
// source with plain semantics and column-major packing. The include handler is null, so a source
// with an #include has to call D3DXCompileShader itself. Use a fresh Compiled for each call, since
// the output pointers are overwritten without a release.
void Compile(Compiled& out, const char* source, const char* entry, const char* profile,
             const D3DXMACRO* macros = kMacros, DWORD flags = D3DXSHADER_PACKMATRIX_ROWMAJOR)
{
    out.result = D3DXCompileShader(source, static_cast<UINT>(std::strlen(source)), macros, nullptr, entry,
                                   profile, flags, &out.code, &out.errors, &out.table);
}

// Uses EXPECT because a gtest ASSERT cannot return from a function that has a value. After a
// failed lookup the test therefore goes on with whatever desc holds, which starts out as zeros.
D3DXCONSTANT_DESC Describe(LPD3DXCONSTANTTABLE table, const char* name)
{
    D3DXCONSTANT_DESC desc{};
    // The count goes in as the capacity of the output, here a single description.
    UINT count = 1;
    EXPECT_EQ(D3D_OK, table->GetConstantDesc(table->GetConstantByName(nullptr, name), &desc, &count)) << name;
    return desc;
}
} // namespace

// Compiled with row-major packing, so a matrix takes one register per row: 4 for
// WorldViewProjection, and 4 rows times 3 elements, 12, for Bones.
TEST(CompileShader, VertexTableListsOnlyUsedConstantsWithTheirDescriptions)
{
    Compiled vs;
    Compile(vs, kSource, "vsMain", "vs_3_0");
    ASSERT_EQ(D3D_OK, vs.result) << vs.ErrorText();
    ASSERT_NE(nullptr, vs.code);
    ASSERT_NE(nullptr, vs.table);

    D3DXCONSTANTTABLE_DESC table{};
    ASSERT_EQ(D3D_OK, vs.table->GetDesc(&table));
    EXPECT_EQ(6u, table.Constants); // Unused and the samplers are not read by the vertex stage
    EXPECT_EQ(nullptr, vs.table->GetConstantByName(nullptr, "Unused"));
    EXPECT_EQ(nullptr, vs.table->GetConstantByName(nullptr, "DiffuseMap"));

    struct Row
    {
        const char* name;
        D3DXPARAMETER_CLASS parameterClass;
        D3DXPARAMETER_TYPE type;
        UINT rows, columns, elements, registerCount;
    };
    // The order matters: the loop expects the registers to be handed out in this sequence without
    // gaps. Count and Flag keep their INT and BOOL types, yet are expected in the float register
    // set like the others.
    const Row rows[] = {
        {"WorldViewProjection", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4, 1, 4},
        {"Bones", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 3, 3, 12},
        {"Tint", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4, 1, 1},
        {"Scale", D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 1, 1},
        {"Count", D3DXPC_SCALAR, D3DXPT_INT, 1, 1, 1, 1},
        {"Flag", D3DXPC_SCALAR, D3DXPT_BOOL, 1, 1, 1, 1},
    };
    // Running sum of the register counts, which gives the expected start of each constant: 0, 4,
    // 16, 17, 18 and 19.
    UINT nextRegister = 0;
    for (const Row& row : rows)
    {
        D3DXCONSTANT_DESC d = Describe(vs.table, row.name);
        EXPECT_STREQ(row.name, d.Name);
        EXPECT_EQ(row.parameterClass, d.Class) << row.name;
        EXPECT_EQ(row.type, d.Type) << row.name;
        EXPECT_EQ(row.rows, d.Rows) << row.name;
        EXPECT_EQ(row.columns, d.Columns) << row.name;
        EXPECT_EQ(row.elements, d.Elements) << row.name;
        EXPECT_EQ(D3DXRS_FLOAT4, d.RegisterSet) << row.name;
        EXPECT_EQ(row.registerCount, d.RegisterCount) << row.name;
        EXPECT_EQ(nextRegister, d.RegisterIndex) << row.name; // registers do not overlap
        nextRegister += d.RegisterCount;
    }

    // Constants by index and array elements by handle.
    D3DXCONSTANT_DESC first{};
    // The count pointer may be null when one description is wanted.
    ASSERT_EQ(D3D_OK, vs.table->GetConstantDesc(vs.table->GetConstant(nullptr, 0), &first, nullptr));
    EXPECT_STREQ("WorldViewProjection", first.Name);
    // Six constants have the indices 0 to 5, so 6 is the first one past the end and must give a
    // null handle.
    EXPECT_EQ(nullptr, vs.table->GetConstant(nullptr, 6));
    D3DXHANDLE bone2 = vs.table->GetConstantElement(vs.table->GetConstantByName(nullptr, "Bones"), 2);
    D3DXCONSTANT_DESC element{};
    ASSERT_EQ(D3D_OK, vs.table->GetConstantDesc(bone2, &element, nullptr));
    EXPECT_EQ(1u, element.Elements);
    // Each element of Bones takes four registers, so element 2 starts 2 * 4 = 8 after the array:
    // at 12, as the array starts at 4.
    EXPECT_EQ(Describe(vs.table, "Bones").RegisterIndex + 8, element.RegisterIndex);
    EXPECT_EQ(4u, element.RegisterCount);
}

// Layers counts as one constant of two elements, although psMain reads just Layers[1]. The test
// does not fix which sampler register each name gets, only that the registers are in range, agree
// with the description and do not overlap.
TEST(CompileShader, PixelTableGivesSamplerIndices)
{
    Compiled ps;
    Compile(ps, kSource, "psMain", "ps_3_0");
    ASSERT_EQ(D3D_OK, ps.result) << ps.ErrorText();
    D3DXCONSTANTTABLE_DESC table{};
    ASSERT_EQ(D3D_OK, ps.table->GetDesc(&table));
    EXPECT_EQ(4u, table.Constants); // Tint and three samplers

    struct Row
    {
        const char* name;
        D3DXPARAMETER_TYPE type;
        UINT elements;
    };
    const Row rows[] = {{"DiffuseMap", D3DXPT_SAMPLER2D, 1},
                        {"Environment", D3DXPT_SAMPLERCUBE, 1},
                        {"Layers", D3DXPT_SAMPLER2D, 2}};
    // How often each sampler register has been claimed; ps_3_0 has 16 of them, s0 to s15.
    UINT used[16] = {};
    for (const Row& row : rows)
    {
        D3DXHANDLE h = ps.table->GetConstantByName(nullptr, row.name);
        D3DXCONSTANT_DESC d = Describe(ps.table, row.name);
        EXPECT_EQ(D3DXRS_SAMPLER, d.RegisterSet) << row.name;
        EXPECT_EQ(D3DXPC_OBJECT, d.Class) << row.name;
        EXPECT_EQ(row.type, d.Type) << row.name;
        EXPECT_EQ(row.elements, d.Elements) << row.name;
        UINT index = ps.table->GetSamplerIndex(h);
        // An ASSERT, because the index is used below to address the array of 16 counters.
        ASSERT_LT(index, 16u) << row.name;
        EXPECT_EQ(d.RegisterIndex, index);
        // A sampler that is not an array goes through this loop once: its element 0 must be a
        // valid handle with the same sampler index as the sampler itself.
        for (UINT e = 0; e < row.elements; ++e)
        {
            // Elements come from GetConstant with the array as parent too.
            D3DXHANDLE element = ps.table->GetConstant(h, e);
            ASSERT_NE(nullptr, element);
            EXPECT_EQ(index + e, ps.table->GetSamplerIndex(element));
            // The postfix increment compares the count before this claim, so the second claim of a
            // register fails.
            EXPECT_EQ(0u, used[index + e]++) << "sampler registers overlap";
        }
    }
}

// D3DXGetShaderConstantTable gets nothing but the code, so what it finds must be stored in the
// code itself and not in the table that the compiler returned beside it.
TEST(CompileShader, CompiledCodeGivesTheSameConstantTable)
{
    Compiled ps;
    Compile(ps, kSource, "psMain", "ps_3_0");
    ASSERT_EQ(D3D_OK, ps.result) << ps.ErrorText();
    // Not a member of Compiled, so it has to be released by hand.
    LPD3DXCONSTANTTABLE table = nullptr;
    ASSERT_EQ(D3D_OK,
              D3DXGetShaderConstantTable(static_cast<const DWORD*>(ps.code->GetBufferPointer()), &table));
    D3DXCONSTANTTABLE_DESC desc{};
    table->GetDesc(&desc);
    EXPECT_EQ(4u, desc.Constants);
    EXPECT_EQ(Describe(ps.table, "Layers").RegisterIndex, Describe(table, "Layers").RegisterIndex);
    table->Release();

    // The first word of shader code is its version token; 1 is not one, so the call must refuse
    // the data.
    const DWORD garbage[4] = {1, 2, 3, 4};
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXGetShaderConstantTable(garbage, &table));
}

// Flags of 0 select the column-major default. The float4x3 then takes one register per column, 3 *
// 3 = 9 for the array instead of the 12 of the row-major test, while Rows and Columns still
// describe the declared shape.
TEST(CompileShader, ColumnMajorPackingDescribesColumns)
{
    Compiled vs;
    Compile(vs, kSource, "vsMain", "vs_3_0", kMacros, 0);
    ASSERT_EQ(D3D_OK, vs.result) << vs.ErrorText();
    D3DXCONSTANT_DESC bones = Describe(vs.table, "Bones");
    EXPECT_EQ(D3DXPC_MATRIX_COLUMNS, bones.Class);
    EXPECT_EQ(4u, bones.Rows);
    EXPECT_EQ(3u, bones.Columns);
    EXPECT_EQ(9u, bones.RegisterCount); // three columns per element
}

TEST(CompileShader, FailuresReportTextContainingError)
{
    struct Case
    {
        const char* what;
        const char* source;
        const char* entry;
        const char* profile;
        // Null leaves K_POSITION and K_TEXCOORD0 unreplaced.
        const D3DXMACRO* macros;
    };
    const Case cases[] = {
        {"syntax error", "float4 psMain() : COLOR { return float4(1, 1, 1, 1) }", "psMain", "ps_3_0",
         kMacros},
        {"undeclared identifier", "float4 psMain() : COLOR { return Missing; }", "psMain", "ps_3_0", kMacros},
        {"missing entry point", kSource, "nothere", "ps_3_0", kMacros},
        {"semantic macros undefined", kSource, "vsMain", "vs_3_0", nullptr},
        {"unknown profile", kSource, "vsMain", "xx_9_9", kMacros},
    };
    for (const Case& c : cases)
    {
        Compiled out;
        Compile(out, c.source, c.entry, c.profile, c.macros);
        // Any failure code will do; the text is what the cases pin down, by the word "error".
        EXPECT_TRUE(FAILED(out.result)) << c.what;
        EXPECT_EQ(nullptr, out.code) << c.what;
        EXPECT_NE(std::string::npos, out.ErrorText().find("error")) << c.what << ": " << out.ErrorText();
    }
}

TEST(CompileShader, IncludesComeFromTheIncludeHandler)
{
    // Serves one header from memory. The text is a member that outlives the compilation, so Close
    // has nothing to free and just counts.
    struct Files : ID3DXInclude
    {
        HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR name, LPCVOID, LPCVOID* data, UINT* bytes) override
        {
            // Refusing other names makes the compilation fail if the handler is asked for anything
            // but the name written in the source.
            if (std::string(name) != "common.h")
                return E_FAIL;
            *data = text;
            *bytes = static_cast<UINT>(std::strlen(text));
            ++opened;
            return S_OK;
        }
        HRESULT Close(LPCVOID) override
        {
            ++closed;
            return S_OK;
        }
        const char* text = "float4 Colour;\n";
        int opened = 0, closed = 0;
    } files;
    // Colour is declared in the header alone, so finding it in the table shows that the included
    // text was compiled.
    const char* source = "#include \"common.h\"\nfloat4 psMain() : COLOR { return Colour; }\n";
    LPD3DXBUFFER code = nullptr;
    LPD3DXCONSTANTTABLE table = nullptr;
    // Called directly because Compile passes no include handler. The message buffer is optional
    // and left out here.
    ASSERT_EQ(D3D_OK, D3DXCompileShader(source, static_cast<UINT>(std::strlen(source)), nullptr, &files,
                                        "psMain", "ps_3_0", 0, &code, nullptr, &table));
    EXPECT_NE(nullptr, table->GetConstantByName(nullptr, "Colour"));
    EXPECT_EQ(1, files.opened);
    // Each Open must be matched by one Close, or a handler that allocates its data would leak.
    EXPECT_EQ(1, files.closed);
    code->Release();
    table->Release();
}

// What the compiler cannot translate is refused with the construct and the line it stands on, never
// compiled into a program that computes something else.
TEST(CompileShader, UntranslatableConstructsAreRefusedWithTheirLine)
{
    struct Case
    {
        const char* source;
        const char* profile;
        const char* construct; // a text the message must contain
        const char* line;      // "source:N"
    };
    const Case cases[] = {
        {"float4 A;\nfloat4 B : register(b0);\nfloat4 psMain() : COLOR { return A + B; }", "ps_3_0",
         "register(b0)", "source:2"},
        {"float4 A : register(c1);\nfloat4 B : register(c1);\nfloat4 psMain() : COLOR { return A + B; }",
         "ps_3_0", "overlaps the registers of 'A'", "source:2"},
        {"\nfloat4x4 M : register(c222);\nfloat4 psMain() : COLOR { return M[0]; }", "ps_3_0",
         "register(c222) of 'M' lies past the last register", "source:2"},
        {"sampler2D S : register(c0);\nfloat4 psMain(float2 uv : TEXCOORD0) : COLOR { return tex2D(S, uv); }",
         "ps_3_0", "register(c0) cannot hold the sampler 'S'", "source:1"},
        {"sampler2D S[2] : register(s15);\n"
         "float4 psMain(float2 uv : TEXCOORD0) : COLOR { return tex2D(S[1], uv); }",
         "ps_3_0", "register(s15) of 'S'", "source:1"},
        {"float4 A : register(s0);\nfloat4 psMain() : COLOR { return A; }", "ps_3_0",
         "register(s0) cannot hold the constant 'A'", "source:1"},
        {"float4 A : register(q0);\nfloat4 psMain() : COLOR { return A; }", "ps_3_0",
         "register binding of 'A'", "source:1"},
        {"float4 A : packoffset(c0);\nfloat4 psMain() : COLOR { return A; }", "ps_3_0", "packoffset",
         "source:1"},
        {"float4 B;\n\nfloat4 A = float4(B.x, 0, 0, 0);\nfloat4 psMain() : COLOR { return A + B; }", "ps_3_0",
         "initialiser of 'A'", "source:3"},
        {"float3 A = {1, 2};\nfloat4 psMain() : COLOR { return A.xyzz; }", "ps_3_0",
         "'A' has 2 values where 3 are needed", "source:1"},
        {"float4 A[2][2];\nfloat4 psMain() : COLOR { return A[1][1]; }", "ps_3_0", "multi-dimensional array",
         "source:1"},
        {"struct L { float4 c; };\nL Ls[2];\nfloat4 psMain() : COLOR { return Ls[1].c; }", "ps_3_0",
         "'Ls' is an array of structures", "source:2"},
        {"double D;\nfloat4 psMain() : COLOR { return D; }", "ps_3_0", "constant 'D' has a type", "source:1"},
        {"Texture2D T;\nSamplerState S;\n"
         "float4 psMain(float2 uv : TEXCOORD0) : COLOR { return T.Sample(S, uv); }",
         "ps_3_0", "separate texture and sampler", "source:1"},
        {"\nfloat4 psMain(float2 f : VFACE) : COLOR { return f.x; }", "ps_3_0", "VFACE", "source:2"},
        {"\nfloat4 psMain(int2 p : VPOS) : COLOR { return p.x; }", "ps_3_0", "VPOS", "source:2"},
        {"\nfloat4 vsMain(int4 p : TEXCOORD0) : POSITION { return p; }", "vs_3_0", "TEXCOORD0", "source:2"},
        {"\nfloat4 vsMain(float4 p : NORMAL) : POSITION { return p; }", "vs_3_0", "NORMAL", "source:2"},
        {"float4 vsMain(float4 p : TEXCOORD0,\n out float s : PSIZE) : POSITION { s = 2; return p; }",
         "vs_3_0", "PSIZE", "source:2"},
        {"\nfloat4 psMain(float2 uv : TEXCOORD0) : COLOR4 { return 1; }", "ps_3_0", "COLOR4", "source:2"},
        {"float4 A;\nfloat4 psMain() : COLOR { return Missing; }", "ps_3_0", "Missing", "source:2"},
        {"float4 A;\ncbuffer One { float4 B; }\nfloat4 psMain() : COLOR { return A + B; }", "ps_3_0",
         "constant buffer", "source:2"},
    };
    for (const Case& c : cases)
    {
        Compiled out;
        // The first letter of the profile picks the entry point, so a vs_ source must define
        // vsMain and a ps_ source psMain. No macros are passed, as these sources write their
        // semantics out.
        Compile(out, c.source, c.profile[0] == 'v' ? "vsMain" : "psMain", c.profile, nullptr, 0);
        const std::string text = out.ErrorText();
        EXPECT_TRUE(FAILED(out.result)) << c.source;
        EXPECT_EQ(nullptr, out.code) << c.source;
        EXPECT_NE(std::string::npos, text.find("error")) << c.source << "\n" << text;
        EXPECT_NE(std::string::npos, text.find(c.construct)) << c.source << "\n" << text;
        EXPECT_NE(std::string::npos, text.find(c.line)) << c.source << "\n" << text;
    }
}

// The shader is valid HLSL with an output, but the rasteriser needs a position, so the compiler
// must refuse it by itself.
TEST(CompileShader, VertexShaderWithoutPositionIsRefused)
{
    Compiled out;
    Compile(out, "float4 vsMain(float4 p : TEXCOORD0) : TEXCOORD0 { return p; }", "vsMain", "vs_3_0", nullptr,
            0);
    EXPECT_TRUE(FAILED(out.result));
    EXPECT_NE(std::string::npos, out.ErrorText().find("does not write POSITION")) << out.ErrorText();
}

// The table is rebuilt from the code, so the defaults checked here are those stored with the
// shader.
TEST(CompileShader, CompiledCodeKeepsDefaultsAndStructures)
{
    Compiled ps;
    Compile(ps,
            "struct Pair { float4 a; float b; };\nPair P = {1, 2, 3, 4, 5};\n"
            "float4 T : register(c6) = {6, 7, 8, 9};\nfloat4 psMain() : COLOR { return P.a * P.b + T; }",
            "psMain", "ps_3_0", nullptr, 0);
    ASSERT_EQ(D3D_OK, ps.result) << ps.ErrorText();
    LPD3DXCONSTANTTABLE table = nullptr;
    ASSERT_EQ(D3D_OK,
              D3DXGetShaderConstantTable(static_cast<const DWORD*>(ps.code->GetBufferPointer()), &table));
    D3DXCONSTANTTABLE_DESC desc{};
    table->GetDesc(&desc);
    // P and T; the members of P are reached by name but are not counted.
    EXPECT_EQ(2u, desc.Constants);
    D3DXCONSTANT_DESC p = Describe(table, "P"), b = Describe(table, "P.b"), t = Describe(table, "T");
    EXPECT_EQ(D3DXPC_STRUCT, p.Class);
    EXPECT_EQ(2u, p.StructMembers);
    ASSERT_NE(nullptr, p.DefaultValue);
    // Defaults lie packed, without padding to whole registers: a takes the floats 0 to 3, so b,
    // the fifth initialiser, is at index 4.
    EXPECT_EQ(5.0f, static_cast<const float*>(p.DefaultValue)[4]);
    ASSERT_NE(nullptr, b.DefaultValue);
    EXPECT_EQ(5.0f, *static_cast<const float*>(b.DefaultValue));
    // The explicit binding holds although lower registers are free.
    EXPECT_EQ(6u, t.RegisterIndex);
    ASSERT_NE(nullptr, t.DefaultValue);
    EXPECT_EQ(9.0f, static_cast<const float*>(t.DefaultValue)[3]);
    table->Release();
}
