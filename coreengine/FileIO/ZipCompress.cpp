/*
 * Packs and unpacks whole memory streams with single zlib calls. Both directions give zlib the
 * capacity of the destination, get back the number of bytes written and cut the stream to that
 * size.
 */
#include "coreengine/FileIO/ZipCompress.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Templates/MemoryStream.h"

#include <zlib.h>

namespace
{
constexpr char kSourceFile[] = "FileIO\\ZipFile";
}

int ZipCompress(CMemoryStream& dst, const CMemoryStream& src)
{
    if (src.GetData() == nullptr || src.GetSize() == 0)
        return 0;
    // compressBound is zlib's worst case, so data that does not shrink still fits.
    if (dst.SetSize(compressBound(src.GetSize())) == 0)
        return 0;
    uLongf packed = dst.GetSize();
    if (compress2(dst.GetData(), &packed, src.GetData(), src.GetSize(), 9) != Z_OK)
    {
        dst.Free();
        return 0;
    }
    // The packed bytes are already in place, so this relies on SetSize keeping the start of the
    // data.
    if (dst.SetSize(packed) == 0)
        return 0;
    DebugLogAt("ZipCompress", kSourceFile, __LINE__, "%d bytes compressed to %d bytes",
               static_cast<int>(src.GetSize()), static_cast<int>(packed));
    return 1;
}

int ZipUncompress(CMemoryStream& dst, const CMemoryStream& src)
{
    if (src.GetData() == nullptr || src.GetSize() == 0 || dst.GetData() == nullptr || dst.GetSize() == 0)
        return 0;
    uLongf unpacked = dst.GetSize();
    // On failure the stream keeps its size and may hold partly inflated data.
    if (uncompress(dst.GetData(), &unpacked, src.GetData(), src.GetSize()) != Z_OK)
        return 0;
    if (dst.SetSize(unpacked) == 0)
        return 0;
    DebugLogAt("ZipUncompress", kSourceFile, __LINE__, "%d bytes uncompressed to %d bytes",
               static_cast<int>(src.GetSize()), static_cast<int>(unpacked));
    return 1;
}
