// Draws and state changes through the Direct3D 9 stand-in against the same draws made directly in GL,
// and the time to compile and link a vertex and pixel shader pair.
#include "compat/d3dx9/d3dx9.h"
#include "compat/win32/WindowObject.h"
#include "tests/compat/d3d9/TestWindow.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstring>
#include <string>

namespace
{
const char* kSource = R"(
float4x4 Transform;
float4 Tint;
sampler2D Image;
struct VsIn { float4 position : K_POSITION; float2 uv : K_TEXCOORD0; };
struct VsOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
VsOut vsMain(VsIn i) { VsOut o; o.position = mul(Transform, i.position); o.uv = i.uv; return o; }
float4 psMain(VsOut i) : COLOR { return tex2D(Image, i.uv) * Tint; }
)";
const D3DXMACRO kMacros[] = {{"K_POSITION", "TEXCOORD0"}, {"K_TEXCOORD0", "TEXCOORD8"}, {nullptr, nullptr}};
const float kQuad[] = {-1, 1,  0.5f, 1, 0, 0, 1, 1,  0.5f, 1, 1, 0,
                       -1, -1, 0.5f, 1, 0, 1, 1, -1, 0.5f, 1, 1, 1};
const int kDrawsPerFrame = 100;

struct Stand
{
    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;

    Stand()
    {
        window = MakeTestWindow(256, 256);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p{};
        p.Windowed = TRUE;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, 0, &p, &device);
    }
    ~Stand()
    {
        device->Release();
        d3d->Release();
        DestroyWindow(window);
    }
};

bool Compile(IDirect3DDevice9* device, IDirect3DVertexShader9** vs, IDirect3DPixelShader9** ps,
             LPD3DXCONSTANTTABLE* vsTable, LPD3DXCONSTANTTABLE* psTable)
{
    for (int stage = 0; stage < 2; ++stage)
    {
        LPD3DXBUFFER code = nullptr;
        LPD3DXCONSTANTTABLE table = nullptr;
        if (FAILED(D3DXCompileShader(kSource, static_cast<UINT>(std::strlen(kSource)), kMacros, nullptr,
                                     stage ? "psMain" : "vsMain", stage ? "ps_3_0" : "vs_3_0",
                                     D3DXSHADER_PACKMATRIX_ROWMAJOR, &code, nullptr, &table)))
            return false;
        const DWORD* words = static_cast<const DWORD*>(code->GetBufferPointer());
        if (stage)
            device->CreatePixelShader(words, ps);
        else
            device->CreateVertexShader(words, vs);
        code->Release();
        (stage ? *psTable : *vsTable) = table;
    }
    return true;
}
} // namespace

// 100 textured quads a frame, each with a texture, a blend state and a constant that differ from the last.
static void StandInDraws(benchmark::State& run)
{
    Stand s;
    IDirect3DDevice9* d = s.device;
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    LPD3DXCONSTANTTABLE vsTable = nullptr, psTable = nullptr;
    if (!Compile(d, &vs, &ps, &vsTable, &psTable))
    {
        run.SkipWithError("compile failed");
        return;
    }
    IDirect3DVertexBuffer9* vb = nullptr;
    d->CreateVertexBuffer(sizeof(kQuad), 0, 0, D3DPOOL_MANAGED, &vb, nullptr);
    void* data = nullptr;
    vb->Lock(0, 0, &data, 0);
    std::memcpy(data, kQuad, sizeof(kQuad));
    vb->Unlock();
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 8},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* decl = nullptr;
    d->CreateVertexDeclaration(elements, &decl);
    IDirect3DTexture9* textures[2] = {};
    for (IDirect3DTexture9*& t : textures)
        d->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr);
    d->SetVertexDeclaration(decl);
    d->SetStreamSource(0, vb, 0, 24);
    d->SetVertexShader(vs);
    d->SetPixelShader(ps);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    vsTable->SetFloatArray(d, vsTable->GetConstantByName(nullptr, "Transform"), identity, 16);
    D3DXHANDLE tint = psTable->GetConstantByName(nullptr, "Tint");
    for (auto _ : run)
    {
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            const float colour[4] = {i / 100.0f, 0.5f, 0.5f, 1};
            psTable->SetFloatArray(d, tint, colour, 4);
            d->SetTexture(0, textures[i & 1]);
            d->SetRenderState(D3DRS_ALPHABLENDENABLE, i & 1);
            d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        }
        glFinish();
    }
    run.SetItemsProcessed(run.iterations() * kDrawsPerFrame);
    for (IUnknown* o :
         {static_cast<IUnknown*>(textures[0]), static_cast<IUnknown*>(textures[1]),
          static_cast<IUnknown*>(decl), static_cast<IUnknown*>(vb), static_cast<IUnknown*>(vs),
          static_cast<IUnknown*>(ps), static_cast<IUnknown*>(vsTable), static_cast<IUnknown*>(psTable)})
        o->Release();
}
BENCHMARK(StandInDraws)->Unit(benchmark::kMicrosecond);

// The same frame in plain GL: one program, one vertex array, a uniform, a texture and blending per draw.
static void DirectGlDraws(benchmark::State& run)
{
    HWND handle = MakeTestWindow(256, 256);
    SDL_Window* window = compat::SdlWindowOf(handle);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    SDL_GL_MakeCurrent(window, context);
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
    GLuint vao = 0, vbo = 0, framebuffer = 0, colour = 0, textures[2] = {};
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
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
    }
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 256, 256);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glViewport(0, 0, 256, 256);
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
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
    DestroyWindow(handle);
}
BENCHMARK(DirectGlDraws)->Unit(benchmark::kMicrosecond);

// Compiling a vertex and pixel shader pair from HLSL and linking it at its first draw.
static void CompileProgram(benchmark::State& run)
{
    Stand s;
    IDirect3DDevice9* d = s.device;
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* decl = nullptr;
    d->CreateVertexDeclaration(elements, &decl);
    d->SetVertexDeclaration(decl);
    for (auto _ : run)
    {
        IDirect3DVertexShader9* vs = nullptr;
        IDirect3DPixelShader9* ps = nullptr;
        LPD3DXCONSTANTTABLE vsTable = nullptr, psTable = nullptr;
        if (!Compile(d, &vs, &ps, &vsTable, &psTable))
        {
            run.SkipWithError("compile failed");
            break;
        }
        d->SetVertexShader(vs);
        d->SetPixelShader(ps);
        d->DrawPrimitive(D3DPT_POINTLIST, 0, 1);
        glFinish();
        for (IUnknown* o : {static_cast<IUnknown*>(vs), static_cast<IUnknown*>(ps),
                            static_cast<IUnknown*>(vsTable), static_cast<IUnknown*>(psTable)})
            o->Release();
    }
    decl->Release();
}
BENCHMARK(CompileProgram)->Unit(benchmark::kMillisecond);
