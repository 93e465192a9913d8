// Vertex and pixel shaders: the compiled GL shader object, the constant layout of its uniform block and
// that block's copy in memory, filled from the device's constant registers before a draw.
#pragma once

#include "compat/d3d9/Resource9.h"
#include "compat/d3d9/ShaderCode.h"

#include <epoxy/gl.h>

#include <string>
#include <vector>

namespace compat
{
class ShaderObject
{
public:
    ShaderObject() = default;
    ~ShaderObject();
    ShaderObject(const ShaderObject&) = delete;
    ShaderObject& operator=(const ShaderObject&) = delete;

    // Compiles the code's GLSL; false (with the GL log) when GL refuses it.
    bool Create(const DWORD* function, ShaderCode::Stage stage, std::string& log);
    // Packs the registers into the uniform block when they changed since the last time, and binds it.
    void BindConstants(const float (*registers)[4], unsigned long long generation, GLuint binding);

    GLuint shader = 0;
    ShaderCode code;

private:
    GLuint block = 0;
    std::vector<unsigned char> memory;
    unsigned long long packedGeneration = ~0ull;
};

class VertexShader9 : public Resource9<IDirect3DVertexShader9>
{
public:
    explicit VertexShader9(Device9* device) : Resource9(device) {}
    ShaderObject object;
};

class PixelShader9 : public Resource9<IDirect3DPixelShader9>
{
public:
    explicit PixelShader9(Device9* device) : Resource9(device) {}
    ShaderObject object;
};
} // namespace compat
