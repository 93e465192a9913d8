// Compiles Direct3D-9-style HLSL of one stage into GLSL 3.30 with the table of the constants it uses.
#pragma once

#include "compat/d3d9/ShaderCode.h"
#include "compat/d3dx9/d3dx9.h"

#include <string>
#include <utility>
#include <vector>

namespace compat
{
class HlslCompiler
{
public:
    struct Request
    {
        std::string source;
        std::vector<std::pair<std::string, std::string>> macros;
        ID3DXInclude* include = nullptr;
        std::string entry;
        ShaderCode::Stage stage = ShaderCode::Vertex;
        bool rowMajor = false;
    };

    // True with the code in out, or false with a message that contains "error". The log receives
    // warnings too.
    static bool Compile(const Request& request, ShaderCode& out, std::string& log);
};
} // namespace compat
