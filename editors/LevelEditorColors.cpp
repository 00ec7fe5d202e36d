// The colour bank of the round editor: the colour new bodies get, repainting the body under the
// cursor, tuning a player colour live in hue, saturation and lightness, and writing the palette as
// "Colors.XML" into the event folder of the editors' overlay.
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/XML/XMLWriter.h"
#include "coreengine/math/ColourConversion.h"
#include "editors/EditorOverlayFile.h"
#include "editors/LevelEditor.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameSettings.h"
#include "powder/Bodies/JellyType.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/EditorFiles/EditorOverlay.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Round/RoundXMLValues.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <string>

namespace
{
constexpr char kColorsFile[] = "Colors.XML";
// Degrees per unit of mouse travel, so 720 units go once round the hue circle; the same distance
// covers the full saturation range below.
constexpr float kHuePerUnit = 0.5f;
constexpr float kSaturationPerUnit = 1.0f / 720.0f;
constexpr float kLightnessPerWheel = 1.0f / 3600.0f;
// Where the scene keeps each player colour's HSL form.
constexpr int kHue = 0;
constexpr int kSaturation = 1;
constexpr int kLightness = 2;

// The clamp keeps a channel from spilling into its neighbour when the bytes are packed. The
// fraction is cut off, so 0.5 gives 127.
std::uint32_t ChannelByte(float f)
{
    return static_cast<std::uint32_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f);
}
} // namespace

// Writes values named R0, G0, B0, R1 and so on, and returns non-zero only if every write and the
// closing succeeded. The alpha byte is not written.
int WritePlayerColors(const CGameScene& scene, const String& path)
{
    CXMLWriter writer(path.c_str());
    int bOk = writer.StartElement("Colors");
    static const char* const kChannels[3] = {"R", "G", "B"};
    for (int i = 0; i < kPlayerColorCount; ++i)
        for (int c = 0; c < 3; ++c)
        {
            const std::string name = kChannels[c] + std::to_string(i);
            // Red, green and blue sit at shifts 16, 8 and 0: 0xFF8040 is written as 255, 128 and
            // 64.
            const int nShift = 16 - 8 * c;
            bOk &=
                WriteRoundInt(writer, name.c_str(), static_cast<int>((scene.m_Palette[i] >> nShift) & 0xFFu));
        }
    bOk &= writer.EndElement();
    // Close comes first in the expression so that it runs even after a failed write.
    return writer.Close() && bOk;
}

void CLevelEditor::EditColors(CGameScene& scene)
{
    CPowderBall* pPowder =
        m_pHoveredPowder ? m_pHoveredPowder : (m_pHoveredBall ? m_pHoveredBall->m_pPowder : nullptr);
    bool bChosen = false;
    // The digit keys 1 to 3 select colours 0 to 2; if several are pressed at once, the highest
    // wins.
    for (int i = 0; i < 3; ++i)
        if (m_Input.Pressed('1' + i))
        {
            m_nCurrentColor = i;
            bChosen = true;
        }
    // Coins keep their colour, though the choice still applies to new bodies. Without Ctrl the
    // whole group is repainted, with Ctrl just the powder under the mouse.
    if (bChosen && pPowder && pPowder->m_nJellyType != JELLY_COIN)
    {
        if (m_Input.Held(VK_CONTROL) || !pPowder->m_pGroup)
            pPowder->SetColorIndex(m_nCurrentColor);
        else
            pPowder->m_pGroup->SetColorIndex(m_nCurrentColor);
    }
    if (!m_Input.Held('H'))
        return;
    // The colour-blind palette comes from its own file: Ctrl+H then only tunes, as H does.
    if (m_Input.Pressed('H') && m_Input.Held(VK_CONTROL) && !gGameSettings.ColorBlind)
    {
        SaveColors(scene);
        return;
    }
    TunePlayerColor(scene, m_nCurrentColor);
}

void CLevelEditor::SaveColors(CGameScene& scene)
{
    const String installPath =
        (gGlobalGameManager ? gGlobalGameManager->m_strEventFolder : String()) + kColorsFile;
    const String path = OverlayFileOf(installPath);
    // An empty path is caught before the writer is created.
    if (path.IsEmpty() || !WritePlayerColors(scene, path))
    {
        Refuse("the colours could not be written");
        return;
    }
    ForgetEditorOverlayListing();
    m_FileReport.push_back(std::string("wrote ") + path.c_str());
}

// Sideways mouse travel changes the hue, vertical travel the saturation and the wheel the
// lightness. The HSL form is the one being edited; the packed palette entry is derived from it, so
// both must use the same index.
void CLevelEditor::TunePlayerColor(CGameScene& scene, int c)
{
    const D3DXVECTOR2 vMove = m_vMouse - m_vPrevMouse;
    float* afHSL = scene.m_afPaletteHSL[c];
    afHSL[kHue] += kHuePerUnit * vMove.x;
    // One correction is enough while a single move stays within 720 units: hue 350 moved by 40
    // units becomes 370 and wraps to 10.
    if (afHSL[kHue] >= 360.0f)
        afHSL[kHue] -= 360.0f;
    else if (afHSL[kHue] < 0.0f)
        afHSL[kHue] += 360.0f;
    afHSL[kSaturation] = std::clamp(afHSL[kSaturation] + kSaturationPerUnit * vMove.y, 0.0f, 1.0f);
    afHSL[kLightness] =
        std::clamp(afHSL[kLightness] + kLightnessPerWheel * static_cast<float>(m_Input.nWheel), 0.0f, 1.0f);
    FloatColorARGB colour{1.0f, 0.0f, 0.0f, 0.0f};
    // The call takes lightness before saturation, while the array stores saturation first.
    HSLToRGB(&colour, afHSL[kHue], afHSL[kLightness], afHSL[kSaturation]);
    std::uint32_t& dwPacked = scene.m_Palette[c];
    // The top byte of the old entry is kept; only the three colour bytes are replaced.
    dwPacked = (dwPacked & 0xFF000000u) | (ChannelByte(colour.r) << 16) | (ChannelByte(colour.g) << 8) |
               ChannelByte(colour.b);
    // Follows the palette change so that the balls take the new colour.
    scene.RecolorBalls();
}
