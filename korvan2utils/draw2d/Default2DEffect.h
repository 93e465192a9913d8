// Effects::Default2DEffect: the effect that draws 2D geometry in window pixels with its own built-in
// program: positions clamped into a per-vertex clip rectangle, a texture sample from DiffuseMap multiplied
// by the vertex colour. The blitter's vertices and the painter's stream are made for it.
#pragma once

#include "korvan/core/Managed.h"
#include "korvan/graphics/Device.h"
#include "korvan/graphics/Program.h"
#include "korvan2utils/render/Effect.h"

namespace Korvan
{
namespace Utils
{
namespace Effects
{

class Default2DEffect : public Effect
{
public:
    // Compiles and links the built-in program; compile and link errors propagate from the device.
    explicit Default2DEffect(Graphics::Device* device);
    virtual ~Default2DEffect();

    // Pushes the program, begins the state, draws the drawable once, ends the state and pops the program.
    // A failing draw still ends the state and pops the program before the error goes on.
    void ApplyToDrawable(Drawable* drawable, State* state) override;

    Graphics::Program* GetProgram() const { return program.Get(); }

    // The HLSL text of the program.
    static const char* const Source;

private:
    // The device the program was made on (not owned); drawing takes the device from the render state.
    [[maybe_unused]] Graphics::Device* device;
    Managed<Graphics::Program> program;
};

} // namespace Effects
} // namespace Utils
} // namespace Korvan
