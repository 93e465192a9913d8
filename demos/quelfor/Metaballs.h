// Metaballs: twenty balls wandering on sine paths inside a small metaball field, polygonised every frame
// and lit from environment maps through a camera of its own. It is not in the part table: the CubePixels
// part renders it into its small framebuffer, the picture its wall of cubes shows.
#pragma once

#include "demos/quelfor/MetaballField.h"
#include "demos/quelfor/Part.h"

#include "korvan/core/Array.h"
#include "korvan/graphics/Program.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan/math/Vector3t.h"
#include "korvan2utils/application/Application.h"
#include "korvan2utils/render/PCamera.h"
#include "korvan2utils/resources/Resource.h"

class Metaballs : public Part
{
public:
    static const int BallCount = 20;

    // Draws the balls' paths from the demo's random generator (nine draws a ball).
    explicit Metaballs(Korvan::Utils::Application* application);
    virtual ~Metaballs();

    Metaballs(const Metaballs&) = delete;
    Metaballs& operator=(const Metaballs&) = delete;

    void Render(Korvan::Utils::State* state) override;

    const Korvan::Math::Vector3t<float>& GetCentre(int ball) const { return centres[ball]; }
    const Korvan::Math::Vector3t<float>& GetPosition(int ball) const { return positions[ball]; }
    const MetaballField& GetField() const { return field; }

private:
    typedef Korvan::Utils::Resource<Korvan::Graphics::Texture2D, Korvan::Utils::ResourceTypeTexture2D>
        Texture;

    Texture normalTexture;
    Texture specularTexture;
    Texture diffuseTexture;
    Korvan::Utils::Resource<Korvan::Graphics::Program, Korvan::Utils::ResourceTypeProgram> program;
    Korvan::Array<Korvan::Math::Vector3t<float>> amplitudes;
    Korvan::Array<Korvan::Math::Vector3t<float>> frequencies;
    Korvan::Array<Korvan::Math::Vector3t<float>> centres;
    Korvan::Array<Korvan::Math::Vector3t<float>> positions;
    Korvan::Utils::PCamera camera;
    MetaballField field;
};
