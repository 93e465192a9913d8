// Shaders, programs and parameters of the Direct3D 9 backend, compiled by the real HLSL compiler and run
// against the recording device: compile conventions and failures, the parameter table, types, value,
// matrix and texture setters.
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/graphics/d3d9/D3D9Program.h"
#include "korvan/graphics/d3d9/D3D9SamplerState.h"
#include "korvan/graphics/d3d9/D3D9SemanticMap.h"
#include "korvan/graphics/d3d9/D3D9Shader.h"
#include "korvan/graphics/d3d9/D3D9Texture2D.h"
#include "korvan/graphics/d3d9/D3D9Texture3D.h"
#include "korvan/graphics/d3d9/D3D9TextureCube.h"
#include "tests/korvan/graphics/d3d9/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Korvan;
using namespace Korvan::Graphics;
using Strings = std::vector<std::string>;
using Floats = std::vector<float>;

namespace
{
// The position in the array is the TEXCOORD number the name stands for: K_NORMAL at 4 means
// TEXCOORD4, and K_TEXCOORD0 at 8 means TEXCOORD8. Reordering the entries changes what the macro
// tests expect.
const char* const defaultNames[16] = {"K_POSITION",  "K_BLENDWEIGHTS", "K_BLENDINDICES", "K_COLOR",
                                      "K_NORMAL",    "K_TANGENT",      "K_BINORMAL",     "K_INSTANCE",
                                      "K_TEXCOORD0", "K_TEXCOORD1",    "K_TEXCOORD2",    "K_TEXCOORD3",
                                      "K_TEXCOORD4", "K_TEXCOORD5",    "K_TEXCOORD6",    "K_TEXCOORD7"};

// Reads exactly 16 names, so the array must not be shorter; a name to be left out is passed as an
// empty string. The caller has to put the result into a Managed.
D3D9SemanticMap* MakeMap(const char* const* names)
{
    String strings[16];
    for (int i = 0; i < 16; ++i)
        strings[i] = names[i];
    return new D3D9SemanticMap(strings);
}

// Runs f and hands back a copy of the exception, so that a test can check its code and its message
// separately. Only the engine's Exception is caught; another type passes through and fails the
// test in the framework.
template <typename F> Exception Thrown(F f)
{
    try
    {
        f();
    }
    catch (const Exception& e)
    {
        return e;
    }
    // ADD_FAILURE records the failure and goes on, whereas FAIL returns from the function without
    // a value and would not compile here. The placeholder returned next matches no expected code,
    // so the caller's checks fail too instead of crashing.
    ADD_FAILURE() << "no exception";
    return Exception("none", -1);
}

void ExpectThrows(const Exception& e, const char* message, int code)
{
    // STREQ compares the characters; a plain EXPECT_EQ would compare two pointers.
    EXPECT_STREQ(message, e.GetMessage().GetCString());
    EXPECT_EQ(code, e.GetCode());
}

// Constants of both stages: "Time" in both, matrices, vectors and samplers in one or the other, and a
// vertex texture fetch.
const char* const programSource = R"(
float4x4 World;
float Time;
float3x4 Wide;
float2x2 Skew;
float4x4 Bones[4];
sampler2D HeightMap;
float3x3 Rotation;
int2 Counts;
bool Flag;
float4 Colors[3];
sampler2D Image;
samplerCUBE Sky;
sampler3D Volume;
sampler2D Layers[2];
struct VsIn { float4 position : K_POSITION; float3 normal : K_NORMAL; float2 uv : K_TEXCOORD0; };
struct VsOut { float4 position : POSITION; float4 color : TEXCOORD0; float2 uv : TEXCOORD1; };
VsOut vsMain(VsIn i)
{
    VsOut o;
    float4 p = mul(World, i.position) + mul(Bones[3], i.position);
    p.xyz += mul(Wide, i.position).xyz;
    p.xy += mul(Skew, i.uv);
    p.y += tex2Dlod(HeightMap, float4(i.uv, 0, 0)).r;
    o.position = p * Time;
    o.color = float4(i.normal, 1);
    o.uv = i.uv;
    return o;
}
float4 psMain(VsOut i) : COLOR
{
    float4 c = tex2D(Image, i.uv) + texCUBE(Sky, i.color.xyz) + tex3D(Volume, i.color.xyz);
    c += tex2D(Layers[0], i.uv) * tex2D(Layers[1], i.uv);
    c.xyz += mul(Rotation, i.color.xyz) + Colors[2].xyz;
    c.x += Counts.y + (Flag ? 1 : 0);
    return c * Time;
}
)";

// The framework builds a new fixture for each test, so every test starts with an empty log, no
// failures and the default names.
class ShaderProgramTest : public ::testing::Test
{
protected:
    void SetUp() override { semantics = MakeMap(defaultNames); }

    // The entry point defaults to psMain for the pixel stage and to vsMain for every other type. A
    // compile error leaves this helper as an Exception; otherwise the caller takes the new shader
    // into a Managed.
    D3D9Shader* Compile(ShaderType type, const char* source, const char* entry = nullptr)
    {
        // Calling operator-> by name yields the plain pointer inside a Managed; the handle keeps
        // its own reference.
        return new D3D9Shader(&device, type, entry ? entry : (type == ShaderTypePixel ? "psMain" : "vsMain"),
                              source, semantics.operator->());
    }

    // The program of programSource; the calls of its making are forgotten.
    D3D9Program* MakeProgram()
    {
        // Both handles let go of their shader when the function returns. The program holds
        // references of its own, so the shaders live on with it.
        Managed<D3D9Shader> vs(Compile(ShaderTypeVertex, programSource));
        Managed<D3D9Shader> ps(Compile(ShaderTypePixel, programSource));
        D3D9Program* program = new D3D9Program(&device, vs.operator->(), ps.operator->());
        // Tests that compare the whole log rely on this: without it the list would begin with the
        // two shader creations.
        device.calls.clear();
        return program;
    }

    // An unknown name does not give null: the lookup adds an invalid parameter under that name. A
    // misspelt name therefore shows up as null handles and a larger parameter count, not as a
    // crash at this point.
    static D3D9Program::D3D9Parameter* Get(D3D9Program* program, const char* name)
    {
        return static_cast<D3D9Program::D3D9Parameter*>(program->GetParameter(String(name)));
    }

    static D3DXCONSTANT_DESC Describe(ID3DXConstantTable* table, D3DXHANDLE handle)
    {
        D3DXCONSTANT_DESC desc = {};
        // Goes in as the room available at desc and comes back as the number of descriptions, so
        // it must be set to 1 before the call.
        UINT count = 1;
        EXPECT_EQ(D3D_OK, table->GetConstantDesc(handle, &desc, &count));
        return desc;
    }
    // The compiler chooses the registers, so tests ask the constant table rather than write
    // numbers down. The name must be a constant of the vertex stage, as its vertex handle is null
    // otherwise.
    UINT VertexRegister(D3D9Program* program, const char* name)
    {
        return Describe(program->GetVertexShader()->GetConstantTable(), Get(program, name)->GetVertexHandle())
            .RegisterIndex;
    }
    // A constant used by both stages, such as Time, has a register in each, and the two numbers
    // need not agree.
    UINT PixelRegister(D3D9Program* program, const char* name)
    {
        return Describe(program->GetPixelShader()->GetConstantTable(), Get(program, name)->GetPixelHandle())
            .RegisterIndex;
    }

    // Handles local to a test are destroyed before the fixture's members, so shaders, programs and
    // textures can still release their device objects while this device exists.
    Testing::RecordingDevice device;
    Managed<D3D9SemanticMap> semantics;
};

// Builds the log text expected when one sampler gets its complete state. The result is compared as
// a whole, so a missing, extra or reordered state fails the test.
std::string SamplerCalls(DWORD sampler, DWORD u, DWORD v, DWORD w, DWORD min, DWORD mag, DWORD mip,
                         DWORD anisotropy, DWORD bias, DWORD maxLevel)
{
    // The order is the one in which the backend sets the states; the minification filter comes
    // before magnification, although their enum values run the other way. The values are logged as
    // raw numbers, so the bias is given here as the bits of its float.
    const std::pair<int, DWORD> states[] = {{D3DSAMP_ADDRESSU, u},
                                            {D3DSAMP_ADDRESSV, v},
                                            {D3DSAMP_ADDRESSW, w},
                                            {D3DSAMP_MINFILTER, min},
                                            {D3DSAMP_MAGFILTER, mag},
                                            {D3DSAMP_MIPFILTER, mip},
                                            {D3DSAMP_MAXANISOTROPY, anisotropy},
                                            {D3DSAMP_MIPMAPLODBIAS, bias},
                                            {D3DSAMP_MAXMIPLEVEL, maxLevel}};
    std::string out;
    for (const auto& s : states)
        out += "SetSamplerState " + std::to_string(sampler) + " " + std::to_string(s.first) + " " +
               std::to_string(s.second) + "\n";
    return out;
}

// The state expected when no sampler state is passed, and equally for one made from an untouched
// descriptor: wrapping on all axes, linear filters, anisotropy 1, no bias and level 0 as the
// largest mip.
std::string DefaultSampling(DWORD sampler)
{
    return SamplerCalls(sampler, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTEXF_LINEAR,
                        D3DTEXF_LINEAR, D3DTEXF_LINEAR, 1, 0, 0);
}

// Ends every call with a newline, as SamplerCalls does, so the two can be compared directly and a
// mismatch is printed line by line.
std::string Joined(const Strings& calls)
{
    std::string out;
    for (const std::string& c : calls)
        out += c + "\n";
    return out;
}
} // namespace

TEST_F(ShaderProgramTest, SemanticMacrosStandForTheTexcoordOfTheirSemantic)
{
    // An undefined identifier counts as 0 in a preprocessor condition. For i = 4, K_NORMAL expands
    // to TEXCOORD4 and then to 1, so the condition holds; had it stood for TEXCOORD5 it would be 0
    // and the #error would stop the compile.
    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE(defaultNames[i]);
        // The macro's value is checked by the preprocessor: TEXCOORDi is defined as 1 and nothing else.
        const std::string source = std::string("#define TEXCOORD") + std::to_string(i) + " 1\n#if !(" +
                                   defaultNames[i] + " == 1)\n#error wrong register\n#endif\n" +
                                   "float4 vsMain() : POSITION { return float4(0, 0, 0, 1); }\n";
        // A wrong mapping already throws here, out of Compile.
        Managed<D3D9Shader> shader(Compile(ShaderTypeVertex, source.c_str()));
        EXPECT_NE(nullptr, shader->GetVertexShader());
    }
}

TEST_F(ShaderProgramTest, AnEmptyNameDefinesNoMacroAndANullMapNone)
{
    const char* names[16];
    for (int i = 0; i < 16; ++i)
        names[i] = defaultNames[i];
    // Entry 7 was K_INSTANCE, so the source can check that this macro is gone. Entry 4 only
    // changes its name and must still stand for TEXCOORD4.
    names[7] = "";
    names[4] = "MY_NORMAL";
    // The new map has to be in place before Compile runs, since the shader is compiled in its
    // constructor with the map it is given.
    semantics = MakeMap(names);
    const char* source = "#ifdef K_INSTANCE\n#error defined\n#endif\n"
                         "#define TEXCOORD4 1\n#if !(MY_NORMAL == 1)\n#error wrong\n#endif\n"
                         "float4 vsMain() : POSITION { return float4(0, 0, 0, 1); }\n";
    Managed<D3D9Shader> shader(Compile(ShaderTypeVertex, source));
    EXPECT_NE(nullptr, shader->GetVertexShader());

    // Built directly because Compile passes the fixture's map each time, while this case needs a
    // null one.
    Managed<D3D9Shader> bare(new D3D9Shader(&device, ShaderTypeVertex, "vsMain",
                                            "#ifdef K_POSITION\n#error defined\n#endif\n"
                                            "float4 vsMain() : POSITION { return float4(0, 0, 0, 1); }\n",
                                            nullptr));
    EXPECT_NE(nullptr, bare->GetVertexShader());
}

TEST_F(ShaderProgramTest, CompiledStagesHoldTheirShaderObjectAndConstantTable)
{
    Managed<D3D9Shader> vs(Compile(ShaderTypeVertex, programSource));
    Managed<D3D9Shader> ps(Compile(ShaderTypePixel, programSource));
    EXPECT_NE(nullptr, vs->GetVertexShader());
    // Each shader fills only the object of its own stage; the getter for the other stage returns
    // null.
    EXPECT_EQ(nullptr, vs->GetPixelShader());
    EXPECT_NE(nullptr, vs->GetConstantTable());
    EXPECT_EQ(nullptr, ps->GetVertexShader());
    EXPECT_NE(nullptr, ps->GetPixelShader());
    EXPECT_NE(nullptr, ps->GetConstantTable());
    // Exactly one creation per shader, in the order of compilation: the constant tables are not
    // made by the device and leave no entry.
    EXPECT_EQ((Strings{"CreateVertexShader", "CreatePixelShader"}), device.Calls("Create"));
}

TEST_F(ShaderProgramTest, CompileFailuresCarryCode5AndTheCompilersText)
{
    // The missing operand after the plus sign is a plain syntax error.
    Exception e = Thrown([&] { Compile(ShaderTypePixel, "float4 psMain() : COLOR { return 1 +; }"); });
    EXPECT_EQ(5, e.GetCode());
    // Looks only for the word "error", because the rest of the text is the compiler's and differs
    // between compilers.
    EXPECT_NE(nullptr, std::strstr(e.GetMessage().GetCString(), "error"));
    // The entry point must exist.
    Exception missing = Thrown([&] { Compile(ShaderTypePixel, "float4 other() : COLOR { return 1; }"); });
    EXPECT_EQ(5, missing.GetCode());
    // Compilation comes before creation, so neither source got as far as the device.
    EXPECT_TRUE(device.Calls("Create").empty());
}

TEST_F(ShaderProgramTest, WarningsAloneStillMakeAShader)
{
    // An attribute the compiler does not know is only warned about.
    Managed<D3D9Shader> shader(Compile(
        ShaderTypePixel, "float4 psMain() : COLOR { [shiny] for (int i = 0; i < 2; ++i) {} return 1; }"));
    // Success has to be judged by the compiler's result and not by whether it produced text, since
    // a warning yields text for a shader that is usable.
    EXPECT_NE(nullptr, shader->GetPixelShader());
    EXPECT_NE(nullptr, shader->GetConstantTable());
}

// A device without capabilities has no profile, and the compiler then fails without any text.
struct DeviceWithoutCaps : Testing::RecordingDevice
{
    // Overrides only the capability query, so the other calls are still recorded and the test can
    // show that no shader was created.
    HRESULT GetDeviceCaps(D3DCAPS9*) override { return D3DERR_NOTAVAILABLE; }
};

TEST_F(ShaderProgramTest, ACompileFailureWithoutTextMakesNoShader)
{
    DeviceWithoutCaps bare;
    Exception e = Thrown(
        [&]
        {
            // Compile always uses the fixture's device, so this shader is built by hand to run on
            // the one without capabilities.
            new D3D9Shader(&bare, ShaderTypeVertex, "vsMain",
                           "float4 vsMain() : POSITION { return float4(0, 0, 0, 1); }",
                           semantics.operator->());
        });
    ExpectThrows(e, "Shader compilation failed without a message", 5);
    EXPECT_TRUE(bare.Calls("Create").empty());
}

TEST_F(ShaderProgramTest, StagesOtherThanVertexAndPixelAreRefused)
{
    // Geometry is a known stage that gets its own message and code 2, whereas values outside the
    // accepted types, above as well as below, get code 4.
    ExpectThrows(Thrown([&] { Compile(ShaderTypeGeometry, programSource, "gsMain"); }),
                 "Geometry shaders are not supported by this device", 2);
    ExpectThrows(Thrown([&] { Compile(static_cast<ShaderType>(3), programSource, "vsMain"); }),
                 "Invalid shader type", 4);
    ExpectThrows(Thrown([&] { Compile(static_cast<ShaderType>(-1), programSource, "vsMain"); }),
                 "Invalid shader type", 4);
    // The type is checked before anything is asked of the device: not even a failed call may
    // appear.
    EXPECT_TRUE(device.calls.empty());
}

TEST_F(ShaderProgramTest, ProgramsPlaceTheStagesInEitherOrderAndHoldThem)
{
    Managed<D3D9Shader> vs(Compile(ShaderTypeVertex, programSource));
    Managed<D3D9Shader> ps(Compile(ShaderTypePixel, programSource));
    {
        Managed<D3D9Program> a(new D3D9Program(&device, vs.operator->(), ps.operator->()));
        // The same two shaders in reverse order; the program sorts them by their type and not by
        // argument position.
        Managed<D3D9Program> b(new D3D9Program(&device, ps.operator->(), vs.operator->()));
        EXPECT_EQ(vs.operator->(), a->GetVertexShader());
        EXPECT_EQ(ps.operator->(), a->GetPixelShader());
        EXPECT_EQ(vs.operator->(), b->GetVertexShader());
        EXPECT_EQ(ps.operator->(), b->GetPixelShader());
        // One reference is the local handle's and one is held by each of the two programs, which
        // makes 3. The end of this scope destroys both programs and brings the count back to 1.
        EXPECT_EQ(3, vs->GetReferenceCount());
        EXPECT_EQ(3, ps->GetReferenceCount());
        device.calls.clear();
        b->Apply();
        // The vertex shader is set first even though b was given the pixel shader first.
        EXPECT_EQ((Strings{"SetVertexShader vs", "SetPixelShader ps"}), device.calls);
    }
    EXPECT_EQ(1, vs->GetReferenceCount());
    EXPECT_EQ(1, ps->GetReferenceCount());
}

TEST_F(ShaderProgramTest, APairWithoutOneShaderOfEachStageIsRefused)
{
    Managed<D3D9Shader> vs(Compile(ShaderTypeVertex, programSource));
    Managed<D3D9Shader> ps(Compile(ShaderTypePixel, programSource));
    // Covers two shaders of the same stage, for either stage, and a null on either side.
    Shader* pairs[][2] = {{vs.operator->(), vs.operator->()},
                          {ps.operator->(), ps.operator->()},
                          {vs.operator->(), nullptr},
                          {nullptr, ps.operator->()}};
    for (auto& pair : pairs)
        ExpectThrows(Thrown([&] { new D3D9Program(&device, pair[0], pair[1]); }),
                     "A program needs one vertex and one pixel shader", 3);
    // When a constructor throws, the object's destructor does not run, so references taken before
    // the check would stay behind. A count of 1 shows that only the local handles are left.
    EXPECT_EQ(1, vs->GetReferenceCount());
    EXPECT_EQ(1, ps->GetReferenceCount());
}

TEST_F(ShaderProgramTest, ApplyFailuresHaveTheirOwnMessages)
{
    Managed<D3D9Program> program(MakeProgram());
    // Apply sets the vertex shader first, so this failure is reported before the pixel shader is
    // reached.
    device.failures["SetVertexShader"] = D3DERR_INVALIDCALL;
    ExpectThrows(Thrown([&] { program->Apply(); }), "Error setting vertex shader", 0);
    // The entry must go before the next case; otherwise the vertex shader would fail again and
    // hide the pixel shader's message.
    device.failures.clear();
    device.failures["SetPixelShader"] = D3DERR_INVALIDCALL;
    ExpectThrows(Thrown([&] { program->Apply(); }), "Error setting pixel shader", 0);
}

TEST_F(ShaderProgramTest, TheTableHoldsOneParameterPerConstantNameOfBothStages)
{
    Managed<D3D9Program> program(MakeProgram());
    // Vertex: World, Time, Wide, Skew, Bones, HeightMap. Pixel: Time again, Rotation, Counts, Flag, Colors,
    // Image, Sky, Volume, Layers.
    EXPECT_EQ(14, program->GetParameterCount());
    // The vertex stage has 6 constants and the pixel stage 9. Time is in both and is merged into
    // one parameter that carries both handles, hence 6 + 9 - 1 = 14.
    D3D9Program::D3D9Parameter* time = Get(program.operator->(), "Time");
    EXPECT_NE(nullptr, time->GetVertexHandle());
    EXPECT_NE(nullptr, time->GetPixelHandle());
    EXPECT_TRUE(time->IsValid());
    EXPECT_STREQ("Time", time->GetName().GetCString());
    EXPECT_EQ(time, program->GetParameter(String("Time")));
    D3D9Program::D3D9Parameter* world = Get(program.operator->(), "World");
    EXPECT_NE(nullptr, world->GetVertexHandle());
    EXPECT_EQ(nullptr, world->GetPixelHandle());
    D3D9Program::D3D9Parameter* image = Get(program.operator->(), "Image");
    EXPECT_EQ(nullptr, image->GetVertexHandle());
    EXPECT_NE(nullptr, image->GetPixelHandle());
    // Still 14: the lookups above found existing entries, whereas an unknown name would have added
    // one.
    EXPECT_EQ(14, program->GetParameterCount());
}

TEST_F(ShaderProgramTest, UnknownNamesGetOneInvalidParameterThatDoesNothing)
{
    Managed<D3D9Program> program(MakeProgram());
    // The first lookup of an unknown name adds an entry, taking the count from 14 to 15. The
    // second returns the same pointer and adds nothing, so callers may keep the pointer and repeat
    // the lookup.
    Parameter* nothing = program->GetParameter(String("Nothing"));
    EXPECT_EQ(15, program->GetParameterCount());
    EXPECT_EQ(nothing, program->GetParameter(String("Nothing")));
    EXPECT_EQ(15, program->GetParameterCount());
    EXPECT_FALSE(nothing->IsValid());
    ExpectThrows(Thrown([&] { nothing->GetType(); }), "Parameter::GetType(): Parameter is invalid", 0);
    // The element count of an invalid parameter is refused with the same text as its type,
    // including the name GetType.
    ExpectThrows(Thrown([&] { nothing->GetElementCount(); }), "Parameter::GetType(): Parameter is invalid",
                 0);
    const float values[4] = {1, 2, 3, 4};
    const Math::Matrix4 matrices[2];
    // The texture is created before the log is cleared, since its creation is logged too and would
    // make the check for an empty log fail.
    Managed<D3D9Texture2D> texture(new D3D9Texture2D(&device, 4, 4, PixelFormatRGBA8, false));
    Texture* textures[1] = {texture.operator->()};
    device.calls.clear();
    nothing->SetFloatArray(4, values);
    nothing->SetMatrix4Array(2, matrices);
    nothing->SetTexture(texture.operator->());
    nothing->SetTextureArray(1, textures);
    EXPECT_TRUE(device.calls.empty());
    // Too many matrices are refused even here.
    ExpectThrows(Thrown([&] { nothing->SetMatrix4Array(257, matrices); }),
                 "Number of matrices too large, 256 is max", 3);

    // By index: the entry named by the decimal text.
    Parameter* seven = program->GetParameter(7);
    EXPECT_STREQ("7", seven->GetName().GetCString());
    // The number is not a position in the table: 7 adds a parameter named "7", which the text
    // lookup then finds again, so the count rises once, to 16.
    EXPECT_EQ(seven, program->GetParameter(String("7")));
    EXPECT_EQ(16, program->GetParameterCount());
}

TEST_F(ShaderProgramTest, TypesAndElementCountsComeFromTheConstantDescriptions)
{
    Managed<D3D9Program> program(MakeProgram());
    struct Case
    {
        const char* name;
        ParameterType type;
        int elements;
    };
    // A constant that is not an array counts as one element, and samplers are reported as the
    // texture type they read. Wide is left out because the engine has no 3x4 type.
    const Case cases[] = {
        {"World", ParameterTypeFloat4x4, 1},      {"Time", ParameterTypeFloat, 1},
        {"Skew", ParameterTypeFloat2x2, 1},       {"Bones", ParameterTypeFloat4x4, 4},
        {"HeightMap", ParameterTypeTexture2D, 1}, {"Rotation", ParameterTypeFloat3x3, 1},
        {"Counts", ParameterTypeInt2, 1},         {"Flag", ParameterTypeBool, 1},
        {"Colors", ParameterTypeFloat4, 3},       {"Image", ParameterTypeTexture2D, 1},
        {"Sky", ParameterTypeTextureCube, 1},     {"Volume", ParameterTypeTexture3D, 1},
        {"Layers", ParameterTypeTexture2D, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Parameter* p = program->GetParameter(String(c.name));
        EXPECT_EQ(c.type, p->GetType());
        EXPECT_EQ(c.elements, p->GetElementCount());
    }
    // Such a constant does not stop the program from being built; the refusal comes only when its
    // type is asked for.
    ExpectThrows(Thrown([&] { program->GetParameter(String("Wide"))->GetType(); }),
                 "Parameter::GetType(): Unsupported parameter type (invalid matrix size)", 0);
}

// Needs no fixture: ToParameterType is static and works from the description alone, so
// combinations that programSource does not contain can be tried as well.
TEST(ParameterTypeTest, DescriptionsTheEngineHasNoTypeForAreRefused)
{
    struct Case
    {
        D3DXPARAMETER_CLASS parameterClass;
        D3DXPARAMETER_TYPE type;
        UINT rows, columns;
        // This works as a marker because the engine types expected here are not negative;
        // ParameterTypeUnknown is itself a valid result, given for a void object.
        int expected; // -1: the message
        const char* message;
    };
    const char* unsupported = "Parameter::GetType(): Unsupported parameter type";
    const char* vector = "Parameter::GetType(): Unsupported parameter type (invalid vector size)";
    const char* matrix = "Parameter::GetType(): Unsupported parameter type (invalid matrix size)";
    // Row and column matrices are treated alike, and only square sizes from 2 to 4 pass. A vector
    // of length 1 is refused, since one component is accepted only with the scalar class.
    const Case cases[] = {
        {D3DXPC_SCALAR, D3DXPT_INT, 1, 1, ParameterTypeInt, nullptr},
        {D3DXPC_VECTOR, D3DXPT_BOOL, 1, 3, ParameterTypeBool3, nullptr},
        {D3DXPC_VECTOR, D3DXPT_INT, 1, 4, ParameterTypeInt4, nullptr},
        {D3DXPC_MATRIX_COLUMNS, D3DXPT_INT, 3, 3, ParameterTypeInt3x3, nullptr},
        {D3DXPC_MATRIX_ROWS, D3DXPT_BOOL, 4, 4, ParameterTypeBool4x4, nullptr},
        {D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 2, 2, ParameterTypeFloat2x2, nullptr},
        {D3DXPC_OBJECT, D3DXPT_VOID, 0, 0, ParameterTypeUnknown, nullptr},
        {D3DXPC_OBJECT, D3DXPT_SAMPLERCUBE, 1, 1, ParameterTypeTextureCube, nullptr},
        {D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 1, -1, vector},
        {D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 5, -1, vector},
        {D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 3, 4, -1, matrix},
        {D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 1, 1, -1, matrix},
        {D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 5, 5, -1, matrix},
        {D3DXPC_STRUCT, D3DXPT_FLOAT, 1, 1, -1, unsupported},
        {D3DXPC_OBJECT, D3DXPT_STRING, 1, 1, -1, unsupported},
        {D3DXPC_OBJECT, D3DXPT_SAMPLER1D, 1, 1, -1, unsupported},
        {D3DXPC_OBJECT, D3DXPT_TEXTURE2D, 1, 1, -1, unsupported},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.parameterClass << " " << c.type << " " << c.rows << "x" << c.columns);
        // Zeroed first, so that a case depends on nothing but the four fields set below.
        D3DXCONSTANT_DESC desc = {};
        desc.Class = c.parameterClass;
        desc.Type = c.type;
        desc.Rows = c.rows;
        desc.Columns = c.columns;
        if (c.expected >= 0)
            EXPECT_EQ(c.expected, D3D9Program::D3D9Parameter::ToParameterType(desc));
        else
            ExpectThrows(Thrown([&] { D3D9Program::D3D9Parameter::ToParameterType(desc); }), c.message, 0);
    }
}

TEST_F(ShaderProgramTest, AConstantOfBothStagesIsWrittenPixelStageFirst)
{
    Managed<D3D9Program> program(MakeProgram());
    const float time = 2.5f;
    program->GetParameter(String("Time"))->SetFloatArray(1, &time);
    // Asking for a register reads the constant table and logs nothing, so it can be done between
    // the upload and the comparison of the log.
    const UINT ps = PixelRegister(program.operator->(), "Time");
    const UINT vs = VertexRegister(program.operator->(), "Time");
    EXPECT_EQ((Strings{"SetPixelShaderConstantF " + std::to_string(ps) + " 1",
                       "SetVertexShaderConstantF " + std::to_string(vs) + " 1"}),
              device.calls);
    // A scalar occupies one whole register, with its value in the first of the four floats.
    EXPECT_EQ(2.5f, device.pixelConstants[ps][0]);
    EXPECT_EQ(2.5f, device.vertexConstants[vs][0]);
}

TEST_F(ShaderProgramTest, VectorAndIntegerSettersWriteTheirComponents)
{
    Managed<D3D9Program> program(MakeProgram());
    const Math::Vector4t<float> colors[3] = {Math::Vector4t<float>(1, 2, 3, 4),
                                             Math::Vector4t<float>(5, 6, 7, 8),
                                             Math::Vector4t<float>(9, 10, 11, 12)};
    // Each vector fills one register and they follow each other, so the third element is at c + 2.
    program->GetParameter(String("Colors"))->SetFloat4Array(3, colors);
    const UINT c = PixelRegister(program.operator->(), "Colors");
    EXPECT_EQ((Floats{1, 2, 3, 4}), device.pixelConstants[c]);
    EXPECT_EQ((Floats{9, 10, 11, 12}), device.pixelConstants[c + 2]);

    // The integers are expected in the float registers, converted to 3.0 and -7.0, with the two
    // components the constant does not have filled with 0.
    const Math::Vector2t<int> counts(3, -7);
    program->GetParameter(String("Counts"))->SetInt2Array(1, &counts);
    EXPECT_EQ((Floats{3, -7, 0, 0}), device.pixelConstants[PixelRegister(program.operator->(), "Counts")]);

    // SetBoolArray takes ints, and a true value arrives as 1.0 in the float register.
    const int flag = 1;
    program->GetParameter(String("Flag"))->SetBoolArray(1, &flag);
    EXPECT_EQ(1.0f, device.pixelConstants[PixelRegister(program.operator->(), "Flag")][0]);
}

TEST_F(ShaderProgramTest, MatricesAreTransposedOnUpload)
{
    Managed<D3D9Program> program(MakeProgram());
    // Element i holds i: column-major storage, so row r of the matrix is r, 4 + r, 8 + r, 12 + r.
    Math::Matrix4 world;
    for (int i = 0; i < 16; ++i)
        world[i] = static_cast<float>(i);
    program->GetParameter(String("World"))->SetMatrix4Array(1, &world);
    const UINT w = VertexRegister(program.operator->(), "World");
    // Register w + 1, for example, receives 1, 5, 9, 13, which is row 1 gathered from the four
    // stored columns.
    for (UINT r = 0; r < 4; ++r)
        EXPECT_EQ((Floats{float(r), float(4 + r), float(8 + r), float(12 + r)}),
                  device.vertexConstants[w + r]);

    Math::Matrix3 rotation;
    for (int i = 0; i < 9; ++i)
        rotation[i] = static_cast<float>(i);
    program->GetParameter(String("Rotation"))->SetMatrix3Array(1, &rotation);
    const UINT rr = PixelRegister(program.operator->(), "Rotation");
    // A row of three still takes a full register: row 1 is 1, 4, 7 and then a padding 0.
    for (UINT r = 0; r < 3; ++r)
        EXPECT_EQ((Floats{float(r), float(3 + r), float(6 + r), 0}), device.pixelConstants[rr + r]);

    // (a, b, c, d) goes up as (a, c, b, d).
    const float skew[4] = {1, 2, 3, 4};
    program->GetParameter(String("Skew"))->SetMatrix2Array(1, skew);
    const UINT s = VertexRegister(program.operator->(), "Skew");
    // Stored by columns, the matrix has columns (1, 2) and (3, 4), so its rows are (1, 3) and (2,
    // 4), each in a register of its own.
    EXPECT_EQ((Floats{1, 3, 0, 0}), device.vertexConstants[s]);
    EXPECT_EQ((Floats{2, 4, 0, 0}), device.vertexConstants[s + 1]);
}

TEST_F(ShaderProgramTest, MatrixArraysTakeAtMost256)
{
    Managed<D3D9Program> program(MakeProgram());
    std::vector<Math::Matrix4> bones(257);
    // Element i of matrix m is m * 100 + i, so an uploaded value tells where it came from: 107 is
    // element 7 of matrix 1.
    for (size_t m = 0; m < bones.size(); ++m)
        for (int i = 0; i < 16; ++i)
            bones[m][i] = static_cast<float>(m * 100 + i);
    Parameter* p = program->GetParameter(String("Bones"));
    ExpectThrows(Thrown([&] { p->SetMatrix4Array(257, bones.data()); }),
                 "Number of matrices too large, 256 is max", 3);
    // The size is checked before any upload, so a refused array leaves no part of itself in the
    // registers.
    EXPECT_TRUE(device.calls.empty());
    // 256 are accepted; the shader's four take the first four.
    p->SetMatrix4Array(256, bones.data());
    const UINT b = VertexRegister(program.operator->(), "Bones");
    // Each matrix takes 4 registers. Offset 12 is row 0 of matrix 3, giving 300, 304, 308, 312;
    // offset 7 is row 3 of matrix 1, giving 103, 107, 111, 115.
    EXPECT_EQ((Floats{300, 304, 308, 312}), device.vertexConstants[b + 12]);
    EXPECT_EQ((Floats{103, 107, 111, 115}), device.vertexConstants[b + 7]);
}

TEST_F(ShaderProgramTest, TexturesBindToTheSamplersTheirConstantsName)
{
    Managed<D3D9Program> program(MakeProgram());
    Managed<D3D9Texture2D> texture(new D3D9Texture2D(&device, 4, 4, PixelFormatRGBA8, false));
    Managed<D3D9TextureCube> cube(new D3D9TextureCube(&device, 4, PixelFormatRGBA8, false));
    Managed<D3D9Texture3D> volume(new D3D9Texture3D(&device, 4, 4, 4, PixelFormatRGBA8, false));
    ID3DXConstantTable* psTable = program->GetPixelShader()->GetConstantTable();
    // The compiler assigns the samplers, so the expected number is read from the constant table,
    // as with the registers.
    auto samplerOf = [&](const char* name)
    { return psTable->GetSamplerIndex(Get(program.operator->(), name)->GetPixelHandle()); };

    // Only some fields are changed. The rest keep their defaults, which is why V and W are
    // expected to wrap and magnification to be linear.
    SamplerStateDescriptor descriptor;
    descriptor.addressU = AddressModeClamp;
    descriptor.minFilter = FilterModePoint;
    descriptor.mipFilter = FilterModeNone;
    descriptor.maxAnisotropy = 4;
    // Direct3D takes the bias as the bit pattern of the float, not as a converted integer: -0.5
    // has the bits 0xBF000000, the value expected in the log.
    descriptor.mipLODBias = -0.5f;
    // The level is an integer in Direct3D and the fraction is cut off, not rounded: 2.7 is
    // expected as 2.
    descriptor.maxMipLevel = 2.7f;
    Managed<D3D9SamplerState> state(new D3D9SamplerState(descriptor));

    device.calls.clear();
    program->GetParameter(String("Image"))->SetTexture(texture.operator->(), state.operator->());
    const DWORD image = samplerOf("Image");
    EXPECT_EQ("SetTexture " + std::to_string(image) + " texture\n" +
                  SamplerCalls(image, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTEXF_POINT,
                               D3DTEXF_LINEAR, D3DTEXF_NONE, 4, 0xBF000000u, 2),
              Joined(device.calls));

    struct Case
    {
        const char* name;
        Texture* texture;
        const char* object;
    };
    // Image had the special state above, so binding it without a state must write every default
    // again, or the clamping and point filter would stay on the sampler. The last case shows that
    // unbinding a texture resets the sampler too.
    const Case cases[] = {{"Image", texture.operator->(), "texture"},
                          {"Sky", cube.operator->(), "cube"},
                          {"Volume", volume.operator->(), "volume"},
                          {"Image", nullptr, "null"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        device.calls.clear();
        program->GetParameter(String(c.name))->SetTexture(c.texture);
        const DWORD sampler = samplerOf(c.name);
        EXPECT_EQ("SetTexture " + std::to_string(sampler) + " " + c.object + "\n" + DefaultSampling(sampler),
                  Joined(device.calls));
    }
}

TEST_F(ShaderProgramTest, TextureArraysBindOneSamplerPerElement)
{
    Managed<D3D9Program> program(MakeProgram());
    Managed<D3D9Texture2D> texture(new D3D9Texture2D(&device, 4, 4, PixelFormatRGBA8, false));
    Managed<D3D9TextureCube> cube(new D3D9TextureCube(&device, 4, PixelFormatRGBA8, false));
    Managed<D3D9SamplerState> state(new D3D9SamplerState(SamplerStateDescriptor()));
    // Two different kinds of texture, so that the log shows which element went to which sampler.
    Texture* textures[2] = {texture.operator->(), cube.operator->()};
    // A null entry in the state array means the defaults for that element only, so both elements
    // are expected to give the same sampler calls.
    SamplerState* states[2] = {nullptr, state.operator->()};
    D3D9Program::D3D9Parameter* layers = Get(program.operator->(), "Layers");
    const DWORD first =
        program->GetPixelShader()->GetConstantTable()->GetSamplerIndex(layers->GetPixelHandle());
    device.calls.clear();
    layers->SetTextureArray(2, textures, states);
    EXPECT_EQ("SetTexture " + std::to_string(first) + " texture\n" + DefaultSampling(first) + "SetTexture " +
                  std::to_string(first + 1) + " cube\n" + DefaultSampling(first + 1),
              Joined(device.calls));
    device.calls.clear();
    // Fewer textures than the constant has elements: only the first sampler is touched, and first
    // + 1 gets neither a texture nor states. Leaving out the state array gives the defaults.
    layers->SetTextureArray(1, textures);
    EXPECT_EQ("SetTexture " + std::to_string(first) + " texture\n" + DefaultSampling(first),
              Joined(device.calls));
}

TEST_F(ShaderProgramTest, VertexStageTexturesUseTheVertexTextureSamplers)
{
    Managed<D3D9Program> program(MakeProgram());
    Managed<D3D9Texture2D> texture(new D3D9Texture2D(&device, 4, 4, PixelFormatR32F, false));
    D3D9Program::D3D9Parameter* height = Get(program.operator->(), "HeightMap");
    const UINT index =
        program->GetVertexShader()->GetConstantTable()->GetSamplerIndex(height->GetVertexHandle());
    // Direct3D 9 has four vertex texture samplers, 0 to 3. ASSERT ends the test here, since with a
    // larger index the sampler number computed next would mean nothing.
    ASSERT_LT(index, 4u);
    // The constant table counts vertex samplers from 0, but the device expects them in a separate
    // range that starts at D3DVERTEXTEXTURESAMPLER0. Without the offset the texture would be bound
    // to a pixel sampler.
    const DWORD sampler = D3DVERTEXTEXTURESAMPLER0 + index;
    device.calls.clear();
    height->SetTexture(texture.operator->());
    EXPECT_EQ("SetTexture " + std::to_string(sampler) + " texture\n" + DefaultSampling(sampler),
              Joined(device.calls));
}
