// Cubes: a room of cubes from the engine's XML scene format, drawn twice a frame: from a fixed light into a
// 1024 x 1024 shadow map, then from the probe-driven camera with the map bound as the reflection map, so
// that the scene's programs test each pixel against it. The scene runs on "EffectTime".
#pragma once

#include "demos/quelfor/Part.h"

#include "korvan/graphics/Enumerations.h"
#include "korvan/graphics/Program.h"
#include "korvan/math/Matrix4.h"
#include "korvan/math/Vector3t.h"
#include "korvan2utils/application/Application.h"
#include "korvan2utils/probes/ProbeValue.h"
#include "korvan2utils/render/Framebuffer.h"
#include "korvan2utils/render/PCamera.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/scenegraph/Scene.h"

#include <memory>

class Cubes : public Part
{
public:
    // The shadow map is made in the format given (R32F in the show), and in RGBA8 when the device cannot
    // make or lock that one.
    explicit Cubes(Korvan::Utils::Application* demo,
                   Korvan::Graphics::PixelFormat shadowFormat = Korvan::Graphics::PixelFormatR32F);
    virtual ~Cubes();

    Cubes(const Cubes&) = delete;
    Cubes& operator=(const Cubes&) = delete;

    void Render(Korvan::Utils::State* state) override;
    void ApplyToDrawable(Korvan::Utils::Drawable* drawable, Korvan::Utils::State* state) override;

    Korvan::Graphics::PixelFormat GetShadowFormat() const { return shadowFormat; }
    Korvan::Utils::Framebuffer* GetShadowMap() const { return shadowMap.get(); }
    const Korvan::Math::Matrix4& GetShadowMatrix() const { return shadowMatrix; }

    // The fixed light.
    static Korvan::Math::Vector3t<float> GetLightEye()
    {
        return Korvan::Math::Vector3t<float>(48.5f, 22.1f, 237.5f);
    }

private:
    typedef Korvan::Utils::Resource<Korvan::Graphics::Program, Korvan::Utils::ResourceTypeProgram>
        ProgramHandle;

    Korvan::Utils::Resource<Korvan::Utils::Scene, Korvan::Utils::ResourceTypeScene> scene;
    ProgramHandle mainProgram;
    ProgramHandle specularProgram;
    ProgramHandle roomProgram;
    Korvan::Utils::PCamera camera;
    Korvan::Utils::PCamera lightCamera;
    Korvan::Utils::ProbeValue<float> effectTime;
    ProgramHandle shadowProgram;
    std::unique_ptr<Korvan::Utils::Framebuffer> shadowMap;
    Korvan::Graphics::PixelFormat shadowFormat;
    Korvan::Math::Matrix4 shadowMatrix;
    Korvan::Math::Vector3t<float> lightPosition;
    // The demo this part plays in; kept beside the part, never drawn through.
    [[maybe_unused]] Korvan::Utils::Application* demo;
    bool shadowPass;
};
