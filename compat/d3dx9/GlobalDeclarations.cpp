// Reading the global declarations of preprocessed HLSL: a tokenizer that follows #line, a walk over the
// statements at global scope, and a small evaluator of constant initialisers.
#include "compat/d3dx9/GlobalDeclarations.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace compat
{
namespace
{
// The cast keeps bytes above 127 from reaching the ctype functions as negative values, for which
// their behaviour is undefined. The other character tests here do the same.
bool IsIdentifierStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Looking at the first character is enough, because Tokenize only builds a token that starts this
// way out of identifier characters.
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

// Angle brackets are left out on purpose: '<' may also be a comparison, so Read and Declare handle
// it separately where it can only open annotations or type arguments.
bool Opens(const std::string& t)
{
    return t == "(" || t == "[" || t == "{";
}

bool Closes(const std::string& t)
{
    return t == ")" || t == "]" || t == "}";
}

// A numeric type name (float, int3, half4x4...); integer tells the integer and boolean ones apart.
bool IsNumericType(const std::string& t, bool& integer)
{
    // No base is a prefix of another, so the first one that matches settles the answer and the
    // order of the list does not matter.
    static const char* const kBases[] = {"min16float", "min10float", "min16int", "min12int",
                                         "min16uint",  "double",     "float",    "half",
                                         "bool",       "dword",      "uint",     "int"};
    for (const char* base : kBases)
    {
        const size_t n = std::strlen(base);
        if (t.compare(0, n, base) != 0)
            continue;
        const std::string rest = t.substr(n);
        auto dimension = [](char c) { return c >= '1' && c <= '4'; };
        // What follows the base must be empty, one dimension or two joined by 'x'. "half4x4"
        // leaves "4x4" and passes; "float5" leaves "5" and is refused, as is an identifier such as
        // "floatValue".
        if (!(rest.empty() || (rest.size() == 1 && dimension(rest[0])) ||
              (rest.size() == 3 && dimension(rest[0]) && rest[1] == 'x' && dimension(rest[2]))))
            return false;
        // The search for "int" also covers uint and the min16 and min12 integer types. The output
        // is written only when the function returns true.
        integer = std::strstr(base, "int") || !std::strcmp(base, "bool") || !std::strcmp(base, "dword");
        return true;
    }
    return false;
}

// "#line N" or "#line N \"file\"".
bool ReadLineDirective(const std::string& directive, int& line, std::string& file, bool& named)
{
    // Starts past the '#', which the caller has already seen.
    size_t i = 1;
    auto spaces = [&]
    {
        size_t from = i;
        while (i < directive.size() && (directive[i] == ' ' || directive[i] == '\t'))
            ++i;
        return i > from;
    };
    spaces();
    if (directive.compare(i, 4, "line") != 0)
        return false;
    i += 4;
    // At least one blank must separate "line" from the number, so "#line5" is not taken as a
    // directive.
    if (!spaces() || i >= directive.size() || !std::isdigit(static_cast<unsigned char>(directive[i])))
        return false;
    line = std::atoi(directive.c_str() + i);
    while (i < directive.size() && std::isdigit(static_cast<unsigned char>(directive[i])))
        ++i;
    spaces();
    // Without a quoted name the directive only renumbers lines; the caller then keeps the current
    // file.
    named = i < directive.size() && directive[i] == '"';
    if (named)
    {
        size_t close = directive.find('"', i + 1);
        if (close == std::string::npos)
            return false;
        file = directive.substr(i + 1, close - i - 1);
    }
    return true;
}

bool IsQualifier(const std::string& t)
{
    static const char* const kQualifiers[] = {"static", "uniform",  "extern",    "const",
                                              "shared", "volatile", "row_major", "column_major",
                                              "snorm",  "unorm",    "precise",   "inline"};
    for (const char* q : kQualifiers)
        if (t == q)
            return true;
    return false;
}

// A recursive-descent reader of one initialiser. Every value is a vector of scalars; literals without a
// point or exponent are integers, and dividing integers truncates, as in HLSL.
struct Value
{
    std::vector<double> v;
    // Set only when the value came from integer operands. Combine uses it to choose between
    // truncating and exact arithmetic.
    bool integer = false;
};

// Precedence follows the call chain: Item takes braces, Sum calls Product, Product calls Unary,
// and Primary reads a literal, a parenthesis or a constructor. They share the position at, which
// only moves forward, and the first failure sets error and ends the whole run. The token list and
// the error string are held by reference and must outlive the object.
class Evaluator
{
public:
    Evaluator(const std::vector<std::string>& tokens, std::string& error) : tokens(tokens), error(error) {}

    bool Run(std::vector<double>& out)
    {
        Value value;
        if (!Item(value))
            return false;
        // A complete value followed by more tokens is an error, so "1 2" fails on '2' instead of
        // yielding 1.
        if (at != tokens.size())
            return Fail("'" + tokens[at] + "'");
        out = value.v;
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
        // Gives Peek something to refer to past the end. Tokens from Tokenize hold at least one
        // character, so an empty result means that the input is used up.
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
    // Items or arguments up to the closing token, concatenated.
    bool List(Value& out, const char* close, bool items)
    {
        // Testing for the closing token before each element admits an empty list and a trailing
        // comma: "{1, 2,}" gives two values. Nested braces are flattened, so "{{1, 2}, {3, 4}}"
        // gives 1, 2, 3, 4.
        while (!Accept(close))
        {
            Value part;
            // Braces may nest only inside braces; the arguments of a constructor are plain
            // expressions.
            if (!(items ? Item(part) : Sum(part)))
                return false;
            out.v.insert(out.v.end(), part.v.begin(), part.v.end());
            if (!Accept(",") && Peek() != close)
                return Fail(Peek().empty() ? std::string("an unclosed list") : "'" + Peek() + "'");
        }
        return true;
    }
    bool Item(Value& out) { return Accept("{") ? List(out, "}", true) : Sum(out); }
    bool Combine(Value& left, const Value& right, char op)
    {
        // A single scalar pairs with every component of the other side, so float3(1, 2, 3) * 2
        // gives 2, 4, 6. Otherwise the sizes must agree.
        if (left.v.size() != right.v.size() && left.v.size() != 1 && right.v.size() != 1)
            return Fail("an operation on vectors of different sizes");
        const bool integer = left.integer && right.integer;
        std::vector<double> result(std::max(left.v.size(), right.v.size()));
        for (size_t i = 0; i < result.size(); ++i)
        {
            double a = left.v[left.v.size() == 1 ? 0 : i], b = right.v[right.v.size() == 1 ? 0 : i];
            // Only integer division by zero is refused; with a floating operand the division
            // yields an infinity or NaN, which is kept.
            if (op == '/' && integer && b == 0)
                return Fail("a division by zero");
            double r = op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b : a / b;
            // Truncation is toward zero: 7 / 2 gives 3 and -7 / 2 gives -3, while 7 / 2.0 stays
            // 3.5 because one operand is not an integer.
            result[i] = integer ? std::trunc(r) : r;
        }
        left.v = result;
        left.integer = integer;
        return true;
    }
    bool Sum(Value& out)
    {
        if (!Product(out))
            return false;
        // Folding each new operand into out at once makes the operators group from the left: 8 - 3
        // - 2 is (8 - 3) - 2 = 3.
        while (Peek() == "+" || Peek() == "-")
        {
            char op = tokens[at++][0];
            Value right;
            if (!Product(right) || !Combine(out, right, op))
                return false;
        }
        return true;
    }
    bool Product(Value& out)
    {
        if (!Unary(out))
            return false;
        // Consumes all factors before returning to Sum, so in 1 + 2 * 3 the right operand of '+'
        // is already 6.
        while (Peek() == "*" || Peek() == "/")
        {
            char op = tokens[at++][0];
            Value right;
            if (!Unary(right) || !Combine(out, right, op))
                return false;
        }
        return true;
    }
    bool Unary(Value& out)
    {
        if (Accept("-"))
        {
            // Calls itself so that signs can be stacked. The integer flag is untouched, so -7
            // still divides as an integer.
            if (!Unary(out))
                return false;
            for (double& v : out.v)
                v = -v;
            return true;
        }
        if (Accept("+"))
            return Unary(out);
        return Primary(out);
    }
    bool Primary(Value& out)
    {
        const std::string t = Peek();
        if (t.empty())
            return Fail("nothing where a value belongs");
        // Moves past the token before its kind is known; t is a copy, so the messages below can
        // still name it.
        ++at;
        if (t == "(")
        {
            if (!Sum(out))
                return false;
            return Accept(")") || Fail("an unclosed parenthesis");
        }
        if (t == "true" || t == "false")
        {
            out.v = {t == "true" ? 1.0 : 0.0};
            out.integer = true;
            return true;
        }
        // A lone '.' also enters here and is rejected below, since no number can be read from it.
        if (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '.')
        {
            std::string digits = t;
            const bool hex = digits.size() > 1 && (digits[1] == 'x' || digits[1] == 'X');
            bool real = !hex && digits.find_first_of(".eE") != std::string::npos;
            // In a hexadecimal literal 'f' is a digit, not a suffix: 0x1F must stay 31, and
            // stripping the F would leave 1. Only the u and l suffixes come off there.
            while (!digits.empty() && std::strchr(hex ? "uUlL" : "fFhHuUlL", digits.back()))
            {
                // An f or h suffix makes the literal floating even without a point, so 2f / 4 is
                // 0.5 while 2 / 4 is 0.
                real = real || std::strchr("fFhH", digits.back());
                digits.pop_back();
            }
            char* end = nullptr;
            double v = hex ? static_cast<double>(std::strtoull(digits.c_str(), &end, 16))
                           : std::strtod(digits.c_str(), &end);
            // The whole text must have been used; "1.2.3" or "1e" leaves a remainder and fails.
            if (digits.empty() || *end)
                return Fail("'" + t + "'");
            out.v = {v};
            out.integer = !real;
            return true;
        }
        bool integer = false;
        // A type name counts only when a parenthesis follows; it then concatenates its arguments,
        // so float4(float2(1, 2), 3, 4) yields four scalars.
        if (IsNumericType(t, integer) && Accept("("))
        {
            out.integer = integer;
            if (!List(out, ")", false))
                return false;
            // Arguments may be floating even when the type is not: int2(1.7, -1.7) becomes 1, -1.
            if (out.integer)
                for (double& v : out.v)
                    v = std::trunc(v);
            return true;
        }
        return Fail("'" + t + "'");
    }

    const std::vector<std::string>& tokens;
    std::string& error;
    size_t at = 0;
};
} // namespace

// Splits the text into tokens that carry their byte range, line and file index. Whitespace,
// comments and directives produce none. The byte ranges are what Declare later uses to blank
// pieces of the same text.
void GlobalDeclarations::Tokenize(const std::string& text, const std::string& fileName)
{
    tokens.clear();
    // Entry 0 is the name given by the caller and applies until a #line directive names another
    // file.
    files = {fileName};
    size_t file = 0;
    int line = 1;
    // Stays true across leading blanks, so an indented '#' still starts a directive; the first
    // other character clears it.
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
            int number = 0;
            std::string name;
            bool named = false;
            if (ReadLineDirective(directive, number, name, named))
            {
                line = number - 1; // the newline below moves onto line N
                if (named)
                {
                    // Each named directive appends an entry, even for a file seen before. Earlier
                    // tokens keep their indices because the list only grows during a pass.
                    files.push_back(name);
                    file = files.size() - 1;
                }
            }
            // Stops on the newline rather than after it, so the branch above counts it and marks
            // the next line start.
            i = end == std::string::npos ? n : end;
            continue;
        }
        lineStart = false;
        if (c == '/' && i + 1 < n && (text[i + 1] == '/' || text[i + 1] == '*'))
        {
            // Without a newline find returns npos, the largest value, and min turns that into the
            // end of the text.
            if (text[i + 1] == '/')
                i = std::min(text.find('\n', i), n);
            else
            {
                size_t end = text.find("*/", i + 2);
                end = end == std::string::npos ? n : end + 2;
                // The newlines inside the comment are skipped by the main loop, so they are
                // counted here to keep later locations right.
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
            // A sign belongs to a number only after a decimal exponent: 1e+2 is one token, but
            // 0x1E+2 must be split into 0x1E, + and 2.
            const bool hex = c == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X');
            while (i < n && (IsIdentifierChar(text[i]) || text[i] == '.' ||
                             (!hex && (text[i] == '+' || text[i] == '-') &&
                              (text[i - 1] == 'e' || text[i - 1] == 'E'))))
                ++i;
        }
        else if (c == '"')
        {
            ++i;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string. That step can pass the end of the text, hence the clamp below.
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

// Overwrites instead of erasing, and spares newlines, so the byte offsets in the tokens and the
// line numbers of the text both stay valid.
void GlobalDeclarations::Blank(std::string& text, size_t begin, size_t end)
{
    for (size_t i = begin; i < end; ++i)
        if (text[i] != '\n')
            text[i] = ' ';
}

// Cuts the tokens into statements at global semicolons and hands each to Declare. The text is
// modified in place: register bindings and sampler settings are blanked. On failure error is set,
// and earlier statements may already have been blanked and recorded.
bool GlobalDeclarations::Read(std::string& text, const std::string& fileName, ShaderCode::Stage stage,
                              std::string& error)
{
    declarations.clear();
    Tokenize(text, fileName);
    // Index of the first token of the current statement; it must move on whenever a statement or a
    // block ends.
    size_t first = 0;
    int depth = 0;
    bool initializer = false; // the statement has reached its '='
    bool inBuffer = false;    // within the braces of a constant buffer
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        const std::string& t = tokens[i].text;
        // After the '=' a '<' is a comparison, so it is only treated as an opening bracket before
        // it.
        if (t == "<" && depth == 0 && !initializer)
        {
            // Annotations (and template arguments) may hold statements of their own.
            for (int inner = 0; i < tokens.size(); ++i)
            {
                inner += tokens[i].text == "<" ? 1 : tokens[i].text == ">" ? -1 : 0;
                // Leaves i on the matching '>', and the loop's own increment steps past it.
                if (inner == 0)
                    break;
            }
            continue;
        }
        // Default arguments of a function sit inside parentheses, at depth 1, and so do not count.
        if (t == "=" && depth == 0)
            initializer = true;
        if (Opens(t))
        {
            // A brace at global scope opens a function body or a block (technique) unless it belongs to
            // an initialiser, a sampler_state or a structure definition; the constants of a constant
            // buffer are globals.
            if (t == "{" && depth == 0)
            {
                const std::string& before = i > first ? tokens[i - 1].text : std::string();
                // The brace may be at most two tokens after "struct", as in "struct Name {". In
                // "struct Name f() {" it comes later and opens a function body.
                const bool structure = tokens[first].text == "struct" && i - first <= 2;
                // Restarts the statement after the brace without raising depth, so each member
                // ends at a semicolon of depth 0 and is declared like any other global.
                if (!inBuffer && (tokens[first].text == "cbuffer" || tokens[first].text == "tbuffer"))
                {
                    inBuffer = true;
                    first = i + 1;
                    continue;
                }
                if (before != "=" && before != "sampler_state" && !structure)
                {
                    int inner = 0;
                    for (; i < tokens.size(); ++i)
                    {
                        inner += Opens(tokens[i].text) ? 1 : Closes(tokens[i].text) ? -1 : 0;
                        if (inner == 0)
                            break;
                    }
                    // A body or block needs no semicolon, so the next statement starts right after
                    // its closing brace.
                    first = i + 1;
                    initializer = false;
                    continue;
                }
            }
            ++depth;
        }
        else if (t == "}" && depth == 0 && inBuffer)
        {
            inBuffer = false;
            first = i + 1;
            initializer = false;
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

// Handles the tokens from first up to, but not including, the semicolon at last. Statements that
// declare no variables return true and add nothing; false is kept for bindings that cannot be
// honoured, with error set.
bool GlobalDeclarations::Declare(size_t first, size_t last, std::string& text, ShaderCode::Stage stage,
                                 std::string& error)
{
    // An empty statement, such as the semicolon after a structure's or buffer's closing brace.
    if (first >= last)
        return true;
    static const char* const kSkipped[] = {"typedef", "technique", "pass"};
    for (const char* s : kSkipped)
        if (tokens[first].text == s)
            return true;
    bool isStatic = false;
    size_t i = first;
    for (; i < last && IsQualifier(tokens[i].text); ++i)
        isStatic = isStatic || tokens[i].text == "static";
    if (i < last && tokens[i].text == "struct")
    {
        // "struct Name { ... } variables;" or "struct Name variables;"
        size_t body = i;
        while (body < last && tokens[body].text != "{")
            ++body;
        if (body < last)
        {
            for (int inner = 0; body < last; ++body)
            {
                inner += Opens(tokens[body].text) ? 1 : Closes(tokens[body].text) ? -1 : 0;
                if (inner == 0)
                    break;
            }
            // Continues after the closing brace, where variables may follow. A bare definition has
            // none, so the loop below does not run.
            i = body + 1;
        }
        else
            i += 2;
    }
    else
    {
        if (i >= last || !IsIdentifier(tokens[i].text))
            return true;
        ++i; // the type
        if (i < last && tokens[i].text == "<")
            while (i < last && tokens[i++].text != ">")
                ;
    }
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
            // Nothing has been recorded for this name yet, since a declaration is stored only at
            // the end of its declarator.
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
                // Steps over ':' and "register", then collects the arguments in lower case, so
                // register(C4) and register(c4) read alike.
                for (i += 2; i < last && tokens[i].text != ")"; ++i)
                    if (tokens[i].text != "(" && tokens[i].text != ",")
                        args.push_back(Lower(tokens[i].text));
                if (i >= last)
                {
                    error =
                        Location(tokens[colon]) + ": the register binding of '" + d.name + "' is not closed";
                    return false;
                }
                // Done before the stage is checked, so a binding meant for the other stage
                // disappears from the text too.
                Blank(text, tokens[colon].begin, tokens[i].end);
                ++i;
                // register(c4), or register(ps_3_0, c4) for one profile only.
                std::string where = args.empty() ? std::string() : args.back();
                // The profile only has to begin with the stage's prefix: "ps_3_0" applies to a
                // pixel shader and not to a vertex shader. A single argument applies to both.
                bool forStage =
                    args.size() < 2 || args[0].rfind(stage == ShaderCode::Vertex ? "vs" : "ps", 0) == 0;
                // One register file letter and a number.
                const bool number =
                    where.size() > 1 && where.find_first_not_of("0123456789", 1) == std::string::npos;
                // The form is checked even when the binding is for the other stage. The number
                // test comes first and ensures that there is a letter to look up.
                if (args.size() > 2 || !number || !std::strchr("bcis", where[0]))
                {
                    error = d.location + ": the register binding of '" + d.name +
                            "' is not one this compiler reads";
                    return false;
                }
                // Goes on with the tokens after the parenthesis, so a second binding for this
                // stage can follow: register(vs_3_0, c4) : register(ps_3_0, c8).
                if (!forStage)
                    continue;
                const char kind = where[0];
                if (kind != 'c' && kind != 's')
                {
                    error = d.location + ": register(" + where + ") on '" + d.name +
                            "' is not supported: boolean and integer constants sit in float registers (c)";
                    return false;
                }
                d.registerKind = kind;
                d.registerIndex = static_cast<uint32_t>(std::atoi(where.c_str() + 1));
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
                // Only a comma outside brackets ends the initialiser: in "a = float2(1, 2), b" the
                // first comma is an argument separator and the second starts b.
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
        // Static globals cannot be set from outside the shader, so they are not recorded. Their
        // declarators are still walked, which blanks and checks any binding.
        if (!isStatic)
            declarations.push_back(d);
        ++i; // the comma
    }
    return true;
}

// Names match with case, and the first declaration wins. The pointer refers into the list that
// Read clears, so it must not be kept across another Read.
const GlobalDeclarations::Declaration* GlobalDeclarations::Find(const std::string& name) const
{
    for (const Declaration& d : declarations)
        if (d.name == name)
            return &d;
    return nullptr;
}

// Ignores case, unlike Find, and reports the first occurrence of the identifier, be it a
// declaration or a use. Empty when the tokens of the last Read do not contain it.
std::string GlobalDeclarations::LocationOf(const std::string& identifier) const
{
    const std::string wanted = Lower(identifier);
    for (const Token& t : tokens)
        if (IsIdentifier(t.text) && Lower(t.text) == wanted)
            return Location(t);
    return std::string();
}

// Run assigns its output only on success, so after a failure values is empty and error holds the
// reason. The tokens "{", "1", ",", "7", "/", "2", "}" give 1, 3.
bool GlobalDeclarations::Evaluate(const std::vector<std::string>& initializer, std::vector<double>& values,
                                  std::string& error)
{
    values.clear();
    return Evaluator(initializer, error).Run(values);
}
} // namespace compat
