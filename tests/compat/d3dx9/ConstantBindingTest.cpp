// Direct3D 9 declarations of constants compiled and drawn: register bindings, sampler_state blocks,
// initialisers as defaults and structure constants, checked in the constant table and by pixel read-back.
#include "tests/compat/d3d9/DeviceFixture.h"

#include <functional>
#include <string>

namespace
{
// Checks constants from both ends: what the table says about them, and whether values set through
// the device or the table reach the shader. Use joins this pass-through vertex shader to a pixel
// source, compiles and binds the pair and stores the table in the fixture. Check then compares
// table entries with expected rows, and DrawPixel renders a quad and returns one pixel to compare.
// Use has to come first, since the other steps work on the table and shaders it leaves behind.
const char* const kVertexSource = R"(
struct VsIn { float4 position : K_POSITION; float2 uv : K_TEXCOORD0; };
struct VsOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
VsOut vsMain(VsIn i)
{
    VsOut o;
    o.position = i.position;
    o.uv = i.uv;
    return o;
}
)";

// One constant as the table must describe it; defaults are the words DefaultValue points to.
struct Row
{
    // A structure member is named by its path, such as "Sun.power".
    const char* name;
    D3DXREGISTER_SET set;
    UINT index, count;
    // Held as floats even for integer constants; Check converts them before it compares.
    std::vector<float> defaults = {}; // empty: no default
    bool integers = false;            // the defaults are INTs or BOOLs
};

} // namespace

// Adds the steps of a constant test to the device fixture; the current table is the one piece of
// state they share.
class ConstantBinding : public DeviceFixture
{
protected:
    // Call it inside ASSERT_NO_FATAL_FAILURE: a failed ASSERT leaves this function but not the
    // caller, which would go on with a null table.
    void Use(const char* pixelSource)
    {
        const std::string source = std::string(kVertexSource) + pixelSource;
        IDirect3DVertexShader9* vs = nullptr;
        IDirect3DPixelShader9* ps = nullptr;
        // Cleared first, so that a failed compilation cannot leave the previous case's table in
        // use.
        table = nullptr;
        ASSERT_NO_FATAL_FAILURE(Program(source.c_str(), &vs, &ps, nullptr, &table));
        device->SetVertexShader(vs);
        device->SetPixelShader(ps);
    }
    // An ASSERT in here ends the check of this row alone; the caller goes on with the next one.
    void Check(const Row& row)
    {
        SCOPED_TRACE(row.name);
        D3DXHANDLE h = table->GetConstantByName(nullptr, row.name);
        ASSERT_NE(nullptr, h);
        D3DXCONSTANT_DESC d{};
        UINT n = 1;
        ASSERT_EQ(D3D_OK, table->GetConstantDesc(h, &d, &n));
        EXPECT_EQ(row.set, d.RegisterSet);
        EXPECT_EQ(row.index, d.RegisterIndex);
        EXPECT_EQ(row.count, d.RegisterCount);
        if (row.defaults.empty())
        {
            EXPECT_EQ(nullptr, d.DefaultValue);
            return;
        }
        ASSERT_NE(nullptr, d.DefaultValue);
        // Every default is a four-byte word, packed without register padding: the six floats of a
        // float3[2] make 24 bytes although it fills two registers. The check also keeps the loop
        // below within the data.
        ASSERT_EQ(row.defaults.size() * 4, d.Bytes);
        // Integers are compared as INT, because the bits of the integer 3 read as a float are not
        // 3.0.
        for (size_t i = 0; i < row.defaults.size(); ++i)
            if (row.integers)
                EXPECT_EQ(static_cast<INT>(row.defaults[i]), static_cast<const INT*>(d.DefaultValue)[i]) << i;
            else
                EXPECT_EQ(row.defaults[i], static_cast<const float*>(d.DefaultValue)[i]) << i;
    }
    // Clears, draws and reads back on each call, with the constants and textures bound at that
    // moment.
    uint32_t DrawPixel()
    {
        BindVertices(FullQuad(kWidth, kHeight));
        // Cleared to zero, alpha included, so a draw that produces nothing cannot match the
        // expected colours, which all have an alpha of 0xFF.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        EXPECT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
        // The pixel in column 4 of row 3; the quad has one colour throughout, so the choice is
        // free.
        return ReadBackBuffer()[3 * kWidth + 4];
    }

    LPD3DXCONSTANTTABLE table = nullptr;
};

TEST_F(ConstantBinding, DeclarationsReachTheirRegistersAndDefaults)
{
    // Red has no alpha and green has alpha 1, so their sum is exactly 0xFF804000 and a missing
    // term shows in the pixel.
    const float red[4] = {128 / 255.0f, 0, 0, 0}, green[4] = {0, 64 / 255.0f, 0, 1};

    struct Case
    {
        const char* what;
        const char* source;
        // Rows with a dot in the name describe members and are left out of the count of constants.
        std::vector<Row> rows;
        std::function<void()> set; // what the application sets before the draw
        // The other terms are chosen to cancel out. In the initialiser case Scale * Count / 6 is 2
        // * 3 / 6 = 1, Flag is 1, and Pair[1].x - 4 and Splat + 0.5 are 0, which leaves Tint: 64,
        // 128, 192, or 0xFF4080C0.
        uint32_t pixel;
    };
    // Bound constants keep their registers and the rest fill the gaps in declaration order. In the
    // second case A holds c1 and C holds c7. M needs four in a row, which do not fit before c1, so
    // it gets c2 to c5; B then takes c0. The binding of D names the vertex stage, so it does not
    // count in a pixel shader and D lands in c6.
    const Case cases[] = {
        {"register(c4) is reached by the register setter",
         R"(
#define HIGH_REGISTER c4
float4 Low;
float4 High : register(HIGH_REGISTER);
float4 psMain() : COLOR { return Low + High; }
)",
         {{"Low", D3DXRS_FLOAT4, 0, 1}, {"High", D3DXRS_FLOAT4, 4, 1}},
         [&]()
         {
             device->SetPixelShaderConstantF(4, red, 1);
             device->SetPixelShaderConstantF(0, green, 1);
         },
         0xFF804000u},
        {"unbound constants fill the registers around the bound ones",
         R"(
float4 A : register(c1);
float4x4 M;
float4 B;
float4 C : register(ps, c7);
float4 D : register(vs, c0);
float4 psMain() : COLOR { return A + mul(M, B) + C + D; }
)",
         {{"A", D3DXRS_FLOAT4, 1, 1},
          {"M", D3DXRS_FLOAT4, 2, 4},
          {"B", D3DXRS_FLOAT4, 0, 1},
          {"C", D3DXRS_FLOAT4, 7, 1},
          {"D", D3DXRS_FLOAT4, 6, 1}},
         [&]()
         {
             // The device keeps its constants between cases, and the one before wrote c0 and c4,
             // which are B and part of M here. Zero all eight registers first, then set c7, which
             // the zeros cover too.
             const float zero[8 * 4] = {};
             device->SetPixelShaderConstantF(0, zero, 8);
             device->SetPixelShaderConstantF(7, green, 1);
         },
         0xFF004000u},
        {"register(s3) is the sampler the texture stage reaches",
         R"(
sampler2D First;
sampler2D Second : register(s3);
float4 psMain(float2 uv : TEXCOORD0) : COLOR { return tex2D(First, uv) + tex2D(Second, uv); }
)",
         {{"First", D3DXRS_SAMPLER, 0, 1}, {"Second", D3DXRS_SAMPLER, 3, 1}},
         [&]()
         {
             // First adds nothing, so the pixel equals the texture on stage 3 only if Second
             // really samples s3.
             device->SetTexture(0, MakeTexture(1, 1, {0x00000000u}));
             device->SetTexture(3, MakeTexture(1, 1, {0xFF204060u}));
         },
         0xFF204060u},
        {"sampler_state settings are accepted and ignored",
         R"(
sampler2D Image : register(s1) = sampler_state { MinFilter = Linear; AddressU = Clamp; Texture = <Tex>; };
float4 psMain(float2 uv : TEXCOORD0) : COLOR { return tex2D(Image, uv); }
)",
         {{"Image", D3DXRS_SAMPLER, 1, 1}},
         [&]() { device->SetTexture(1, MakeTexture(1, 1, {0xFF806040u})); },
         0xFF806040u},
        {"initialisers, annotated or not, are the defaults SetDefaults writes",
         R"(
float4 Tint = float4(64.0 / 255, 128.0 / 255, 192 / 255.0, 1);
float Scale < string UIName = "scale"; float UIMin = 0; > = 2;
int Count = 3;
bool Flag = true;
float3 Pair[2] = {1, 2, 3, {4, 5, 6}};
float4 Splat = -0.5f;
float4 psMain() : COLOR { return Tint * (Scale * Count / 6.0) * Flag + (Pair[1].x - 4) + (Splat + 0.5); }
)",
         {{"Tint", D3DXRS_FLOAT4, 0, 1, {64 / 255.0f, 128 / 255.0f, 192 / 255.0f, 1}},
          {"Scale", D3DXRS_FLOAT4, 1, 1, {2}},
          {"Count", D3DXRS_FLOAT4, 2, 1, {3}, true},
          {"Flag", D3DXRS_FLOAT4, 3, 1, {1}, true},
          {"Pair", D3DXRS_FLOAT4, 4, 2, {1, 2, 3, 4, 5, 6}},
          {"Splat", D3DXRS_FLOAT4, 6, 1, {-0.5f, -0.5f, -0.5f, -0.5f}}},
         [&]() { EXPECT_EQ(D3D_OK, table->SetDefaults(device)); },
         0xFF4080C0u},
        {"structure constants with a binding and a default",
         R"(
struct Light { float4 colour; float3 direction; float power; };
Light Sun;
Light Moon : register(c8) = { float4(128.0 / 255, 0, 0, 0), float3(0, 0, 1), 1 };
float4 psMain() : COLOR { return Sun.colour * Sun.power + Moon.colour * Moon.power * Moon.direction.z; }
)",
         {{"Sun", D3DXRS_FLOAT4, 0, 3},
          {"Sun.power", D3DXRS_FLOAT4, 2, 1},
          {"Moon", D3DXRS_FLOAT4, 8, 3, {128 / 255.0f, 0, 0, 0, 0, 0, 1, 1}},
          {"Moon.direction", D3DXRS_FLOAT4, 9, 1, {0, 0, 1}}},
         [&]()
         {
             // Moon gets its values from its initialiser. Sun has none and is filled afterwards
             // from eight packed floats: four of colour, three of direction, then power, which the
             // table spreads over c0 to c2.
             EXPECT_EQ(D3D_OK, table->SetDefaults(device));
             const float sun[8] = {0, 64 / 255.0f, 0, 1, 0, 0, 0, 1};
             EXPECT_EQ(D3D_OK,
                       table->SetValue(device, table->GetConstantByName(nullptr, "Sun"), sun, sizeof(sun)));
         },
         0xFF804000u},
        {"the constants of a constant buffer are globals",
         R"(
cbuffer Lighting { float4 Ambient : register(c2); }
float4 psMain() : COLOR { return Ambient; }
)",
         {{"Ambient", D3DXRS_FLOAT4, 2, 1}},
         [&]() { device->SetPixelShaderConstantF(2, green, 1); },
         0xFF004000u},
        {"a structure whose members HLSL packs into shared registers",
         R"(
struct Packed { float a; float2 b; float c; };
Packed P;
float4 psMain() : COLOR { return float4(P.a, P.b, P.c); }
)",
         {{"P", D3DXRS_FLOAT4, 0, 3}, {"P.b", D3DXRS_FLOAT4, 1, 1}, {"P.c", D3DXRS_FLOAT4, 2, 1}},
         [&]()
         {
             // Four packed floats in member order, although the table gives a, b and c a register
             // each. They return as the red, green, blue and alpha of the pixel.
             const float p[4] = {128 / 255.0f, 64 / 255.0f, 32 / 255.0f, 1};
             EXPECT_EQ(D3D_OK, table->SetValue(device, table->GetConstantByName(nullptr, "P"), p, sizeof(p)));
         },
         0xFF804020u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Use(c.source));
        D3DXCONSTANTTABLE_DESC desc{};
        ASSERT_EQ(D3D_OK, table->GetDesc(&desc));
        UINT globals = 0;
        for (const Row& row : c.rows)
        {
            Check(row);
            // Adds 1 for a name without a dot: Sun, Sun.power, Moon and Moon.direction give 2.
            globals += std::string(row.name).find('.') == std::string::npos;
        }
        EXPECT_EQ(globals, desc.Constants);
        // Runs after Use, because some of these functions write through the new table.
        c.set();
        // The second draw happens only on a failure, to print the pixel in hexadecimal.
        EXPECT_EQ(c.pixel, DrawPixel()) << std::hex << DrawPixel();
    }
}

TEST_F(ConstantBinding, StructureMembersAreFoundThroughTheirStructure)
{
    ASSERT_NO_FATAL_FAILURE(Use(R"(
struct Inner { float2 offset; int count; };
struct Light { float4 colour; Inner inner; float3x3 turn; };
Light Sun;
float4 psMain() : COLOR { return Sun.colour * Sun.inner.count + Sun.inner.offset.x + Sun.turn[1].y; }
)"));
    D3DXHANDLE sun = table->GetConstantByName(nullptr, "Sun");
    ASSERT_NE(nullptr, sun);
    D3DXCONSTANT_DESC d{};
    ASSERT_EQ(D3D_OK, table->GetConstantDesc(sun, &d, nullptr));
    EXPECT_EQ(D3DXPC_STRUCT, d.Class);
    EXPECT_EQ(3u, d.StructMembers);
    EXPECT_EQ(6u, d.RegisterCount); // colour, offset, count and three rows
    // The 16 values of the members packed together, 64 bytes, and not the 96 bytes of six whole
    // registers.
    EXPECT_EQ((4 + 2 + 1 + 9) * 4u, d.Bytes);
    EXPECT_EQ(table->GetConstant(nullptr, 0), sun);
    EXPECT_EQ(nullptr, table->GetConstant(nullptr, 1)); // members are not globals

    struct Member
    {
        D3DXHANDLE parent;
        UINT index;
        const char* name;
        const char* fullName;
        D3DXPARAMETER_CLASS parameterClass;
        UINT registerIndex;
    };
    // Member 1 is itself a structure, and its handle serves as the parent of the rows for offset
    // and count.
    D3DXHANDLE inner = table->GetConstant(sun, 1);
    const Member members[] = {{sun, 0, "colour", "Sun.colour", D3DXPC_VECTOR, 0},
                              {sun, 1, "inner", "Sun.inner", D3DXPC_STRUCT, 1},
                              {inner, 0, "offset", "Sun.inner.offset", D3DXPC_VECTOR, 1},
                              {inner, 1, "count", "Sun.inner.count", D3DXPC_SCALAR, 2},
                              {sun, 2, "turn", "Sun.turn", D3DXPC_MATRIX_ROWS, 3}};
    for (const Member& m : members)
    {
        SCOPED_TRACE(m.fullName);
        D3DXHANDLE h = table->GetConstant(m.parent, m.index);
        ASSERT_NE(nullptr, h);
        // Index, short name under the parent and full path must all lead to the same handle, while
        // the description carries the short name.
        EXPECT_EQ(h, table->GetConstantByName(m.parent, m.name));
        EXPECT_EQ(h, table->GetConstantByName(nullptr, m.fullName));
        ASSERT_EQ(D3D_OK, table->GetConstantDesc(h, &d, nullptr));
        EXPECT_STREQ(m.name, d.Name);
        EXPECT_EQ(m.parameterClass, d.Class);
        EXPECT_EQ(m.registerIndex, d.RegisterIndex);
    }

    // Values given to the structure fill its members in order; the draw sees them.
    const float values[16] = {0,
                              32 / 255.0f,
                              0,
                              0.5f,
                              /* offset */ 0,
                              0,
                              /* count */ 2,
                              /* turn */ 0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0};
    ASSERT_EQ(D3D_OK, table->SetFloatArray(device, sun, values, 16));
    float registers[6][4] = {};
    device->GetPixelShaderConstantF(0, registers[0], 6);
    // The integer member is stored as the float 2.0, as it lives in a float register.
    EXPECT_EQ(2.0f, registers[2][0]); // count, alone in its register
    EXPECT_EQ(0xFF004000u, DrawPixel());
}
