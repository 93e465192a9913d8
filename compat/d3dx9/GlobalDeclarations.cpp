// Reading the global declarations of preprocessed HLSL: a tokenizer that follows #line, a walk over the
// statements at global scope, and a small evaluator of constant initialisers.
#include "compat/d3dx9/GlobalDeclarations.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <regex>

namespace compat
{
namespace
{
bool IsIdentifierStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentifier(const std::string& s)
{
    return !s.empty() && IsIdentifierStart(s[0]);
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool Opens(const std::string& t)
{
    return t == "(" || t == "[" || t == "{";
}

bool Closes(const std::string& t)
{
    return t == ")" || t == "]" || t == "}";
}

// A recursive-descent reader of one initialiser; every value is a vector of scalars.
class Evaluator
{
public:
    Evaluator(const std::vector<std::string>& tokens, std::string& error) : tokens(tokens), error(error) {}

    bool Run(std::vector<double>& out)
    {
        if (!Item(out))
            return false;
        if (at != tokens.size())
            return Fail("'" + tokens[at] + "'");
        return true;
    }

private:
    bool Fail(const std::string& what)
    {
        error = "the initialiser holds " + what + ", which is not a constant this compiler can read";
        return false;
    }
    const std::string& Peek() const
    {
        static const std::string none;
        return at < tokens.size() ? tokens[at] : none;
    }
    bool Accept(const char* t)
    {
        if (Peek() != t)
            return false;
        ++at;
        return true;
    }
    bool Item(std::vector<double>& out)
    {
        if (!Accept("{"))
            return Sum(out);
        while (!Accept("}"))
        {
            std::vector<double> part;
            if (!Item(part))
                return false;
            out.insert(out.end(), part.begin(), part.end());
            if (!Accept(",") && Peek() != "}")
                return Fail(Peek().empty() ? std::string("an unclosed list") : "'" + Peek() + "'");
        }
        return true;
    }
    bool Combine(std::vector<double>& left, const std::vector<double>& right, char op)
    {
        if (left.size() != right.size() && left.size() != 1 && right.size() != 1)
            return Fail("an operation on vectors of different sizes");
        std::vector<double> result(std::max(left.size(), right.size()));
        for (size_t i = 0; i < result.size(); ++i)
        {
            double a = left[left.size() == 1 ? 0 : i], b = right[right.size() == 1 ? 0 : i];
            result[i] = op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b : a / b;
        }
        left = result;
        return true;
    }
    bool Sum(std::vector<double>& out)
    {
        if (!Product(out))
            return false;
        while (Peek() == "+" || Peek() == "-")
        {
            char op = tokens[at++][0];
            std::vector<double> right;
            if (!Product(right) || !Combine(out, right, op))
                return false;
        }
        return true;
    }
    bool Product(std::vector<double>& out)
    {
        if (!Unary(out))
            return false;
        while (Peek() == "*" || Peek() == "/")
        {
            char op = tokens[at++][0];
            std::vector<double> right;
            if (!Unary(right) || !Combine(out, right, op))
                return false;
        }
        return true;
    }
    bool Unary(std::vector<double>& out)
    {
        if (Accept("-"))
        {
            if (!Unary(out))
                return false;
            for (double& v : out)
                v = -v;
            return true;
        }
        if (Accept("+"))
            return Unary(out);
        return Primary(out);
    }
    bool Primary(std::vector<double>& out)
    {
        static const std::regex numericType("(bool|int|uint|dword|half|float|double|min16float|min10float|"
                                            "min16int|min12int|min16uint)([1-4](x[1-4])?)?");
        const std::string t = Peek();
        if (t.empty())
            return Fail("nothing where a value belongs");
        ++at;
        if (t == "(")
        {
            if (!Sum(out))
                return false;
            return Accept(")") || Fail("an unclosed parenthesis");
        }
        if (t == "true" || t == "false")
        {
            out = {t == "true" ? 1.0 : 0.0};
            return true;
        }
        if (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '.')
        {
            std::string digits = t;
            bool hex = digits.size() > 1 && (digits[1] == 'x' || digits[1] == 'X');
            while (!digits.empty() && std::strchr(hex ? "uUlL" : "fFhHuUlL", digits.back()))
                digits.pop_back();
            char* end = nullptr;
            double v = hex ? static_cast<double>(std::strtoull(digits.c_str(), &end, 16))
                           : std::strtod(digits.c_str(), &end);
            if (digits.empty() || *end)
                return Fail("'" + t + "'");
            out = {v};
            return true;
        }
        if (std::regex_match(t, numericType) && Accept("("))
        {
            while (!Accept(")"))
            {
                std::vector<double> part;
                if (!Sum(part))
                    return false;
                out.insert(out.end(), part.begin(), part.end());
                if (!Accept(",") && Peek() != ")")
                    return Fail(Peek().empty() ? std::string("an unclosed constructor") : "'" + Peek() + "'");
            }
            return true;
        }
        return Fail("'" + t + "'");
    }

    const std::vector<std::string>& tokens;
    std::string& error;
    size_t at = 0;
};
} // namespace

void GlobalDeclarations::Tokenize(const std::string& text, const std::string& fileName)
{
    tokens.clear();
    files = {fileName};
    size_t file = 0;
    int line = 1;
    bool lineStart = true;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n)
    {
        char c = text[i];
        if (c == '\n')
        {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            ++i;
            continue;
        }
        if (c == '#' && lineStart)
        {
            // #line N "file" from the preprocessor; other directives (pragmas) are not declarations.
            size_t end = text.find('\n', i);
            std::string directive = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
            static const std::regex lineDirective(R"(#\s*line\s+(\d+)(\s+\"([^\"]*)\")?\s*)");
            std::smatch m;
            if (std::regex_match(directive, m, lineDirective))
            {
                line = std::atoi(m[1].str().c_str()) - 1; // the newline below moves onto line N
                if (m[3].matched)
                {
                    files.push_back(m[3].str());
                    file = files.size() - 1;
                }
            }
            i = end == std::string::npos ? n : end;
            continue;
        }
        lineStart = false;
        if (c == '/' && i + 1 < n && (text[i + 1] == '/' || text[i + 1] == '*'))
        {
            if (text[i + 1] == '/')
                i = std::min(text.find('\n', i), n);
            else
            {
                size_t end = text.find("*/", i + 2);
                end = end == std::string::npos ? n : end + 2;
                for (size_t k = i; k < end; ++k)
                    line += text[k] == '\n';
                i = end;
            }
            continue;
        }
        Token t;
        t.begin = i;
        t.line = line;
        t.file = file;
        if (IsIdentifierStart(c))
            while (i < n && IsIdentifierChar(text[i]))
                ++i;
        else if (std::isdigit(static_cast<unsigned char>(c)) ||
                 (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(text[i + 1]))))
        {
            const bool hex = c == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X');
            while (i < n && (IsIdentifierChar(text[i]) || text[i] == '.' ||
                             (!hex && (text[i] == '+' || text[i] == '-') &&
                              (text[i - 1] == 'e' || text[i - 1] == 'E'))))
                ++i;
        }
        else if (c == '"')
        {
            ++i;
            while (i < n && text[i] != '"' && text[i] != '\n')
                i += text[i] == '\\' ? 2 : 1;
            i = std::min(i + 1, n);
        }
        else
            ++i;
        t.end = i;
        t.text = text.substr(t.begin, t.end - t.begin);
        tokens.push_back(t);
    }
}

std::string GlobalDeclarations::Location(const Token& token) const
{
    return files[token.file] + ":" + std::to_string(token.line);
}

void GlobalDeclarations::Blank(std::string& text, size_t begin, size_t end)
{
    for (size_t i = begin; i < end; ++i)
        if (text[i] != '\n')
            text[i] = ' ';
}

bool GlobalDeclarations::Read(std::string& text, const std::string& fileName, ShaderCode::Stage stage,
                              std::string& error)
{
    declarations.clear();
    Tokenize(text, fileName);
    size_t first = 0;
    int depth = 0;
    bool initializer = false; // the statement has reached its '='
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        const std::string& t = tokens[i].text;
        if (t == "<" && depth == 0 && !initializer)
        {
            // Annotations (and template arguments) may hold statements of their own.
            for (int inner = 0; i < tokens.size(); ++i)
            {
                inner += tokens[i].text == "<" ? 1 : tokens[i].text == ">" ? -1 : 0;
                if (inner == 0)
                    break;
            }
            continue;
        }
        if (t == "=" && depth == 0)
            initializer = true;
        if (Opens(t))
        {
            // A brace at global scope opens a function body or a block (cbuffer, technique) unless it
            // belongs to an initialiser, a sampler_state or a structure definition.
            if (t == "{" && depth == 0)
            {
                const std::string& before = i > first ? tokens[i - 1].text : std::string();
                bool ownBlock = before != "=" && before != "sampler_state" && tokens[first].text != "struct";
                if (ownBlock)
                {
                    int inner = 0;
                    for (; i < tokens.size(); ++i)
                    {
                        inner += Opens(tokens[i].text) ? 1 : Closes(tokens[i].text) ? -1 : 0;
                        if (inner == 0)
                            break;
                    }
                    first = i + 1;
                    initializer = false;
                    continue;
                }
            }
            ++depth;
        }
        else if (Closes(t))
            depth = std::max(0, depth - 1);
        else if (t == ";" && depth == 0)
        {
            if (!Declare(first, i, text, stage, error))
                return false;
            first = i + 1;
            initializer = false;
        }
    }
    return true;
}

bool GlobalDeclarations::Declare(size_t first, size_t last, std::string& text, ShaderCode::Stage stage,
                                 std::string& error)
{
    if (first >= last)
        return true;
    static const char* const kSkipped[] = {"struct", "typedef", "cbuffer", "tbuffer", "technique", "pass"};
    for (const char* s : kSkipped)
        if (tokens[first].text == s)
            return true;
    bool isStatic = false;
    size_t i = first;
    static const std::regex qualifier(
        "static|uniform|extern|const|shared|volatile|row_major|column_major|snorm|unorm|precise|inline");
    for (; i < last && std::regex_match(tokens[i].text, qualifier); ++i)
        isStatic = isStatic || tokens[i].text == "static";
    if (i >= last || !IsIdentifier(tokens[i].text))
        return true;
    ++i; // the type
    if (i < last && tokens[i].text == "<")
        while (i < last && tokens[i++].text != ">")
            ;
    // Declarators: name [array] [: semantic | : register(...)] [<annotations>] [= initialiser], ...
    while (i < last)
    {
        if (!IsIdentifier(tokens[i].text))
            return true; // not a variable declaration (a function prototype, say)
        Declaration d;
        d.name = tokens[i].text;
        d.location = Location(tokens[i]);
        ++i;
        while (i < last && tokens[i].text != ",")
        {
            const std::string& t = tokens[i].text;
            if (t == "(")
                return true; // a function prototype
            if (t == "[" || t == "<")
            {
                const char* close = t == "[" ? "]" : ">";
                while (i < last && tokens[i].text != close)
                    ++i;
                ++i;
            }
            else if (t == ":" && i + 1 < last && tokens[i + 1].text == "register")
            {
                const size_t colon = i;
                std::vector<std::string> args;
                for (i += 2; i < last && tokens[i].text != ")"; ++i)
                    if (tokens[i].text != "(" && tokens[i].text != ",")
                        args.push_back(Lower(tokens[i].text));
                if (i >= last)
                {
                    error =
                        Location(tokens[colon]) + ": the register binding of '" + d.name + "' is not closed";
                    return false;
                }
                Blank(text, tokens[colon].begin, tokens[i].end);
                ++i;
                // register(c4), or register(ps_3_0, c4) for one profile only.
                std::string where = args.empty() ? std::string() : args.back();
                bool forStage =
                    args.size() < 2 || args[0].rfind(stage == ShaderCode::Vertex ? "vs" : "ps", 0) == 0;
                static const std::regex binding("([a-z])([0-9]+)");
                std::smatch m;
                if (args.size() > 2 || !std::regex_match(where, m, binding) ||
                    !std::strchr("bcis", m[1].str()[0]))
                {
                    error = d.location + ": the register binding of '" + d.name +
                            "' is not one this compiler reads";
                    return false;
                }
                if (!forStage)
                    continue;
                const char kind = m[1].str()[0];
                if (kind != 'c' && kind != 's')
                {
                    error = d.location + ": register(" + where + ") on '" + d.name +
                            "' is not supported: boolean and integer constants sit in float registers (c)";
                    return false;
                }
                d.registerKind = kind;
                d.registerIndex = static_cast<uint32_t>(std::atoi(m[2].str().c_str()));
            }
            else if (t == ":" && i + 1 < last && tokens[i + 1].text == "packoffset")
            {
                error = Location(tokens[i]) + ": packoffset on '" + d.name + "' is not supported";
                return false;
            }
            else if (t == "=")
            {
                const size_t equals = i;
                int depth = 0;
                size_t end = ++i;
                for (; end < last && !(depth == 0 && tokens[end].text == ","); ++end)
                    depth += Opens(tokens[end].text) ? 1 : Closes(tokens[end].text) ? -1 : 0;
                if (i < end && tokens[i].text == "sampler_state")
                {
                    // Sampler settings belong to the effect framework; the shader alone ignores them.
                    Blank(text, tokens[equals].begin, tokens[end - 1].end);
                }
                else
                    for (; i < end; ++i)
                        d.initializer.push_back(tokens[i].text);
                i = end;
            }
            else
                ++i; // a semantic
        }
        if (!isStatic)
            declarations.push_back(d);
        ++i; // the comma
    }
    return true;
}

const GlobalDeclarations::Declaration* GlobalDeclarations::Find(const std::string& name) const
{
    for (const Declaration& d : declarations)
        if (d.name == name)
            return &d;
    return nullptr;
}

std::string GlobalDeclarations::LocationOf(const std::string& identifier) const
{
    const std::string wanted = Lower(identifier);
    for (const Token& t : tokens)
        if (IsIdentifier(t.text) && Lower(t.text) == wanted)
            return Location(t);
    return std::string();
}

bool GlobalDeclarations::Evaluate(const std::vector<std::string>& initializer, std::vector<double>& values,
                                  std::string& error)
{
    values.clear();
    return Evaluator(initializer, error).Run(values);
}
} // namespace compat
