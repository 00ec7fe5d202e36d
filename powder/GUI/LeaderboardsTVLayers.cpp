// The leaderboards screen's pictures: its textures and button video, the layers it builds when it
// opens, the event icons of the board's stage and the board picture's changes. Any picture may be
// missing: its layer then shows nothing.

#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/App/LeaderboardInfo.h"
#include "powder/GUI/CountryFlagAtlas.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/LeaderboardsTVMenu.h"

#include <iterator>

namespace
{

constexpr int kBackdropIcon = 19;
constexpr int kHintAIcon = 1;
constexpr int kHintXIcon = 9;
constexpr int kHintYIcon = 10;
constexpr float kSlideSeconds = 0.5f;
constexpr float kPictureFade = 0.5f;
constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;
// White with zero alpha, so a fade from it to kWhite or kIconOther changes only the opacity and
// never tints the picture.
constexpr D3DCOLOR kClear = 0x00FFFFFFu;
// Alpha 0x40 of 0xFF, about a quarter opacity, for the event icons that are not the selected
// event.
constexpr D3DCOLOR kIconOther = 0x40FFFFFFu;

CGameManager* Manager()
{
    return gGlobalGameManager;
}

// Clears the caller's pointer before asking the manager, so the result is null when there is no
// manager. The old handle is overwritten without being released; the caller must have released it
// already.
void LoadTexture(const char* pszName, CTextureHandle** ppOut)
{
    *ppOut = nullptr;
    if (Manager())
        Manager()->LoadGUITexture(String(pszName), ppOut, 0);
}

// Ties a texture field of the screen to its file name through a member pointer. InitScreen,
// TextureNames and ReleaseAssets all walk the table below, so a new row there is loaded, listed
// and released without further code.
struct TNamedTexture
{
    CTextureHandle* CLeaderboardsTVMenu::*pMember;
    const char* pszName;
};

constexpr TNamedTexture kTextures[] = {
    {&CLeaderboardsTVMenu::m_pNoClipTexture, "DrobbleTV/No_Clip.DDS"},
    {&CLeaderboardsTVMenu::m_pPlayerCardTexture, "DrobbleTV/Gamercard.DDS"},
    {&CLeaderboardsTVMenu::m_pAllPlayersTexture, "DrobbleTV/All_Players.DDS"},
    {&CLeaderboardsTVMenu::m_pFilterWorldTexture, "DrobbleTV/Filter_World.DDS"},
    {&CLeaderboardsTVMenu::m_pFilterMyTexture, "DrobbleTV/Filter_My.DDS"},
    {&CLeaderboardsTVMenu::m_pFilterFriendsTexture, "DrobbleTV/Filter_Friends.DDS"},
    {&CLeaderboardsTVMenu::m_pPlayEventTexture, "DrobbleTV/Play_Event.DDS"},
    {&CLeaderboardsTVMenu::m_pWatchedTexture, "DrobbleTV/Watched.DDS"},
    {&CLeaderboardsTVMenu::m_pArrowUpTexture, "DrobbleTV/Blue_Arrow_Up.DDS"},
    {&CLeaderboardsTVMenu::m_pArrowDownTexture, "DrobbleTV/Blue_Arrow_Down.DDS"},
    {&CLeaderboardsTVMenu::m_pArrowLeftTexture, "DrobbleTV/Blue_Arrow_Left.DDS"},
    {&CLeaderboardsTVMenu::m_pArrowRightTexture, "DrobbleTV/Blue_Arrow_Right.DDS"},
    {&CLeaderboardsTVMenu::m_pSelectionTexture, "DrobbleTV/Blue_Selection.DDS"},
    {&CLeaderboardsTVMenu::m_pSelectionLargeTexture, "DrobbleTV/Blue_Selection_Large.DDS"},
    {&CLeaderboardsTVMenu::m_pBlueStripTexture, "DrobbleTV/blue_strip_large.DDS"},
    {&CLeaderboardsTVMenu::m_pRedStripTexture, "DrobbleTV/red_strip_large.DDS"},
};

// Indexed by an event's m_nDifficulty, 0 to 3. InitScreen and ReleaseAssets loop over exactly four
// entries, so the length of this table, of kSmallEventTextures and of the two member arrays must
// change together.
constexpr const char* kBoxTextures[] = {"DrobbleTV/Box_Green.DDS", "DrobbleTV/Box_Blue.DDS",
                                        "DrobbleTV/Box_Orange.DDS", "DrobbleTV/Box_Red.DDS"};
constexpr const char* kSmallEventTextures[] = {"DrobbleTV/Freestyle_Small.DDS", "DrobbleTV/MS_Small.DDS",
                                               "DrobbleTV/Combo_Small.DDS", "DrobbleTV/Bonus_Small.DDS"};
// Indexed by the global board's number. InitScreen reads kGlobalBoardCount entries, so the table
// needs a picture for each global board.
constexpr const char* kBoardTextures[] = {"DrobbleTV/Total_Views.DDS", "DrobbleTV/Total_Stunts.DDS",
                                          "DrobbleTV/Best_Combo.DDS"};

// Looks the stage up from the manager's current theme and stage number. Gives null when there is
// no manager or theme, or when the number lies outside the theme's stage list, for example -1 with
// nothing chosen.
const CGameStage* CurrentStage()
{
    const CGameManager* pManager = Manager();
    const CGameTheme* pTheme = pManager ? pManager->GetCurrentTheme() : nullptr;
    const int nStage = pManager ? pManager->m_nCurrentStage : -1;
    return pTheme && nStage >= 0 && nStage < pTheme->m_Stages.GetSize() ? pTheme->m_Stages[nStage] : nullptr;
}

// Places a layer by position and reference size at unit scale, in place of the pixel centre that
// AddLayer gave it.
void PlaceOnReference(CGUILayer* pLayer, float x, float y, float fWidth, float fHeight)
{
    pLayer->SetTransform(D3DXVECTOR3(x, y, 0.0f), D3DXVECTOR3(1.0f, 1.0f, 1.0f), fWidth, fHeight, 0);
}

} // namespace

void CLeaderboardsTVMenu::InitScreen()
{
    // LoadTexture overwrites the fields without releasing them, so whatever an earlier opening
    // loaded must go first or its handles would leak.
    ReleaseAssets();
    // The flag atlas comes first; the screen holds a reference of its own.
    m_pFlagAtlasTexture = GetCountryFlagAtlas()->Load();
    // This reference is the one ReleaseAssets gives back when it releases m_pFlagAtlasTexture;
    // without it the screen would release a reference it does not hold.
    if (m_pFlagAtlasTexture)
        m_pFlagAtlasTexture->AddRef();
    if (Manager())
        Manager()->LoadGUIVideo(String(WatchVideoName()), &m_pWatchVideo, 0, 0, 0);
    for (const TNamedTexture& texture : kTextures)
        LoadTexture(texture.pszName, &(this->*texture.pMember));
    for (int i = 0; i < 4; ++i)
    {
        LoadTexture(kBoxTextures[i], &m_apBoxTextures[i]);
        LoadTexture(kSmallEventTextures[i], &m_apSmallEventTextures[i]);
    }
    for (int i = 0; i < kGlobalBoardCount; ++i)
        LoadTexture(kBoardTextures[i], &m_apBoardTextures[i]);
}

// Collects the names from the same tables InitScreen loads from, without loading anything. The
// flag atlas, the stage bar and the button video are not in the list.
std::vector<const char*> CLeaderboardsTVMenu::TextureNames()
{
    std::vector<const char*> names;
    for (const TNamedTexture& texture : kTextures)
        names.push_back(texture.pszName);
    names.insert(names.end(), std::begin(kBoxTextures), std::end(kBoxTextures));
    names.insert(names.end(), std::begin(kSmallEventTextures), std::end(kSmallEventTextures));
    names.insert(names.end(), std::begin(kBoardTextures), std::end(kBoardTextures));
    return names;
}

const char* CLeaderboardsTVMenu::WatchVideoName()
{
    return "DrobbleTV/Watch_Clip_Render.BIK";
}

// Runs both before a reload and from the destructor, so it must cope with fields that were never
// filled. The stage bar is released here too, although RebuildEventIcons loads it and not
// InitScreen.
void CLeaderboardsTVMenu::ReleaseAssets()
{
    for (const TNamedTexture& texture : kTextures)
        ReleaseTextureHandle(&(this->*texture.pMember));
    for (int i = 0; i < 4; ++i)
    {
        ReleaseTextureHandle(&m_apBoxTextures[i]);
        ReleaseTextureHandle(&m_apSmallEventTextures[i]);
    }
    for (CTextureHandle*& pBoard : m_apBoardTextures)
        ReleaseTextureHandle(&pBoard);
    ReleaseTextureHandle(&m_pStageBarTexture);
    ReleaseTextureHandle(&m_pFlagAtlasTexture);
    // Must come before the delete: the watch button may still point at the video.
    DetachWatchVideo();
    delete m_pWatchVideo;
    m_pWatchVideo = nullptr;
}

// The watch button borrows the screen's clip video: it lets go before the video goes.
void CLeaderboardsTVMenu::DetachWatchVideo()
{
    if (m_pWatchButton && m_bWatchShowsClip)
        m_pWatchButton->SetVideoObject(nullptr, 1);
    // With the flag down a second call does nothing, which matters because both ReleaseLayers and
    // ReleaseAssets detach.
    m_bWatchShowsClip = 0;
}

void CLeaderboardsTVMenu::ReleaseLayers()
{
    // The button has to be detached while it still exists; the base call on the next line destroys
    // it with the other layers.
    DetachWatchVideo();
    CBaseMenu::ReleaseLayers();
    // Every layer went with the owned list.
    m_pBackdrop = m_pTitleStrip = m_pWatchButton = m_pPlayerCard = m_pFilterButton = m_pEventButton = nullptr;
    m_pBoardPicture = m_pArrowUp = m_pArrowDown = m_pArrowLeft = m_pArrowRight = nullptr;
    m_pRowHighlight = m_pHintA = m_pHintX = m_pHintY = nullptr;
    for (int i = 0; i < kLeaderboardEventIcons; ++i)
        m_apEventIcons[i] = nullptr;
    for (int i = 0; i < kBoardPageRows; ++i)
        m_apRowFlags[i] = m_apRowClipIcons[i] = nullptr;
    // The list only points at layers that the owned list also held, so it is emptied without
    // destroying anything.
    m_RetiredLayers.RemoveAll();
}

// Makes a white layer centred on a pixel position, hangs it under the root and enters it in the
// owned list, which decides its lifetime. The texture may be null and can be set later. The result
// is null when no layer could be created, so callers test it before use.
CGUILayer* CLeaderboardsTVMenu::AddLayer(CTextureHandle* pTexture, int px, int py, float fScale, bool bMasked)
{
    CGUILayer* pLayer = CGUILayer::Create();
    if (!pLayer)
        return nullptr;
    pLayer->SetTexture(pTexture);
    pLayer->SetPixelCentre(px, py, fScale);
    pLayer->SetColor(kWhite);
    const GameMenu* pMenu = GetGameMenu();
    if (bMasked && pMenu)
        pLayer->SetMask(pMenu->GetTexture(GUITEX_TWO_MAIN_MONITOR_MATTE), m_pRoot);
    if (m_pRoot)
        m_pRoot->AddChild(pLayer);
    m_OwnedLayers.Add(pLayer);
    return pLayer;
}

// Creates the layers from the textures InitScreen loaded, so it must run after it. The order of
// the adds to m_ItemLayers is a contract: the four buttons, the four arrows, then the event icons,
// matching the LBTV_ITEM_ numbers the menu code compares with m_nSelection. A layer that could not
// be created still takes its slot as null, so the later numbers do not shift.
void CLeaderboardsTVMenu::BuildLayers()
{
    const CGameManager* pManager = Manager();
    // An event board shows its event: the picture and the icons come from its folder and stage.
    if (GetGameMenu()->m_LeaderboardReader.GetWantedBoard() >= kGlobalBoardCount)
        SelectBoardEvent();
    m_pBackdrop =
        AddLayer(pManager ? pManager->GetControlIcon(kBackdropIcon) : nullptr, 640, 360, 1.0f, false);
    if (m_pBackdrop)
        PlaceOnReference(m_pBackdrop, 0.0f, -0.5f, kGUIReferenceWidth, kGUIReferenceHeight);
    m_pTitleStrip = AddLayer(m_pBlueStripTexture, 620, 68, 1.0f, true);
    m_pWatchButton = AddLayer(m_pNoClipTexture, 315, 549, 1.0f, false);
    m_pPlayerCard = AddLayer(m_pPlayerCardTexture, 771, 549, 1.0f, false);
    if (m_pPlayerCard)
        m_pPlayerCard->m_bSkip = 1;
    // Starts without a texture because the picture depends on the reader's wanted filter; the next
    // call chooses it.
    m_pFilterButton = AddLayer(nullptr, 835, 549, 1.0f, false);
    SetFilterButtonTexture();
    m_pEventButton = AddLayer(m_pPlayEventTexture, 1038, 549, 1.0f, false);
    for (CGUILayer* pItem : {m_pWatchButton, m_pPlayerCard, m_pFilterButton, m_pEventButton})
        m_ItemLayers.Add(pItem);
    ShowBoardPicture(false);
    m_pArrowUp = AddLayer(m_pArrowUpTexture, 1012, 209, 1.0f, true);
    m_pArrowDown = AddLayer(m_pArrowDownTexture, 1012, 328, 1.0f, true);
    m_pArrowLeft = AddLayer(m_pArrowLeftTexture, 314, 330, 1.0f, true);
    m_pArrowRight = AddLayer(m_pArrowRightTexture, 398, 330, 1.0f, true);
    for (CGUILayer* pArrow : {m_pArrowUp, m_pArrowDown, m_pArrowLeft, m_pArrowRight})
    {
        if (pArrow)
        {
            pArrow->m_bOwnScreenScale = 1;
            pArrow->m_vScreenScale[0] = pArrow->m_vScreenScale[1] = 1.5f;
        }
        m_ItemLayers.Add(pArrow);
    }
    // Reserves the icons' slots as null. RebuildEventIcons writes into them by index, so they must
    // exist before it is called.
    for (int i = 0; i < kLeaderboardEventIcons; ++i)
        m_ItemLayers.Add(nullptr);
    RebuildEventIcons();
    m_pRowHighlight = AddLayer(m_pSelectionTexture, 640, 360, 1.0f, true);
    if (m_pRowHighlight)
        m_pRowHighlight->m_bSkip = 1;
    for (int i = 0; i < kBoardPageRows; ++i)
    {
        m_apRowFlags[i] = AddLayer(m_pFlagAtlasTexture, 640, 360, 1.0f, false);
        if (m_apRowFlags[i])
        {
            // Each row sits 0.07 below the one before: row 0 at y 0.48, row 1 at 0.41, row 5 at
            // 0.13.
            m_apRowFlags[i]->SetTransform(D3DXVECTOR3(-0.215f, 0.48f - 0.07f * static_cast<float>(i), 0.0f),
                                          D3DXVECTOR3(0.8f, 0.8f, 0.8f), kFlagLayerReferenceWidth,
                                          kFlagLayerReferenceHeight, 0);
            // The flag starts fully transparent, as does the clip icon below, so an empty row
            // shows neither.
            m_apRowFlags[i]->SetColor(kClear);
        }
        m_apRowClipIcons[i] = AddLayer(m_pWatchedTexture, 640, 360, 1.0f, false);
        if (m_apRowClipIcons[i])
            m_apRowClipIcons[i]->SetColor(kClear);
    }
    m_pHintA = AddLayer(pManager ? pManager->GetControlIcon(kHintAIcon) : nullptr, 345, 576, 0.5f, false);
    m_pHintX = AddLayer(pManager ? pManager->GetControlIcon(kHintXIcon) : nullptr, 867, 576, 0.5f, false);
    m_pHintY = AddLayer(pManager ? pManager->GetControlIcon(kHintYIcon) : nullptr, 1072, 576, 0.5f, false);
    for (CGUILayer* pHint : {m_pHintA, m_pHintX, m_pHintY})
    {
        if (pHint)
            pHint->m_bGamepadOnly = 1;
    }
    if (m_pHintA)
        m_pHintA->m_bSkip = 1;
    CreateControlHintLayer(0);
}

// Follows the filter the reader is asked for. Any value other than friends or my score,
// kReaderFilterNone included, gets the world picture.
void CLeaderboardsTVMenu::SetFilterButtonTexture()
{
    if (!m_pFilterButton)
        return;
    switch (GetGameMenu()->m_LeaderboardReader.GetWantedFilter())
    {
    case kReaderFilterFriends:
        m_pFilterButton->SetTexture(m_pFilterFriendsTexture);
        return;
    case kReaderFilterMyScore:
        m_pFilterButton->SetTexture(m_pFilterMyTexture);
        return;
    default:
        m_pFilterButton->SetTexture(m_pFilterWorldTexture);
        return;
    }
}

void CLeaderboardsTVMenu::ShowWatchButton(bool bClip)
{
    // Nothing happens when the button already shows the wanted state, so repeated calls do not
    // start the video over.
    if (!m_pWatchButton || (bClip ? 1 : 0) == m_bWatchShowsClip)
        return;
    if (bClip && m_pWatchVideo)
    {
        m_pWatchButton->SetVideoObject(m_pWatchVideo, 1);
        m_pWatchButton->PlayVideo(0, 0);
        m_bWatchShowsClip = 1;
    }
    else if (!bClip)
    {
        m_pWatchButton->SetTexture(m_pNoClipTexture);
        m_bWatchShowsClip = 0;
    }
    m_pWatchButton->m_bDisabled = bClip ? 0 : 1;
}

// The old picture slides out to the left; the new one is the global board's picture, fading in, or
// the event's "Unlocked" clip.
void CLeaderboardsTVMenu::ShowBoardPicture(bool bSlide)
{
    const int nBoard = GetGameMenu()->m_LeaderboardReader.GetWantedBoard();
    if (m_pBoardPicture && bSlide)
    {
        // Keeps the picture's own y so that it moves out sideways only.
        D3DXVECTOR3 vOut(-1.0f, m_pBoardPicture->m_vPosition.y, 0.0f);
        m_pBoardPicture->AnimateTo(vOut, D3DXVECTOR3(1.0f, 1.0f, 1.0f), kSlideSeconds);
        // The old layer cannot be destroyed while it slides; FreeRetiredLayers does that once the
        // animation has ended. m_pBoardPicture is free for the new layer at once.
        Retire(m_pBoardPicture);
    }
    m_pBoardPicture = AddLayer(nullptr, 360, 248, 1.0f, true);
    m_nShownPictureBoard = nBoard;
    if (!m_pBoardPicture)
        return;
    // Only a global board may index m_apBoardTextures; an event board falls through to the clip.
    if (nBoard >= 0 && nBoard < kGlobalBoardCount)
    {
        m_pBoardPicture->SetTexture(m_apBoardTextures[nBoard]);
        if (bSlide)
        {
            m_pBoardPicture->SetColor(kClear);
            m_pBoardPicture->FadeIn(kPictureFade);
        }
        return;
    }
    if (Manager())
    {
        // The folder belongs to the manager's current event, so the board's event must have been
        // selected before, as BuildLayers does through SelectBoardEvent.
        m_pBoardPicture->SetVideo(Manager()->m_strEventFolder + "Unlocked.BIK");
        m_pBoardPicture->PlayVideo(0, 0);
    }
}

// Sends the present icons away and builds those of the current stage, so the old ones slide while
// the new ones fade in over the same half second. The new icons come from the manager's selection,
// which must already be the board's event.
void CLeaderboardsTVMenu::RebuildEventIcons()
{
    for (int k = 0; k < kLeaderboardEventIcons; ++k)
    {
        CGUILayer* pIcon = m_apEventIcons[k];
        if (!pIcon)
            continue;
        D3DXVECTOR3 vAway(pIcon->m_vPosition.x, 1.0f, 0.0f);
        pIcon->AnimateTo(vAway, D3DXVECTOR3(1.0f, 1.0f, 1.0f), kSlideSeconds);
        // Retire also nulls the icon's slot in m_ItemLayers. Slots the new stage does not fill
        // therefore stay null instead of pointing at a layer about to be destroyed.
        Retire(pIcon);
        m_apEventIcons[k] = nullptr;
    }
    const int nBoard = GetGameMenu()->m_LeaderboardReader.GetWantedBoard();
    // A global board belongs to no stage: it gets no icons, and the backdrop returns to its
    // control icon.
    if (nBoard < kGlobalBoardCount)
    {
        ReleaseTextureHandle(&m_pStageBarTexture);
        if (m_pBackdrop && Manager())
            m_pBackdrop->SetTexture(Manager()->GetControlIcon(kBackdropIcon));
        return;
    }
    const CGameStage* pStage = CurrentStage();
    const int nSelected = Manager() ? Manager()->m_nCurrentEvent : -1;
    int k = 0;
    // e walks the stage's events while k counts the icons made, so skipped events leave no gap.
    // With a training event first and two others after it, e = 1 becomes icon 0 at x 643 and e = 2
    // becomes icon 1 at x 747.
    for (int e = 0; pStage && e < pStage->m_Events.GetSize() && k < kLeaderboardEventIcons; ++e)
    {
        const CGameLevelData* pEvent = pStage->m_Events[e];
        if (!pEvent || pEvent->m_nTargetType == CGameLevelData::kTrainingType)
            continue;
        // A difficulty outside 0 to 3 falls back to the first box, which keeps the index inside
        // m_apBoxTextures.
        const int nDifficulty =
            pEvent->m_nDifficulty >= 0 && pEvent->m_nDifficulty < 4 ? pEvent->m_nDifficulty : 0;
        CGUILayer* pIcon = AddLayer(m_apBoxTextures[nDifficulty], 643 + 104 * k, 86, 1.0f, true);
        if (pIcon)
        {
            pIcon->m_bOwnScreenScale = 1;
            pIcon->m_vScreenScale[0] = pIcon->m_vScreenScale[1] = 0.8f;
            // The icons keep their own dimming; the base menu would brighten them.
            pIcon->m_bKeepColor = 1;
            pIcon->SetColor(kClear);
            // The selected event is compared by its place in the stage, e, and not by its icon
            // number k.
            pIcon->FadeToColor(e == nSelected ? kWhite : kIconOther, kPictureFade);
        }
        m_apEventIcons[k] = pIcon;
        m_ItemLayers[LBTV_ITEM_FIRST_EVENT_ICON + k] = pIcon;
        ++k;
    }
    // The handle of the stage shown before is released first, since the load writes over the
    // field.
    ReleaseTextureHandle(&m_pStageBarTexture);
    if (Manager())
        Manager()->LoadTexture(String("StageMenuBar.dds"), &m_pStageBarTexture, 1);
    if (m_pBackdrop && m_pStageBarTexture)
    {
        m_pBackdrop->SetTexture(m_pStageBarTexture);
        PlaceOnReference(m_pBackdrop, 0.0f, -0.5f, kGUIReferenceWidth, kGUIReferenceHeight);
    }
}
