// The render state: public stacks of what is drawn with, where and how. Callers push what differs, call
// Begin, draw, call End and pop what they pushed; Begin turns the stack tops into device state and into
// the program's automatic parameters, End gives back what Begin acquired.
//
// The pointer stacks hold plain pointers: pushing takes no reference and the state owns nothing that they
// point to.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Object.h"
#include "korvan/core/Stack.h"
#include "korvan/core/String.h"
#include "korvan/graphics/BlendState.h"
#include "korvan/graphics/BlendStateDescriptor.h"
#include "korvan/graphics/DepthStencilState.h"
#include "korvan/graphics/DepthStencilStateDescriptor.h"
#include "korvan/graphics/Device.h"
#include "korvan/graphics/Program.h"
#include "korvan/graphics/RasterizerState.h"
#include "korvan/graphics/RasterizerStateDescriptor.h"
#include "korvan/graphics/SamplerState.h"
#include "korvan/graphics/SamplerStateDescriptor.h"
#include "korvan/graphics/Texture.h"
#include "korvan/math/Matrix4.h"
#include "korvan/math/Vector2t.h"
#include "korvan/math/Vector3t.h"
#include "korvan2utils/render/TargetType.h"
#include "korvan2utils/render/TextureComponent.h"

namespace Korvan
{
namespace Utils
{

class Effect;
class Framebuffer;
namespace Shapes
{
class Shape;
}

class State : public Object
{
public:
    State();
    virtual ~State();

    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Throws on a Begin without End, without a program or without a device, and when a stack that it
    // reads is empty; nothing is changed then.
    void Begin();
    // Gives back the state objects Begin acquired and unbinds the top framebuffer.
    void End();

    // The top device's cached object for the descriptor, held until the next End.
    Graphics::SamplerState* AcquireSamplerState(const Graphics::SamplerStateDescriptor& descriptor);
    Graphics::BlendState* AcquireBlendState(const Graphics::BlendStateDescriptor& descriptor);
    Graphics::DepthStencilState*
    AcquireDepthStencilState(const Graphics::DepthStencilStateDescriptor& descriptor);
    Graphics::RasterizerState* AcquireRasterizerState(const Graphics::RasterizerStateDescriptor& descriptor);

private:
    bool begun;
    // One reference held on each until End.
    Array<Object*> temporaries;

public:
    Stack<Effect*> TargetEffect;
    Stack<Utils::TargetType> TargetType;
    Stack<Shapes::Shape*> CullingShape;
    // Seconds.
    Stack<double> Time;
    Stack<String> Name;
    Stack<Utils::Framebuffer*> Framebuffer;
    Stack<Math::Vector2t<int>> Resolution;
    Stack<Math::Vector3t<float>> CameraPosition;
    Stack<Math::Matrix4> World;
    Stack<Math::Matrix4> View;
    Stack<Math::Matrix4> Projection;
    Stack<Shapes::Shape*> Bounds;
    Stack<Graphics::BlendStateDescriptor> BlendState;
    Stack<Graphics::DepthStencilStateDescriptor> DepthStencilState;
    Stack<Graphics::RasterizerStateDescriptor> RasterizerState;
    Stack<float> Shininess;
    Stack<float> Transparency;
    Stack<float> Displacement;
    Stack<float> Reflectivity;
    Stack<Math::Vector3t<float>> Normal;
    Stack<Math::Vector3t<float>> Diffuse;
    Stack<Math::Vector3t<float>> Specular;
    Stack<Math::Vector3t<float>> Emission;
    Stack<Math::Vector3t<float>> Reflection;
    // The map stacks hold real textures; a null top is skipped like an empty stack.
    Stack<Graphics::Texture*> ShininessMap;
    Stack<Graphics::Texture*> TransparencyMap;
    Stack<Graphics::Texture*> DisplacementMap;
    Stack<Graphics::Texture*> ReflectivityMap;
    // Pushed with their maps by material parameters; Begin does not read them.
    Stack<TextureComponent> ShininessMapComponent;
    Stack<TextureComponent> TransparencyMapComponent;
    Stack<TextureComponent> DisplacementMapComponent;
    Stack<TextureComponent> ReflectivityMapComponent;
    Stack<Graphics::Texture*> NormalMap;
    Stack<Graphics::Texture*> DiffuseMap;
    Stack<Graphics::Texture*> SpecularMap;
    Stack<Graphics::Texture*> EmissionMap;
    Stack<Graphics::Texture*> ReflectionMap;
    Stack<Graphics::SamplerStateDescriptor> ShininessMapSampler;
    Stack<Graphics::SamplerStateDescriptor> TransparencyMapSampler;
    Stack<Graphics::SamplerStateDescriptor> DisplacementMapSampler;
    Stack<Graphics::SamplerStateDescriptor> ReflectivityMapSampler;
    Stack<Graphics::SamplerStateDescriptor> NormalMapSampler;
    Stack<Graphics::SamplerStateDescriptor> DiffuseMapSampler;
    Stack<Graphics::SamplerStateDescriptor> SpecularMapSampler;
    Stack<Graphics::SamplerStateDescriptor> EmissionMapSampler;
    Stack<Graphics::SamplerStateDescriptor> ReflectionMapSampler;
    Stack<Graphics::Program*> GraphicsProgram;
    Stack<Graphics::Device*> GraphicsDevice;

private:
    void ReleaseTemporaries();
};

} // namespace Utils
} // namespace Korvan
