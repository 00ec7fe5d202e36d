/*
 * Ties each tip kind to an editor label and a picture name through one table, and loads, saves and
 * labels the element that carries the kind. Render draws only the editor label; the picture is
 * offered to other code by name through HUDTipPictureName.
 */
#include "powder/Overlays/Tutorials/TutorialHUDTip.h"

#include "coreengine/XML/XMLWriter.h"
#include "powder/Overlays/Tutorials/TutorialAttributes.h"
#include "powder/Overlays/Tutorials/TutorialDraw.h"

namespace
{

// One row of kTipKinds. The row number is the tip kind stored in levels, so moving a row would
// change what saved tips mean. The range checks below end at kFastForwardHUDTip (17), which needs
// the table to keep at least 18 rows. A null field means the kind has no such text.
struct THUDTipKind
{
    const char* pszLabel;
    const char* pszPicture;
};

// By tip kind: the editor's label and the HUD picture's name. Kind 14's picture is the suffix alone.
constexpr THUDTipKind kTipKinds[] = {{"Hold shift + scroll wheel to change type", nullptr},
                                     {"Drobble", "Tip_Drobble"},
                                     {"Flip", "Tip_Flip"},
                                     {"Switch", "Tip_Switch"},
                                     {"2nd-Shot", "Tip_2nd"},
                                     {"Air-Strike", "Tip_AS"},
                                     {"Ballistic", "Tip_Ballistic"},
                                     {"More Flips", "Tip_More_Flips"},
                                     {"Restart", "Tip_Restart"},
                                     {"Show me how", "Tip_Show_Me"},
                                     {"Drobble TV #1", "Tip_Drobble_TV"},
                                     {"Drobble TV #2", "Tip_Drobble_TV_2"},
                                     {"Master Shots", "Tip_Master_Shots"},
                                     {"Combo Rush", "Tip_Combo"},
                                     {"AS Olympics", ""},
                                     {nullptr, "Tip_Watch_Intro"},
                                     {nullptr, "Tip_Skip_Intro"},
                                     {nullptr, "Tip_FF"}};

constexpr D3DCOLOR kLabelColour = 0xFFFFFF4Fu;

} // namespace

const char* HUDTipPictureName(int nTipKind)
{
    // Checked before the table is indexed: -1 and 18 give null, while 17 gives "Tip_FF".
    if (nTipKind < 0 || nTipKind > kFastForwardHUDTip)
        return nullptr;
    return kTipKinds[nTipKind].pszPicture;
}

bool CTutorialHUDTip::ReadAttributes(const TXMLAttribute* pAttributes, int nCount, std::string& error)
{
    if (!CTutorialElement::ReadAttributes(pAttributes, nCount, error))
        return false;
    CTutorialAttributes in(pAttributes, nCount, error);
    // Values 0 to 16 are kept; 17, 40 or -1 all end up as kFastForwardHUDTip, so later lookups
    // stay inside the table.
    m_nTipKind = FoldKind(in.Int("HUDTipType", kNoHUDTip), kLastStoredHUDTipKind, kFastForwardHUDTip);
    return in.Ok();
}

// The tip kind is the HUD tip's marker; it has no other.
int CTutorialHUDTip::WriteAttributes(CXMLWriter& writer) const
{
    int bOk = WriteLinkIndex(writer);
    bOk &= WriteIntAttribute(writer, "HUDTipType", m_nTipKind);
    bOk &= WriteTextAndPlacement(writer);
    return bOk;
}

void CTutorialHUDTip::Render(float)
{
    // m_nTipKind is public and can be changed after loading, so the range is tested again before
    // the lookup.
    if (!IsTargetEditorOn() || m_nTipKind < 0 || m_nTipKind > kFastForwardHUDTip)
        return;
    const char* pszLabel = kTipKinds[m_nTipKind].pszLabel;
    // Kinds 15 to 17 have no label and show nothing in the editor.
    if (!pszLabel)
        return;
    String label;
    label.Format("HUD TIP:\r\n%s", pszLabel);
    PrintEditorLabel(m_vPos, label.c_str(), kLabelColour);
}
