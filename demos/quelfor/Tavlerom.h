// Tavlerom: the board room, a scene of the engine's XML format lit and textured entirely by its own program
// and seen through the probe-driven camera "Camera". The part table holds two instances (keys 1 and 7),
// which share their assets and read the same probes.
#pragma once

#include "demos/quelfor/Part.h"

#include "korvan/graphics/Device.h"
#include "korvan/graphics/Program.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan2utils/render/PCamera.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/scenegraph/Scene.h"

class Tavlerom : public Part
{
public:
    // The device is not used.
    explicit Tavlerom(Korvan::Graphics::Device* device);
    virtual ~Tavlerom();

    Tavlerom(const Tavlerom&) = delete;
    Tavlerom& operator=(const Tavlerom&) = delete;

    void Render(Korvan::Utils::State* state) override;
    void ApplyToDrawable(Korvan::Utils::Drawable* drawable, Korvan::Utils::State* state) override;

private:
    Korvan::Utils::Resource<Korvan::Utils::Scene, Korvan::Utils::ResourceTypeScene> scene;
    Korvan::Utils::Resource<Korvan::Graphics::Program, Korvan::Utils::ResourceTypeProgram> program;
    Korvan::Utils::Resource<Korvan::Graphics::Texture2D, Korvan::Utils::ResourceTypeTexture2D> whiteTexture;
    Korvan::Utils::PCamera camera;
};
