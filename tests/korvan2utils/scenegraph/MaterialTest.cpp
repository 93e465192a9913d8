// Material parameters and materials: what each pushes and pops, the defaults that always push, and the
// program of a material.
#include "RecordingEffect.h"

#include "korvan/core/Managed.h"
#include "korvan2utils/scenegraph/ApplyMaterialNode.h"
#include "korvan2utils/scenegraph/ConstantController.h"
#include "korvan2utils/scenegraph/Diffuse.h"
#include "korvan2utils/scenegraph/Displacement.h"
#include "korvan2utils/scenegraph/Emission.h"
#include "korvan2utils/scenegraph/Material.h"
#include "korvan2utils/scenegraph/Normal.h"
#include "korvan2utils/scenegraph/ProgramNode.h"
#include "korvan2utils/scenegraph/Reflection.h"
#include "korvan2utils/scenegraph/Reflectivity.h"
#include "korvan2utils/scenegraph/Shininess.h"
#include "korvan2utils/scenegraph/Specular.h"
#include "korvan2utils/scenegraph/Transparency.h"
#include "tests/MessageOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace Korvan::Utils::SceneGraph;
using V = Korvan::Math::Vector3t<float>;
using TextureHandle = Resource<Graphics::Texture, ResourceTypeTexture>;

namespace
{
using KorvanTest::MessageOf;
using KorvanTest::NoException;

// Stands in for a texture where the tests compare pointers and stack depths; no pixels are needed.
class StubTexture : public Graphics::Texture
{
public:
    Graphics::PixelFormat GetFormat() override { return Graphics::PixelFormatRGBA8; }
    Graphics::TextureType GetType() override { return Graphics::TextureType2D; }
};

// A program without parameters: the lookups return null, which is enough for a test that only
// looks for its pointer on the GraphicsProgram stack.
class StubProgram : public Graphics::Program
{
public:
    int GetParameterCount() override { return 0; }
    Graphics::Parameter* GetParameter(String) override { return nullptr; }
    Graphics::Parameter* GetParameter(int) override { return nullptr; }
};

// Lets a test look at the state from inside a traversal, at the moment when the nodes above have
// pushed and not yet popped. The function runs before the probe's own children.
class ProbeNode : public Node
{
public:
    explicit ProbeNode(std::function<void(State*)> probe) : probe(std::move(probe)) {}
    int GetTypeId() override { return 0x7FFF0000; }
    void Traverse(State* state) override
    {
        probe(state);
        TraverseChildren(state);
    }
    std::function<void(State*)> probe;
};

// The caller owns the one reference of the new controller and is expected to put it in a Managed,
// which takes it over without adding another. `values` is gone on return, so later reads depend on
// the controller having its own copy.
Controller* Constant(std::vector<float> values)
{
    return new ConstantController(static_cast<int>(values.size()), values.data());
}

// The depth of every stack a material parameter may touch.
std::vector<int> Depths(State& s)
{
    // The order here must match the enum of positions below, entry for entry. A stack added in one
    // place and not in the other shifts the meaning of each later index.
    return {s.Shininess.GetCount(),
            s.Transparency.GetCount(),
            s.Displacement.GetCount(),
            s.Reflectivity.GetCount(),
            s.Normal.GetCount(),
            s.Diffuse.GetCount(),
            s.Specular.GetCount(),
            s.Emission.GetCount(),
            s.Reflection.GetCount(),
            s.ShininessMap.GetCount(),
            s.TransparencyMap.GetCount(),
            s.DisplacementMap.GetCount(),
            s.ReflectivityMap.GetCount(),
            s.ShininessMapComponent.GetCount(),
            s.TransparencyMapComponent.GetCount(),
            s.DisplacementMapComponent.GetCount(),
            s.ReflectivityMapComponent.GetCount(),
            s.NormalMap.GetCount(),
            s.DiffuseMap.GetCount(),
            s.SpecularMap.GetCount(),
            s.EmissionMap.GetCount(),
            s.ReflectionMap.GetCount(),
            s.GraphicsProgram.GetCount()};
}

// Runs the parameter over a probe child; returns the depths the child saw, minus those before.
std::vector<int> Pushed(State& state, MaterialParameter* parameter,
                        std::function<void(State*)> look = nullptr)
{
    // The depths are taken relative to this point, so a state that already has values on its
    // stacks, like the enclosing diffuse in a later test, gives the same result as an empty one.
    const std::vector<int> before = Depths(state);
    // Stays empty if the parameter never reaches its child. The returned vector then has no
    // entries and cannot equal a result of Only, which has ICount of them.
    std::vector<int> inside;
    ProbeNode* probe = new ProbeNode(
        [&](State* s)
        {
            inside = Depths(*s);
            if (look)
                look(s);
        });
    // AddChild comes before Release because the parent must hold a reference first; releasing the
    // sole reference would destroy the probe.
    parameter->AddChild(probe);
    probe->Release();
    parameter->Traverse(&state);
    // The parameter outlives this call, while the probe's lambda refers to locals of this
    // function. Removing the probe also drops its last reference, so the pointer must not be used
    // after this line.
    parameter->RemoveChild(probe);
    // Compares whole vectors, so a missing pop and an extra pop are both caught, on whichever
    // stack they happen.
    EXPECT_EQ(Depths(state), before) << "not every stack is back";
    for (size_t i = 0; i < inside.size(); i++)
        inside[i] -= before[i];
    return inside;
}

// The position of a stack in Depths.
enum
{
    // Counts up from 0 in the order of Depths, so IShininess is 0 and IProgram is 22. ICount must
    // stay last, because it is used as the number of stacks, 23.
    IShininess,
    ITransparency,
    IDisplacement,
    IReflectivity,
    INormal,
    IDiffuse,
    ISpecular,
    IEmission,
    IReflection,
    IShininessMap,
    ITransparencyMap,
    IDisplacementMap,
    IReflectivityMap,
    IShininessComponent,
    ITransparencyComponent,
    IDisplacementComponent,
    IReflectivityComponent,
    INormalMap,
    IDiffuseMap,
    ISpecularMap,
    IEmissionMap,
    IReflectionMap,
    IProgram,
    ICount
};

// Builds the expected result of Pushed: one push on each named stack and none elsewhere.
// Only({IShininess}) is a 1 followed by 22 zeros, and Only({}) is all zeros. Naming a position
// twice still gives 1, so two pushes on one stack can't be expressed this way.
std::vector<int> Only(std::initializer_list<int> positions)
{
    std::vector<int> v(ICount, 0);
    for (int p : positions)
        v[static_cast<size_t>(p)] = 1;
    return v;
}

// The table shows two groups. A scalar parameter such as shininess pushes its map together with
// the channel to read, while diffuse and normal push a map without a channel. Empty reflectivity,
// diffuse and reflection still push a value, whereas the other empty ones leave the state alone.
TEST(MaterialTest, EachParameterPushesItsOwnStacks)
{
    // One state serves all rows, which works because Pushed checks that each run leaves the depths
    // as it found them.
    State state;
    Managed<StubTexture> texture(new StubTexture);
    Managed<Controller> one(Constant({0.25f}));
    Managed<Controller> three(Constant({0.1f, 0.2f, 0.3f}));
    struct Case
    {
        const char* what;
        // A factory instead of an object, so that each row's parameter is created in the loop and
        // released at the end of its round.
        std::function<MaterialParameter*()> make;
        std::vector<int> pushed;
        int typeId;
    } cases[] = {
        {"empty shininess", [] { return new Shininess; }, Only({}), 0x50001},
        {"shininess value", [&] { return new Shininess(one.Get()); }, Only({IShininess}), 0x50001},
        {"shininess map", [&] { return new Shininess(TextureHandle(texture.Get())); },
         Only({IShininessMap, IShininessComponent}), 0x50001},
        {"transparency map", [&] { return new Transparency(TextureHandle(texture.Get())); },
         Only({ITransparencyMap, ITransparencyComponent}), 0x50002},
        {"empty displacement", [] { return new Displacement; }, Only({}), 0x50003},
        {"empty reflectivity", [] { return new Reflectivity; }, Only({IReflectivity}), 0x50004},
        {"empty diffuse", [] { return new Diffuse; }, Only({IDiffuse}), 0x60001},
        {"diffuse map", [&] { return new Diffuse(TextureHandle(texture.Get())); },
         Only({IDiffuse, IDiffuseMap}), 0x60001},
        {"empty normal", [] { return new Normal; }, Only({}), 0x60002},
        {"normal map", [&] { return new Normal(TextureHandle(texture.Get())); }, Only({INormalMap}), 0x60002},
        {"specular value", [&] { return new Specular(three.Get()); }, Only({ISpecular}), 0x60003},
        {"empty emission", [] { return new Emission; }, Only({}), 0x60004},
        {"empty reflection", [] { return new Reflection; }, Only({IReflection}), 0x60005},
    };
    for (const Case& c : cases)
    {
        Managed<MaterialParameter> parameter(c.make());
        EXPECT_EQ(Pushed(state, parameter.Get()), c.pushed) << c.what;
        EXPECT_EQ(parameter->GetTypeId(), c.typeId) << c.what;
    }
}

TEST(MaterialTest, DefaultsAndValuesOnTop)
{
    State state;
    Managed<Reflectivity> reflectivity(new Reflectivity);
    // With no controller the value is 1, and it is pushed, so the subtree does not inherit the
    // reflectivity of an enclosing node.
    Pushed(state, reflectivity.Get(), [](State* s) { EXPECT_EQ(s->Reflectivity.Peek(), 1.0f); });

    // The default diffuse hides an enclosing value.
    state.Diffuse.Push(V(0.5f, 0.5f, 0.5f));
    Managed<Diffuse> diffuse(new Diffuse);
    Pushed(state, diffuse.Get(),
           [](State* s)
           {
               // Had the empty diffuse pushed nothing, the probe would read the enclosing 0.5
               // here.
               EXPECT_EQ(s->Diffuse.Peek().x, 1.0f);
               EXPECT_EQ(s->Diffuse.Peek().z, 1.0f);
           });
    state.Diffuse.Pop();

    Managed<Controller> three(Constant({0.1f, 0.2f, 0.3f}));
    Managed<Emission> emission(new Emission(three.Get()));
    // The middle component is checked because it differs from its neighbours: 0.1 or 0.3 would
    // show that the components were shifted or swapped.
    Pushed(state, emission.Get(), [](State* s) { EXPECT_EQ(s->Emission.Peek().y, 0.2f); });

    Managed<StubTexture> texture(new StubTexture);
    Managed<Transparency> transparency(new Transparency(TextureHandle(texture.Get())));
    // Giving a map without naming a channel selects red, and the traversal below pushes that
    // choice next to the map.
    EXPECT_EQ(transparency->GetComponent(), ComponentRed);
    Pushed(state, transparency.Get(),
           [&](State* s)
           {
               EXPECT_EQ(s->TransparencyMap.Peek(), texture.Get());
               EXPECT_EQ(s->TransparencyMapComponent.Peek(), ComponentRed);
           });

    // A parameter set up by a loader: default constructor, then controller, map and channel.
    Managed<Shininess> shininess(new Shininess);
    Managed<Controller> one(Constant({7}));
    shininess->SetController(one.Get());
    shininess->SetMap(TextureHandle(texture.Get()));
    shininess->SetComponent(ComponentAlpha);
    // Value and map do not exclude each other: with both set, a single traversal pushes the value
    // 7, the map and the channel.
    EXPECT_EQ(Pushed(state, shininess.Get(),
                     [&](State* s)
                     {
                         EXPECT_EQ(s->Shininess.Peek(), 7);
                         EXPECT_EQ(s->ShininessMapComponent.Peek(), ComponentAlpha);
                     }),
              Only({IShininess, IShininessMap, IShininessComponent}));
    // Clears the field while the parameter is still alive, so the count of 1 comes from the setter
    // and not from the parameter's destruction.
    shininess->SetController(nullptr);
    EXPECT_EQ(one->GetReferenceCount(), 1);
}

// The two shininess parameters make the order visible. Both push on the same stack, first 2 and
// then 3, so the one added last is the one the subtree sees.
TEST(MaterialTest, AnAppliedMaterialPushesItsParametersInOrderAndPopsThemAll)
{
    State state;
    Managed<Controller> half(Constant({0.5f, 0.5f, 0.5f}));
    Managed<Controller> two(Constant({2}));
    Managed<Controller> three(Constant({3}));
    Managed<StubProgram> program(new StubProgram);
    Managed<Material> material(new Material);
    // A ProgramNode can be added like any other material parameter; that is how a material gets
    // its program.
    Managed<MaterialParameter> parameters[] = {
        Managed<MaterialParameter>(new Diffuse(half.Get())),
        Managed<MaterialParameter>(
            new ProgramNode(Resource<Graphics::Program, ResourceTypeProgram>(program.Get()))),
        Managed<MaterialParameter>(new Shininess(two.Get())),
        Managed<MaterialParameter>(new Shininess(three.Get()))};
    for (auto& p : parameters)
        material->AddParameter(p.Get());
    EXPECT_EQ(material->GetParameterCount(), 4);
    // One reference belongs to the handle in the array and one to the material.
    EXPECT_EQ(parameters[0]->GetReferenceCount(), 2);

    Managed<ApplyMaterialNode> apply(new ApplyMaterialNode(material.Get()));
    const std::vector<int> before = Depths(state);
    // The expectations inside the probe are skipped silently if the probe is never reached, so the
    // flag is checked after the traversal.
    bool seen = false;
    ProbeNode* probe = new ProbeNode(
        [&](State* s)
        {
            seen = true;
            EXPECT_EQ(s->Diffuse.Peek().x, 0.5f);
            EXPECT_EQ(s->GraphicsProgram.Peek(), program.Get());
            EXPECT_EQ(s->Shininess.Peek(), 3);
            // The earlier shininess is covered, not replaced: 2 lies below 3, so the material must
            // pop this stack twice.
            EXPECT_EQ(s->Shininess.GetCount(), before[IShininess] + 2);
        });
    apply->AddChild(probe);
    probe->Release();
    apply->Traverse(&state);
    EXPECT_TRUE(seen);
    EXPECT_EQ(Depths(state), before);
    EXPECT_EQ(apply->GetTypeId(), 0x61000);
}

// Empty handles and null pointers are accepted by the constructors here, and the failure comes
// with the traversal, as an exception whose message is compared.
TEST(MaterialTest, FailuresOfProgramsAndEmptyMaterials)
{
    State state;
    Managed<ProgramNode> noProgram(new ProgramNode(Resource<Graphics::Program, ResourceTypeProgram>()));
    EXPECT_EQ(MessageOf([&] { noProgram->Traverse(&state); }), "Accessing uninitialized resource");
    EXPECT_EQ(noProgram->GetTypeId(), 0x62000);
    Managed<ApplyMaterialNode> noMaterial(new ApplyMaterialNode(nullptr));
    EXPECT_EQ(MessageOf([&] { noMaterial->Traverse(&state); }), "Managed nullpointer access attempt");
}

// Checks that holders count only what they hold directly. The apply node holds the material and
// the material holds the parameter, so the shininess has 2 references, not 3.
TEST(MaterialTest, ParametersAndControllersAreReleasedWithTheirHolders)
{
    Managed<Controller> value(Constant({1}));
    Managed<Shininess> shininess(new Shininess(value.Get()));
    EXPECT_EQ(value->GetReferenceCount(), 2);
    {
        // Locals die in reverse order: the apply node goes first and gives up the material, then
        // the handle drops the last reference and the material releases its parameters.
        Managed<Material> material(new Material);
        material->AddParameter(shininess.Get());
        Managed<ApplyMaterialNode> apply(new ApplyMaterialNode(material.Get()));
        EXPECT_EQ(material->GetReferenceCount(), 2);
        EXPECT_EQ(shininess->GetReferenceCount(), 2);
    }
    EXPECT_EQ(shininess->GetReferenceCount(), 1);
}

} // namespace
