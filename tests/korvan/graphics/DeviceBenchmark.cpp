// Draws and state changes through Graphics::Device on the Direct3D 9 backend against the same draws made
// directly in GL, and the time to compile a program. Run with SDL_VIDEODRIVER=offscreen where there is no
// display.
#include "korvan/core/Managed.h"
#include "tests/korvan/graphics/EngineDrawing.h"
#include "tests/korvan/graphics/TestWindows.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <utility>

using namespace Korvan;
using namespace Korvan::Graphics;

namespace
{
const int kSize = 256;
const int kDrawsPerFrame = 100;

struct EngineStand
{
    Window* window = Window::Create(kSize, kSize, "Korvan graphics benchmark", false);
    Device* device = nullptr;
    InputLayout* layout = nullptr;
    VertexBuffer* vertices = nullptr;

    EngineStand()
    {
        Managed<Device::Factory> factory(DX9DeviceFactory::Create());
        device = factory->CreateDevice(window, DepthStencilFormatD24S8, 0, 0);
        const InputElementDescriptor elements[] = {
            InputElementDescriptor(SemanticPosition, 0, 4, 0, DataTypeFloat32, false),
            InputElementDescriptor(SemanticTexcoord0, 0, 2, 16, DataTypeFloat32, false)};
        layout = device->CreateInputLayout(elements, 2);
        const std::vector<EngineDrawing::Vertex> quad = EngineDrawing::Rectangle(0, 0, kSize, kSize);
        vertices = device->CreateVertexBuffer(BufferModeStatic, 4 * sizeof(EngineDrawing::Vertex),
                                              sizeof(EngineDrawing::Vertex));
        vertices->SetData(quad.data(), 0, 4 * sizeof(EngineDrawing::Vertex));
        device->SetInputLayout(layout);
        device->SetVertexBuffer(0, vertices);
        device->SetPrimitiveType(PrimitiveTypeTriangleStrip);
        DepthStencilStateDescriptor noDepth;
        Managed<DepthStencilState> depth(device->CreateDepthStencilState(noDepth));
        device->SetDepthStencilState(depth.Get());
        // The strip's triangles are clockwise on screen, which the start state culls.
        RasterizerStateDescriptor noCulling;
        Managed<RasterizerState> rasterizer(device->CreateRasterizerState(noCulling));
        device->SetRasterizerState(rasterizer.Get());
    }
    ~EngineStand()
    {
        vertices->Release();
        layout->Release();
        device->Release();
        window->Release();
    }

    Program* Compile()
    {
        Managed<Shader> vs(device->CreateShader(ShaderTypeVertex, 0, "vsMain", 0, EngineDrawing::kSource));
        Managed<Shader> ps(device->CreateShader(ShaderTypePixel, 0, "psMain", 0, EngineDrawing::kSource));
        return device->CreateProgram(vs.Get(), ps.Get());
    }
};
} // namespace

// 100 textured quads a frame, each with a texture, a blend state and a constant that differ from the
// last; the blend state is looked up by descriptor before every draw, as the render state does.
static void EngineDraws(benchmark::State& run)
{
    EngineStand s;
    Device* d = s.device;
    Managed<Program> program(s.Compile());
    Texture* textures[2] = {d->CreateTexture2D(16, 16, PixelFormatRGBA8, false),
                            d->CreateTexture2D(16, 16, PixelFormatRGBA8, false)};
    SamplerStateDescriptor point;
    point.magFilter = point.minFilter = FilterModePoint;
    point.mipFilter = FilterModeNone;
    Managed<SamplerState> sampler(d->CreateSamplerState(point));
    BlendStateDescriptor blends[2];
    blends[1].enabled = true;
    d->SetProgram(program.Get());
    const Math::Matrix4 transform = EngineDrawing::PixelToClip(kSize, kSize);
    program->GetParameter("Transform")->SetMatrix4Array(1, &transform);
    Parameter* tint = program->GetParameter("Tint");
    Parameter* image = program->GetParameter("Image");
    for (auto _ : run)
    {
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            const Math::Vector4t<float> colour(i / 100.0f, 0.5f, 0.5f, 1);
            tint->SetFloat4Array(1, &colour);
            image->SetTexture(textures[i & 1], sampler.Get());
            BlendState* blend = d->CreateBlendState(blends[i & 1]);
            d->SetBlendState(blend);
            d->Draw(0, 4);
            blend->Release();
        }
        glFinish();
    }
    run.SetItemsProcessed(run.iterations() * kDrawsPerFrame);
    textures[0]->Release();
    textures[1]->Release();
}
BENCHMARK(EngineDraws)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same frame in plain GL: one program, one vertex array, a uniform, a texture and blending per draw.
static void DirectGlDraws(benchmark::State& run)
{
    Window* window = Window::Create(kSize, kSize, "Korvan graphics benchmark", false);
    SDL_Window* sdlWindow = compat::SdlWindowOf(window->GetHandle());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    SDL_GL_MakeCurrent(sdlWindow, context);
    const char* vsText = "#version 330\nuniform mat4 Transform;\nlayout(location=0) in vec4 p;\n"
                         "layout(location=8) in vec2 uv;\nout vec2 v;\n"
                         "void main() { gl_Position = Transform * p; v = uv; }\n";
    const char* psText = "#version 330\nuniform vec4 Tint;\nuniform sampler2D Image;\nin vec2 v;\n"
                         "out vec4 o;\nvoid main() { o = texture(Image, v) * Tint; }\n";
    GLuint program = glCreateProgram();
    for (auto [type, text] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vsText},
                              std::pair<GLenum, const char*>{GL_FRAGMENT_SHADER, psText}})
    {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    glUseProgram(program);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(program, "Transform"), 1, GL_FALSE, identity);
    GLint tint = glGetUniformLocation(program, "Tint");
    const float quad[] = {-1, 1,  0.5f, 1, 0, 0, 1, 1,  0.5f, 1, 1, 0,
                          -1, -1, 0.5f, 1, 0, 1, 1, -1, 0.5f, 1, 1, 1};
    GLuint vao = 0, vbo = 0, framebuffer = 0, colour = 0, textures[2] = {};
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 24, nullptr);
    glVertexAttribPointer(8, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(16));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(8);
    glGenTextures(2, textures);
    for (GLuint t : textures)
    {
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glViewport(0, 0, kSize, kSize);
    for (auto _ : run)
    {
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            const float c[4] = {i / 100.0f, 0.5f, 0.5f, 1};
            glUniform4fv(tint, 1, c);
            glBindTexture(GL_TEXTURE_2D, textures[i & 1]);
            if (i & 1)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glFinish();
    }
    run.SetItemsProcessed(run.iterations() * kDrawsPerFrame);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
    glDeleteTextures(2, textures);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    SDL_GL_MakeCurrent(sdlWindow, nullptr);
    SDL_GL_DeleteContext(context);
    window->Release();
}
BENCHMARK(DirectGlDraws)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Compiling a vertex and pixel shader pair from HLSL into a program, and its first draw.
static void CompileProgram(benchmark::State& run)
{
    EngineStand s;
    // The device tells programs apart by address: the previous one stays alive until the next exists.
    Program* previous = nullptr;
    for (auto _ : run)
    {
        Program* program = s.Compile();
        s.device->SetProgram(program);
        s.device->Draw(0, 4);
        glFinish();
        if (previous)
            previous->Release();
        previous = program;
    }
    s.device->SetProgram(nullptr);
    if (previous)
        previous->Release();
}
BENCHMARK(CompileProgram)->Unit(benchmark::kMillisecond);
