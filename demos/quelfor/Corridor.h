// Corridor: a corridor imported from COLLADA, drawn with one program that lights it with the scene's own
// lights. While the scene is walked every light node calls the part back, which keeps the lights' world
// positions and colours and hands the first two to the program for every drawable. The scene runs on
// "EffectTime".
#pragma once

#include "demos/quelfor/Part.h"

#include "korvan/core/Array.h"
#include "korvan/graphics/Program.h"
#include "korvan/math/Vector3t.h"
#include "korvan2utils/render/PCamera.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/scenegraph/Scene.h"

class Corridor : public Part
{
public:
    Corridor();
    virtual ~Corridor();

    Corridor(const Corridor&) = delete;
    Corridor& operator=(const Corridor&) = delete;

    void Render(Korvan::Utils::State* state) override;
    void ApplyToLight(Korvan::Utils::Target* light, Korvan::Utils::State* state) override;
    void ApplyToDrawable(Korvan::Utils::Drawable* drawable, Korvan::Utils::State* state) override;

    int GetLightCount() const { return lights.GetCount(); }
    const Korvan::Math::Vector3t<float>& GetLightPosition(int i) const { return lightPositions[i]; }
    const Korvan::Math::Vector3t<float>& GetLightColour(int i) const { return lightColours[i]; }

private:
    Korvan::Utils::Resource<Korvan::Utils::Scene, Korvan::Utils::ResourceTypeScene> scene;
    Korvan::Utils::Resource<Korvan::Graphics::Program, Korvan::Utils::ResourceTypeProgram> program;
    Korvan::Utils::PCamera camera;
    Korvan::Array<Korvan::Utils::Target*> lights;
    Korvan::Array<Korvan::Math::Vector3t<float>> lightPositions;
    Korvan::Array<Korvan::Math::Vector3t<float>> lightColours;
};
