// The effect reader's libFuzzer target. The entry point itself is compiled only into the fuzzer
// (RE_FUZZ_ENTRY), because the test program links this body to replay the seed corpus.

#include "platform/d3dx9/fuzz/EffectFuzz.h"

#include "platform/d3dx9/Effect/CompiledEffect.h"
#include "platform/d3dx9/Effect/D3DXEffectCompiler.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Keeps each input quick: the game's largest effect text is under 20 KB.
constexpr std::size_t kMaxFuzzText = 64 * 1024;

// The pair of nulls ends the list. Compiling and matching use this same list, which the check of
// macros in CheckCompiledText depends on.
const D3DXMACRO kMacros[] = {{"WIN32", "1"}, {nullptr, nullptr}};

// Aborts instead of returning an error, so that libFuzzer records the input as a crash. Unlike
// assert, it also works in builds that define NDEBUG.
void Require(bool condition, const char* rule)
{
    if (!condition)
    {
        std::fprintf(stderr, "effect reader broke a rule: %s\n", rule);
        std::abort();
    }
}

// Accepts null, because CheckAsText releases both of its pointers whatever the outcome.
void Release(IUnknown* object)
{
    if (object)
        object->Release();
}

// Expects a text the compiler has already accepted, with the same bytes and length, because the
// compiled form is matched against them.
void CheckCompiledText(const void* text, UINT size, LPD3DXEFFECTCOMPILER compiler)
{
    LPD3DXBUFFER code = nullptr;
    Require(compiler->CompileEffect(0, &code, nullptr) == D3D_OK && code, "a checked text compiles");
    const void* bytes = code->GetBufferPointer();
    const auto length = static_cast<UINT>(code->GetBufferSize());
    d3dxfx::EffectDescription description;
    std::uint64_t key = 0;
    std::string message;
    Require(d3dxfx::DecodeCompiledEffect(bytes, length, description, key, message),
            "a compiled text decodes");
    Require(D3DXCompiledEffectMatchesSource(bytes, length, static_cast<LPCSTR>(text), size, kMacros),
            "a compiled form matches its own text and macros");
    // The opposite case: with the macro list taken away, the same text must no longer match.
    Require(!D3DXCompiledEffectMatchesSource(bytes, length, static_cast<LPCSTR>(text), size, nullptr),
            "a compiled form does not match its text without its macros");
    // Released last, since `bytes` points into this buffer throughout the checks.
    Release(code);
}

void CheckAsText(const std::uint8_t* data, std::size_t size)
{
    // Empty and oversized inputs are skipped as text only; EffectFuzzOne still tries them as a
    // compiled form.
    if (size == 0 || size > kMaxFuzzText)
        return;
    const auto length = static_cast<UINT>(size);
    LPD3DXEFFECTCOMPILER compiler = nullptr;
    LPD3DXBUFFER messages = nullptr;
    const HRESULT result = D3DXCreateEffectCompiler(reinterpret_cast<LPCSTR>(data), length, kMacros, nullptr,
                                                    0, &compiler, &messages);
    if (result == D3D_OK)
    {
        Require(compiler != nullptr, "a text that is accepted gives a compiler");
        CheckCompiledText(data, length, compiler);
    }
    else
    {
        Require(compiler == nullptr, "a refused text gives no compiler");
        // More than one byte is required, because a buffer of one byte has room only for the
        // terminator of an empty string.
        Require(messages && messages->GetBufferSize() > 1, "a refused text says why");
    }
    Release(compiler);
    Release(messages);
}

void CheckAsCompiled(const std::uint8_t* data, std::size_t size)
{
    d3dxfx::EffectDescription description;
    std::uint64_t key = 0;
    std::string message;
    std::uint64_t headerKey = 0;
    // Most random input ends here, and a refusal is a correct result as long as it comes with a
    // message.
    if (!d3dxfx::DecodeCompiledEffect(data, size, description, key, message))
    {
        Require(!message.empty(), "a refused compiled form says why");
        return;
    }
    // ReadCompiledKey and the full decoder each report a key, and the two must agree on any input
    // that decodes.
    Require(d3dxfx::ReadCompiledKey(data, size, headerKey) && headerKey == key,
            "the header's key is the decoded key");
    // A round trip: what the decoder accepted is encoded again, and the result must decode with
    // the same key.
    const std::vector<BYTE> again = d3dxfx::EncodeCompiledEffect(description, key);
    d3dxfx::EffectDescription redecoded;
    std::uint64_t keyAgain = 0;
    Require(d3dxfx::DecodeCompiledEffect(again.data(), again.size(), redecoded, keyAgain, message) &&
                keyAgain == key,
            "a decoded form encodes into one that decodes with the same key");
}

} // namespace

// Each input is tried both ways, as source text and as a compiled effect, whatever the first check
// made of it. A broken rule aborts, so returning at all means the input passed, and 0 is the value
// libFuzzer expects.
int EffectFuzzOne(const std::uint8_t* data, std::size_t size)
{
    CheckAsText(data, size);
    CheckAsCompiled(data, size);
    return 0;
}

#if defined(RE_FUZZ_ENTRY)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// libFuzzer looks for this exact unmangled name, hence the C linkage.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return EffectFuzzOne(data, size);
}
#endif
