// Turns the pending state of a device into GL calls: render targets, viewport and scissor, render
// states, samplers and textures, vertex input and the program with its constants. Only what changed
// since the last draw is applied.
#pragma once

#include "compat/d3d9/DeviceState.h"

#include <epoxy/gl.h>

#include <map>
#include <utility>

namespace compat
{
class StateManager
{
public:
    explicit StateManager(DeviceState& state) : state(state) {}

    // Creates the GL objects and sets the GL state that never changes; runs with the context current.
    void Create();
    void Destroy();

    // Whether the caller reads or writes the depth-stencil surface (Either: attached or not, no matter).
    enum class DepthUse
    {
        None,
        Needed,
        Either
    };
    // Binds the render targets and sets viewport and scissor; every draw, clear and blit needs them.
    void ApplyTargets(DepthUse use);
    // Everything a draw needs; false when the shaders cannot make a program.
    bool ApplyForDraw();
    // The render states that a clear or a blit overrode are applied again at the next draw.
    void Invalidate(D3DRENDERSTATETYPE state);
    // Forgets a surface that goes, should it be attached.
    void ForgetSurface(const void* surface);
    // Forgets the programs made with a shader that goes.
    void ForgetShader(const void* shader);

    // Framebuffers of blits, apart from the one of the render targets.
    GLuint BlitReadFramebuffer() const { return blitRead; }
    GLuint BlitDrawFramebuffer() const { return blitDraw; }
    // Rendering into the bound targets makes texture levels below them stale.
    void MarkTargetsWritten();

private:
    struct Program
    {
        GLuint program = 0;
        uint32_t samplerUnits = 0; // the units the program samples, a bit each
    };
    void ApplyRenderStates();
    void ApplySamplers();
    void ApplyInput();
    bool ApplyProgram();
    Program Link();

    DeviceState& state;
    GLuint drawFramebuffer = 0;
    GLuint blitRead = 0;
    GLuint blitDraw = 0;
    GLuint vertexArray = 0;
    GLuint driverBlock = 0;
    GLuint samplers[kSamplerUnits] = {};
    GLenum boundTargets[kSamplerUnits] = {};
    GLuint boundTextures[kSamplerUnits] = {};
    std::map<std::pair<const void*, const void*>, Program> programs;
    Surface9* attachedColour[kMaxRenderTargets] = {};
    Surface9* attachedDepth = nullptr;
    // False until the first targets are attached and after an attached surface went.
    bool attachmentsKnown = false;
    GLuint currentProgram = 0;
    uint32_t sampledUnits = 0; // of the current program
    float driverViewport[4] = {};
    bool anisotropy = false;
};
} // namespace compat
