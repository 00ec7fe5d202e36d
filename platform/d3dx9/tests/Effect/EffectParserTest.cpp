// The effect file format: what a well-formed file turns into, and the message every kind of fault
// gives, naming the file and the line.

#include "platform/d3dx9/Effect/EffectParser.h"
#include "platform/d3dx9/Effect/D3DXEffectCompiler.h"
#include "platform/d3dx9/tests/Effect/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

namespace
{
using d3dxfx::EffectDescription;
using d3dxfx::ParameterType;
using d3dxfx::ShaderKind;
using fxtest::Ref;

// A technique and blocks that make any declarations before them a whole effect.
constexpr const char* kValidTail = R"(
technique T { pass { VertexShader = V; PixelShader = P; } }
vertexshader V
%{
void main() { gl_Position = vec4(0.0); }
%}
pixelshader P
%{
void main() { d3d9_FragColor = vec4(1.0); }
%}
)";

const std::string kPass = "technique T { pass { VertexShader = V; PixelShader = P; ";
// The search is case-sensitive, so it skips "VertexShader = V" in the technique and cuts at the
// lowercase block heading. What remains is the V and P blocks, eight lines without any technique.
const std::string kBlocks = std::string(kValidTail).substr(std::string(kValidTail).find("vertexshader"));

UINT LineOf(const std::string& text, const std::string& needle)
{
    const size_t at = text.find(needle);
    return at == std::string::npos ? 0
                                   : static_cast<UINT>(std::count(text.begin(), text.begin() + at, '\n') + 1);
}

// For texts that should parse. A failure is recorded with the parser's message, and the
// description is returned in either case.
EffectDescription Parse(const std::string& text, const std::string& prologue = {})
{
    EffectDescription description;
    std::string message;
    EXPECT_TRUE(d3dxfx::ParseEffect(text, "Tint.fx", prologue, description, message)) << message;
    return description;
}

// Exact, case-sensitive search. The pointer refers into d.parameters, so d must outlive it; null
// means there is no such parameter.
const d3dxfx::ParameterDesc* FindParameter(const EffectDescription& d, const std::string& name)
{
    for (const auto& p : d.parameters)
    {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

// Checks the whole description of the shared sample effect. Its counts and positions follow the
// order of declarations in that text, so adding or moving a declaration there changes the numbers
// here.
TEST(EffectParser, ReadsParametersSamplersBlocksAndTechniques)
{
    const std::string text = fxtest::kTintEffect;
    const EffectDescription d = Parse(text);
    ASSERT_EQ(9u, d.parameters.size());
    const auto* table = FindParameter(d, "Table");
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(ParameterType::Float4, table->type);
    EXPECT_TRUE(table->array);
    EXPECT_EQ(3u, table->elements);
    // Three float4 elements are stored as one flat run of 3 * 4 = 12 floats.
    EXPECT_EQ(std::vector<float>(12, 0.0f), table->floats) << "arrays without a default are zero";
    const auto* transform = FindParameter(d, "Transform");
    ASSERT_NE(nullptr, transform);
    EXPECT_EQ(16u, transform->floats.size());
    // Entry 15 is the last one on the diagonal and entry 1 lies off it, so an identity default
    // gives 1 and 0.
    EXPECT_EQ(1.0f, transform->floats[15]);
    EXPECT_EQ(0.0f, transform->floats[1]);
    EXPECT_EQ((std::vector<float>{1, 2, 3}), FindParameter(d, "Unused")->floats);
    // A bool parameter keeps its value in ints as 0 or 1, not in floats.
    EXPECT_EQ(std::vector<INT>{0}, FindParameter(d, "Invert")->ints);
    EXPECT_EQ(ParameterType::Texture, FindParameter(d, "Image")->type);

    ASSERT_EQ(1u, d.samplers.size());
    // A sampler refers to its texture by its index in d.parameters, so the order of that vector
    // must not change after parsing.
    EXPECT_EQ("Image", d.parameters[d.samplers[0].texture].name);
    ASSERT_EQ(4u, d.samplers[0].states.size());
    EXPECT_EQ(D3DSAMP_ADDRESSV, d.samplers[0].states[3].type);
    EXPECT_EQ(static_cast<DWORD>(D3DTADDRESS_WRAP), d.samplers[0].states[3].value);

    ASSERT_EQ(4u, d.blocks.size());
    EXPECT_EQ(ShaderKind::Shared, d.blocks[1].kind);
    // The heading and the opening "%{" take a line each, so the first GLSL line is two below the
    // heading. Shader messages depend on this number to point into the effect file.
    EXPECT_EQ(LineOf(text, "vertexshader Transformed") + 2, d.blocks[0].firstLine);

    ASSERT_EQ(2u, d.techniques.size());
    const auto& flat = d.techniques[0].passes[0];
    ASSERT_EQ(4u, flat.states.size());
    EXPECT_EQ(D3DRS_DESTBLEND, flat.states[2].state);
    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_INVSRCALPHA), flat.states[2].value);
    // Entries are indexes into d.blocks, in the order the sources are joined. Block 1 is the
    // shared one and must come first, so that what it declares is visible to block 2.
    EXPECT_EQ((std::vector<UINT>{1, 2}), flat.pixelBlocks) << "Common, then FlatPixel";
    const auto& textured = d.techniques[1].passes;
    ASSERT_EQ(2u, textured.size());
    // The channel bits are 1, 2 and 4, and joined with | they make 7.
    EXPECT_EQ(7u, textured[0].states[0].value) << "Red | Green | Blue";
    EXPECT_EQ("P1", textured[1].name);
    EXPECT_EQ(0x80u, textured[1].states[2].value);
}

// The cases mix upper and lower case, the D3D prefix on a state name and on a value, and numbers
// in decimal, negative and hexadecimal form.
TEST(EffectParser, StateNamesAndValuesIgnoreCaseAndTakePrefixesAndNumbers)
{
    const std::string text = std::string(R"(
technique T
{
    pass
    {
        VERTEXSHADER = V;
        pixelshader = P;
        srcblend = D3DBLEND_ONE;
        D3DRS_DESTBLEND = invsrcalpha;
        ColorWriteEnable = 15;
        DepthBias = -0.5;
        ZEnable = TRUE;
        AlphaRef = 0x7f;
    }
}
)") + kBlocks;
    const EffectDescription d = Parse(text);
    const auto& states = d.techniques[0].passes[0].states;
    // The pass has eight assignments, but VertexShader and PixelShader name blocks and are not
    // stored as states, which leaves six in source order.
    ASSERT_EQ(6u, states.size());
    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_ONE), states[0].value);
    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_INVSRCALPHA), states[1].value);
    EXPECT_EQ(15u, states[2].value);
    // DepthBias is a float carried in a DWORD, so the bits of -0.5 are kept (0xBF000000). A
    // numeric conversion would lose the value.
    EXPECT_EQ(std::bit_cast<DWORD>(-0.5f), states[3].value);
    EXPECT_EQ(static_cast<DWORD>(TRUE), states[4].value);
    EXPECT_EQ(0x7Fu, states[5].value);
}

TEST(EffectParser, StagesCarryTheMacrosAndTheFileLines)
{
    const std::string text = fxtest::kTintEffect;
    const EffectDescription d = Parse(text, "#define WIN32 1\n");
    // Joins the blocks of the first pass's pixel stage into one source, with the prologue given to
    // Parse in front.
    const std::string pixel = d3dxfx::StageSource(d, d.techniques[0].passes[0].pixelBlocks);
    // Found at position 0, so the source starts with the macros, directly followed by a #line for
    // the first block. That #line resets the count, so the macro lines do not shift the reported
    // lines.
    EXPECT_EQ(0u, pixel.find("#define WIN32 1\n#line " + std::to_string(LineOf(text, "uniform vec4 Tint;"))))
        << pixel;
    // The second block needs a #line of its own, because it stands elsewhere in the effect file
    // than the end of the block joined before it.
    EXPECT_NE(std::string::npos,
              pixel.find("#line " + std::to_string(LineOf(text, "void main() { d3d9_FragColor"))));
}

// Goes through the public compiler entry point, with the three UTF-8 mark bytes in front and
// Windows line ends throughout.
TEST(EffectParser, ByteOrderMarkAndCarriageReturnsAreAccepted)
{
    std::string text = "\xEF\xBB\xBF" + std::string(fxtest::kTintEffect);
    std::string crlf;
    // Each newline becomes a carriage return and a newline; other characters, the mark bytes
    // included, are copied as they are.
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    Ref<ID3DXEffectCompiler> compiler;
    Ref<ID3DXBuffer> errors;
    EXPECT_EQ(D3D_OK, D3DXCreateEffectCompiler(crlf.data(), static_cast<UINT>(crlf.size()), nullptr, nullptr,
                                               0, compiler.Out(), errors.Out()))
        << fxtest::BufferText(errors.Get());
}

// One faulty effect: the test name, the source, the line the message must give and a piece of its
// wording.
struct BadEffect
{
    const char* name;
    std::string text; // followed by kValidTail unless it holds "technique"
    UINT line;
    const char* phrase;
};

// Completes a case that has no technique, so that its one fault is the only thing wrong. The tail
// goes after the text and leaves its line numbers alone. The search also finds the word inside a
// comment, and UnclosedGlsl uses that to stay without the tail, whose "%}" would close its open
// block.
std::string Whole(const BadEffect& bad)
{
    return bad.text.find("technique") == std::string::npos ? bad.text + kValidTail : bad.text;
}

class EffectParserFaults : public ::testing::TestWithParam<BadEffect>
{
};

// The message must begin with file, line and severity, and the phrase may come anywhere after
// that.
TEST_P(EffectParserFaults, NameTheFileAndLine)
{
    const BadEffect& bad = GetParam();
    EffectDescription description;
    // A marker value: a parser that filled in its output before finding the fault would replace
    // it.
    description.sourceName = "untouched";
    std::string message;
    EXPECT_FALSE(d3dxfx::ParseEffect(Whole(bad), "Bad.fx", {}, description, message));
    EXPECT_EQ(0u, message.find("Bad.fx(" + std::to_string(bad.line) + "): error: ")) << message;
    EXPECT_NE(std::string::npos, message.find(bad.phrase)) << message;
    EXPECT_EQ("untouched", description.sourceName) << "a failed parse leaves the output alone";
}

INSTANTIATE_TEST_SUITE_P(
    Table, EffectParserFaults,
    ::testing::Values(
        BadEffect{"UnknownWord", "float4 A;\nbanana B;\n", 2, "expected a parameter, sampler"},
        BadEffect{"MissingSemicolon", "float A = 1\nfloat B;\n", 2, "expected ';' after parameter 'A'"},
        BadEffect{"TooFewValues", "\nfloat4 C = {1, 2, 3};\n", 2, "needs 4 values, found 3"},
        BadEffect{"TooManyValues", "float2 C = {1, 2, 3, 4, 5};\n", 1, "needs 2 values"},
        BadEffect{"FractionalInt", "int N = 1.5;\n", 1, "whole numbers"},
        BadEffect{"BoolTwo", "bool B = 2;\n", 1, "takes true, false, 0 or 1"},
        BadEffect{"ZeroArray", "float A[0];\n", 1, "array size"},
        BadEffect{"HugeArray", "float A[99999999];\n", 1, "array size"},
        BadEffect{"DuplicateParameter", "float A;\nint A;\n", 2, "already declared"},
        BadEffect{"TextureDefault", "texture T = 1;\n", 1, "cannot have a default"},
        BadEffect{"FloatTooBig", "float A = 1e39;\n", 1, "beyond the float range"},
        BadEffect{"MalformedNumber", "float A = 1.2.3;\n", 1, "expected a number"},
        BadEffect{"NumberOverflow", "float A = 1e999;\n", 1, "expected a number"},
        BadEffect{"DeepNesting", "float A = {{{{{{{{{{1}}}}}}}}}};\n", 1, "nest too deeply"},
        BadEffect{"SamplerUndeclared", "sampler S = sampler_state { Texture = <Img>; };\n", 1,
                  "not declared before it"},
        BadEffect{"SamplerReadsFloat", "float F;\nsampler S = sampler_state {\nTexture = F; };\n", 3,
                  "not a texture"},
        BadEffect{"SamplerWithoutTexture", "texture I;\nsampler S = sampler_state { MinFilter = Point; };\n",
                  2, "names no Texture"},
        BadEffect{"UnknownSamplerState", "texture I;\nsampler S = sampler_state { Texture = I; Foo = 1; };\n",
                  2, "unknown sampler state 'Foo'"},
        BadEffect{"BadFilter",
                  "texture I;\nsampler S = sampler_state { Texture = I;\nMinFilter = Bilinear; };\n", 3,
                  "'Bilinear' is not a value of 'MinFilter'"},
        BadEffect{"UnknownRenderState", kPass + "\nZEnabled = false; } }\n" + kBlocks, 2,
                  "unknown render state 'ZEnabled'"},
        BadEffect{"StateTwice", kPass + "ZEnable = false;\nZENABLE = true; } }\n" + kBlocks, 2, "set twice"},
        BadEffect{"BadBlend", kPass + "SrcBlend = Source; } }\n" + kBlocks, 1, "not a value of 'SrcBlend'"},
        BadEffect{"NegativeState", kPass + "AlphaRef = -1; } }\n" + kBlocks, 1, "whole number from 0"},
        BadEffect{"UnclosedGlsl", "float A;\nvertexshader V\n%{\nvoid main() {}\n// technique\n", 3,
                  "never closed"},
        BadEffect{"UnclosedComment", "float A;\n/* no end\ntechnique\n", 2, "never closed"},
        BadEffect{"NoPixelShader", "technique T\n{\n pass\n { VertexShader = V; }\n}\n" + kBlocks, 3,
                  "sets no PixelShader"},
        BadEffect{"UnknownBlock", "technique T { pass {\nVertexShader = W; PixelShader = P; } }\n" + kBlocks,
                  2, "no shader block is named 'W'"},
        BadEffect{"PixelBlockAsVertex",
                  "technique T { pass {\nVertexShader = P; PixelShader = P; } }\n" + kBlocks, 2,
                  "cannot be part of VertexShader"},
        BadEffect{"TwoVertexBlocks",
                  "technique T { pass {\nVertexShader = V, V; PixelShader = P; } }\n" + kBlocks, 2,
                  "exactly one vertexshader"},
        BadEffect{"TechniqueWithoutPass", "technique Empty\n{\n}\n" + kBlocks, 1, "has no pass"},
        BadEffect{"DuplicateTechnique",
                  "technique T { pass { VertexShader = V; PixelShader = P; } }\n" + kPass + "} }\n" + kBlocks,
                  2, "already declared"},
        BadEffect{"NoTechnique", "float A; // no technique\n" + kBlocks, 10, "the effect has no technique"},
        BadEffect{"StrayCharacter", "float A;\n@\n", 2, "unexpected '@'"},
        BadEffect{"NulByte", std::string("float A;\n\0", 10), 2, "unexpected byte 0x00"},
        BadEffect{"BlockWithoutGlsl", "vertexshader V\nfloat A;\n", 2, "expected a GLSL block"}),
    [](const ::testing::TestParamInfo<BadEffect>& tested) { return std::string(tested.param.name); });

// Macros become #define lines in front of the shader source, so a name or value that would not
// stay one valid definition is refused before parsing.
TEST(EffectCompiler, MalformedMacrosAreRefused)
{
    const std::string text = fxtest::kTintEffect;
    // A name with a space would define TWO with "WORDS 1" as its value. The pair of nulls ends the
    // list, as D3DX macro arrays require.
    const D3DXMACRO bad[] = {{"TWO WORDS", "1"}, {nullptr, nullptr}};
    // The name is valid here, but the line break in the value would start a second directive.
    const D3DXMACRO multiline[] = {{"OK", "1\n#define X 2"}, {nullptr, nullptr}};
    for (const D3DXMACRO* macros : {bad, multiline})
    {
        Ref<ID3DXEffectCompiler> compiler;
        Ref<ID3DXBuffer> errors;
        EXPECT_EQ(D3DERR_INVALIDCALL,
                  D3DXCreateEffectCompiler(text.data(), static_cast<UINT>(text.size()), macros, nullptr, 0,
                                           compiler.Out(), errors.Out()));
        // A refusal gives no compiler, but it does fill the error buffer, which must mention the
        // macro.
        EXPECT_FALSE(compiler);
        EXPECT_NE(std::string::npos, fxtest::BufferText(errors.Get()).find("macro"))
            << fxtest::BufferText(errors.Get());
    }
}

} // namespace
