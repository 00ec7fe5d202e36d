/*
 * Turns the text of an effect into an EffectDescription. ParseEffect tokenizes the text, then a
 * recursive-descent Parser walks the tokens with a single cursor and adds parameters, samplers,
 * shader blocks and techniques to the description. A sampler looks up its texture at once, so the
 * parameter must already be there, while the shader names of a pass wait in pending_ and become
 * block indices after the last token. The first failure puts a line and a message in the shared
 * SourceError and returns false up through the callers. The caller's description is written only
 * once CheckDescription has accepted the result.
 */
#include "platform/d3dx9/Effect/EffectParser.h"

#include "platform/d3dx9/Effect/EffectLexer.h"
#include "platform/d3dx9/Effect/EffectNumbers.h"
#include "platform/d3dx9/Effect/EffectStateNames.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>

namespace d3dxfx
{
namespace
{
// Nesting of braces in a default value; deeper is surely a broken file, and it bounds recursion.
constexpr int kMaxValueDepth = 8;

// One value of a default, kept with its own line so that StoreDefault can point at the value that
// does not suit the parameter's type.
struct ValueItem
{
    Scalar scalar;
    // Set for the words true and false, whose scalar then holds 1 or 0.
    bool boolean = false;
    UINT line = 0;
};

// Shader names of a pass, resolved once the whole file (with blocks after techniques) is read.
struct PendingStage
{
    // Indices rather than pointers, because the technique and pass vectors may reallocate while
    // the rest of the file is read.
    size_t technique = 0;
    size_t pass = 0;
    ShaderKind stage = ShaderKind::Vertex;
    std::vector<std::string> names;
    UINT line = 0;
};

bool EqualNoCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first, since std::equal is given no end for b and would read past a
    // shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) {
                                                  // std::tolower is undefined for negative values
                                                  // other than EOF, so a char above 127 has to go
                                                  // through unsigned char.
                                                  return std::tolower(static_cast<unsigned char>(x)) ==
                                                         std::tolower(static_cast<unsigned char>(y));
                                              });
}

// Compares with TypeName, so the spelling of a type is not repeated here; a type left out of
// kTypes would not be recognised in a file. On false, `type` keeps its value.
bool TypeFromName(const std::string& name, ParameterType& type)
{
    static constexpr ParameterType kTypes[] = {
        ParameterType::Float,    ParameterType::Float2, ParameterType::Float3, ParameterType::Float4,
        ParameterType::Float4x4, ParameterType::Int,    ParameterType::Bool,   ParameterType::Texture};
    for (ParameterType candidate : kTypes)
    {
        if (name == TypeName(candidate))
        {
            type = candidate;
            return true;
        }
    }
    return false;
}

// Wording for "found ..." in messages. The end of the file and GLSL blocks get a fixed phrase, as
// their text would be no help or far too long to quote.
std::string Describe(const Token& token)
{
    switch (token.kind)
    {
    case TokenKind::End:
        return "the end of the file";
    case TokenKind::Glsl:
        return "a GLSL block";
    case TokenKind::Identifier:
    case TokenKind::Number:
    case TokenKind::Symbol:
        break;
    }
    return "'" + token.text + "'";
}

// Meant for Vertex and Pixel; Shared would come out as "PixelShader", so callers pass the stage
// being set and not the kind of a block.
const char* StageName(ShaderKind stage)
{
    return stage == ShaderKind::Vertex ? "VertexShader" : "PixelShader";
}

// Holds references to the tokens, the description and the error, so all three must outlive it. The
// token list must end with a token of kind End, which stops the cursor.
class Parser
{
public:
    Parser(const std::vector<Token>& tokens, EffectDescription& description, SourceError& error)
        : tokens_(tokens), d_(description), error_(error)
    {
    }

    bool Run()
    {
        while (Peek().kind != TokenKind::End)
        {
            if (!ParseItem())
                return false;
        }
        if (d_.techniques.empty())
            return Fail(Peek().line, "the effect has no technique");
        // Blocks may follow the techniques naming them, so names are looked up only now. all_of
        // stops at the first false, which keeps that error from being overwritten by a later one.
        return std::all_of(pending_.begin(), pending_.end(),
                           [this](const PendingStage& p) { return Resolve(p); });
    }

private:
    const Token& Peek() const { return tokens_[pos_]; }
    // Stays on End instead of stepping past it, so Peek remains within the vector however often
    // this is called. The reference points into the token list, which the parser does not change,
    // so it is still good after further calls.
    const Token& Take()
    {
        const Token& token = tokens_[pos_];
        if (token.kind != TokenKind::End)
            ++pos_;
        return token;
    }
    bool IsSymbol(const char* symbol) const
    {
        return Peek().kind == TokenKind::Symbol && Peek().text == symbol;
    }
    bool IsWord(const char* word) const
    {
        return Peek().kind == TokenKind::Identifier && Peek().text == word;
    }

    // Returns false in every case, so that a caller can record the error and leave with one
    // `return Fail(...)`.
    bool Fail(UINT line, std::string message)
    {
        error_.line = line;
        error_.message = std::move(message);
        return false;
    }

    // Consumes the symbol when it is there; otherwise the cursor stays put and the message quotes
    // the token found.
    bool Expect(const char* symbol, const std::string& context)
    {
        if (IsSymbol(symbol))
        {
            Take();
            return true;
        }
        return Fail(Peek().line,
                    std::string("expected '") + symbol + "' " + context + ", found " + Describe(Peek()));
    }

    void SkipOptional(const char* symbol)
    {
        if (IsSymbol(symbol))
            Take();
    }

    // Takes any identifier, keywords included, as those are not told apart by token kind. `name`
    // is written only on success, so conditions chained with || can use it in the message of the
    // next check.
    bool ExpectName(const std::string& what, std::string& name)
    {
        const Token& token = Peek();
        if (token.kind != TokenKind::Identifier)
            return Fail(token.line, "expected " + what + ", found " + Describe(token));
        // Just the first 32 characters are quoted, to keep the message readable.
        if (token.text.size() > kMaxNameLength)
            return Fail(token.line, "the name '" + token.text.substr(0, 32) + "...' is too long");
        name = Take().text;
        return true;
    }

    // Chooses the declaration by its first word without consuming it; the method called takes the
    // keyword itself. Type names are tried first, and a word that matches nothing falls through to
    // the error at the end.
    bool ParseItem()
    {
        const Token& token = Peek();
        ParameterType type = ParameterType::Float;
        if (token.kind == TokenKind::Identifier)
        {
            if (TypeFromName(token.text, type))
                return ParseParameter(type);
            if (token.text == "sampler" || token.text == "sampler2D")
                return ParseSampler();
            if (token.text == "vertexshader")
                return ParseBlock(ShaderKind::Vertex);
            if (token.text == "pixelshader")
                return ParseBlock(ShaderKind::Pixel);
            if (token.text == "glsl")
                return ParseBlock(ShaderKind::Shared);
            if (token.text == "technique")
                return ParseTechnique();
        }
        return Fail(token.line,
                    "expected a parameter, sampler, shader block or technique, found " + Describe(token));
    }

    // Parameters and samplers share one set of names because a GLSL uniform is matched to either
    // of them by name alone.
    bool UniformNameFree(const std::string& name, UINT line)
    {
        const bool taken = std::any_of(d_.parameters.begin(), d_.parameters.end(),
                                       [&](const auto& p) { return p.name == name; }) ||
                           std::any_of(d_.samplers.begin(), d_.samplers.end(),
                                       [&](const auto& s) { return s.name == name; });
        return !taken || Fail(line, "a parameter or sampler named '" + name + "' is already declared");
    }

    bool ParseParameter(ParameterType type)
    {
        Take();
        ParameterDesc p;
        p.type = type;
        p.line = Peek().line;
        if (!ExpectName("a parameter name", p.name) || !UniformNameFree(p.name, p.line) || !ParseArraySize(p))
            return false;
        // Number of scalars in the whole array: float4 Offsets[15] gives 15 * 4 = 60.
        const size_t count = static_cast<size_t>(p.elements) * ComponentsOf(type);
        // Zeros are filled in before any default is read, so a parameter without one is complete
        // and StoreDefault can write by index. Int and Bool use ints, the float types use floats,
        // and a texture has neither.
        if (IsIntegerType(type))
            p.ints.assign(count, 0);
        else if (type != ParameterType::Texture)
            p.floats.assign(count, 0.0f);
        if (IsSymbol("="))
        {
            Take();
            if (type == ParameterType::Texture)
                return Fail(p.line, "the texture parameter '" + p.name + "' cannot have a default value");
            if (!ParseDefaults(p, count))
                return false;
        }
        if (!Expect(";", "after parameter '" + p.name + "'"))
            return false;
        d_.parameters.push_back(std::move(p));
        return true;
    }

    bool ParseArraySize(ParameterDesc& p)
    {
        if (!IsSymbol("["))
            return true;
        Take();
        Scalar size;
        const Token& token = Peek();
        // The order matters: ReadNumber fills `size`, which the later tests read, and the range
        // test comes before the cast to UINT below. A size of 0 is refused, so an array has at
        // least one element.
        if (token.kind != TokenKind::Number || !ReadNumber(token.text, size) || !size.integral ||
            size.value < 1 || size.value > kMaxArrayElements)
            return Fail(token.line, "the array size of '" + p.name + "' must be a whole number from 1 to " +
                                        std::to_string(kMaxArrayElements) + ", found " + Describe(token));
        Take();
        p.array = true;
        p.elements = static_cast<UINT>(size.value);
        return Expect("]", "after the array size of '" + p.name + "'");
    }

    // Reads the values flat and demands exactly `count` of them. A float4 given {1, 1, 1} fails
    // with "needs 4 values, found 3"; given six values it fails with "found 5", as reading stops
    // at the first one too many.
    bool ParseDefaults(ParameterDesc& p, size_t count)
    {
        std::vector<ValueItem> values;
        const UINT line = Peek().line;
        if (!ParseValueTree(values, count, 0))
            return false;
        if (values.size() != count)
            return Fail(line, "parameter '" + p.name + "' needs " + std::to_string(count) +
                                  " values, found " + std::to_string(values.size()));
        for (size_t i = 0; i < count; ++i)
        {
            if (!StoreDefault(p, i, values[i]))
                return false;
        }
        return true;
    }

    // Converts one value to the parameter's type. The words true and false also suit Int and the
    // float types, where they become 1 and 0, whereas Bool refuses numbers other than 0 and 1.
    bool StoreDefault(ParameterDesc& p, size_t index, const ValueItem& item)
    {
        const double v = item.scalar.value;
        if (p.type == ParameterType::Bool)
        {
            if (!item.boolean && !(item.scalar.integral && (v == 0.0 || v == 1.0)))
                return Fail(item.line, "parameter '" + p.name + "' takes true, false, 0 or 1");
            p.ints[index] = v != 0.0 ? 1 : 0;
        }
        else if (p.type == ParameterType::Int)
        {
            // The range is tested on the double, because converting a double that does not fit
            // into an INT is undefined.
            if (!(item.scalar.integral || item.boolean) || v < INT_MIN || v > INT_MAX)
                return Fail(item.line, "parameter '" + p.name + "' takes whole numbers within the int range");
            p.ints[index] = static_cast<INT>(v);
        }
        else
        {
            // Tested before the cast for the same reason; values too precise for a float are
            // simply rounded.
            if (std::fabs(v) > static_cast<double>(FLT_MAX))
                return Fail(item.line, "a value of parameter '" + p.name + "' is beyond the float range");
            p.floats[index] = static_cast<float>(v);
        }
        return true;
    }

    // Scalars and nested brace lists, flattened in order; stops early once more than `limit` are read.
    bool ParseValueTree(std::vector<ValueItem>& values, size_t limit, int depth)
    {
        if (!IsSymbol("{"))
            return ParseScalar(values);
        // The outermost brace is depth 0, so eight levels are accepted and a ninth '{' fails.
        if (depth >= kMaxValueDepth)
            return Fail(Peek().line, "default values nest too deeply");
        Take();
        // A comma may stand before the closing brace, as the loop tests for '}' again after taking
        // it. Empty braces add no value and are left for the count check in ParseDefaults.
        while (!IsSymbol("}"))
        {
            if (!ParseValueTree(values, limit, depth + 1))
                return false;
            // Leaves with the cursor still inside the braces. Each outer level sees the same
            // excess and returns too, and ParseDefaults then fails on the count, so parsing never
            // goes on from here. This keeps a huge list from being stored.
            if (values.size() > limit)
                return true;
            if (IsSymbol(","))
                Take();
            else if (!IsSymbol("}"))
                return Fail(Peek().line,
                            "expected ',' or '}' in a list of values, found " + Describe(Peek()));
        }
        Take();
        return true;
    }

    // Adds exactly one item, or none on failure. The words are matched in exact case, unlike the
    // true and false of a state value.
    bool ParseScalar(std::vector<ValueItem>& values)
    {
        ValueItem item;
        item.line = Peek().line;
        if (Peek().kind == TokenKind::Identifier && (Peek().text == "true" || Peek().text == "false"))
        {
            item.boolean = true;
            item.scalar.value = Take().text == "true" ? 1.0 : 0.0;
            item.scalar.integral = true;
        }
        else if (!ParseSignedNumber(item.scalar))
            return false;
        values.push_back(item);
        return true;
    }

    // The minus sign is a symbol of its own, so it is taken first and applied after the number is
    // read. One sign is allowed: in "--1" the second '-' is not a number and fails.
    bool ParseSignedNumber(Scalar& scalar)
    {
        const bool negative = IsSymbol("-");
        if (negative)
            Take();
        const Token& token = Peek();
        if (token.kind != TokenKind::Number || !ReadNumber(token.text, scalar))
            return Fail(token.line, "expected a number, found " + Describe(token));
        Take();
        if (negative)
            scalar.value = -scalar.value;
        return true;
    }

    // Reads a sampler with its states and requires one Texture among them. The sampler joins the
    // description only at the end, after all its checks.
    bool ParseSampler()
    {
        Take();
        SamplerDesc s;
        s.line = Peek().line;
        if (!ExpectName("a sampler name", s.name) || !UniformNameFree(s.name, s.line) ||
            !Expect("=", "after sampler '" + s.name + "'"))
            return false;
        if (!IsWord("sampler_state"))
            return Fail(Peek().line, "expected 'sampler_state', found " + Describe(Peek()));
        Take();
        if (!Expect("{", "to open the states of sampler '" + s.name + "'"))
            return false;
        // A flag is needed because SamplerDesc stores the texture as a parameter index, and 0 is a
        // valid index.
        bool hasTexture = false;
        while (!IsSymbol("}"))
        {
            if (!ParseSamplerState(s, hasTexture))
                return false;
        }
        Take();
        SkipOptional(";");
        if (!hasTexture)
            return Fail(s.line, "sampler '" + s.name + "' names no Texture");
        d_.samplers.push_back(std::move(s));
        return true;
    }

    // Texture is handled apart from the other states, since its value is the name of a parameter
    // and not a number or constant.
    bool ParseSamplerState(SamplerDesc& s, bool& hasTexture)
    {
        std::string name;
        const UINT line = Peek().line;
        if (!ExpectName("a sampler state or '}'", name) || !Expect("=", "after sampler state '" + name + "'"))
            return false;
        if (EqualNoCase(name, "Texture"))
        {
            if (hasTexture)
                return Fail(line, "sampler '" + s.name + "' names its Texture twice");
            hasTexture = true;
            return ParseSamplerTexture(s) && Expect(";", "after the Texture of sampler '" + s.name + "'");
        }
        const SamplerStateName* state = FindSamplerState(name);
        if (!state)
            return Fail(line, "unknown sampler state '" + name + "'");
        SamplerStateValue value{state->state, 0};
        if (!ParseStateValue(state->kind, name, value.value))
            return false;
        s.states.push_back(value);
        return Expect(";", "after sampler state '" + name + "'");
    }

    // The angle brackets are optional, but an opened one must be closed. The result is an index
    // into d_.parameters, which stays right as later parameters are appended behind it.
    bool ParseSamplerTexture(SamplerDesc& s)
    {
        const bool bracketed = IsSymbol("<");
        if (bracketed)
            Take();
        std::string name;
        const UINT line = Peek().line;
        if (!ExpectName("a texture parameter", name) || (bracketed && !Expect(">", "after '" + name + "'")))
            return false;
        for (size_t i = 0; i < d_.parameters.size(); ++i)
        {
            if (d_.parameters[i].name == name)
            {
                if (d_.parameters[i].type != ParameterType::Texture)
                    return Fail(line,
                                "sampler '" + s.name + "' reads '" + name + "', which is not a texture");
                s.texture = static_cast<UINT>(i);
                return true;
            }
        }
        return Fail(line, "sampler '" + s.name + "' reads '" + name + "', which is not declared before it");
    }

    // Block names must differ across all three kinds, since a pass names a block without saying
    // which kind it is.
    bool ParseBlock(ShaderKind kind)
    {
        Take();
        ShaderBlock block;
        block.kind = kind;
        const UINT line = Peek().line;
        if (!ExpectName("a shader block name", block.name))
            return false;
        if (std::any_of(d_.blocks.begin(), d_.blocks.end(),
                        [&](const auto& b) { return b.name == block.name; }))
            return Fail(line, "a shader block named '" + block.name + "' is already declared");
        if (Peek().kind != TokenKind::Glsl)
            return Fail(Peek().line, "expected a GLSL block (a line \"%{\") after '" + block.name +
                                         "', found " + Describe(Peek()));
        // Remembers where the block stands in the file; it has to be read before Take moves the
        // cursor off the GLSL token.
        block.firstLine = Peek().line;
        block.text = Take().text;
        d_.blocks.push_back(std::move(block));
        return true;
    }

    bool ParseTechnique()
    {
        Take();
        TechniqueDesc technique;
        technique.line = Peek().line;
        if (!ExpectName("a technique name", technique.name))
            return false;
        if (std::any_of(d_.techniques.begin(), d_.techniques.end(),
                        [&](const auto& t) { return t.name == technique.name; }))
            return Fail(technique.line, "a technique named '" + technique.name + "' is already declared");
        if (!Expect("{", "to open technique '" + technique.name + "'"))
            return false;
        // Added before its passes are read, because ParseStageNames takes the last index of
        // d_.techniques as the technique it belongs to. The reference below stays valid since no
        // other technique is added until this one is closed.
        d_.techniques.push_back(std::move(technique));
        TechniqueDesc& added = d_.techniques.back();
        while (IsWord("pass"))
        {
            if (!ParsePass(added))
                return false;
        }
        if (!Expect("}", "or 'pass' in technique '" + added.name + "'"))
            return false;
        SkipOptional(";");
        return !added.passes.empty() || Fail(added.line, "technique '" + added.name + "' has no pass");
    }

    // Reads one pass and requires both shader stages to be set, in either order and anywhere among
    // the render states.
    bool ParsePass(TechniqueDesc& technique)
    {
        PassDesc pass;
        pass.line = Take().line;
        if (Peek().kind == TokenKind::Identifier && !ExpectName("a pass name", pass.name))
            return false;
        if (!Expect("{", "to open a pass of technique '" + technique.name + "'"))
            return false;
        // Added before the assignments are read: ParseAssignment writes to passes.back() and
        // ParseStageNames records the last index.
        technique.passes.push_back(std::move(pass));
        const std::string where =
            "pass " + std::to_string(technique.passes.size() - 1) + " of technique '" + technique.name + "'";
        // Indexed by ShaderKind, so Vertex and Pixel must have the values 0 and 1.
        bool stages[2] = {false, false};
        while (!IsSymbol("}"))
        {
            if (!ParseAssignment(technique, stages, where))
                return false;
        }
        Take();
        SkipOptional(";");
        for (ShaderKind stage : {ShaderKind::Vertex, ShaderKind::Pixel})
        {
            if (!stages[static_cast<int>(stage)])
                return Fail(technique.passes.back().line, where + " sets no " + StageName(stage));
        }
        return true;
    }

    // Handles one "name = value;" of a pass. Shader stages are tried before render states, and
    // both ignore case in the name.
    bool ParseAssignment(TechniqueDesc& technique, bool (&stages)[2], const std::string& where)
    {
        std::string name;
        const UINT line = Peek().line;
        if (!ExpectName("a render state, VertexShader, PixelShader or '}' in " + where, name) ||
            !Expect("=", "after '" + name + "'"))
            return false;
        if (EqualNoCase(name, "VertexShader") || EqualNoCase(name, "PixelShader"))
        {
            const ShaderKind stage =
                EqualNoCase(name, "VertexShader") ? ShaderKind::Vertex : ShaderKind::Pixel;
            if (stages[static_cast<int>(stage)])
                return Fail(line, where + " sets " + StageName(stage) + " twice");
            stages[static_cast<int>(stage)] = true;
            return ParseStageNames(technique, stage, line) && Expect(";", "after the shader names");
        }
        const RenderStateName* state = FindRenderState(name);
        if (!state)
            return Fail(line, "unknown render state '" + name + "'");
        PassDesc& pass = technique.passes.back();
        // Compares the state itself and not its spelling, so a state written once with "D3DRS_"
        // and once without still counts as set twice.
        if (std::any_of(pass.states.begin(), pass.states.end(),
                        [&](const RenderStateValue& v) { return v.state == state->state; }))
            return Fail(line, "render state '" + name + "' is set twice in " + where);
        RenderStateValue value{state->state, 0};
        if (!ParseStateValue(state->kind, name, value.value))
            return false;
        pass.states.push_back(value);
        return Expect(";", "after render state '" + name + "'");
    }

    // Queues the names for Resolve instead of looking them up. The technique and pass being read
    // must already be the last in their vectors.
    bool ParseStageNames(const TechniqueDesc& technique, ShaderKind stage, UINT line)
    {
        PendingStage pending{d_.techniques.size() - 1, technique.passes.size() - 1, stage, {}, line};
        do
        {
            // On the first round there is no name yet and nothing to skip; later rounds begin on
            // the ',' that kept the loop going. A comma with no name after it fails in ExpectName.
            if (!pending.names.empty())
                Take();
            std::string name;
            if (!ExpectName("a shader block name", name))
                return false;
            pending.names.push_back(std::move(name));
        } while (IsSymbol(","));
        pending_.push_back(std::move(pending));
        return true;
    }

    // Turns the queued names into block indices, in the order written. One block must be of the
    // stage's own kind and the rest shared: "Common, TintPixel" counts 1 and passes, "Common"
    // alone counts 0 and fails, and two pixelshader blocks count 2 and fail.
    bool Resolve(const PendingStage& pending)
    {
        // The reference is stable here because the file has been read to its end and no technique
        // or pass is added any more.
        PassDesc& pass = d_.techniques[pending.technique].passes[pending.pass];
        std::vector<UINT>& blocks =
            pending.stage == ShaderKind::Vertex ? pass.vertexBlocks : pass.pixelBlocks;
        const ShaderKind other = pending.stage == ShaderKind::Vertex ? ShaderKind::Pixel : ShaderKind::Vertex;
        int own = 0;
        for (const std::string& name : pending.names)
        {
            const auto found = std::find_if(d_.blocks.begin(), d_.blocks.end(),
                                            [&](const ShaderBlock& b) { return b.name == name; });
            if (found == d_.blocks.end())
                return Fail(pending.line, "no shader block is named '" + name + "'");
            if (found->kind == other)
                return Fail(pending.line, "'" + name + "' is a " +
                                              (other == ShaderKind::Vertex ? "vertexshader" : "pixelshader") +
                                              " block and cannot be part of " + StageName(pending.stage));
            own += found->kind == pending.stage ? 1 : 0;
            blocks.push_back(static_cast<UINT>(found - d_.blocks.begin()));
        }
        if (own != 1)
            return Fail(pending.line,
                        std::string(StageName(pending.stage)) + " must name exactly one " +
                            (pending.stage == ShaderKind::Vertex ? "vertexshader" : "pixelshader") +
                            " block");
        return true;
    }

    // Reads the value of a render or sampler state as the DWORD it is stored in. Float states take
    // a number only; the other kinds take a whole number or a name.
    bool ParseStateValue(StateValueKind kind, const std::string& state, DWORD& value)
    {
        const Token& token = Peek();
        if (kind == StateValueKind::Float)
        {
            Scalar number;
            if (!ParseSignedNumber(number))
                return false;
            if (std::fabs(number.value) > static_cast<double>(FLT_MAX))
                return Fail(token.line, "the value of '" + state + "' is beyond the float range");
            // Direct3D takes float states as the bits of the float, not as a converted number:
            // -0.5 becomes 0xBF000000.
            value = std::bit_cast<DWORD>(static_cast<float>(number.value));
            return true;
        }
        // A '-' goes this way too, so that -1 gets the message about the allowed range.
        if (token.kind == TokenKind::Number || IsSymbol("-"))
            return ParseWholeStateValue(state, value);
        if (token.kind == TokenKind::Identifier)
            return ParseNamedStateValue(kind, state, value);
        return Fail(token.line, "expected a value for '" + state + "', found " + Describe(token));
    }

    bool ParseWholeStateValue(const std::string& state, DWORD& value)
    {
        const UINT line = Peek().line;
        Scalar number;
        if (!ParseSignedNumber(number))
            return false;
        // The limit is 2^32 - 1, which a double holds exactly. Testing before the cast matters, as
        // converting a negative or larger value to DWORD is undefined.
        if (!number.integral || number.value < 0 || number.value > 4294967295.0)
            return Fail(line, "the value of '" + state + "' must be a whole number from 0 to 0xFFFFFFFF");
        value = static_cast<DWORD>(number.value);
        return true;
    }

    // Joins names with '|' for colour masks: Red|Green combines the bits 1 and 2 into 3. For other
    // kinds the loop runs once, and a '|' that follows is refused when the caller expects ';'.
    bool ParseNamedStateValue(StateValueKind kind, const std::string& state, DWORD& value)
    {
        value = 0;
        bool first = true;
        do
        {
            if (!first)
                Take(); // the '|' between mask names
            first = false;
            const Token& token = Peek();
            DWORD part = 0;
            if (token.kind != TokenKind::Identifier || !NamedValue(kind, token.text, part))
                return Fail(token.line, Describe(token) + " is not a value of '" + state + "'");
            Take();
            value |= part;
        } while (kind == StateValueKind::ColorMask && IsSymbol("|"));
        return true;
    }

    // Handles true and false itself for Bool states; other names, and other kinds, are looked up
    // among the state constants.
    static bool NamedValue(StateValueKind kind, const std::string& name, DWORD& value)
    {
        if (kind == StateValueKind::Bool && (EqualNoCase(name, "true") || EqualNoCase(name, "false")))
        {
            value = EqualNoCase(name, "true") ? TRUE : FALSE;
            return true;
        }
        return FindStateConstant(kind, name, value);
    }

    const std::vector<Token>& tokens_;
    EffectDescription& d_;
    SourceError& error_;
    size_t pos_ = 0;
    std::vector<PendingStage> pending_;
};
} // namespace

// Works on a local description, so `out` is untouched on failure.
bool ParseEffect(std::string_view text, const std::string& sourceName, const std::string& prologue,
                 EffectDescription& out, std::string& message)
{
    std::vector<Token> tokens;
    SourceError error;
    EffectDescription parsed;
    // The || matters: the parser runs only on a complete token list, and both steps report through
    // the same `error`.
    if (!Tokenize(text, tokens, error) || !Parser(tokens, parsed, error).Run())
    {
        message = sourceName + "(" + std::to_string(error.line) + "): error: " + error.message;
        return false;
    }
    parsed.sourceName = sourceName;
    parsed.prologue = prologue;
    // Checks the description as a whole, after the name and prologue are filled in. Such a fault
    // belongs to no single line, so its message has none.
    if (std::string fault = CheckDescription(parsed); !fault.empty())
    {
        message = sourceName + ": error: " + fault;
        return false;
    }
    out = std::move(parsed);
    return true;
}

} // namespace d3dxfx
