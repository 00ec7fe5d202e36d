// Broken effect files, as text and as compiled forms: every truncation and every damaged byte of a
// small file fails with a clear message and a failure code, or yields a whole effect; none crashes.

#include "platform/d3dx9/Effect/CompiledEffect.h"
#include "platform/d3dx9/Effect/D3DXEffectCompiler.h"
#include "platform/d3dx9/tests/Effect/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace
{
using fxtest::Ref;

// Damages a small effect systematically, first as text and then in its compiled form, and checks
// how the compiler, the decoder and effect creation respond. Compile gathers the result code, the
// compiler object and the messages of one attempt, and FailsWithLocatedMessage judges a failed
// one. CompiledForm supplies the intact bytes that the later tests cut, alter or give a new
// checksum. Compiled bytes that still decode go on to create an effect and draw with it on the
// Null backend.
struct Compiled
{
    HRESULT result = E_FAIL;
    Ref<ID3DXEffectCompiler> compiler;
    std::string messages;
};

Compiled Compile(const std::string& text)
{
    Compiled out;
    Ref<ID3DXBuffer> errors;
    out.result = D3DXCreateEffectCompiler(text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0,
                                          out.compiler.Out(), errors.Out());
    out.messages = fxtest::BufferText(errors.Get());
    return out;
}

// Copies the bytes out, because the buffer that owns them is released when this function returns.
std::vector<BYTE> CompiledForm(const std::string& text)
{
    Compiled compiled = Compile(text);
    EXPECT_EQ(D3D_OK, compiled.result) << compiled.messages;
    Ref<ID3DXBuffer> code;
    EXPECT_EQ(D3D_OK, compiled.compiler->CompileEffect(0, code.Out(), nullptr));
    const auto* bytes = static_cast<const BYTE*>(code->GetBufferPointer());
    return std::vector<BYTE>(bytes, bytes + code->GetBufferSize());
}

// A failure with a "memory(line): error:" message whose line lies within the text (or one past it).
::testing::AssertionResult FailsWithLocatedMessage(const Compiled& compiled, const std::string& text)
{
    // A failure has to be this exact code and must leave no compiler object behind.
    if (compiled.result != D3DXERR_INVALIDDATA || compiled.compiler)
        return ::testing::AssertionFailure() << "result 0x" << std::hex << compiled.result;
    std::smatch match;
    // The message must start with the "memory" name, a line number and "error:", followed by at
    // least one visible character, so an empty explanation does not pass.
    static const std::regex located(R"(^memory\((\d+)\): error: \S)");
    if (!std::regex_search(compiled.messages, match, located))
        return ::testing::AssertionFailure() << "message: " << compiled.messages;
    const auto lines = static_cast<unsigned long>(std::count(text.begin(), text.end(), '\n') + 1);
    const unsigned long line = std::stoul(match[1]);
    if (line < 1 || line > lines)
        return ::testing::AssertionFailure() << "line " << line << " outside 1.." << lines;
    return ::testing::AssertionSuccess();
}

std::string WithoutTrailingSpace(std::string text)
{
    // The cast matters: isspace is undefined for negative values, which a plain char may hold for
    // bytes above 0x7F.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

TEST(EffectCorruption, EveryTruncationOfTheTextFailsWithItsLine)
{
    const std::string text = fxtest::kTintEffect;
    const std::string content = WithoutTrailingSpace(text);
    for (size_t length = 0; length < text.size(); ++length)
    {
        const std::string cut = text.substr(0, length);
        const Compiled compiled = Compile(cut);
        // There are three outcomes. Cuts that lose only trailing blanks still compile, shorter
        // ones fail with a line number, and length 0 is refused as an invalid call before there is
        // any text to blame.
        if (cut.size() >= content.size())
            EXPECT_EQ(D3D_OK, compiled.result) << "only trailing blanks are missing at " << length;
        else if (length > 0)
            EXPECT_TRUE(FailsWithLocatedMessage(compiled, cut)) << "cut at " << length;
        else
            EXPECT_EQ(D3DERR_INVALIDCALL, compiled.result) << "no bytes at all";
    }
}

TEST(EffectCorruption, DamagedBytesOfTheTextFailCleanlyOrStayWhole)
{
    const std::string text = fxtest::kTintEffect;
    int failures = 0;
    // The zero byte is a real case because Compile passes the size along, so the text does not end
    // at the first zero.
    for (char damage : {'@', '{', ';', '\0', '\xFF', '%', '0'})
    {
        for (size_t at = 0; at < text.size(); ++at)
        {
            std::string broken = text;
            broken[at] = damage;
            const Compiled compiled = Compile(broken);
            // A change that still compiles is accepted here, for instance inside a comment. The
            // count after the loops keeps the test from passing when hardly any damage is noticed.
            if (FAILED(compiled.result))
            {
                ++failures;
                EXPECT_TRUE(FailsWithLocatedMessage(compiled, broken)) << "'" << damage << "' at " << at;
            }
        }
    }
    EXPECT_GT(failures, 1000) << "most damage outside comments and GLSL must be found";
}

TEST(EffectCorruption, EveryTruncationOfTheCompiledFormFails)
{
    const std::vector<BYTE> code = CompiledForm(fxtest::kTintEffect);
    for (size_t length = 0; length < code.size(); ++length)
    {
        d3dxfx::EffectDescription out;
        // A marker: a decode that fails must leave the caller's description as it was, not half
        // filled.
        out.sourceName = "untouched";
        std::uint64_t key = 0;
        std::string message;
        EXPECT_FALSE(d3dxfx::DecodeCompiledEffect(code.data(), length, out, key, message)) << length;
        EXPECT_FALSE(message.empty());
        EXPECT_EQ("untouched", out.sourceName);
        // The same cut bytes also go through the text compiler, which must refuse them too,
        // whether it sees them as compiled or as text.
        const Compiled compiled =
            Compile(std::string(code.begin(), code.begin() + static_cast<long>(length)));
        EXPECT_TRUE(FAILED(compiled.result)) << length;
    }
}

TEST(EffectCorruption, DamagedBytesOfTheCompiledFormAreFound)
{
    const std::vector<BYTE> code = CompiledForm(fxtest::kTintEffect);
    for (size_t at = 0; at < code.size(); ++at)
    {
        std::vector<BYTE> broken = code;
        // XOR with a value other than zero changes the byte whatever it held, so each round really
        // tests damage.
        broken[at] ^= 0x5A;
        d3dxfx::EffectDescription out;
        std::uint64_t key = 0;
        std::string message;
        // Bytes 12 to 19 hold the eight-byte key. Damage there must decode successfully; damage at
        // any other position must fail.
        const bool keyByte = at >= 12 && at < 20; // the writer's key is not checked, only returned
        EXPECT_EQ(keyByte, d3dxfx::DecodeCompiledEffect(broken.data(), broken.size(), out, key, message))
            << at << ": " << message;
    }
}

// Damage behind a checksum that was written to match: the records themselves must be checked.
TEST(EffectCorruption, ForgedChecksumsStillLeaveOnlyConsistentEffects)
{
    const std::vector<BYTE> code = CompiledForm(fxtest::kTintEffect);
    d3d9test::TestDevice device(fxtest::DeviceOf(D3D9Backend::Null));
    ASSERT_TRUE(device.Created());
    Ref<IDirect3DVertexDeclaration9> declaration = fxtest::QuadDeclaration(device.Get());
    ASSERT_EQ(D3D_OK, device->SetVertexDeclaration(declaration.Get()));
    int accepted = 0;
    // Starts behind the header, as the checksum is computed over the bytes that follow it.
    for (size_t at = d3dxfx::kCompiledHeaderSize; at < code.size(); ++at)
    {
        for (BYTE value : {BYTE{0x00}, BYTE{0xFF}, BYTE{0x07}})
        {
            std::vector<BYTE> broken = code;
            broken[at] = value;
            const std::uint64_t hash = d3dxfx::Fnv1a64(broken.data() + d3dxfx::kCompiledHeaderSize,
                                                       broken.size() - d3dxfx::kCompiledHeaderSize);
            // Stores the new hash at bytes 24 to 31, lowest byte first: 0x0102030405060708 puts 08
            // at 24 and 01 at 31. Without this step the checksum would reject the file before its
            // records were looked at.
            for (int i = 0; i < 8; ++i)
                broken[24 + static_cast<size_t>(i)] = static_cast<BYTE>(hash >> (8 * i));
            d3dxfx::EffectDescription out;
            std::uint64_t key = 0;
            std::string message;
            // Refusal is a good outcome here. Only what the decoder accepts must then satisfy
            // CheckDescription, whose empty string means no complaint.
            if (!d3dxfx::DecodeCompiledEffect(broken.data(), broken.size(), out, key, message))
                continue;
            ++accepted;
            EXPECT_EQ("", d3dxfx::CheckDescription(out));
            Ref<ID3DXEffect> effect;
            Ref<ID3DXBuffer> errors;
            const HRESULT hr = D3DXCreateEffect(device.Get(), broken.data(), static_cast<UINT>(broken.size()),
                                                nullptr, nullptr, 0, nullptr, effect.Out(), errors.Out());
            // Creation may still turn the effect down, but only as invalid data. If it succeeds, a
            // full draw has to succeed as well.
            EXPECT_TRUE(hr == D3D_OK || hr == D3DXERR_INVALIDDATA) << std::hex << hr;
            if (effect)
            {
                EXPECT_EQ(D3D_OK, fxtest::DrawFullTarget(effect.Get(), device.Get(), 64, 64)) << at;
            }
        }
    }
    EXPECT_GT(accepted, 0) << "damage inside names and GLSL text is not structural";
}

} // namespace
