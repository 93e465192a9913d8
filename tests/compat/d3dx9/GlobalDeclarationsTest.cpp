// The reader of global declarations: initialiser values, locations through #line, and the blanking of
// register bindings and sampler_state blocks.
#include "compat/d3dx9/GlobalDeclarations.h"

#include <gtest/gtest.h>

#include <algorithm>

using compat::GlobalDeclarations;
using compat::ShaderCode;

// Checks the reader of global shader declarations in two halves. The first test reads one small
// declaration per case and evaluates its stored initialiser to a flat list of numbers, or expects
// a refusal. The second reads a single larger source and inspects both results of that call: the
// text, which Read changes in place, and the table of declarations it fills. Find and LocationOf
// then query that table, so a successful Read has to come first.
TEST(GlobalDeclarations, InitialisersEvaluateToFlatScalars)
{
    struct Case
    {
        const char* initializer;
        std::vector<double> values; // empty: refused
    };
    // Division follows the operand types: in (1 + 2) * 3 / 4 all are integers, so 9 / 4 gives 2,
    // while 4.0 makes it 2.25. Constructors convert before the arithmetic: int2(1.5, -2.5)
    // truncates to 1 and -2, and halving those gives 0 and -1. A scalar spreads over a vector, so
    // the first component of float4(1, 2, 3, 4) * 2 + 1.5e1 is 2 + 15 = 17.
    const Case cases[] = {
        {"1", {1}},
        {"-0.5f", {-0.5}},
        {"{1, 2, {3, 4},}", {1, 2, 3, 4}},
        {"float4(1, 2, 3, 4) * 2 + 1.5e1", {17, 19, 21, 23}},
        {"-float2(0x10, .5h)", {-16, -0.5}},
        {"(1 + 2) * 3 / 4", {2}},
        {"(1 + 2) * 3 / 4.0", {2.25}},
        {"float3(float2(1, 2), true)", {1, 2, 1}},
        {"{ float2x2(1, 2, 3, 4), false }", {1, 2, 3, 4, 0}},
        {"1 / 2", {0}},
        {"1.0 / 2", {0.5}},
        {"1 / 2.0f", {0.5}},
        {"float2(7 / 2, 7 / 2.)", {3, 3.5}},
        {"int2(1.5, -2.5) / 2", {0, -1}},
        {"0x10 / 3", {5}},
        {"1 / 0", {}},
        {"float2(1, 2) + float3(1, 2, 3)", {}},
        {"sin(1)", {}},
        {"Other.x", {}},
        {"{1 2}", {}},
        {"1 2", {}},
        {"1e", {}},
    };
    for (const Case& c : cases)
    {
        // The declared type stays float4 in each case, yet "1" yields one value: Evaluate neither
        // pads nor cuts the list to fit the type.
        std::string text = std::string("float4 X = ") + c.initializer + ";\n";
        GlobalDeclarations globals;
        std::string error;
        // Read must accept even the initialisers that are refused later, so an error in one
        // constant surfaces only when that constant is evaluated.
        ASSERT_TRUE(globals.Read(text, "source", ShaderCode::Pixel, error)) << error;
        const GlobalDeclarations::Declaration* d = globals.Find("X");
        ASSERT_NE(nullptr, d) << c.initializer;
        std::vector<double> values;
        bool ok = GlobalDeclarations::Evaluate(d->initializer, values, error);
        EXPECT_EQ(!c.values.empty(), ok) << c.initializer << ": " << error;
        if (ok)
            EXPECT_EQ(c.values, values) << c.initializer;
        else
            EXPECT_NE(std::string::npos, error.find("initialiser")) << c.initializer;
    }
}

TEST(GlobalDeclarations, BindingsAndSamplerStatesAreBlankedInPlace)
{
    std::string text = "float4 A : register(c4), B;\n"
                       "#line 20 \"common.h\"\n"
                       "sampler2D S : register(ps_3_0, s2) = sampler_state\n{\n  MinFilter = Linear;\n};\n"
                       "static float4 C : register(c9) = 1;\n"
                       "float4 f(float4 x : TEXCOORD0) : COLOR { float4 inner = 2; return x; }\n"
                       "float4 D : register(vs, c7) < string UIName = \"d\"; > = {1, 2, 3, 4};\n"
                       "cbuffer Buffer : register(b0) { float4 E : register(c5); float F = 2; };\n"
                       "struct Pair { float a, b; } G : register(c6), H = {1, 2};\n"
                       "struct Pair I : register(c8);\n";
    const std::string original = text;
    GlobalDeclarations globals;
    std::string error;
    ASSERT_TRUE(globals.Read(text, "source", ShaderCode::Pixel, error)) << error;
    // Equal size and an equal count of newlines show that blanking overwrites characters rather
    // than removing them, so later lines keep their numbers.
    EXPECT_EQ(original.size(), text.size());
    EXPECT_EQ(std::count(original.begin(), original.end(), '\n'), std::count(text.begin(), text.end(), '\n'));
    EXPECT_EQ(std::string::npos, text.find("register(c"));
    EXPECT_EQ(std::string::npos, text.find("register(p"));
    EXPECT_EQ(std::string::npos, text.find("register(v"));
    EXPECT_EQ(std::string::npos, text.find("sampler_state"));
    EXPECT_EQ(std::string::npos, text.find("Linear"));
    EXPECT_NE(std::string::npos, text.find("float4 A "));
    // Only sampler_state blocks are blanked as initialisers; ordinary values stay in the text.
    EXPECT_NE(std::string::npos, text.find("= {1, 2, 3, 4};"));

    const GlobalDeclarations::Declaration* a = globals.Find("A");
    ASSERT_NE(nullptr, a);
    EXPECT_EQ('c', a->registerKind);
    EXPECT_EQ(4u, a->registerIndex);
    EXPECT_EQ("source:1", a->location);
    ASSERT_NE(nullptr, globals.Find("B"));
    EXPECT_EQ(0, globals.Find("B")->registerKind);
    const GlobalDeclarations::Declaration* s = globals.Find("S");
    ASSERT_NE(nullptr, s);
    EXPECT_EQ('s', s->registerKind);
    EXPECT_EQ(2u, s->registerIndex);
    EXPECT_EQ("common.h:20", s->location);
    EXPECT_TRUE(s->initializer.empty());
    EXPECT_EQ(nullptr, globals.Find("C")); // static: not a constant
    EXPECT_EQ(nullptr, globals.Find("inner"));
    const GlobalDeclarations::Declaration* d = globals.Find("D");
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(0, d->registerKind); // bound for the other stage only
    // The size counts tokens, not values: two braces, four numbers and three commas make 9. By the
    // same count {1, 2} gives the 5 expected of H below.
    EXPECT_EQ(9u, d->initializer.size());
    EXPECT_EQ("common.h:26", d->location);
    EXPECT_EQ("common.h:26", globals.LocationOf("d"));
    // LocationOf ignores case and also knows words that are no declaration, here a semantic of f.
    EXPECT_EQ("common.h:25", globals.LocationOf("texcoord0"));
    // Constants of a constant buffer and variables declared with their structure are globals too.
    struct Bound
    {
        const char* name;
        char kind;
        uint32_t index;
        size_t initializer;
    };
    for (const Bound& b : {Bound{"E", 'c', 5, 0}, Bound{"F", 0, 0, 1}, Bound{"G", 'c', 6, 0},
                           Bound{"H", 0, 0, 5}, Bound{"I", 'c', 8, 0}})
    {
        const GlobalDeclarations::Declaration* found = globals.Find(b.name);
        ASSERT_NE(nullptr, found) << b.name;
        EXPECT_EQ(b.kind, found->registerKind) << b.name;
        EXPECT_EQ(b.index, found->registerIndex) << b.name;
        EXPECT_EQ(b.initializer, found->initializer.size()) << b.name;
    }
    // Find respects case and skips structure members: neither the constant A nor the member a of
    // Pair answers to this name.
    EXPECT_EQ(nullptr, globals.Find("a"));
    EXPECT_EQ(nullptr, globals.Find("Buffer"));
}
