/*
 * Turns effect text into compiled bytes, checks stored bytes against the current text and writes
 * them to disk. CompileEffectSource loads the text, parses it into a compiler object, compiles
 * that and copies the result into the caller's stream. The check uses the same macro table as the
 * compile, and the two must go on sharing it, or a copy could be judged against different
 * settings.
 */
#include "coreengine/Graphics/EffectCompile.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/DiskFile.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/FileIO/PathResolver.h"
#include "coreengine/Graphics/GraphicsLog.h"
#include "coreengine/Templates/AlignedMemory.h"
#include "platform/d3dx9/Effect/D3DXEffectCompiler.h"
#include "platform/win32/ReleaseAndClear.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr char kFunction[] = "CEffect_DX9::CreateEffectFromFile";

// The null pair marks the end of the list for D3DX.
const D3DXMACRO kEngineMacros[] = {
    {"WIN32", "1"}, {"COLOR0_DEF", "COLOR0"}, {"IN_COLOR0_DEF", "IN_COLOR0"}, {nullptr, nullptr}};

void LogMessages(LPD3DXBUFFER messages)
{
    // A buffer of one byte holds just the terminating zero, so there is nothing to log.
    if (messages && messages->GetBufferSize() > 1)
        DebugLogAt(kFunction, kEffectLogSource, __LINE__, "%s",
                   static_cast<const char*>(messages->GetBufferPointer()));
}

// Copies the buffer into an aligned block the stream owns.
bool TakeCode(LPD3DXBUFFER buffer, CMemoryStream& code)
{
    const std::size_t size = buffer->GetBufferSize();
    // An empty buffer still asks for one byte, so a null block can be read as a failed allocation.
    void* block = AlignedAlloc(size ? size : 1);
    if (!block)
        return false;
    std::memcpy(block, buffer->GetBufferPointer(), size);
    code.Attach(block, size);
    return true;
}
} // namespace

int CompileEffectSource(const String& sourcePath, CMemoryStream& code)
{
    CMemoryStream source;
    if (!LoadGameFile(sourcePath, source, 1))
        return 0;
    LPD3DXEFFECTCOMPILER compiler = nullptr;
    LPD3DXBUFFER parseMessages = nullptr;
    D3DXCreateEffectCompiler(reinterpret_cast<LPCSTR>(source.GetData()), static_cast<UINT>(source.GetSize()),
                             kEngineMacros, nullptr, D3DXSHADER_PARTIALPRECISION, &compiler, &parseMessages);
    source.Free();
    if (!compiler)
    {
        LogMessages(parseMessages);
        ReleaseAndClear(parseMessages);
        return 0;
    }
    LPD3DXBUFFER compiled = nullptr;
    LPD3DXBUFFER errors = nullptr;
    const HRESULT result = compiler->CompileEffect(D3DXSHADER_PARTIALPRECISION, &compiled, &errors);
    compiler->Release();
    LogMessages(parseMessages);
    // The bytes are copied because the D3DX buffer is released below.
    const bool ok = result == S_OK && compiled && TakeCode(compiled, code);
    // On success the messages of the compile step are dropped; those of the parse step have been
    // logged already.
    if (!ok)
        LogMessages(errors);
    ReleaseAndClear(parseMessages);
    ReleaseAndClear(errors);
    ReleaseAndClear(compiled);
    return ok ? 1 : 0;
}

int CompiledEffectMatchesSource(const String& sourcePath, const CMemoryStream& code)
{
    CMemoryStream source;
    if (!LoadGameFile(sourcePath, source, 1))
        return 0;
    return D3DXCompiledEffectMatchesSource(code.GetData(), static_cast<UINT>(code.GetSize()),
                                           reinterpret_cast<LPCSTR>(source.GetData()),
                                           static_cast<UINT>(source.GetSize()), kEngineMacros)
               ? 1
               : 0;
}

int WriteCompiledEffect(const String& path, const CMemoryStream& code)
{
    CDiskFile file;
    const unsigned size = static_cast<unsigned>(code.GetSize());
    // The chain stops at the first failure, and a failed Close counts as a failed write.
    const bool written =
        file.Open(path, CDiskFile::kWrite) && file.Write(code.GetData(), size) && file.Close();
    if (!written)
    {
        // A torn copy would pass for an up-to-date one.
        file.Close();
        // The file is closed before this because Windows does not normally delete one that is
        // still open.
        std::remove(ResolveDiskPath(path.c_str()).c_str());
    }
    if (!written)
        DebugLogAt(kFunction, kEffectLogSource, __LINE__, "Cannot write the compiled effect %s",
                   path.c_str());
    return written ? 1 : 0;
}
