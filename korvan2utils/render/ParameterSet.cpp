// Parameter sets and their program-wide cache. The cache is keyed by the program's address, so an entry
// is dropped as its program is destroyed: a later program at the same address must not find the handles
// of the dead one.
#include "korvan2utils/render/ParameterSet.h"

#include "korvan/platform/StaticTables.h"

namespace Korvan
{
namespace Utils
{

namespace
{
// Runs inside the program's destructor: must not throw.
void DropParameterSet(Graphics::Program* program)
{
    ParameterSet* set = nullptr;
    // The handler is set for the Program class as a whole, so it can also run for a program that
    // never got a set.
    if (!ParameterSetCache.TryGetValue(program, set))
        return;
    // Removed before the delete, so that the cache does not hold a pointer to a dead set.
    ParameterSetCache.Remove(program);
    delete set;
}
} // namespace

ParameterSet::ParameterSet(Graphics::Program* program) : program(program)
{
    // The handles are looked up once, here. A name the program lacks leaves null in its member, so
    // users of the set must test a handle before they use it.
    World = GetParameter("World");
    WorldView = GetParameter("WorldView");
    WorldViewProjection = GetParameter("WorldViewProjection");
    View = GetParameter("View");
    ViewProjection = GetParameter("ViewProjection");
    Projection = GetParameter("Projection");
    NormalMatrix = GetParameter("NormalMatrix");
    WorldInverse = GetParameter("WorldInverse");
    WorldViewInverse = GetParameter("WorldViewInverse");
    WorldViewProjectionInverse = GetParameter("WorldViewProjectionInverse");
    ViewInverse = GetParameter("ViewInverse");
    ViewProjectionInverse = GetParameter("ViewProjectionInverse");
    ProjectionInverse = GetParameter("ProjectionInverse");
    CameraPosition = GetParameter("CameraPosition");
    ScreenSpaceConformOffset = GetParameter("ScreenSpaceConformOffset");
    ViewportConformFactor = GetParameter("ViewportConformFactor");
    Resolution = GetParameter("Resolution");
    Time = GetParameter("Time");
    Shininess = GetParameter("Shininess");
    Transparency = GetParameter("Transparency");
    Displacement = GetParameter("Displacement");
    Reflectivity = GetParameter("Reflectivity");
    Normal = GetParameter("Normal");
    Diffuse = GetParameter("Diffuse");
    Specular = GetParameter("Specular");
    Emission = GetParameter("Emission");
    Reflection = GetParameter("Reflection");
    // Looked up apart from the plain names above, so a program may have the value, the map, both
    // or neither.
    ShininessMap = GetParameter("ShininessMap");
    TransparencyMap = GetParameter("TransparencyMap");
    DisplacementMap = GetParameter("DisplacementMap");
    ReflectivityMap = GetParameter("ReflectivityMap");
    NormalMap = GetParameter("NormalMap");
    DiffuseMap = GetParameter("DiffuseMap");
    SpecularMap = GetParameter("SpecularMap");
    EmissionMap = GetParameter("EmissionMap");
    ReflectionMap = GetParameter("ReflectionMap");
}

Graphics::Parameter* ParameterSet::GetParameter(String name)
{
    Graphics::Parameter* parameter = program->GetParameter(name);
    // A missing parameter and an invalid one both become null, which leaves callers a single test.
    if (parameter != nullptr && parameter->IsValid())
        return parameter;
    return nullptr;
}

ParameterSet* ParameterSet::Find(Graphics::Program* program)
{
    // A miss returns null and creates nothing; making the set is left to Create.
    ParameterSet* set = nullptr;
    if (ParameterSetCache.TryGetValue(program, set))
        return set;
    return nullptr;
}

ParameterSet* ParameterSet::Create(Graphics::Program* program)
{
    // No search for an existing set is made here, so Find should come first.
    ParameterSet* set = new ParameterSet(program);
    try
    {
        ParameterSetCache.Add(program, set);
    }
    catch (...)
    {
        // Until Add succeeds nothing else owns the set.
        delete set;
        throw;
    }
    // From here the cache owns the set and DropParameterSet deletes it with its program, so
    // callers must not delete the returned pointer. Later calls install the same function again.
    Graphics::Program::SetDestroyHandler(&DropParameterSet);
    return set;
}

} // namespace Utils
} // namespace Korvan
