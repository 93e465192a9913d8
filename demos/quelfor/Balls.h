// Balls: balls on paths melt into one metaball surface sitting in a bowl, beside a fluffy thing and a
// translucent ice block. The balls' own scene is only walked for positions: each drawable's world origin
// becomes a ball of the field, which is polygonised and drawn with the bowl, the fluffy thing and the ice,
// each through its own program. "Balls.BowlDiffuse" and "Balls.BlockDiffuse" colour the bowl (and the fluffy
// thing) and the ice; "Balls.MetaballsVC" reports the surface's vertex count.
#pragma once

#include "demos/quelfor/MetaballField.h"
#include "demos/quelfor/Part.h"

#include "korvan/graphics/Program.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan/math/Matrix4.h"
#include "korvan/math/Vector3t.h"
#include "korvan2utils/application/Application.h"
#include "korvan2utils/probes/ProbeValue.h"
#include "korvan2utils/render/PCamera.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/scenegraph/Scene.h"

class Balls : public Part
{
public:
    explicit Balls(Korvan::Utils::Application* application);
    virtual ~Balls();

    Balls(const Balls&) = delete;
    Balls& operator=(const Balls&) = delete;

    void Render(Korvan::Utils::State* state) override;
    void ApplyToDrawable(Korvan::Utils::Drawable* drawable, Korvan::Utils::State* state) override;

    const MetaballField& GetField() const { return field; }
    // The world position of field coordinate (0, 0, 0), and the field cells per world unit.
    static Korvan::Math::Vector3t<float> GetFieldOrigin()
    {
        return Korvan::Math::Vector3t<float>(-20, -100, -100);
    }
    static float GetFieldScale() { return 0.33333334f; }

private:
    typedef Korvan::Utils::Resource<Korvan::Utils::Scene, Korvan::Utils::ResourceTypeScene> SceneHandle;
    typedef Korvan::Utils::Resource<Korvan::Graphics::Program, Korvan::Utils::ResourceTypeProgram>
        ProgramHandle;
    typedef Korvan::Utils::Resource<Korvan::Graphics::Texture2D, Korvan::Utils::ResourceTypeTexture2D>
        Texture;

    bool collecting;
    SceneHandle ballsScene;
    SceneHandle bowlScene;
    SceneHandle iceBlockScene;
    SceneHandle fluffyScene;
    MetaballField field;
    Korvan::Utils::PCamera camera;
    Texture specularTexture;
    Texture diffuseTexture;
    ProgramHandle surfaceProgram;
    ProgramHandle bowlProgram;
    ProgramHandle iceBlockProgram;
    ProgramHandle fluffyProgram;
    ProgramHandle shadowProgram;
    Korvan::Math::Vector3t<float> fieldOrigin;
    float fieldScale;
    Korvan::Math::Matrix4 fieldMatrix;
    Korvan::Math::Vector3t<float> diffuseColour;
    Korvan::Utils::ProbeValue<float> effectTime;
};
