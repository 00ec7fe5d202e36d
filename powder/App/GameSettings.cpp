/*
 * Reads, bounds and writes the player's options as a small XML document. StartUp sets defaults,
 * reads the file over them and clamps the result, in that order. Parse runs the XML parser on a
 * copy of the settings, with OnElementBegin filling that copy, and takes it over only when the
 * whole document parsed. Save writes the element and attribute names that OnElementBegin looks
 * for, so a new option has to be added to both, and to ClampValues and Equals where it has a range
 * or counts as a change.
 */
#include "powder/App/GameSettings.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/DiskFile.h"
#include "coreengine/FileIO/ReplacingFile.h"
#include "coreengine/XML/XMLParser.h"
#include "coreengine/XML/XMLWriter.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

CGameSettings gGameSettings;

namespace
{

// A settings file is a few hundred bytes; anything far larger is not one.
constexpr std::uint32_t kMaxFileSize = 64 * 1024;
constexpr std::uint32_t kMaxVolume = 10;
constexpr std::uint32_t kMaxDetail = 2;
constexpr float kMinMouseSpeed = 0.1f;
constexpr float kMaxMouseSpeed = 10.0f;
constexpr std::uint32_t kMinWidth = 640;
constexpr std::uint32_t kMinHeight = 400;

// A negative number wraps to a huge one in the cast: a volume of -1 becomes 4294967295, which
// ClampValues then brings down to 10.
std::uint32_t ReadUnsigned(const TXMLAttribute* attributes, int count, const char* name, int def)
{
    const TXMLAttribute* attribute = FindXMLAttribute(name, attributes, count);
    const int value = attribute ? attribute->GetInt(def) : def;
    return static_cast<std::uint32_t>(value);
}

std::uint32_t Flag(std::uint32_t value)
{
    return value != 0 ? 1u : 0u;
}

// The exists flag lets ReadFile tell a missing file from an unreadable one. The size is checked
// before the buffer grows, a short read fails, and an empty file succeeds with no bytes, leaving
// the verdict to the parser.
bool ReadWholeFile(const char* path, std::vector<char>& bytes, bool& exists)
{
    CDiskFile file;
    exists = file.Open(path, CDiskFile::kRead) != 0;
    std::uint32_t size = 0;
    if (!exists || !file.GetSize(&size) || size > kMaxFileSize)
        return false;
    bytes.resize(size);
    unsigned read = 0;
    return size == 0 || (file.Read(bytes.data(), size, &read) && read == size);
}

} // namespace

void CGameSettings::DesktopResolution(std::uint32_t width, std::uint32_t height, std::uint32_t& resX,
                                      std::uint32_t& resY)
{
    if (width <= 1440 || height == 0)
    {
        resX = width;
        resY = height;
        return;
    }
    // The shape as a whole number, width per 100 of height, rounded down: 1920 x 1200 gives 160
    // and 1440 x 900; 1600 x 1200 gives 133 and 1280 x 960; 2560 x 1440 gives 177 and falls
    // through to 1366 x 768.
    const std::uint32_t ratio = width * 100 / height;
    if (ratio == 160)
        resX = 1440, resY = 900;
    else if (ratio <= 133)
        resX = 1280, resY = 960;
    else if (width == 1920 && height == 1080)
        resX = 1280, resY = 720;
    else
        resX = 1366, resY = 768;
}

void CGameSettings::StartUp(std::uint32_t desktopWidth, std::uint32_t desktopHeight, const String& saveFolder)
{
    *this = CGameSettings{};
    // The first run is full screen with vertical sync, unlike the plain member defaults; a file
    // that is read can override both.
    FullScreen = 1;
    VSYNC = 1;
    // An unknown desktop (no display) keeps the plain size.
    if (desktopWidth != 0 && desktopHeight != 0)
        DesktopResolution(desktopWidth, desktopHeight, ResX, ResY);
    // Set after the reset above, which empties the path, and before ReadFile, which opens it.
    SettingsPath = saveFolder + kFileName;
    if (ReadFile() == ReadResult::Damaged)
    {
        const String kept = SettingsPath + kDamagedSuffix;
        DEBUG_LOG_AT("*** '%s' is damaged: the defaults stay, the file is kept as '%s'", SettingsPath.c_str(),
                     kept.c_str());
        std::rename(SettingsPath.c_str(), kept.c_str());
    }
    Clamp(desktopWidth, desktopHeight);
}

CGameSettings::ReadResult CGameSettings::ReadFile()
{
    std::vector<char> bytes;
    bool exists = false;
    if (!ReadWholeFile(SettingsPath.c_str(), bytes, exists))
        return exists ? ReadResult::Damaged : ReadResult::Missing;
    return Parse(bytes.data(), bytes.size()) ? ReadResult::Read : ReadResult::Damaged;
}

bool CGameSettings::Parse(const void* data, std::size_t size)
{
    // Parsed into a copy, so a file that breaks off half way changes nothing.
    CGameSettings read = *this;
    CXMLParser parser;
    // The copy starts from the present values, so an element absent from the file leaves its
    // options alone, and the path survives the assignment back.
    parser.SetCallback(&read);
    if (FAILED(parser.ParseBuffer(data, size)))
        return false;
    *this = read;
    ClampValues();
    return true;
}

// A damaged file stays where it is here; only StartUp renames it.
bool CGameSettings::Reload()
{
    return ReadFile() == ReadResult::Read;
}

void CGameSettings::Clamp(std::uint32_t desktopWidth, std::uint32_t desktopHeight)
{
    if (desktopWidth != 0 && desktopHeight != 0)
    {
        // On a desktop narrower than 1024, a wider saved size first drops to 800 x 600 and is then
        // trimmed: on 900 x 500, a saved 1280 x 720 ends as 800 x 500.
        if (desktopWidth < 1024 && ResX > desktopWidth)
            ResX = 800, ResY = 600;
        ResX = std::min(ResX, desktopWidth);
        ResY = std::min(ResY, desktopHeight);
    }
    // Applied last, so the minimum wins over a smaller desktop: 600 x 300 still gives 640 x 400.
    ResX = std::max(ResX, kMinWidth);
    ResY = std::max(ResY, kMinHeight);
    ClampValues();
}

// Leaves the resolution alone, since its bounds depend on the desktop size, which only Clamp is
// given.
void CGameSettings::ClampValues()
{
    FullScreen = Flag(FullScreen);
    VSYNC = Flag(VSYNC);
    ColorBlind = Flag(ColorBlind);
    Vibration = Flag(Vibration);
    SFXVolume = std::min(SFXVolume, kMaxVolume);
    MusicVolume = std::min(MusicVolume, kMaxVolume);
    Detail = std::min(Detail, kMaxDetail);
    MouseSpeed = std::clamp(MouseSpeed, kMinMouseSpeed, kMaxMouseSpeed);
    LastLBID = std::max(LastLBID, -1);
}

// Elements are matched by name alone, whatever their nesting, and unknown ones are skipped. An
// attribute missing from a matched element takes the default written here, not the present value:
// a Sound element without MusicVolume gives 10, while a file without a Sound element keeps the
// volume as it was.
int CGameSettings::OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                                  int count)
{
    if (MatchXMLName("Graphics", name, nameLength))
    {
        ResX = ReadUnsigned(attributes, count, "ResX", 1280);
        ResY = ReadUnsigned(attributes, count, "ResY", 720);
        FullScreen = ReadUnsigned(attributes, count, "FullScreen", 0);
        Refresh = ReadUnsigned(attributes, count, "Refresh", 60);
        VSYNC = ReadUnsigned(attributes, count, "VSYNC", 0);
        Detail = ReadUnsigned(attributes, count, "Detail", 2);
    }
    else if (MatchXMLName("Sound", name, nameLength))
    {
        SFXVolume = ReadUnsigned(attributes, count, "SFXVolume", 10);
        MusicVolume = ReadUnsigned(attributes, count, "MusicVolume", 10);
    }
    else if (MatchXMLName("Game", name, nameLength))
    {
        ColorBlind = ReadUnsigned(attributes, count, "ColorBlind", 0);
        Vibration = ReadUnsigned(attributes, count, "Vibration", 1);
        const TXMLAttribute* speed = FindXMLAttribute("MouseSpeed", attributes, count);
        MouseSpeed = speed ? speed->GetFloat(1.0f) : 1.0f;
        const TXMLAttribute* board = FindXMLAttribute("LastLBID", attributes, count);
        LastLBID = board ? board->GetInt(-1) : -1;
    }
    return 0;
}

bool CGameSettings::Save() const
{
    auto number = [](long long value) { return std::to_string(value); };
    char speed[32];
    // Two decimals are kept, so 1.234 is saved as 1.23 and Equals, which compares exactly, tells
    // the two apart.
    std::snprintf(speed, sizeof speed, "%.2f", static_cast<double>(MouseSpeed));
    CXMLWriter writer;
    writer.OpenInMemory();
    writer.StartElement("Settings");
    writer.StartElement("Graphics");
    writer.AddAttribute("ResX", number(ResX).c_str());
    writer.AddAttribute("ResY", number(ResY).c_str());
    writer.AddAttribute("FullScreen", number(FullScreen).c_str());
    writer.AddAttribute("Refresh", number(Refresh).c_str());
    writer.AddAttribute("VSYNC", number(VSYNC).c_str());
    writer.AddAttribute("Detail", number(Detail).c_str());
    writer.EndElement();
    writer.StartElement("Sound");
    writer.AddAttribute("SFXVolume", number(SFXVolume).c_str());
    writer.AddAttribute("MusicVolume", number(MusicVolume).c_str());
    writer.EndElement();
    writer.StartElement("Game");
    writer.AddAttribute("ColorBlind", number(ColorBlind).c_str());
    writer.AddAttribute("Vibration", number(Vibration).c_str());
    writer.AddAttribute("MouseSpeed", speed);
    writer.AddAttribute("LastLBID", number(LastLBID).c_str());
    const bool written = writer.Close() != 0;
    const char* data = nullptr;
    std::size_t size = 0;
    writer.GetBuffer(&data, &size);
    // The document is complete in memory before the file is touched. An empty path, as before
    // StartUp, counts as a failed save.
    if (written && !SettingsPath.IsEmpty() && ReplaceFileContents(SettingsPath.c_str(), data, size))
        return true;
    DEBUG_LOG_AT("*** Saving '%s' failed: the previous settings stay", SettingsPath.c_str());
    return false;
}

bool CGameSettings::Equals(const CGameSettings& other) const
{
    return ResX == other.ResX && ResY == other.ResY && FullScreen == other.FullScreen &&
           Refresh == other.Refresh && SFXVolume == other.SFXVolume && MusicVolume == other.MusicVolume &&
           ColorBlind == other.ColorBlind && Vibration == other.Vibration && MouseSpeed == other.MouseSpeed &&
           VSYNC == other.VSYNC && Detail == other.Detail;
}
