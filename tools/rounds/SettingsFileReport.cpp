/*
 * Turns an event's LED settings or player colours file into one line of text, or into an error
 * that names the file and, once it could be opened, the line. KindOfEditorFile tells the kinds
 * apart by name alone, without opening the file. Each describing function loads the bytes and runs
 * them through a reader derived from the game's own, which adds only notes: the first fault and
 * whether the expected element appeared. Faults are checked before that element, so a damaged file
 * is reported as damaged. The report line is written only after both checks pass.
 */
#include "tools/rounds/SettingsFileReport.h"

#include "coreengine/XML/XMLParser.h"
#include "powder/Effects/BackScreens.h"
#include "powder/Effects/LEDScreen.h"
#include "powder/Scene/SceneXMLElements.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace
{
// More screens than any event has: the report names those the file gave values to.
constexpr int kScreensLooked = 32;

std::string LowerCase(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool ReadBytes(const std::string& path, std::string& bytes, std::string& error)
{
    // Binary mode keeps line ends as they are, so the parser sees the exact bytes of the file.
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = path + ": no such file";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::string Problem(const std::string& path, int nLine, const std::string& reason)
{
    return path + " line " + std::to_string(nLine) + ": " + reason;
}

std::string Fixed(double f, int nDecimals)
{
    // A float's largest value has 39 digits before the point, so with the one or two decimals used
    // here it fits the buffer. Fixed(4, 2) gives "4.00".
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", nDecimals, f);
    return text;
}

// The first XML fault of a read and its line.
struct TFirstFault
{
    int nLine = 0;
    std::string message;

    // Later calls change nothing, because faults that follow the first are often only its
    // consequences. A non-empty message is what marks a fault as noted.
    void Note(int nAtLine, const char* pszMessage)
    {
        if (!message.empty())
            return;
        nLine = nAtLine;
        // A null or empty message gets a text of its own; without it the fault would look like no
        // fault to the callers, which test message.empty().
        message = pszMessage && *pszMessage ? pszMessage : "the XML is damaged";
    }
};

// The game's LED settings reader over screens that start unset, noting the first XML fault and
// whether the root is the settings element.
class CReportedBackScreens final : public CBackScreens
{
public:
    CReportedBackScreens()
    {
        for (int i = 0; i < kScreensLooked; ++i)
        {
            auto* pScreen = new CLEDScreen();
            // NaN marks a screen the file gave no scale, and DescribeLEDSettingsFile leaves out
            // those still NaN. Zero would not do, as a file could hold it.
            pScreen->m_fContentScale = std::numeric_limits<float>::quiet_NaN();
            m_Screens.Add(pScreen);
        }
    }
    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                       int count) override
    {
        // The first element to begin is the root, so the name is compared just once; a
        // LEDScreenInfo nested deeper does not count.
        if (!m_bRootSeen)
        {
            m_bRootSeen = true;
            m_bSettingsRoot = MatchXMLName("LEDScreenInfo", name, nameLength);
        }
        return CBackScreens::OnElementBegin(name, nameLength, attributes, count);
    }
    void OnError(HRESULT, const char* message) override { m_Fault.Note(GetLine(), message); }

    bool m_bRootSeen = false;
    bool m_bSettingsRoot = false;
    TFirstFault m_Fault;
};

// The game's scene reader started from default values, which also remembers whether a Colors
// element came by at any depth, not only as the root.
class CReportedColors final : public CSceneXMLReader
{
public:
    CReportedColors() : CSceneXMLReader(TSceneXMLValues()) {}
    int OnElementBegin(const char16_t* pName, int nNameLength, const TXMLAttribute* pAttributes,
                       int nCount) override
    {
        m_bColorsSeen = m_bColorsSeen || MatchXMLName("Colors", pName, nNameLength);
        return CSceneXMLReader::OnElementBegin(pName, nNameLength, pAttributes, nCount);
    }
    void OnError(HRESULT, const char* pszMessage) override { m_Fault.Note(GetLine(), pszMessage); }

    bool m_bColorsSeen = false;
    TFirstFault m_Fault;
};
} // namespace

// An LED file may carry any prefix, while the two colour names must match in full. Whatever else
// comes in is taken for a round or bank.
EEditorFileKind KindOfEditorFile(const std::string& path)
{
    const std::string name = LowerCase(std::filesystem::path(path).filename().string());
    const std::string led = "led.xml";
    // The size test comes first because the subtraction is unsigned and would wrap for a short
    // name. "MyLED.XML" becomes "myled.xml", nine characters, and is compared from position 2.
    if (name.size() >= led.size() && name.compare(name.size() - led.size(), led.size(), led) == 0)
        return EEditorFileKind::kLEDSettings;
    if (name == "colors.xml" || name == "colors_forcolorblind.xml")
        return EEditorFileKind::kColors;
    return EEditorFileKind::kRoundOrBank;
}

bool DescribeLEDSettingsFile(const std::string& path, std::string& line, std::string& error)
{
    std::string bytes;
    if (!ReadBytes(path, bytes, error))
        return false;
    CReportedBackScreens screens;
    CXMLParser parser;
    parser.SetCallback(&screens);
    const HRESULT hr = parser.ParseBuffer(bytes.data(), bytes.size());
    // A fault already noted by OnError stays; this text serves only a read that failed without
    // reporting one.
    if (hr != S_OK)
        screens.m_Fault.Note(screens.GetLine(), "the XML could not be read");
    if (!screens.m_Fault.message.empty())
    {
        error = Problem(path, screens.m_Fault.nLine, screens.m_Fault.message);
        return false;
    }
    if (!screens.m_bSettingsRoot)
    {
        error = Problem(path, 1, "the root element is not LEDScreenInfo");
        return false;
    }
    std::string scales;
    int nScreens = 0;
    for (const CLEDScreen* pScreen : screens.Screens())
    {
        // Still NaN, so the file set no scale for this screen and it is not counted.
        if (std::isnan(pScreen->m_fContentScale))
            continue;
        ++nScreens;
        scales += " " + Fixed(pScreen->m_fContentScale, 2);
    }
    line = std::filesystem::path(path).filename().string() + ": LED size " + Fixed(screens.m_fLEDSize, 2) +
           ", speed " + Fixed(screens.m_fBaseSpeed, 2) + ", glow only " +
           std::to_string(screens.m_bGlowOnly) + ", centre (" + Fixed(screens.m_fCenterX, 1) + ", " +
           Fixed(screens.m_fCenterY, 1) + ", " + Fixed(screens.m_fCenterZ, 1) + "), " +
           std::to_string(nScreens) + " screens (content scales" + scales + ")";
    return true;
}

bool DescribeColorsFile(const std::string& path, std::string& line, std::string& error)
{
    std::string bytes;
    if (!ReadBytes(path, bytes, error))
        return false;
    CReportedColors colors;
    // As for the LED file, the general text is kept only if the reader noted no fault of its own.
    if (!colors.ReadBuffer(bytes.data(), bytes.size(), path.c_str()))
        colors.m_Fault.Note(colors.GetLine(), "the XML could not be read");
    if (!colors.m_Fault.message.empty())
    {
        error = Problem(path, colors.m_Fault.nLine, colors.m_Fault.message);
        return false;
    }
    if (!colors.m_bColorsSeen)
    {
        error = Problem(path, 1, "no Colors element");
        return false;
    }
    line = std::filesystem::path(path).filename().string() + ":";
    for (int k = 0; k < kSceneXMLPaletteEntries; ++k)
    {
        // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; higher bits are dropped.
        // 0xC81E1E prints as "200 30 30".
        const std::uint32_t c = colors.Values().palette[k];
        line += " " + std::to_string(k) + " (" + std::to_string((c >> 16) & 0xFF) + " " +
                std::to_string((c >> 8) & 0xFF) + " " + std::to_string(c & 0xFF) + ")";
    }
    return true;
}
