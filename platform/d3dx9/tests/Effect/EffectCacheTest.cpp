// The compiled-effect cache in a folder of the user's, and the compiler whose output it keeps: a
// hit loads what the cache holds, a changed text or damaged file is compiled again, and a cache that
// cannot be written never stops the effect from loading.

#include "platform/d3dx9/Effect/CompiledEffect.h"
#include "platform/d3dx9/Effect/D3DXEffectCache.h"
#include "platform/d3dx9/Effect/D3DXEffectCompiler.h"
#include "platform/d3dx9/Effect/EffectFiles.h"
#include "platform/d3dx9/tests/Effect/EffectTestSupport.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using fxtest::Ref;
namespace fs = std::filesystem;

// Loads one small effect text repeatedly through D3DXCreateEffectWithCache and checks the reported
// D3DXEffectCacheUse against the file left in the cache folder. The fixture holds a temporary
// folder, a device on the Null backend, the last effect and the last messages. Load replaces the
// last two, so Scale and messages_ speak of the latest call. Two further tests leave the cache out
// and drive the effect compiler itself, then decode, load or match its output.
constexpr const char* kSourceName = "Shaders/Tint.fx";

class EffectCache : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(device_.Created()); }

    std::string Folder() const { return (dir_.Path() / "cache").string(); }
    // Must agree with the name the cache derives from kSourceName: the "Shaders/" part is gone and
    // "Tint.fx" has become "Tint.fxobj_w32". Tests below also spell this path out in WriteFile
    // calls, so a change of name has to reach those too.
    std::string CacheFile() const { return Folder() + "/Tint.fxobj_w32"; }

    // Runs one load and checks its result against `expected`, including that an effect exists
    // exactly when success was expected. The returned use is left for the caller to compare, since
    // the same D3D_OK can come with Written, Hit or WriteFailed.
    D3DXEffectCacheUse Load(const std::string& text, const std::string& folder,
                            const D3DXMACRO* defines = nullptr, HRESULT expected = D3D_OK)
    {
        D3DXEffectCacheUse use = D3DXEffectCacheUse::NotUsed;
        Ref<ID3DXBuffer> errors;
        // Drops the effect of the previous load first, so a failed load cannot be mistaken for a
        // success by the check on effect_ below.
        effect_.Reset();
        const HRESULT hr =
            D3DXCreateEffectWithCache(device_.Get(), text.data(), static_cast<UINT>(text.size()), kSourceName,
                                      folder.c_str(), defines, 0, effect_.Out(), errors.Out(), &use);
        messages_ = fxtest::BufferText(errors.Get());
        EXPECT_EQ(expected, hr) << messages_;
        EXPECT_EQ(SUCCEEDED(expected), static_cast<bool>(effect_));
        return use;
    }

    // Reads the parameter that tells the loads apart: the text gives it 1, and tests change it to
    // 2 in the text or 7 in the cache. The start value of -1 matches none of these, so a read that
    // fails without writing shows up.
    float Scale()
    {
        float value = -1.0f;
        EXPECT_EQ(D3D_OK, effect_->GetFloatArray("Scale", &value, 1));
        return value;
    }

    // A file name left behind in the folder other than the cache files themselves.
    bool TemporaryLeft() const
    {
        // With an error_code the iterator does not throw for a folder that cannot be opened; the
        // loop then has no entries and the answer is false.
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(Folder(), error))
        {
            if (entry.path().filename().string().find(".tmp") != std::string::npos)
                return true;
        }
        return false;
    }

    // Members are destroyed in reverse order, so the effect is released before its device, and the
    // device goes before the folder.
    testkit::TempDir dir_;
    d3d9test::TestDevice device_{fxtest::DeviceOf(D3D9Backend::Null)};
    Ref<ID3DXEffect> effect_;
    std::string messages_;
};

TEST_F(EffectCache, TheFirstLoadWritesTheCacheAndTheNextLoadsWhatItHolds)
{
    const std::string text = fxtest::kTintEffect;
    EXPECT_EQ(D3DXEffectCacheUse::Written, Load(text, Folder()));
    std::vector<BYTE> bytes;
    ASSERT_TRUE(d3dxfx::ReadWholeFile(CacheFile(), bytes));
    EXPECT_TRUE(d3dxfx::LooksCompiled(bytes.data(), bytes.size()));
    EXPECT_EQ(D3DXEffectCacheUse::Hit, Load(text, Folder()));
    EXPECT_EQ(1.0f, Scale());

    // Change what the cache holds under the same key: a hit must load that, not the text.
    d3dxfx::EffectDescription description;
    std::uint64_t key = 0;
    std::string message;
    // Decoding also returns the key stored in the file. Encoding the changed description with that
    // same key below is what keeps the next load a hit.
    ASSERT_TRUE(d3dxfx::DecodeCompiledEffect(bytes.data(), bytes.size(), description, key, message))
        << message;
    for (auto& p : description.parameters)
    {
        if (p.name == "Scale")
            p.floats[0] = 7.0f;
    }
    ASSERT_TRUE(d3dxfx::ReplaceFile(CacheFile(), d3dxfx::EncodeCompiledEffect(description, key)));
    EXPECT_EQ(D3DXEffectCacheUse::Hit, Load(text, Folder()));
    EXPECT_EQ(7.0f, Scale());
    EXPECT_FALSE(TemporaryLeft());
}

TEST_F(EffectCache, AChangedTextOrMacroIsCompiledAgain)
{
    std::string text = fxtest::kTintEffect;
    EXPECT_EQ(D3DXEffectCacheUse::Written, Load(text, Folder()));
    // The old and the new text are both 16 characters long, so the size stays the same and only
    // the content can give the change away.
    text.replace(text.find("float Scale = 1;"), 16, "float Scale = 2;");
    EXPECT_EQ(D3DXEffectCacheUse::Written, Load(text, Folder()));
    EXPECT_EQ(2.0f, Scale());
    EXPECT_EQ(D3DXEffectCacheUse::Hit, Load(text, Folder()));
    const D3DXMACRO macros[] = {{"WIN32", "1"}, {nullptr, nullptr}};
    // The text is unchanged since the last hit, so only the macro list can cause this write. The
    // next load with the same macros then hits the file just written.
    EXPECT_EQ(D3DXEffectCacheUse::Written, Load(text, Folder(), macros));
    EXPECT_EQ(D3DXEffectCacheUse::Hit, Load(text, Folder(), macros));
}

TEST_F(EffectCache, ADamagedCacheFileIsReplaced)
{
    const std::string text = fxtest::kTintEffect;
    EXPECT_EQ(D3DXEffectCacheUse::Written, Load(text, Folder()));
    const std::string good = testkit::ReadWholeFile(CacheFile());
    std::string flipped = good;
    // Flips a single bit in the middle byte. The length and the start of the file stay as they
    // were, so neither a size check nor a look at the first bytes would notice.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x40);
    std::string otherVersion = good;
    otherVersion[8] = 9;
    // The damaged forms are half a file, an empty one, plain junk, one flipped bit, a changed byte
    // 8 and the effect text itself in place of its compiled form.
    for (const std::string& damaged : {good.substr(0, good.size() / 2), std::string(), std::string("garbage"),
                                       flipped, otherVersion, std::string(text)})
    {
        dir_.WriteFile("cache/Tint.fxobj_w32", damaged);
        EXPECT_EQ(D3DXEffectCacheUse::Written, Load(text, Folder())) << damaged.size();
        EXPECT_EQ(1.0f, Scale());
        // The file must come back byte for byte, so compiling the same text twice has to give
        // identical output. Anything that varies between runs, such as a time stamp in the file,
        // would break this.
        EXPECT_EQ(good, testkit::ReadWholeFile(CacheFile()));
    }
}

TEST_F(EffectCache, ACacheThatCannotBeWrittenNeverStopsTheLoad)
{
    const std::string text = fxtest::kTintEffect;
    // A folder below a plain file cannot be made; a folder standing where the file goes cannot be
    // replaced. Both fail even for a user who may write anywhere.
    dir_.WriteFile("blocker", "a file, not a folder");
    EXPECT_EQ(D3DXEffectCacheUse::WriteFailed, Load(text, (dir_.Path() / "blocker" / "cache").string()));
    EXPECT_EQ(1.0f, Scale());
    // Writing a file below that path turns the cache file's own name into a folder that is not
    // empty.
    dir_.WriteFile("cache/Tint.fxobj_w32/inside", "x");
    EXPECT_EQ(D3DXEffectCacheUse::WriteFailed, Load(text, Folder()));
    // The second load meets the same obstacle and must report it again, still handing back an
    // effect. TemporaryLeft then checks that the failed attempts left no half-finished file
    // behind.
    EXPECT_EQ(D3DXEffectCacheUse::WriteFailed, Load(text, Folder()));
    EXPECT_FALSE(TemporaryLeft());
}

TEST_F(EffectCache, ABrokenTextIsReportedUnderItsNameAndNotCached)
{
    std::string text = fxtest::kTintEffect;
    text.replace(text.find("float Scale = 1;"), 16, "float Scale = ;");
    EXPECT_EQ(D3DXEffectCacheUse::NotUsed, Load(text, Folder(), nullptr, D3DXERR_INVALIDDATA));
    // Position 0 means the message begins with this text. The name is the one passed to the load,
    // and the 2 is the line of the broken declaration.
    EXPECT_EQ(0u, messages_.find("Shaders/Tint.fx(2): error: expected a number")) << messages_;
    EXPECT_FALSE(fs::exists(CacheFile()));
}

TEST(EffectCompiler, ItsOutputLoadsWithTheMacrosItWasCompiledWith)
{
    const std::string text = fxtest::kTintEffect;
    const D3DXMACRO macros[] = {{"WIN32", "1"}, {"COLOR0_DEF", "COLOR0"}, {nullptr, nullptr}};
    Ref<ID3DXEffectCompiler> compiler;
    Ref<ID3DXBuffer> errors;
    ASSERT_EQ(D3D_OK, D3DXCreateEffectCompiler(text.data(), static_cast<UINT>(text.size()), macros, nullptr,
                                               D3DXSHADER_PARTIALPRECISION, compiler.Out(), errors.Out()));
    EXPECT_FALSE(errors);
    Ref<ID3DXBuffer> code;
    ASSERT_EQ(D3D_OK, compiler->CompileEffect(D3DXSHADER_PARTIALPRECISION, code.Out(), errors.Out()));
    d3dxfx::EffectDescription description;
    std::uint64_t key = 1;
    std::string message;
    ASSERT_TRUE(d3dxfx::DecodeCompiledEffect(code->GetBufferPointer(), code->GetBufferSize(), description,
                                             key, message));
    // The macros are kept in the compiled form as #define lines, in the order of the array and
    // without its null terminator.
    EXPECT_EQ("#define WIN32 1\n#define COLOR0_DEF COLOR0\n", description.prologue);

    d3d9test::TestDevice device(fxtest::DeviceOf(D3D9Backend::Null));
    // These macros differ from the compiled ones, yet creating the effect from compiled bytes must
    // still succeed.
    const D3DXMACRO others[] = {{"OTHER", "2"}, {nullptr, nullptr}};
    Ref<ID3DXEffect> effect;
    ASSERT_EQ(D3D_OK, D3DXCreateEffect(device.Get(), code->GetBufferPointer(), code->GetBufferSize(), others,
                                       nullptr, 0, nullptr, effect.Out(), nullptr));
    EXPECT_NE(nullptr, effect->GetTechniqueByName("Textured"));
    EXPECT_NE(nullptr, effect->GetParameterByName(nullptr, "Table"));
}

TEST(EffectCompiler, ItsOutputMatchesOnlyTheTextAndMacrosItWasCompiledFrom)
{
    const std::string text = fxtest::kTintEffect;
    const D3DXMACRO macros[] = {{"WIN32", "1"}, {nullptr, nullptr}};
    Ref<ID3DXEffectCompiler> compiler;
    ASSERT_EQ(D3D_OK, D3DXCreateEffectCompiler(text.data(), static_cast<UINT>(text.size()), macros, nullptr,
                                               0, compiler.Out(), nullptr));
    Ref<ID3DXBuffer> code;
    ASSERT_EQ(D3D_OK, compiler->CompileEffect(0, code.Out(), nullptr));
    const void* bytes = code->GetBufferPointer();
    const auto size = static_cast<UINT>(code->GetBufferSize());
    const auto textSize = static_cast<UINT>(text.size());
    EXPECT_TRUE(D3DXCompiledEffectMatchesSource(bytes, size, text.data(), textSize, macros));

    // One trailing blank changes nothing in the effect's meaning but still has to count as another
    // text.
    const std::string edited = text + " ";
    const D3DXMACRO others[] = {{"WIN32", "2"}, {nullptr, nullptr}};
    EXPECT_FALSE(D3DXCompiledEffectMatchesSource(bytes, size, edited.data(), static_cast<UINT>(edited.size()),
                                                 macros));
    EXPECT_FALSE(D3DXCompiledEffectMatchesSource(bytes, size, text.data(), textSize, others));
    // No macro list at all is different from a list that defines WIN32.
    EXPECT_FALSE(D3DXCompiledEffectMatchesSource(bytes, size, text.data(), textSize, nullptr));
    // From here on the first argument is not a whole compiled effect: one byte short, plain source
    // text, then null with size 0. Each has to give a plain false.
    EXPECT_FALSE(D3DXCompiledEffectMatchesSource(bytes, size - 1, text.data(), textSize, macros));
    EXPECT_FALSE(D3DXCompiledEffectMatchesSource(text.data(), textSize, text.data(), textSize, macros));
    EXPECT_FALSE(D3DXCompiledEffectMatchesSource(nullptr, 0, text.data(), textSize, macros));
}

} // namespace
