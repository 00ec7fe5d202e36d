// "LED.XML" of an event's folder: the LED screens' placement, LED size, content speed and glow flag,
// and per screen its content scale and its three tones for every round.
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/FileExists.h"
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
#include <vector>

namespace
{
constexpr char kSettingsFile[] = "LED.XML";
constexpr const char* kToneLetters[3] = {"H", "L", "S"};

// Zero without a scene, which leaves LoadSettings with empty tone lists and OnElementBegin and
// SaveSettings with no tone attributes to handle.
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
    // 64 characters hold the longest float: -FLT_MAX takes a sign, 39 digits, a point and 6
    // decimals, 47 in all plus the terminator. Six decimals are kept, so 0.0000001 is saved as
    // 0.000000.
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

// The reader and the writer both build attribute names here, so the two cannot drift apart. Tone 1
// of round 0 in channel 2 becomes R0_S1. nChannel indexes kToneLetters and must be 0, 1 or 2.
String ToneName(int nTone, int nRound, int nChannel)
{
    char text[32];
    std::snprintf(text, sizeof text, "R%d_%s%d", nRound, kToneLetters[nChannel], nTone);
    return String(text);
}
// A round's tones as the screen shows them now.
void TakeCurrentTones(const CLEDScreen& screen, ScreenTone& tones)
{
    for (int t = 0; t < SCREEN_TONE_COUNT; ++t)
        for (int c = 0; c < 3; ++c)
            tones.afTones[t][c] = screen.m_afTones[t][c];
}

// What a settings file can change, as it stands before a read.
struct TSettingsSnapshot
{
    float fCenterX = 0.0f;
    float fCenterY = 0.0f;
    float fCenterZ = 0.0f;
    float fLEDSize = 0.0f;
    float fBaseSpeed = 0.0f;
    int bGlowOnly = 0;
    std::vector<float> contentScales;
    // Outer index is the screen's place in the list, inner index the round; a copy, so resizing a
    // screen's own list does not disturb it.
    std::vector<std::vector<ScreenTone>> roundTones;
};

TSettingsSnapshot TakeSnapshot(const CBackScreens& screens, const DynArray<CLEDScreen*>& list)
{
    TSettingsSnapshot snapshot{screens.m_fCenterX,
                               screens.m_fCenterY,
                               screens.m_fCenterZ,
                               screens.m_fLEDSize,
                               screens.m_fBaseSpeed,
                               screens.m_bGlowOnly,
                               {},
                               {}};
    for (const CLEDScreen* pScreen : list)
    {
        snapshot.contentScales.push_back(pScreen->m_fContentScale);
        snapshot.roundTones.emplace_back(pScreen->m_RoundTones.begin(), pScreen->m_RoundTones.end());
    }
    return snapshot;
}

// Rounds the old tone list did not hold start with the screen's current tones, as a missing file
// leaves them.
void RestoreSnapshot(const TSettingsSnapshot& snapshot, CBackScreens& screens, DynArray<CLEDScreen*>& list)
{
    screens.m_fCenterX = snapshot.fCenterX;
    screens.m_fCenterY = snapshot.fCenterY;
    screens.m_fCenterZ = snapshot.fCenterZ;
    screens.m_fLEDSize = snapshot.fLEDSize;
    screens.m_fBaseSpeed = snapshot.fBaseSpeed;
    screens.m_bGlowOnly = snapshot.bGlowOnly;
    // Screens and saved entries are paired by position, so the list must hold the same screens in
    // the same order as when the snapshot was taken.
    for (int i = 0; i < list.GetSize(); ++i)
    {
        CLEDScreen& screen = *list[i];
        screen.m_fContentScale = snapshot.contentScales[static_cast<std::size_t>(i)];
        const std::vector<ScreenTone>& tones = snapshot.roundTones[static_cast<std::size_t>(i)];
        for (int r = 0; r < screen.m_RoundTones.GetSize(); ++r)
        {
            // With 2 saved rounds and 4 now, rounds 0 and 1 get their saved tones and rounds 2 and
            // 3 the current ones. With 4 saved and 2 now, the last two saved are ignored.
            if (r < static_cast<int>(tones.size()))
            {
                screen.m_RoundTones[r] = tones[static_cast<std::size_t>(r)];
                continue;
            }
            TakeCurrentTones(screen, screen.m_RoundTones[r]);
        }
    }
}
} // namespace

// Called back by the parser that LoadSettings starts. Values go straight into the live members
// while the file is still being read, which is why LoadSettings needs its snapshot. Elements other
// than General and Screen are passed over.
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
        // Unlike the floats above, a missing GlowOnly does not keep the old flag but turns it off.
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
    // Set before the read, so a Screen element without a ContentScale gives 1 and not the old
    // scale. The tones below have no such reset: a missing one keeps what LoadSettings put there.
    screen.m_fContentScale = 1.0f;
    ReadFloat(attributes, count, "ContentScale", screen.m_fContentScale);
    // The smaller of the two counts keeps the loop inside the screen's tone list.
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
    // Taken before the tone lists are resized and refilled below; later it would save the refilled
    // tones in place of the earlier ones.
    const TSettingsSnapshot before = TakeSnapshot(*this, m_Screens);
    const int nRounds = RoundCount();
    for (CLEDScreen* pScreen : m_Screens)
    {
        // Sizes the list to the scene's rounds and fills it with the tones on show, so a file that
        // lacks some rounds or tones overrides just the ones it names.
        pScreen->m_RoundTones.Resize(nRounds);
        for (ScreenTone& tones : pScreen->m_RoundTones)
            TakeCurrentTones(*pScreen, tones);
    }
    if (gGlobalGameManager)
    {
        const String path = gGlobalGameManager->m_strEventFolder + kSettingsFile;
        CXMLParser parser;
        parser.SetCallback(this);
        // A missing file keeps what it would have set; a damaged one keeps the values in use, not the
        // part read before the fault.
        if (parser.ParseFile(path.c_str()) != S_OK && FileExists(path.c_str()))
        {
            RestoreSnapshot(before, *this, m_Screens);
            DebugLog("LED settings: %s is damaged; the screens keep their values\n", path.c_str());
        }
    }
    // Reached on each path, also without a game manager or after a restore: the read and the
    // restore write m_fLEDSize directly, and this passes the final value through the setter.
    SetLEDSize(m_fLEDSize);
}

// Returns 0 without a game manager, otherwise what SaveEditorXML returns. The element and
// attribute names must match those OnElementBegin looks for, since a name it does not know is
// skipped without an error.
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
                                 // The position in m_Screens is what OnElementBegin uses to find
                                 // the screen again, so a changed screen order would hand these
                                 // settings to other screens.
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
                                             // With 3 rounds in the scene and 2 in the list, R0
                                             // and R1 come from the list and R2 from m_afTones;
                                             // without the test the index would run past the end.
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
