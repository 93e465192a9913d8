// The global declarations of preprocessed HLSL as Direct3D 9's compiler reads them and glslang does not:
// register bindings, initialisers of constants and sampler_state blocks.
#pragma once

#include "compat/d3d9/ShaderCode.h"

#include <string>
#include <vector>

namespace compat
{
class GlobalDeclarations
{
public:
    struct Declaration
    {
        std::string name;
        std::string location;  // "file:line", for messages
        char registerKind = 0; // 'c' or 's' when bound, 0 when the compiler places it
        uint32_t registerIndex = 0;
        std::vector<std::string> initializer; // the initialiser's tokens, empty without one
    };

    // Reads the global declarations of the text and blanks out what glslang would refuse or misplace
    // (register bindings and sampler_state blocks), keeping every line where it was. False with a message
    // naming the construct and its line for a binding this layer cannot honour.
    bool Read(std::string& text, const std::string& fileName, ShaderCode::Stage stage, std::string& error);

    // The declaration of a global that is not static, or nullptr.
    const Declaration* Find(const std::string& name) const;
    // "file:line" of the first appearance of an identifier (compared without case), "" if it never appears.
    std::string LocationOf(const std::string& identifier) const;

    // The value of an initialiser as a flat list of scalars in declaration order: numbers, true and false,
    // the four operators, parentheses, constructors of numeric types and brace lists. False with a message
    // for anything else.
    static bool Evaluate(const std::vector<std::string>& initializer, std::vector<double>& values,
                         std::string& error);

private:
    struct Token
    {
        std::string text;
        size_t begin = 0, end = 0; // bytes of the text
        int line = 0;
        size_t file = 0; // index into files
    };

    void Tokenize(const std::string& text, const std::string& fileName);
    std::string Location(const Token& token) const;
    // Reads one declaration statement of tokens [first, last); false with a message.
    bool Declare(size_t first, size_t last, std::string& text, ShaderCode::Stage stage, std::string& error);
    static void Blank(std::string& text, size_t begin, size_t end);

    std::vector<Token> tokens;
    std::vector<std::string> files;
    std::vector<Declaration> declarations;
};
} // namespace compat
