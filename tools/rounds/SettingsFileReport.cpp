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
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool ReadBytes(const std::string& path, std::string& bytes, std::string& error)
{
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
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", nDecimals, f);
    return text;
}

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
            pScreen->m_fContentScale = std::numeric_limits<float>::quiet_NaN();
            m_Screens.Add(pScreen);
        }
    }
    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                       int count) override
    {
        if (!m_bRootSeen)
        {
            m_bRootSeen = true;
            m_bSettingsRoot = MatchXMLName("LEDScreenInfo", name, nameLength);
        }
        return CBackScreens::OnElementBegin(name, nameLength, attributes, count);
    }
    void OnError(HRESULT, const char* message) override
    {
        if (m_Error.empty())
        {
            m_nErrorLine = GetLine();
            m_Error = message ? message : "the XML is damaged";
        }
    }

    bool m_bRootSeen = false;
    bool m_bSettingsRoot = false;
    int m_nErrorLine = 0;
    std::string m_Error;
};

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
    void OnError(HRESULT, const char* pszMessage) override
    {
        if (m_Error.empty())
        {
            m_nErrorLine = GetLine();
            m_Error = pszMessage ? pszMessage : "the XML is damaged";
        }
    }

    bool m_bColorsSeen = false;
    int m_nErrorLine = 0;
    std::string m_Error;
};
} // namespace

EEditorFileKind KindOfEditorFile(const std::string& path)
{
    const std::string name = LowerCase(std::filesystem::path(path).filename().string());
    const std::string led = "led.xml";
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
    if (!screens.m_Error.empty() || hr != S_OK)
    {
        error = Problem(path, screens.m_nErrorLine,
                        screens.m_Error.empty() ? "the XML could not be read" : screens.m_Error);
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
    if (!colors.ReadBuffer(bytes.data(), bytes.size(), path.c_str()) || !colors.m_Error.empty())
    {
        error = Problem(path, colors.m_nErrorLine,
                        colors.m_Error.empty() ? "the XML could not be read" : colors.m_Error);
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
        const std::uint32_t c = colors.Values().palette[k];
        line += " " + std::to_string(k) + " (" + std::to_string((c >> 16) & 0xFF) + " " +
                std::to_string((c >> 8) & 0xFF) + " " + std::to_string(c & 0xFF) + ")";
    }
    return true;
}
