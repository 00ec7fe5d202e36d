// "LED.XML" of an event's folder: the LED screens' placement, LED size, content speed and glow flag,
// and per screen its content scale and its three tones for every round.
#include "coreengine/XML/XMLParser.h"
#include "coreengine/XML/XMLWriter.h"
#include "powder/App/GameManager.h"
#include "powder/EditorFiles/EditorFileWrite.h"
#include "powder/Effects/BackScreens.h"
#include "powder/Effects/LEDScreen.h"
#include "powder/Scene/GameScene.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace
{
constexpr char kSettingsFile[] = "LED.XML";
constexpr const char* kToneLetters[3] = {"H", "L", "S"};

int RoundCount()
{
    return gGlobalPointerToScene ? gGlobalPointerToScene->m_Rounds.GetSize() : 0;
}

// A present, non-empty attribute holding a finite number replaces the value; anything else keeps it.
void ReadFloat(const TXMLAttribute* attributes, int count, const char* pszName, float& fValue)
{
    const TXMLAttribute* pAttribute = FindXMLAttribute(pszName, attributes, count);
    if (!pAttribute || pAttribute->m_nValueLength == 0)
        return;
    const float f = pAttribute->GetFloat(fValue);
    if (std::isfinite(f) && std::fabs(f) < FLT_MAX)
        fValue = f;
}

String FormatFloat(float f)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(f));
    return String(text);
}

String FormatInt(int n)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d", n);
    return String(text);
}

String ToneName(int nTone, int nRound, int nChannel)
{
    char text[32];
    std::snprintf(text, sizeof text, "R%d_%s%d", nRound, kToneLetters[nChannel], nTone);
    return String(text);
}
} // namespace

int CBackScreens::OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                                 int count)
{
    if (MatchXMLName("General", name, nameLength))
    {
        ReadFloat(attributes, count, "CenterX", m_fCenterX);
        ReadFloat(attributes, count, "CenterY", m_fCenterY);
        ReadFloat(attributes, count, "CenterZ", m_fCenterZ);
        ReadFloat(attributes, count, "LEDSize", m_fLEDSize);
        ReadFloat(attributes, count, "BaseSpeed", m_fBaseSpeed);
        const TXMLAttribute* pGlowOnly = FindXMLAttribute("GlowOnly", attributes, count);
        m_bGlowOnly = pGlowOnly ? pGlowOnly->GetInt(0) : 0;
        return 0;
    }
    if (!MatchXMLName("Screen", name, nameLength))
        return 0;
    const TXMLAttribute* pIndex = FindXMLAttribute("Index", attributes, count);
    if (!pIndex || pIndex->m_nValueLength == 0)
        return 0;
    // Compared as unsigned: a negative index names no screen.
    const auto nIndex = static_cast<unsigned>(pIndex->GetInt(-1));
    if (nIndex >= static_cast<unsigned>(m_Screens.GetSize()))
        return 0;
    CLEDScreen& screen = *m_Screens[static_cast<int>(nIndex)];
    screen.m_fContentScale = 1.0f;
    ReadFloat(attributes, count, "ContentScale", screen.m_fContentScale);
    const int nRounds = std::min(RoundCount(), screen.m_RoundTones.GetSize());
    for (int r = 0; r < nRounds; ++r)
    {
        for (int t = 0; t < SCREEN_TONE_COUNT; ++t)
        {
            for (int c = 0; c < 3; ++c)
                ReadFloat(attributes, count, ToneName(t, r, c).c_str(), screen.m_RoundTones[r].afTones[t][c]);
        }
    }
    return 0;
}

void CBackScreens::LoadSettings()
{
    const int nRounds = RoundCount();
    for (CLEDScreen* pScreen : m_Screens)
    {
        pScreen->m_RoundTones.Resize(nRounds);
        for (ScreenTone& tones : pScreen->m_RoundTones)
        {
            for (int t = 0; t < SCREEN_TONE_COUNT; ++t)
                for (int c = 0; c < 3; ++c)
                    tones.afTones[t][c] = pScreen->m_afTones[t][c];
        }
    }
    if (gGlobalGameManager)
    {
        CXMLParser parser;
        parser.SetCallback(this);
        // A missing or broken file keeps what it would have set.
        parser.ParseFile((gGlobalGameManager->m_strEventFolder + kSettingsFile).c_str());
    }
    SetLEDSize(m_fLEDSize);
}

int CBackScreens::SaveSettings()
{
    if (!gGlobalGameManager)
        return 0;
    const int nRounds = RoundCount();
    // Into the editors' overlay: the install is never written, and a failed write keeps the old copy.
    return SaveEditorXML(gGlobalGameManager->m_strEventFolder + kSettingsFile,
                         [&](CXMLWriter& writer)
                         {
                             writer.StartElement("LEDScreenInfo");
                             writer.StartElement("General");
                             writer.AddAttribute("CenterX", FormatFloat(m_fCenterX));
                             writer.AddAttribute("CenterY", FormatFloat(m_fCenterY));
                             writer.AddAttribute("CenterZ", FormatFloat(m_fCenterZ));
                             writer.AddAttribute("LEDSize", FormatFloat(m_fLEDSize));
                             writer.AddAttribute("BaseSpeed", FormatFloat(m_fBaseSpeed));
                             writer.AddAttribute("GlowOnly", FormatInt(m_bGlowOnly));
                             writer.EndElement();
                             for (int i = 0; i < m_Screens.GetSize(); ++i)
                             {
                                 const CLEDScreen& screen = *m_Screens[i];
                                 writer.StartElement("Screen");
                                 writer.AddAttribute("Index", FormatInt(i));
                                 writer.AddAttribute("ContentScale", FormatFloat(screen.m_fContentScale));
                                 for (int r = 0; r < nRounds; ++r)
                                 {
                                     // A round the list does not hold yet is written with the tones shown
                                     // now.
                                     for (int t = 0; t < SCREEN_TONE_COUNT; ++t)
                                     {
                                         for (int c = 0; c < 3; ++c)
                                         {
                                             const float f = r < screen.m_RoundTones.GetSize()
                                                                 ? screen.m_RoundTones[r].afTones[t][c]
                                                                 : screen.m_afTones[t][c];
                                             writer.AddAttribute(ToneName(t, r, c).c_str(), FormatFloat(f));
                                         }
                                     }
                                 }
                                 writer.EndElement();
                             }
                             writer.EndElement();
                         });
}
