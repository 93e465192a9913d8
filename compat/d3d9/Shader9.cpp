// Vertex and pixel shaders.
#include "compat/d3d9/Shader9.h"

#include <cstring>

namespace compat
{
// Turns serialized shader code into a compiled GL shader and feeds its constants through a uniform
// buffer. Create must succeed before BindConstants is of use; after that, each call repacks the
// in-memory block only for a new register generation and then binds the buffer. The object owns
// both GL names, so it must be destroyed while their context is current.
ShaderObject::~ShaderObject()
{
    if (shader)
        glDeleteShader(shader);
    if (block)
        glDeleteBuffers(1, &block);
}

bool ShaderObject::Create(const DWORD* function, ShaderCode::Stage stage, std::string& log)
{
    if (!ShaderCode::Parse(function, code) || code.stage != stage)
    {
        log = "not code of this stage";
        return false;
    }
    shader = glCreateShader(stage == ShaderCode::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* text = code.glsl.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char buffer[4096] = {};
        glGetShaderInfoLog(shader, sizeof(buffer) - 1, nullptr, buffer);
        log = buffer;
        // The failed shader's name stays in the member, and the destructor deletes it.
        return false;
    }
    // Code without constants gets no buffer, and BindConstants then returns at once.
    if (code.blockSize)
    {
        memory.assign(code.blockSize, 0);
        glGenBuffers(1, &block);
        glBindBuffer(GL_UNIFORM_BUFFER, block);
        glBufferData(GL_UNIFORM_BUFFER, code.blockSize, memory.data(), GL_DYNAMIC_DRAW);
    }
    return true;
}

void ShaderObject::BindConstants(const float (*registers)[4], unsigned long long generation, GLuint binding)
{
    if (!block)
        return;
    // The caller must pass a new generation whenever a register changes, or the draw keeps the old
    // values.
    if (generation != packedGeneration)
    {
        // Each register-sized vector of a constant sits at its own place in the std140 block; integer
        // and boolean constants are held as floats in the registers, as Direct3D 9 holds them.
        for (const ShaderConstant& c : code.constants)
        {
            if (c.registerSet == 3) // samplers
                continue;
            for (uint32_t e = 0; e < c.elements; ++e)
                for (uint32_t v = 0; v < c.vectorsPerElement; ++v)
                {
                    // With registerIndex 10 and 4 vectors per element, element 1, vector 2 reads
                    // register 16; array stride 64 and vector stride 16 put it 96 bytes past the
                    // constant's offset.
                    const float* r = registers[c.registerIndex + e * c.vectorsPerElement + v];
                    unsigned char* out = memory.data() + c.offset + e * c.arrayStride + v * c.vectorStride;
                    for (uint32_t k = 0; k < c.componentsPerVector; ++k)
                    {
                        if (c.scalar == ShaderConstant::Float)
                            std::memcpy(out + 4 * k, &r[k], 4);
                        else
                        {
                            int32_t i =
                                c.scalar == ShaderConstant::Int ? static_cast<int32_t>(r[k]) : (r[k] != 0.0f);
                            std::memcpy(out + 4 * k, &i, 4);
                        }
                    }
                }
        }
        glBindBuffer(GL_UNIFORM_BUFFER, block);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(memory.size()), memory.data());
        packedGeneration = generation;
    }
    // Bound even when nothing was repacked, as another block may have taken this binding point
    // since.
    glBindBufferBase(GL_UNIFORM_BUFFER, binding, block);
}
} // namespace compat
