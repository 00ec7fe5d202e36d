/*
 * Checks a file's bytes against its manifest row by running them through the reader for the row's
 * kind. CheckKind refuses empty files, then picks one checker by the kind's name; the checkers
 * return an empty string for a pass and the reason for a failure. What a row demands comes from
 * its Needs words, which the small helpers at the top search, so a demand that is not written is
 * not tested. Checkers that open decoder or audio objects release them before returning, and no
 * state outlives a call.
 */
#include "tools/manifest/ManifestKinds.h"

#include "audioengine/AudDataSource.h"
#include "audioengine/AudFormat.h"
#include "audioengine/AudMemory.h"
#include "audioengine/AudOggReader.h"
#include "audioengine/AudSampleSource.h"
#include "coreengine/Graphics/Font/BitmapFont.h"
#include "coreengine/Graphics/Font/FontLoader.h"
#include "coreengine/Graphics/Render/RenderGeometryFile.h"
#include "coreengine/XML/XMLParser.h"
#include "platform/d3dx9/TextureCodec/DdsReader.h"
#include "platform/d3dx9/TextureCodec/ImageFileCodec.h"
#include "powder/Clips/ClipFormat.h"
#include "tools/texgen/TextureRecipe.h"
#include "videocodec/VidDecoder.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace manifest
{
namespace
{

// The value of a "key=value" or "key>=value" need, or empty.
std::string NeedValue(const TManifestRow& row, std::string_view key)
{
    // The need must be longer than the key, so "pages=" with nothing behind it counts as absent.
    // With several matches the first one wins.
    for (const std::string& need : row.Needs)
        if (need.size() > key.size() && need.compare(0, key.size(), key) == 0)
            return need.substr(key.size());
    return {};
}

bool HasNeed(const TManifestRow& row, std::string_view word)
{
    for (const std::string& need : row.Needs)
        if (need == word)
            return true;
    return false;
}

// The first "WxH" need; false when there is none.
bool NeedSize(const TManifestRow& row, unsigned& width, unsigned& height)
{
    for (const std::string& need : row.Needs)
    {
        // The extra %c catches trailing text: "64x32" converts two fields and matches, "64x32a"
        // converts three and does not. A word such as "12abc" still writes width before it fails,
        // so the outputs mean something only when true is returned.
        char rest = 0;
        if (std::sscanf(need.c_str(), "%ux%u%c", &width, &height, &rest) == 2)
            return true;
    }
    return false;
}

std::string SizeMismatch(const TManifestRow& row, unsigned width, unsigned height)
{
    unsigned wantWidth = 0;
    unsigned wantHeight = 0;
    // A row without a size accepts whatever size the file has.
    if (NeedSize(row, wantWidth, wantHeight) && (wantWidth != width || wantHeight != height))
        return "is " + std::to_string(width) + "x" + std::to_string(height) + ", not " +
               std::to_string(wantWidth) + "x" + std::to_string(wantHeight);
    return {};
}

std::string CheckDds(const TManifestRow& row, std::span<const std::uint8_t> bytes)
{
    D3DXIMAGE_INFO info{};
    const d3dxtex::CodecStatus status = d3dxtex::ReadDdsInfo(bytes, info);
    if (!status.Ok())
        return "DDS refused: " + status.message;
    if (std::string size = SizeMismatch(row, info.Width, info.Height); !size.empty())
        return size;
    // Needs that are not format names are passed over. Each one that is must equal the file's
    // format, so a row naming two different formats cannot pass.
    for (const std::string& need : row.Needs)
    {
        D3DFORMAT format = D3DFMT_UNKNOWN;
        if (texgen::ParseTextureFormat(need, format) && format != info.Format)
            return "format is not " + need;
    }
    return {};
}

std::string CheckJpeg(const TManifestRow& row, std::span<const std::uint8_t> bytes)
{
    D3DXIMAGE_INFO info{};
    const d3dxtex::CodecStatus status = d3dxtex::GetImageInfoFromFileInMemory(bytes, info);
    if (!status.Ok())
        return "picture refused: " + status.message;
    // The reader reports which picture type it found, so a readable picture of another type is
    // refused here despite its row.
    if (info.ImageFileFormat != D3DXIFF_JPG)
        return "not a JPEG picture";
    return SizeMismatch(row, info.Width, info.Height);
}

// Loads by package name and not from the bytes CheckKind was given, so the result depends on what
// the font loader finds under that name.
std::string CheckFont(const TManifestRow& row, const std::string& name)
{
    TBitmapFont font;
    if (!LoadBitmapFontFile(String(name.c_str()), &font))
        return "font refused (see the log)";
    // The page count is compared as text, so the need must be written without leading zeros:
    // "pages=02" does not match two pages.
    const std::string pages = NeedValue(row, "pages=");
    if (!pages.empty() && std::to_string(font.pages.size()) != pages)
        return "has " + std::to_string(font.pages.size()) + " pages, not " + pages;
    return {};
}

std::string CheckOgg(const TManifestRow& row, std::span<const std::uint8_t> bytes)
{
    float low = 0.0f;
    float high = 0.0f;
    bool ranged = false;
    // Once a range is read the || skips further scans, so the first range holds. "1.5-3s" sets low
    // to 1.5 and high to 3; both limits are themselves accepted.
    for (const std::string& need : row.Needs)
        ranged = ranged || std::sscanf(need.c_str(), "%f-%fs", &low, &high) == 2;
    // Each object is built on the one before, and a null stops the chain, so a failure at any step
    // shows up as samples being null.
    AudMemory* memory = AudMemoryCreate(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    AudDataSource* source = memory ? AudDataSourceCreateMemory(memory) : nullptr;
    AudSampleSource* samples = source ? AudSampleSourceCreateOgg(source) : nullptr;
    std::string problem;
    if (!samples)
        problem = "Ogg stream refused";
    else
    {
        // Starts at -1, so if Tell writes nothing the stream is reported as having no length.
        std::int32_t total = -1;
        AudSampleSourceTell(samples, &total);
        const float seconds = total > 0 ? AudFormatFramesToSeconds(&samples->format, total) : 0.0f;
        if (total <= 0)
            problem = "Ogg stream has no length";
        else if (ranged && (seconds < low || seconds > high))
            problem = "lasts " + std::to_string(seconds) + " s, outside " + std::to_string(low) + "-" +
                      std::to_string(high) + " s";
        AudSampleSourceRelease(samples);
    }
    // Released in the reverse order of creation. The null tests cover a chain that stopped
    // half-way.
    if (source)
        AudDataSourceRelease(source);
    if (memory)
        AudMemoryRelease(memory);
    return problem;
}

std::string CheckClipVideo(const TManifestRow& row, std::span<const std::uint8_t> bytes)
{
    TVidDecoder* decoder = VidOpen(bytes.data(), kVidMemorySource | kVidPrivateBuffers,
                                   static_cast<std::uint32_t>(bytes.size()));
    if (!decoder)
        return "clip refused by the decoder";
    TVidStreamInfo info{};
    std::string problem;
    VidGetInfo(decoder, &info);
    const std::string frames = NeedValue(row, "frames>=");
    // The first failing test gives the reason. Tests on the stream info come before the decoding,
    // and the first frame is decoded before the seek to the last, whose index is nFrameCount - 1;
    // a one-frame clip needs no seek. The branches set problem and do not return, so VidClose
    // below is always reached.
    if (std::string size = SizeMismatch(row, info.nWidth, info.nHeight); !size.empty())
        problem = size;
    else if (!frames.empty() && info.nFrameCount < std::stoul(frames))
        problem = "has " + std::to_string(info.nFrameCount) + " frames, fewer than " + frames;
    else if (HasNeed(row, "alpha") && !info.bAlpha)
        problem = "has no alpha plane";
    else if (HasNeed(row, "opaque") && info.bAlpha)
        problem = "has an alpha plane";
    else if (HasNeed(row, "audio") && info.nAudioBits == 0)
        problem = "has no sound";
    else if (!VidDecodeFrame(decoder))
        problem = "first frame does not decode";
    else if (info.nFrameCount > 1 && (!VidSeek(decoder, info.nFrameCount - 1, 0) || !VidDecodeFrame(decoder)))
        problem = "last frame does not decode";
    VidClose(decoder);
    return problem;
}

// Notes the first element's name and whether the parser reported an error.
class CRootElement : public ISAXCallback
{
public:
    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute*, int) override
    {
        // An empty m_Root means no element has been seen yet, so later elements leave the name
        // alone. Characters beyond ASCII become '?', which keeps the name one char per character.
        if (m_Root.empty())
            for (int i = 0; i < nameLength; ++i)
                m_Root.push_back(name[i] < 128 ? static_cast<char>(name[i]) : '?');
        return 0;
    }
    // A later error replaces an earlier one, and a null message still leaves a non-empty text.
    void OnError(HRESULT, const char* message) override { m_Error = message ? message : "error"; }

    std::string m_Root;
    std::string m_Error;
};

std::string CheckXml(const TManifestRow& row, std::span<const std::uint8_t> bytes)
{
    CRootElement root;
    CXMLParser parser;
    parser.SetCallback(&root);
    if (parser.ParseBuffer(bytes.data(), bytes.size()) != S_OK)
        return "XML refused: " + root.m_Error;
    const std::string wanted = NeedValue(row, "root=");
    // SamePackageName serves here as a comparison that ignores case. Without a root= need, any
    // first element passes.
    if (!wanted.empty() && !SamePackageName(wanted, root.m_Root))
        return "root element is <" + root.m_Root + ">, not <" + wanted + ">";
    return {};
}

std::string CheckGeometry(std::span<const std::uint8_t> bytes)
{
    TRenderGeometryFile file;
    const char* reason = nullptr;
    // The reason starts as null and is tested before use, because building a std::string from a
    // null pointer is undefined.
    if (!ParseRenderGeometryFile(bytes.data(), bytes.size(), &file, &reason))
        return std::string("geometry refused: ") + (reason ? reason : "");
    return {};
}

std::string CheckClipFile(std::span<const std::uint8_t> bytes)
{
    // The length is tested before the first four bytes are copied. memcpy is used because the byte
    // buffer need not be aligned for a 32-bit read.
    if (bytes.size() < kClipHeaderSize)
        return "shorter than a clip header";
    std::uint32_t format = 0;
    std::memcpy(&format, bytes.data(), sizeof format);
    return format == kClipFormatWord ? std::string() : "not a clip of the current format";
}

} // namespace

bool IsKnownKind(const std::string& kind)
{
    // These names must stay in step with the branches of CheckKind: a kind added there but not
    // here would be checked yet reported as unknown.
    for (const char* known : {"dds", "jpg", "fnt", "ogg", "zvd", "xml", "fx", "txt", "cmf", "clip", "bin"})
        if (kind == known)
            return true;
    return false;
}

std::string CheckKind(const TManifestRow& row, const std::string& name, std::span<const std::uint8_t> bytes)
{
    // Holds for every kind, and comes first so that no reader is handed an empty buffer.
    if (bytes.empty())
        return "empty file";
    if (row.sKind == "dds")
        return CheckDds(row, bytes);
    if (row.sKind == "jpg")
        return CheckJpeg(row, bytes);
    if (row.sKind == "fnt")
        return CheckFont(row, name);
    if (row.sKind == "ogg")
        return CheckOgg(row, bytes);
    if (row.sKind == "zvd")
        return CheckClipVideo(row, bytes);
    if (row.sKind == "xml")
        return CheckXml(row, bytes);
    if (row.sKind == "cmf")
        return CheckGeometry(bytes);
    if (row.sKind == "clip")
        return CheckClipFile(bytes);
    // For these kinds, not being empty is the whole check.
    if (row.sKind == "fx" || row.sKind == "txt" || row.sKind == "bin")
        return {};
    return "unknown kind " + row.sKind;
}

} // namespace manifest
