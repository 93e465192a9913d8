// The automatic parameters of one program, looked up by name once: the handles the render state sets on
// every State::Begin with that program. A handle is null where the program lacks the parameter.
#pragma once

#include "korvan/core/String.h"
#include "korvan/graphics/Parameter.h"
#include "korvan/graphics/Program.h"

namespace Korvan
{
namespace Utils
{

struct ParameterSet
{
    explicit ParameterSet(Graphics::Program* program);

    // The program's parameter of that name when a stage declares it, else null.
    Graphics::Parameter* GetParameter(String name);

    // The set built for a program, or null; the sets live in the program-wide cache until their program
    // is destroyed.
    static ParameterSet* Find(Graphics::Program* program);
    // Builds and caches the set of a program that has none yet.
    static ParameterSet* Create(Graphics::Program* program);

    Graphics::Program* program;

    // The handles belong to the program, in this order.
    Graphics::Parameter* World;
    Graphics::Parameter* WorldView;
    Graphics::Parameter* WorldViewProjection;
    Graphics::Parameter* View;
    Graphics::Parameter* ViewProjection;
    Graphics::Parameter* Projection;
    Graphics::Parameter* NormalMatrix;
    Graphics::Parameter* WorldInverse;
    Graphics::Parameter* WorldViewInverse;
    Graphics::Parameter* WorldViewProjectionInverse;
    Graphics::Parameter* ViewInverse;
    Graphics::Parameter* ViewProjectionInverse;
    Graphics::Parameter* ProjectionInverse;
    Graphics::Parameter* CameraPosition;
    Graphics::Parameter* ScreenSpaceConformOffset;
    Graphics::Parameter* ViewportConformFactor;
    Graphics::Parameter* Resolution;
    Graphics::Parameter* Time;
    Graphics::Parameter* Shininess;
    Graphics::Parameter* Transparency;
    Graphics::Parameter* Displacement;
    Graphics::Parameter* Reflectivity;
    Graphics::Parameter* Normal;
    Graphics::Parameter* Diffuse;
    Graphics::Parameter* Specular;
    Graphics::Parameter* Emission;
    Graphics::Parameter* Reflection;
    Graphics::Parameter* ShininessMap;
    Graphics::Parameter* TransparencyMap;
    Graphics::Parameter* DisplacementMap;
    Graphics::Parameter* ReflectivityMap;
    Graphics::Parameter* NormalMap;
    Graphics::Parameter* DiffuseMap;
    Graphics::Parameter* SpecularMap;
    Graphics::Parameter* EmissionMap;
    Graphics::Parameter* ReflectionMap;
};

} // namespace Utils
} // namespace Korvan
