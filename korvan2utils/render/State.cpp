// The render state: its defaults, Begin (stack tops to device state and automatic parameters) and End.
#include "korvan2utils/render/State.h"

#include "korvan/core/Exception.h"
#include "korvan/math/Rect.h"
#include "korvan/math/Vector4t.h"
#include "korvan2utils/render/Framebuffer.h"
#include "korvan2utils/render/ParameterSet.h"

namespace Korvan
{
namespace Utils
{

namespace
{

// Reading the top of an empty stack would read outside it: a caller popped below a default.
template <class T> void RequireTop(const Stack<T>& stack, const char* name)
{
    // The name ends up in the message, so a World stack popped too far reports "State::Begin():
    // Empty World stack".
    if (stack.IsEmpty())
        throw Exception(String("State::Begin(): Empty ") + name + " stack");
}

// The matrix comes in by value, so the caller's matrix, often a product cached in Matrices, is not
// changed by the inversion.
Math::Matrix4 Inverse(Math::Matrix4 matrix)
{
    // A singular matrix stays as it is.
    matrix.Invert();
    return matrix;
}

// Unlike SetFloat and SetFloat3 this has no null check: Matrices::Apply tests the parameter first,
// because working out the value to pass may already cost a product or an inverse.
void SetMatrix(Graphics::Parameter* parameter, const Math::Matrix4& value)
{
    parameter->SetMatrix4Array(1, &value);
}

void SetFloat(Graphics::Parameter* parameter, float value)
{
    if (parameter != nullptr)
        parameter->SetFloatArray(1, &value);
}

void SetFloat3(Graphics::Parameter* parameter, const Math::Vector3t<float>& value)
{
    if (parameter != nullptr)
        parameter->SetFloat3Array(1, &value);
}

// The matrices of World, View and Projection and the products and inverses the program asks for, each
// computed at most once.
class Matrices
{
public:
    // The three inputs are copied. The product members hold nothing usable until their have flag
    // is set, so they are read through the methods below and not directly.
    Matrices(const Math::Matrix4& world, const Math::Matrix4& view, const Math::Matrix4& projection)
        : world(world), view(view), projection(projection), haveWorldView(false),
          haveWorldViewProjection(false), haveViewProjection(false)
    {
    }

    const Math::Matrix4& WorldView()
    {
        if (!haveWorldView)
        {
            // The factor order is projection, view, world throughout this class; swapping two
            // factors gives a different matrix.
            worldView = view * world;
            haveWorldView = true;
        }
        return worldView;
    }

    const Math::Matrix4& WorldViewProjection()
    {
        if (!haveWorldViewProjection)
        {
            // Building on WorldView() shares that product: a program with WorldView,
            // WorldViewProjection and WorldViewProjectionInverse costs two multiplications here,
            // not four or more.
            worldViewProjection = projection * WorldView();
            haveWorldViewProjection = true;
        }
        return worldViewProjection;
    }

    const Math::Matrix4& ViewProjection()
    {
        if (!haveViewProjection)
        {
            // This product leaves out world, so it cannot be taken from WorldView() and needs its
            // own multiplication and flag.
            viewProjection = projection * view;
            haveViewProjection = true;
        }
        return viewProjection;
    }

    // Sets each matrix parameter that the program has and skips the null handles, so products and
    // inverses that no parameter needs are not computed.
    void Apply(ParameterSet& set)
    {
        // NormalMatrix and WorldInverse both start from the inverse of world, so it is computed
        // once for the two. World is set in either branch, since this one is also taken when only
        // the normal matrix or the inverse is wanted.
        if (set.NormalMatrix != nullptr || set.WorldInverse != nullptr)
        {
            Math::Matrix4 worldInverse = Inverse(world);
            if (set.NormalMatrix != nullptr)
            {
                // The transposed inverse keeps normals perpendicular to their surface when world
                // scales unevenly. A scale of (2, 1, 1) gives (0.5, 1, 1) on the diagonal, where
                // world itself would tilt the normals. The copy is needed because worldInverse is
                // still set untransposed below.
                Math::Matrix4 normal = worldInverse;
                normal.Transpose();
                SetMatrix(set.NormalMatrix, normal);
            }
            if (set.World != nullptr)
                SetMatrix(set.World, world);
            if (set.WorldInverse != nullptr)
                SetMatrix(set.WorldInverse, worldInverse);
        }
        else if (set.World != nullptr)
            SetMatrix(set.World, world);
        if (set.WorldView != nullptr)
            SetMatrix(set.WorldView, WorldView());
        // Inverses are not cached as the products are: each of those from here on serves a single
        // parameter.
        if (set.WorldViewInverse != nullptr)
            SetMatrix(set.WorldViewInverse, Inverse(WorldView()));
        if (set.WorldViewProjection != nullptr)
            SetMatrix(set.WorldViewProjection, WorldViewProjection());
        if (set.WorldViewProjectionInverse != nullptr)
            SetMatrix(set.WorldViewProjectionInverse, Inverse(WorldViewProjection()));
        if (set.View != nullptr)
            SetMatrix(set.View, view);
        if (set.ViewInverse != nullptr)
            SetMatrix(set.ViewInverse, Inverse(view));
        if (set.ViewProjection != nullptr)
            SetMatrix(set.ViewProjection, ViewProjection());
        if (set.ViewProjectionInverse != nullptr)
            SetMatrix(set.ViewProjectionInverse, Inverse(ViewProjection()));
        if (set.Projection != nullptr)
            SetMatrix(set.Projection, projection);
        if (set.ProjectionInverse != nullptr)
            SetMatrix(set.ProjectionInverse, Inverse(projection));
    }

private:
    Math::Matrix4 world;
    Math::Matrix4 view;
    Math::Matrix4 projection;
    Math::Matrix4 worldView;
    Math::Matrix4 worldViewProjection;
    Math::Matrix4 viewProjection;
    bool haveWorldView;
    bool haveWorldViewProjection;
    bool haveViewProjection;
};

// The material values and maps of a program's parameter set, each beside the stacks it is read from.
struct Slots
{
    // The field order here, and in Vector and Map, must match the brace lists in the Slots
    // constructor, which fill the fields by position.
    struct Scalar
    {
        Graphics::Parameter* parameter;
        Stack<float>& stack;
        const char* name;
    };
    struct Vector
    {
        Graphics::Parameter* parameter;
        Stack<Math::Vector3t<float>>& stack;
        const char* name;
    };
    // A map needs two stacks, but only the sampler stack has a name for error messages: an empty
    // texture stack is allowed and means that no map is set.
    struct Map
    {
        Graphics::Parameter* parameter;
        Stack<Graphics::Texture*>& map;
        Stack<Graphics::SamplerStateDescriptor>& sampler;
        const char* samplerName;
    };

    // The slots refer to the stacks of the state and copy no values, so they must not outlive it,
    // and a Peek through them sees the top of that moment. Begin builds them as a local for one
    // call.
    Slots(State& s, const ParameterSet& set)
        : scalars{{set.Shininess, s.Shininess, "Shininess"},
                  {set.Transparency, s.Transparency, "Transparency"},
                  {set.Displacement, s.Displacement, "Displacement"},
                  {set.Reflectivity, s.Reflectivity, "Reflectivity"}},
          vectors{{set.Normal, s.Normal, "Normal"},
                  {set.Diffuse, s.Diffuse, "Diffuse"},
                  {set.Specular, s.Specular, "Specular"},
                  {set.Emission, s.Emission, "Emission"},
                  {set.Reflection, s.Reflection, "Reflection"}},
          maps{{set.ShininessMap, s.ShininessMap, s.ShininessMapSampler, "ShininessMapSampler"},
               {set.TransparencyMap, s.TransparencyMap, s.TransparencyMapSampler, "TransparencyMapSampler"},
               {set.DisplacementMap, s.DisplacementMap, s.DisplacementMapSampler, "DisplacementMapSampler"},
               {set.ReflectivityMap, s.ReflectivityMap, s.ReflectivityMapSampler, "ReflectivityMapSampler"},
               {set.NormalMap, s.NormalMap, s.NormalMapSampler, "NormalMapSampler"},
               {set.DiffuseMap, s.DiffuseMap, s.DiffuseMapSampler, "DiffuseMapSampler"},
               {set.SpecularMap, s.SpecularMap, s.SpecularMapSampler, "SpecularMapSampler"},
               {set.EmissionMap, s.EmissionMap, s.EmissionMapSampler, "EmissionMapSampler"},
               {set.ReflectionMap, s.ReflectionMap, s.ReflectionMapSampler, "ReflectionMapSampler"}}
    {
    }

    // The array sizes must equal the number of entries listed in the constructor. A new material
    // value needs an entry there and a larger size here; the loops over the slots then check and
    // set it without further change.
    Scalar scalars[4];
    Vector vectors[5];
    Map maps[9];
};

// Every top that Begin will read, checked before the device is touched.
void RequireTops(const State& s, const ParameterSet& set, const Slots& slots)
{
    // These seven are needed whatever parameters the program has: Begin copies the three matrices
    // into Matrices, SetValues peeks Time before its handle is looked at, and SetDeviceStates
    // reads the last three.
    RequireTop(s.World, "World");
    RequireTop(s.View, "View");
    RequireTop(s.Projection, "Projection");
    RequireTop(s.Time, "Time");
    RequireTop(s.BlendState, "BlendState");
    RequireTop(s.DepthStencilState, "DepthStencilState");
    RequireTop(s.RasterizerState, "RasterizerState");
    // From here on a stack matters only if the program has the parameter, so an emptied
    // CameraPosition stack does not stop a program that lacks it.
    if (set.CameraPosition != nullptr)
        RequireTop(s.CameraPosition, "CameraPosition");
    if (set.Resolution != nullptr)
        RequireTop(s.Resolution, "Resolution");
    for (const auto& scalar : slots.scalars)
        if (scalar.parameter != nullptr)
            RequireTop(scalar.stack, scalar.name);
    for (const auto& vector : slots.vectors)
        if (vector.parameter != nullptr)
            RequireTop(vector.stack, vector.name);
    // A sampler is required only once a texture entry has been pushed. A null texture on top still
    // counts as an entry here, although SetMaps skips it later.
    for (const auto& map : slots.maps)
        if (map.parameter != nullptr && !map.map.IsEmpty())
            RequireTop(map.sampler, map.samplerName);
}

// ViewportConformFactor flips y when the device's convention is 1 and it draws into a target;
// ScreenSpaceConformOffset shifts by half a pixel of the first viewport when the convention is 0, times
// that factor.
void SetConformance(Graphics::Device* device, const ParameterSet& set)
{
    // The target count and the viewport are asked from the device as it stands, which is why Begin
    // calls this after binding the framebuffer.
    const int convention = device->GetScreenSpaceConvention();
    Math::Vector4t<float> factor(1, 1, 1, 1);
    if (convention == 1 && device->GetRenderTargetCount() > 0)
        factor.y = -1;
    if (set.ViewportConformFactor != nullptr)
        set.ViewportConformFactor->SetFloat4Array(1, &factor);

    Math::Vector4t<float> offset(0, 0, 0, 0);
    if (convention == 0)
    {
        // Screen space runs from -1 to 1, so a pixel is 2 / width wide and half of one is 1 /
        // width. A viewport of 800 by 600 gives an offset of (-0.00125, 0.00167). With a
        // convention other than 0 the offset stays zero.
        Math::Rect viewport(0, 0, 0, 0);
        device->GetViewports(1, &viewport);
        offset.x = -1.0f / static_cast<float>(viewport.GetWidth());
        offset.y = 1.0f / static_cast<float>(viewport.GetHeight());
    }
    // The factor differs from one only under convention 1, where the offset is zero, so for now
    // the product leaves the values as they are. It keeps the offset tied to the factor if either
    // rule changes.
    offset.x *= factor.x;
    offset.y *= factor.y;
    offset.z *= factor.z;
    offset.w *= factor.w;
    if (set.ScreenSpaceConformOffset != nullptr)
        set.ScreenSpaceConformOffset->SetFloat4Array(1, &offset);
}

// Resolution, Time and the material values the program has.
void SetValues(const State& s, const ParameterSet& set, const Slots& slots)
{
    if (set.Resolution != nullptr)
    {
        // The stack holds whole pixels while the parameter takes floats, so both parts are
        // converted first.
        const Math::Vector2t<int>& size = s.Resolution.Peek();
        Math::Vector2t<float> resolution(static_cast<float>(size.x), static_cast<float>(size.y));
        set.Resolution->SetFloat2Array(1, &resolution);
    }
    SetFloat(set.Time, static_cast<float>(s.Time.Peek()));
    // The null test is not a repeat of the one in SetFloat: it guards the Peek. RequireTops
    // checked only the stacks whose parameter exists, so the others may be empty.
    for (const auto& scalar : slots.scalars)
        if (scalar.parameter != nullptr)
            SetFloat(scalar.parameter, scalar.stack.Peek());
    for (const auto& vector : slots.vectors)
        if (vector.parameter != nullptr)
            SetFloat3(vector.parameter, vector.stack.Peek());
}

// Each map the program has and a texture is pushed for, with the sampler state of its sampler top.
void SetMaps(State& s, const Slots& slots)
{
    // The order of the tests matters: IsEmpty must come before Peek, which would otherwise read an
    // empty stack.
    for (const auto& map : slots.maps)
    {
        // A null texture cannot be bound: it leaves the parameter as an empty stack does.
        if (map.parameter == nullptr || map.map.IsEmpty() || map.map.Peek() == nullptr)
            continue;
        // The sampler state is recorded in the state's temporaries, so it stays alive for the draw
        // calls between Begin and End.
        Graphics::SamplerState* sampler = s.AcquireSamplerState(map.sampler.Peek());
        map.parameter->SetTexture(map.map.Peek(), sampler);
    }
}

// The blend, depth-stencil and rasterizer states of the tops.
void SetDeviceStates(State& s, Graphics::Device* device)
{
    // Each of the three is acquired through the state, so its reference is given back by End, or
    // by the failure path of Begin if a later step throws.
    device->SetBlendState(s.AcquireBlendState(s.BlendState.Peek()));
    device->SetDepthStencilState(s.AcquireDepthStencilState(s.DepthStencilState.Peek()));
    device->SetRasterizerState(s.AcquireRasterizerState(s.RasterizerState.Peek()));
}

} // namespace

// Pushes a default under each stack that Begin may insist on, apart from the program and the
// device, which the caller must supply. The framebuffer and texture stacks start empty, which
// Begin accepts as nothing to bind. Callers that pop only what they pushed leave the defaults in
// place.
State::State() : begun(false)
{
    TargetType.Push(TargetDrawable);
    Time.Push(0.0);
    Resolution.Push(Math::Vector2t<int>(800, 600));
    CameraPosition.Push(Math::Vector3t<float>(0, 0, 0));
    World.Push(Math::Matrix4());
    View.Push(Math::Matrix4());
    Projection.Push(Math::Matrix4());
    BlendState.Push(Graphics::BlendStateDescriptor());
    DepthStencilState.Push(Graphics::DepthStencilStateDescriptor());
    RasterizerState.Push(Graphics::RasterizerStateDescriptor());
    Shininess.Push(0.0f);
    Transparency.Push(0.0f);
    Displacement.Push(0.0f);
    Reflectivity.Push(0.0f);
    Normal.Push(Math::Vector3t<float>(0, 0, 1));
    Diffuse.Push(Math::Vector3t<float>(1, 1, 1));
    Specular.Push(Math::Vector3t<float>(0, 0, 0));
    Emission.Push(Math::Vector3t<float>(0, 0, 0));
    Reflection.Push(Math::Vector3t<float>(0, 0, 0));
    // The map samplers get defaults though the maps have none, so a caller can push just a texture
    // and still pass RequireTops.
    ShininessMapSampler.Push(Graphics::SamplerStateDescriptor());
    TransparencyMapSampler.Push(Graphics::SamplerStateDescriptor());
    DisplacementMapSampler.Push(Graphics::SamplerStateDescriptor());
    ReflectivityMapSampler.Push(Graphics::SamplerStateDescriptor());
    NormalMapSampler.Push(Graphics::SamplerStateDescriptor());
    DiffuseMapSampler.Push(Graphics::SamplerStateDescriptor());
    SpecularMapSampler.Push(Graphics::SamplerStateDescriptor());
    EmissionMapSampler.Push(Graphics::SamplerStateDescriptor());
    ReflectionMapSampler.Push(Graphics::SamplerStateDescriptor());
}

State::~State()
{
    // A state destroyed between Begin and End would otherwise keep the device's state objects alive.
    ReleaseTemporaries();
}

// Shared by End, the destructor and the failure path of Begin. With nothing acquired it does
// nothing, so it may be called again at any time.
void State::ReleaseTemporaries()
{
    for (int i = 0; i < temporaries.GetCount(); i++)
        temporaries[i]->Release();
    // Without the clear, the next call would release the same objects a second time.
    temporaries.Clear();
}

// Needs a device on the GraphicsDevice stack. The reference that comes with the created object
// goes into temporaries, so the caller must not release it, and must take its own to keep the
// object beyond End.
Graphics::SamplerState* State::AcquireSamplerState(const Graphics::SamplerStateDescriptor& descriptor)
{
    Graphics::SamplerState* state = GraphicsDevice.Peek()->CreateSamplerState(descriptor);
    temporaries.Add(state);
    return state;
}

Graphics::BlendState* State::AcquireBlendState(const Graphics::BlendStateDescriptor& descriptor)
{
    Graphics::BlendState* state = GraphicsDevice.Peek()->CreateBlendState(descriptor);
    // Asking twice for one descriptor adds two entries, and each is released once, which matches
    // the two Create calls.
    temporaries.Add(state);
    return state;
}

Graphics::DepthStencilState*
State::AcquireDepthStencilState(const Graphics::DepthStencilStateDescriptor& descriptor)
{
    // As with the other Acquire methods, the device is the one on top now, so pushing another
    // device changes where the object comes from.
    Graphics::DepthStencilState* state = GraphicsDevice.Peek()->CreateDepthStencilState(descriptor);
    temporaries.Add(state);
    return state;
}

Graphics::RasterizerState*
State::AcquireRasterizerState(const Graphics::RasterizerStateDescriptor& descriptor)
{
    Graphics::RasterizerState* state = GraphicsDevice.Peek()->CreateRasterizerState(descriptor);
    // Recording the object before returning it lets Begin pass it straight to the device without
    // keeping track of it.
    temporaries.Add(state);
    return state;
}

// Works in three stages: check everything it will read, set the program and its matrices, then
// bind the framebuffer and set what depends on it or acquires objects. Only the last stage needs
// undoing on failure.
void State::Begin()
{
    if (begun)
        throw Exception("State::Begin(): Previous call to Begin() not matched by a call to End()");
    if (GraphicsProgram.IsEmpty())
        throw Exception("State::Begin(): No GraphicsProgram set");
    if (GraphicsDevice.IsEmpty())
        throw Exception("State::Begin(): No GraphicsDevice set");

    Graphics::Device* device = GraphicsDevice.Peek();
    Graphics::Program* program = GraphicsProgram.Peek();
    // The lookup of parameters by name happens in Create on the first Begin with a program; later
    // calls find the cached set.
    ParameterSet* set = ParameterSet::Find(program);
    if (set == nullptr)
        set = ParameterSet::Create(program);
    // Slots and checks come before SetProgram, so a missing top throws while the device is still
    // as it was.
    const Slots slots(*this, *set);
    RequireTops(*this, *set, slots);

    device->SetProgram(program);
    // This runs outside the try block because nothing has been bound or acquired yet that would
    // have to be given back.
    Matrices(World.Peek(), View.Peek(), Projection.Peek()).Apply(*set);
    if (set->CameraPosition != nullptr)
        set->CameraPosition->SetFloat3Array(1, &CameraPosition.Peek());

    // The pointer is kept in a local so that the failure path unbinds the very framebuffer that
    // was bound here.
    Utils::Framebuffer* framebuffer = Framebuffer.IsEmpty() ? nullptr : Framebuffer.Peek();
    if (framebuffer != nullptr)
        framebuffer->BindAsFramebuffer();

    // From here on a failure gives back what was bound and acquired, so that the state stays idle and the
    // framebuffer can be bound again.
    try
    {
        SetConformance(device, *set);
        SetValues(*this, *set, slots);
        SetMaps(*this, slots);
        SetDeviceStates(*this, device);
    }
    catch (...)
    {
        ReleaseTemporaries();
        if (framebuffer != nullptr)
        {
            // An exception from unbinding must not leave this block, or it would replace the one
            // being handled. The plain throw below then passes on the original.
            try
            {
                framebuffer->UnbindAsFramebuffer();
            }
            catch (...)
            {
                // The first failure is the one reported.
            }
        }
        throw;
    }

    // Set last, so a Begin that threw can be tried again without an End.
    begun = true;
}

void State::End()
{
    // Cleared first, so that the state accepts a new Begin even if unbinding throws.
    begun = false;
    ReleaseTemporaries();
    // This reads the stack again, so the framebuffer that Begin bound must still be on top: pop it
    // after End, not before.
    if (!Framebuffer.IsEmpty())
        Framebuffer.Peek()->UnbindAsFramebuffer();
}

} // namespace Utils
} // namespace Korvan
