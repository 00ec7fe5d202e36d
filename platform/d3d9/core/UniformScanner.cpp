/*
 * Finds the uniforms declared in GLSL source without compiling it. The text loses its comments, is
 * cut into tokens, and is then walked at file scope, where each uniform declaration is read
 * declarator by declarator. AddUniform gives every new name the next free offset, so the list also
 * describes the packed block that holds the values. Text the scanner does not know is stepped over
 * and not reported as an error.
 */
#include "platform/d3d9/core/UniformScanner.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace d3d9core
{
namespace
{
// One GLSL type name with its public type, the number of scalars in one element, and whether those
// scalars are integers.
struct TypeShape
{
    const char* name;
    D3D9UniformType type;
    UINT components;
    bool integer;
};

// Matrices count all their scalars, 9 for mat3. Samplers share one public type and count as
// integers, because OpenGL sets a sampler to the number of its texture unit. A type missing here
// is parsed but not recorded.
constexpr TypeShape kTypes[] = {{"float", D3D9UniformType::Float, 1, false},
                                {"vec2", D3D9UniformType::Float2, 2, false},
                                {"vec3", D3D9UniformType::Float3, 3, false},
                                {"vec4", D3D9UniformType::Float4, 4, false},
                                {"int", D3D9UniformType::Int, 1, true},
                                {"ivec2", D3D9UniformType::Int2, 2, true},
                                {"ivec3", D3D9UniformType::Int3, 3, true},
                                {"ivec4", D3D9UniformType::Int4, 4, true},
                                {"bool", D3D9UniformType::Bool, 1, true},
                                {"mat2", D3D9UniformType::Float2x2, 4, false},
                                {"mat3", D3D9UniformType::Float3x3, 9, false},
                                {"mat4", D3D9UniformType::Float4x4, 16, false},
                                {"sampler2D", D3D9UniformType::Sampler, 1, true},
                                {"sampler3D", D3D9UniformType::Sampler, 1, true},
                                {"samplerCube", D3D9UniformType::Sampler, 1, true}};

const TypeShape* FindType(const std::string& name)
{
    for (const TypeShape& shape : kTypes)
    {
        if (name == shape.name)
            return &shape;
    }
    return nullptr;
}

std::string StripComments(const std::string& source)
{
    std::string out;
    out.reserve(source.size());
    for (size_t i = 0; i < source.size(); ++i)
    {
        if (source.compare(i, 2, "//") == 0)
        {
            while (i < source.size() && source[i] != '\n')
                ++i;
            // The loop stopped on the newline, which the for statement steps over, so it is put
            // back here; Tokenize needs it to find the end of a preprocessor line.
            out += '\n';
        }
        else if (source.compare(i, 2, "/*") == 0)
        {
            const size_t end = source.find("*/", i + 2);
            i = end == std::string::npos ? source.size() : end + 1;
            out += ' ';
        }
        else
            out += source[i];
    }
    return out;
}

// A token is a run of letters, digits and underscores, or any other single character: "vec4 c[3];"
// gives vec4, c, [, 3, ] and ;. The cast to unsigned char is needed because isspace and isalnum
// are undefined for negative values.
std::vector<std::string> Tokenize(const std::string& text)
{
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < text.size())
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c))
        {
            ++i;
            continue;
        }
        if (c == '#')
        {
            // Preprocessor lines declare nothing the program keeps.
            while (i < text.size() && text[i] != '\n')
                ++i;
            // Only the directive lines go, so the declarations in both arms of an #if are scanned.
            continue;
        }
        size_t j = i + 1;
        if (std::isalnum(c) || c == '_')
        {
            while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_'))
                ++j;
        }
        tokens.push_back(text.substr(i, j - i));
        i = j;
    }
    return tokens;
}

// Skips to the token after the closing brace that matches the one at `i`.
size_t SkipBraces(const std::vector<std::string>& tokens, size_t i)
{
    int depth = 0;
    for (; i < tokens.size(); ++i)
    {
        if (tokens[i] == "{")
            ++depth;
        else if (tokens[i] == "}" && --depth == 0)
            return i + 1;
    }
    // An unclosed brace gives tokens.size(), which ends the caller's loop.
    return i;
}

void AddUniform(std::vector<UniformInfo>& uniforms, const TypeShape& shape, const std::string& name,
                UINT elements)
{
    const bool known =
        std::any_of(uniforms.begin(), uniforms.end(), [&](const UniformInfo& u) { return u.name == name; });
    // The first declaration of a name wins, so a uniform that appears again keeps its type and
    // offset. A count of 0 would take no room and is dropped.
    if (known || elements == 0)
        return;
    UniformInfo info;
    info.name = name;
    info.type = shape.type;
    info.elements = elements;
    info.components = shape.components;
    info.integer = shape.integer;
    // Each uniform starts where the last one ends. ShaderProgramImpl relies on this when it takes
    // the end of the last uniform as the size of its value block.
    info.offset = uniforms.empty() ? 0 : uniforms.back().offset + uniforms.back().Bytes();
    uniforms.push_back(info);
}

// Reads the declarators after the type: name, optional [N], optional initialiser, up to ';'.
size_t ReadDeclarators(const std::vector<std::string>& tokens, size_t i, const TypeShape* shape,
                       std::vector<UniformInfo>& uniforms)
{
    while (i < tokens.size() && tokens[i] != ";")
    {
        const std::string name = tokens[i++];
        UINT elements = 1;
        if (i + 2 < tokens.size() && tokens[i] == "[" && tokens[i + 2] == "]")
        {
            // The size is read as a decimal literal; a word such as COUNT gives 0, and AddUniform
            // then leaves the uniform out.
            elements = static_cast<UINT>(std::strtoul(tokens[i + 1].c_str(), nullptr, 10));
            i += 3;
        }
        // The initialiser is skipped up to a comma or semicolon outside brackets. In "a, b[2] =
        // float[2](0.0, 1.0), c;" the comma between the numbers is at depth 1, so the declarators
        // are a, b with 2 elements, and c.
        int depth = 0;
        while (i < tokens.size() && !(depth == 0 && (tokens[i] == "," || tokens[i] == ";")))
        {
            if (tokens[i] == "(" || tokens[i] == "[")
                ++depth;
            else if (tokens[i] == ")" || tokens[i] == "]")
                --depth;
            ++i;
        }
        // A null shape means an unknown type: its declarators are still consumed so that scanning
        // resumes in the right place.
        if (shape)
            AddUniform(uniforms, *shape, name, elements);
        if (i < tokens.size() && tokens[i] == ",")
            ++i;
    }
    return i;
}

bool IsPrecision(const std::string& token)
{
    return token == "lowp" || token == "mediump" || token == "highp";
}
} // namespace

// New uniforms are appended to what the list already holds, so several sources can be scanned into
// one list, with shared names kept once and offsets running on.
void ScanUniforms(const std::string& source, std::vector<UniformInfo>& uniforms)
{
    const std::vector<std::string> tokens = Tokenize(StripComments(source));
    size_t i = 0;
    while (i < tokens.size())
    {
        if (tokens[i] != "uniform")
        {
            // Skipping braces whole keeps function and struct bodies out, so only declarations at
            // file scope are found.
            i = tokens[i] == "{" ? SkipBraces(tokens, i) : i + 1;
            continue;
        }
        ++i;
        while (i < tokens.size() && IsPrecision(tokens[i]))
            ++i;
        // A declaration needs a type and at least one token after it; a source that breaks off
        // here has nothing more to give.
        if (i + 1 >= tokens.size())
            return;
        // This is a uniform block, whose members are not recorded. An instance name after the
        // brace is stepped over by the main loop.
        if (tokens[i + 1] == "{")
        {
            i = SkipBraces(tokens, i + 1);
            continue;
        }
        const TypeShape* shape = FindType(tokens[i]);
        // The index comes back on the semicolon, which the next round passes as an ordinary token.
        i = ReadDeclarators(tokens, i + 1, shape, uniforms);
    }
}

} // namespace d3d9core
