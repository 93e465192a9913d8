// Slime: a soft creature wobbling in a hall. The creature is one mesh whose vertices fall into concentric
// shells by their distance from its origin; every frame each shell takes its own translation and rotation
// from the active block of the sync data's group ".Slime", later the further out it lies, so that the
// motion keyed there ripples outward through the body. The hall is drawn after it, each drawable through
// one of two programs: the complete one lights what brings no specular map of its own.
#pragma once

#include "demos/quelfor/Part.h"

#include "korvan/core/Array.h"
#include "korvan/core/Managed.h"
#include "korvan/graphics/Program.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan/math/Matrix3.h"
#include "korvan/math/Vector3t.h"
#include "korvan2utils/application/Application.h"
#include "korvan2utils/render/Framebuffer.h"
#include "korvan2utils/render/Geometry.h"
#include "korvan2utils/render/Mesh.h"
#include "korvan2utils/render/PCamera.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/scenegraph/Scene.h"
#include "korvan2utils/studio/Root.h"

#include <memory>

class Postproc;

class Slime : public Part
{
public:
    // Loads everything on the started application. The studio root gives the sync data and the song time
    // (the demo's); one reference is held on it. Throws when the creature's geometry 0 lacks attribute 3 or
    // when its attributes 0, 1 and 3 are not three floats each.
    Slime(Korvan::Utils::Application* application, Korvan::Utils::Studio::Root* root);
    virtual ~Slime();

    Slime(const Slime&) = delete;
    Slime& operator=(const Slime&) = delete;

    void Render(Korvan::Utils::State* state) override;
    void ApplyToDrawable(Korvan::Utils::Drawable* drawable, Korvan::Utils::State* state) override;

    // The creature: the shell radius of a distance from the origin, the shells and their motion.
    static int ShellRadius(float distance);
    int GetShellCount() const { return shellCount; }
    int GetShellRadius(int shell) const { return shellRadii[shell]; }
    int GetVertexShell(int vertex) const { return vertexShell[vertex]; }
    const Korvan::Math::Vector3t<float>& GetShellTranslation(int shell) const
    {
        return shellTranslations[shell];
    }
    const Korvan::Math::Matrix3& GetShellRotation(int shell) const { return shellRotations[shell]; }
    Korvan::Utils::Mesh* GetMesh() const { return mesh.Get(); }
    Korvan::Utils::Geometry* GetGeometry() const { return geometry.Get(); }
    Korvan::Graphics::Program* GetCreatureProgram() { return creatureProgram.Get(); }
    Korvan::Graphics::Program* GetHallProgram() { return hallProgram.Get(); }
    Korvan::Graphics::Program* GetCompleteHallProgram() { return completeHallProgram.Get(); }

private:
    typedef Korvan::Utils::Resource<Korvan::Graphics::Program, Korvan::Utils::ResourceTypeProgram>
        ProgramHandle;
    typedef Korvan::Utils::Resource<Korvan::Graphics::Texture2D, Korvan::Utils::ResourceTypeTexture2D>
        TextureHandle;

    // Each shell's translation and rotation from the block's patterns at the song time.
    void Move(double qticks);
    // The vertex buffers of the positions, the normals and attribute 3 from the rest shape and the shells.
    void Deform();

    ProgramHandle shadowProgram;
    ProgramHandle creatureProgram;
    TextureHandle normalTexture;
    TextureHandle specularTexture;
    TextureHandle diffuseTexture;
    Korvan::Utils::Resource<Korvan::Utils::Scene, Korvan::Utils::ResourceTypeScene> hallScene;
    ProgramHandle hallProgram;
    ProgramHandle completeHallProgram;
    TextureHandle hallDiffuseTexture;
    TextureHandle hallSpecularTexture;
    Korvan::Utils::PCamera camera;
    std::unique_ptr<Korvan::Utils::Framebuffer> framebuffer;
    Korvan::Managed<Korvan::Utils::Mesh> mesh;
    Korvan::Managed<Korvan::Utils::Geometry> geometry;
    Korvan::Array<int> vertexShell;
    Korvan::Array<int> shellRadii;
    Korvan::Array<Korvan::Math::Matrix3> shellRotations;
    int shellCount;
    Korvan::Array<Korvan::Math::Vector3t<float>> shellTranslations;
    Korvan::Managed<Postproc> postproc;
    Korvan::Managed<Korvan::Utils::Studio::Root> root;
};
