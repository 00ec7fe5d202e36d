/*
 * Loads the front end's textures, clips and layers, hands out the clips by event type, title or
 * stars, and releases everything again. Tables pair a file name with a loader kind and a slot
 * number, and small helpers empty a slot before they fill it. LoadAssets runs the tables in a
 * fixed order, because the overlay, the icon instances and the rank bar need things loaded
 * earlier. Work on layers and clip instances is passed to the main thread. ReleaseAssets goes the
 * other way for borrowers, which are deleted before the things they borrow.
 */
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"
#include "powder/App/GameManager.h"
#include "powder/GUI/ClipPlaybackOverlay.h"
#include "powder/GUI/ClipPlayerPool.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/RankBar.h"

#include <algorithm>
#include <atomic>
#include <initializer_list>

const char* const kFrontRootClip = "Monitors_TopAndLevels.zvd";
const char* const kPauseRootClip = "PauseMenu.bik";

// Segments 0 to 3 start later than their markers; the others start at them.
const TGUISegment kFrontRootSegments[kFrontRootSegmentCount] = {
    {25, 50, 60, 65},     {90, 105, 106, 115},  {125, 140, 150, 155}, {175, 180, 185, 190},
    {210, 225, 225, 230}, {250, 255, 255, 260}, {275, 295, 295, 300}, {325, 330, 330, 335},
    {355, 375, 375, 380}, {400, 405, 405, 410}, {410, 425, 425, 428}, {450, 470, 470, 475},
    {505, 528, 528, 530},
};
// Marker and start are equal in both entries (30 and 48), so LoadRootLayers adds them without a
// separate start.
const TGUISegment kPauseRootSegments[kPauseRootSegmentCount] = {{15, 30, 30, 35}, {43, 48, 48, 60}};

namespace
{
// Must agree with the front root's table: entries 0 to 3 have a start after the marker (50 and 60
// in the first), while from entry 4 on the two are equal (225 and 225). Reordering the table means
// changing this count.
constexpr int kFrontRootSegmentsWithStart = 4;
constexpr float kPauseRootX = -0.640625f;
const TGUISegment kUpperStripSegment = {35, 65, 65, 75};
const TGUISegment kBottomStripSegment = {20, 32, 32, 45};
constexpr int kDrobbleTVSharedAfterLoad[2] = {2, 1};
// Shared by the event type and event title getters, so one bad lookup in either is logged and
// later ones are silent.
std::atomic<bool> gBadTitleLogged{false};

// Steps 4, 8, 11 to 13, 15, 16 and 18 of the load, in their order; the step a group belongs to is
// where LoadAssets takes it.
const TGUIAssetFile kDrobbleTVTextures[] = {
    {"DrobbleTV\\Blue Strip.dds", GUILOAD_GUI_TEXTURE, GUITEX_BLUE_STRIP},
    {"DrobbleTV\\Flags.dds", GUILOAD_GUI_TEXTURE, GUITEX_FLAGS},
};
const TGUIAssetFile kStageMenuTextures[] = {
    {"Score\\Trophy_Still.dds", GUILOAD_GUI_TEXTURE, GUITEX_TROPHY_STILL},
    {"Score\\Trophy_Red.dds", GUILOAD_GUI_TEXTURE, GUITEX_TROPHY_RED},
    {"EventsMenu\\Arrow_Stage.dds", GUILOAD_GUI_TEXTURE, GUITEX_ARROW_STAGE},
    {"EventsMenu\\Event_Circle.dds", GUILOAD_GUI_TEXTURE, GUITEX_EVENT_CIRCLE},
};
const TGUIAssetFile kStageMenuClips[] = {
    {"EventsMenu\\Small_Trophy.bik", GUILOAD_PRELOADED_CLIP, GUICLIP_SMALL_TROPHY},
    {"StagesMenu/NewStagePopup.bik", GUILOAD_PRELOADED_CLIP, GUICLIP_NEW_STAGE_POPUP},
    {"EventsMenu/NewEventPopup.bik", GUILOAD_PRELOADED_CLIP, GUICLIP_NEW_EVENT_POPUP},
};
// An entry of its own because LoadControllerMap loads it again without the rest. The name has no
// extension, and it goes to the localized loader.
const TGUIAssetFile kControllerMap = {"Controller_Map", GUILOAD_LOCALIZED_TEXTURE, GUITEX_CONTROLLER_MAP};
// GUILOAD_CLIP makes LoadClip pass 0 for the preload argument, where the preloaded clips of the
// other tables pass 1.
const TGUIAssetFile kPauseClips[] = {
    {"Pause/Pause_Drobble.bik", GUILOAD_CLIP, GUICLIP_PAUSE_DROBBLE},
    {"Pause/Shame_Card.bik", GUILOAD_CLIP, GUICLIP_SHAME_CARD},
};
const TGUIAssetFile kWorldMenuClips[] = {
    {"WorldMenu\\Talent_is_born_World.BIK", GUILOAD_PRELOADED_CLIP, GUICLIP_WORLD_TALENT_IS_BORN},
    {"WorldMenu\\Stunt_Party_World.BIK", GUILOAD_PRELOADED_CLIP, GUICLIP_WORLD_STUNT_PARTY},
    {"WorldMenu\\The_Professionals_World.BIK", GUILOAD_PRELOADED_CLIP, GUICLIP_WORLD_PROFESSIONALS},
    {"WorldMenu\\Banner_Part1.BIK", GUILOAD_PRELOADED_CLIP, GUICLIP_WORLD_BANNER_1},
    {"WorldMenu\\Banner_Part2.BIK", GUILOAD_PRELOADED_CLIP, GUICLIP_WORLD_BANNER_2},
    {"WorldMenu\\Banner_Part3.BIK", GUILOAD_PRELOADED_CLIP, GUICLIP_WORLD_BANNER_3},
    {"WorldMenu\\Orange_Star_World.BIK", GUILOAD_PRELOADED_CLIP, GUICLIP_WORLD_ORANGE_STAR},
    {"WorldMenu\\Trophy_Season_World.BIK", GUILOAD_PRELOADED_CLIP, GUICLIP_WORLD_TROPHY_SEASON},
};
// Kept apart from the tables because LoadAssets sets its play mode right after loading it.
const TGUIAssetFile kRuzeraClip = {"RuzeraSelection.bik", GUILOAD_CLIP, GUICLIP_RUZERA_SELECTION};
const TGUIAssetFile kStarTextures[] = {
    {"EventsMenu\\Small_Gray_star.dds", GUILOAD_GUI_TEXTURE, GUITEX_SMALL_GRAY_STAR},
    {"EventsMenu\\Small_Gold_star.dds", GUILOAD_GUI_TEXTURE, GUITEX_SMALL_GOLD_STAR},
    {"Star_for_level_info.dds", GUILOAD_GUI_TEXTURE, GUITEX_STAR_FOR_LEVEL_INFO},
};
const TGUIAssetFile kStarTrophyClip = {"StagesMenu/Star_Trophy.bik", GUILOAD_CLIP, GUICLIP_STAR_TROPHY};
// LevelPreview.dds takes the plain texture loader; the other entries here go through the GUI
// texture loader.
const TGUIAssetFile kLevelTextures[] = {
    {"LevelRect.dds", GUILOAD_GUI_TEXTURE, GUITEX_LEVEL_RECT},
    {"SelectLevelTitle.dds", GUILOAD_GUI_TEXTURE, GUITEX_SELECT_LEVEL_TITLE},
    {"StarsToUnlock.dds", GUILOAD_GUI_TEXTURE, GUITEX_STARS_TO_UNLOCK},
    {"LevelCompleteTitle.dds", GUILOAD_GUI_TEXTURE, GUITEX_LEVEL_COMPLETE_TITLE},
    {"LevelPreview.dds", GUILOAD_TEXTURE, GUITEX_LEVEL_PREVIEW},
    {"OneMainMonitor_Matte.dds", GUILOAD_GUI_TEXTURE, GUITEX_ONE_MAIN_MONITOR_MATTE},
    {"TwoMainMonitor_Matte.dds", GUILOAD_GUI_TEXTURE, GUITEX_TWO_MAIN_MONITOR_MATTE},
    {"SmallMonitor_Matte.dds", GUILOAD_GUI_TEXTURE, GUITEX_SMALL_MONITOR_MATTE},
    {"TwoSmallMonitor_Matte.dds", GUILOAD_GUI_TEXTURE, GUITEX_TWO_SMALL_MONITOR_MATTE},
    {"TalentMonitor_Matte.dds", GUILOAD_GUI_TEXTURE, GUITEX_TALENT_MONITOR_MATTE},
    {"Summary\\Replay.dds", GUILOAD_GUI_TEXTURE, GUITEX_SUMMARY_REPLAY},
    {"Summary\\Replay_BW.dds", GUILOAD_GUI_TEXTURE, GUITEX_SUMMARY_REPLAY_BW},
    {"Summary\\Continue.dds", GUILOAD_GUI_TEXTURE, GUITEX_SUMMARY_CONTINUE},
    {"Summary\\Continue_BW.dds", GUILOAD_GUI_TEXTURE, GUITEX_SUMMARY_CONTINUE_BW},
    {"Summary\\Stunt_Collection.dds", GUILOAD_GUI_TEXTURE, GUITEX_SUMMARY_STUNT_COLLECTION},
    {"Summary\\Stunt_Collection_BW.dds", GUILOAD_GUI_TEXTURE, GUITEX_SUMMARY_STUNT_COLLECTION_BW},
    {"Summary\\ShareClip.dds", GUILOAD_GUI_TEXTURE, GUITEX_SUMMARY_SHARE_CLIP},
    {"Summary\\ShareClip_BW.dds", GUILOAD_GUI_TEXTURE, GUITEX_SUMMARY_SHARE_CLIP_BW},
    {"Summary\\TalentBag_ScoreSummary.dds", GUILOAD_GUI_TEXTURE, GUITEX_SUMMARY_TALENT_BAG},
};
// The slot is the stunt type, not the place in this list, so rows may be reordered freely but
// their numbers may not change. A type without a row keeps a null clip.
const TGUIAssetFile kFlyingIcons[] = {
    {"Flying Icons\\Icons_Fly_AS.bik", GUILOAD_PRELOADED_CLIP, kFlyingIconAirStrike},
    {"Flying Icons\\Icons_Fly_Ballistic.bik", GUILOAD_PRELOADED_CLIP, 9},
    {"Flying Icons\\Icons_Fly_Birdy.bik", GUILOAD_PRELOADED_CLIP, 7},
    {"Flying Icons\\Icons_Fly_Nudge.bik", GUILOAD_PRELOADED_CLIP, 8},
    {"Flying Icons\\Icons_Fly_Rainy.bik", GUILOAD_PRELOADED_CLIP, 2},
    {"Flying Icons\\Icons_Fly_Slide.bik", GUILOAD_PRELOADED_CLIP, 1},
    {"Flying Icons\\Icons_Fly_Sniper.bik", GUILOAD_PRELOADED_CLIP, 4},
    {"Flying Icons\\Icons_Fly_Split.bik", GUILOAD_PRELOADED_CLIP, 3},
    {"Flying Icons\\Icons_Fly_Magnet.bik", GUILOAD_PRELOADED_CLIP, 6},
};
const TGUIAssetFile kBoardTextures[] = {
    {"Mini Leaderboard\\popcorn.dds", GUILOAD_GUI_TEXTURE, GUITEX_MINI_POPCORN},
    {"Mini Leaderboard\\Button_X_for_Miniboard.dds", GUILOAD_GUI_TEXTURE, GUITEX_MINI_BUTTON_X},
    {"Leaderboards\\popcorn_A.dds", GUILOAD_GUI_TEXTURE, GUITEX_LB_POPCORN_A},
    {"Leaderboards\\popcorn_small.dds", GUILOAD_GUI_TEXTURE, GUITEX_LB_POPCORN_SMALL},
    {"Leaderboards\\gamercard.dds", GUILOAD_GUI_TEXTURE, GUITEX_LB_GAMERCARD},
    {"Leaderboards\\X_refl.dds", GUILOAD_GUI_TEXTURE, GUITEX_LB_X_REFL},
    {"Leaderboards\\RB_refl.dds", GUILOAD_GUI_TEXTURE, GUITEX_LB_RB_REFL},
    {"Leaderboards\\LB_refl.dds", GUILOAD_GUI_TEXTURE, GUITEX_LB_LB_REFL},
    {"Leaderboards\\start_button.dds", GUILOAD_GUI_TEXTURE, GUITEX_LB_START_BUTTON},
    {"Summary\\Tip_Star.dds", GUILOAD_GUI_TEXTURE, GUITEX_TIP_STAR},
    {"Summary\\Tip_band.dds", GUILOAD_GUI_TEXTURE, GUITEX_TIP_BAND},
    {"Summary\\Tip_AS.dds", GUILOAD_GUI_TEXTURE, GUITEX_TIP_AS},
    {"Summary\\Tip_Trophy.dds", GUILOAD_GUI_TEXTURE, GUITEX_TIP_TROPHY},
    {"Summary\\Tip_DrobbleTV.dds", GUILOAD_GUI_TEXTURE, GUITEX_TIP_DROBBLE_TV},
    {"Trophies/TipBackground.dds", GUILOAD_GUI_TEXTURE, GUITEX_TROPHY_TIP_BACKGROUND},
};
const TGUIAssetFile kLockTexture = {"Lock.dds", GUILOAD_TEXTURE, GUITEX_LOCK};

// The clip tables: event types by type / 10, titles by type + difficulty, training titles by training
// index and stars by stars earned.
const TGUIAssetFile kEventTypeClips[] = {
    {"EventsMenu\\Training.bik", GUILOAD_PRELOADED_CLIP, 1},
    {"EventsMenu\\Master_Shots.bik", GUILOAD_PRELOADED_CLIP, 2},
    {"EventsMenu\\FreeStyle.bik", GUILOAD_PRELOADED_CLIP, 3},
    {"EventsMenu\\AS_Olympics.bik", GUILOAD_PRELOADED_CLIP, 4},
    {"EventsMenu\\Combo_Rush.bik", GUILOAD_PRELOADED_CLIP, 5},
};
// A slot is type + difficulty: type 30 with difficulty 2 is slot 32, the hard freestyle title.
// Type 40 has a single title, so only difficulty 0 finds a clip there. Type 10 has no rows because
// GetEventTitleVideo sends it to the training table.
const TGUIAssetFile kEventTitleClips[] = {
    {"EventsMenu\\Title_Locked.bik", GUILOAD_PRELOADED_CLIP, 0},
    {"EventsMenu\\Title_MS_Easy.bik", GUILOAD_PRELOADED_CLIP, 20},
    {"EventsMenu\\Title_MS_Medium.bik", GUILOAD_PRELOADED_CLIP, 21},
    {"EventsMenu\\Title_MS_Hard.bik", GUILOAD_PRELOADED_CLIP, 22},
    {"EventsMenu\\Title_MS_Extreme.bik", GUILOAD_PRELOADED_CLIP, 23},
    {"EventsMenu\\Title_Freestyle_Easy.bik", GUILOAD_PRELOADED_CLIP, 30},
    {"EventsMenu\\Title_Freestyle_Medium.bik", GUILOAD_PRELOADED_CLIP, 31},
    {"EventsMenu\\Title_Freestyle_Hard.bik", GUILOAD_PRELOADED_CLIP, 32},
    {"EventsMenu\\Title_Freestyle_Extreme.bik", GUILOAD_PRELOADED_CLIP, 33},
    {"EventsMenu\\Title_AS.bik", GUILOAD_PRELOADED_CLIP, 40},
    {"EventsMenu\\Title_Combo_Easy.bik", GUILOAD_PRELOADED_CLIP, 50},
    {"EventsMenu\\Title_Combo_Medium.bik", GUILOAD_PRELOADED_CLIP, 51},
    {"EventsMenu\\Title_Combo_Hard.bik", GUILOAD_PRELOADED_CLIP, 52},
    {"EventsMenu\\Title_Combo_Extreme.bik", GUILOAD_PRELOADED_CLIP, 53},
};
// Indexes between these rows, such as 1 and 4 to 8, are within the table but have no clip, so a
// valid slot from GetEventTitleVideo can still hold null.
const TGUIAssetFile kTrainingTitleClips[] = {
    {"EventsMenu\\Title_Slam_Training.bik", GUILOAD_PRELOADED_CLIP, 0},
    {"EventsMenu\\Title_Flip_Training.bik", GUILOAD_PRELOADED_CLIP, 2},
    {"EventsMenu\\Title_Slide_Training.bik", GUILOAD_PRELOADED_CLIP, 3},
    {"EventsMenu\\Title_AS_Training.bik", GUILOAD_PRELOADED_CLIP, 9},
    {"EventsMenu\\Title_2nd_Training.bik", GUILOAD_PRELOADED_CLIP, 10},
    {"EventsMenu\\Title_Ballistic_Training.bik", GUILOAD_PRELOADED_CLIP, 11},
};
const TGUIAssetFile kStarClips[] = {
    {"EventsMenu\\Star_All_Gray.bik", GUILOAD_PRELOADED_CLIP, 0},
    {"EventsMenu\\Star_1_gold.bik", GUILOAD_PRELOADED_CLIP, 1},
    {"EventsMenu\\Star_2_gold.bik", GUILOAD_PRELOADED_CLIP, 2},
    {"EventsMenu\\Star_3_gold.bik", GUILOAD_PRELOADED_CLIP, 3},
};

// Releases what the slot holds before loading, so the same slot can be loaded repeatedly, as
// LoadControllerMap does. The entry's loader kind picks the manager's function.
void LoadTexture(CGameManager& manager, const TGUIAssetFile& file, CTextureHandle** ppSlot)
{
    ReleaseTextureHandle(ppSlot);
    const String name(file.pszName);
    switch (file.eLoader)
    {
    case GUILOAD_TEXTURE:
        manager.LoadTexture(name, ppSlot, 0);
        break;
    case GUILOAD_LOCALIZED_TEXTURE:
        manager.LoadLocalizedGUITexture(name, ppSlot, 0);
        break;
    // Takes GUILOAD_GUI_TEXTURE and whatever other kind is not named above, so an entry with a
    // clip kind must not be passed here.
    default:
        manager.LoadGUITexture(name, ppSlot, 0);
        break;
    }
}

// Deletes the slot's old clip and sets the slot to null before the load, so a missing file leaves
// null and not a pointer to the deleted clip. Whoever still shows the old clip must have let go of
// it first.
void LoadClip(CGameManager& manager, const TGUIAssetFile& file, CVideoWrapper** ppSlot)
{
    delete *ppSlot;
    *ppSlot = nullptr;
    manager.LoadGUIVideo(String(file.pszName), ppSlot, file.eLoader == GUILOAD_PRELOADED_CLIP ? 1 : 0, 0, 0);
}

// The array's length is taken from its type, so a table can grow without a count to keep in step.
// Each file goes to its own nSlot, which is not checked: apSlots must reach the highest slot
// number in the table.
template <std::size_t N>
void LoadTextures(CGameManager& manager, const TGUIAssetFile (&files)[N], CTextureHandle** apSlots)
{
    for (const TGUIAssetFile& file : files)
        LoadTexture(manager, file, &apSlots[file.nSlot]);
}

// The clip counterpart of LoadTextures, with the same unchecked slot numbers. Only slots named in
// the table are touched, which is why callers with sparse tables run DeleteClips over the whole
// array first.
template <std::size_t N>
void LoadClips(CGameManager& manager, const TGUIAssetFile (&files)[N], CVideoWrapper** apSlots)
{
    for (const TGUIAssetFile& file : files)
        LoadClip(manager, file, &apSlots[file.nSlot]);
}

// Null entries are fine, and the slots are null afterwards, so a second pass does nothing. With a
// count of 0 the array pointer is not read, which suits a title array that was never filled.
void DeleteClips(CVideoWrapper** apClips, int nCount)
{
    for (int i = 0; i < nCount; ++i)
    {
        delete apClips[i];
        apClips[i] = nullptr;
    }
}

// A layer of the pool showing the clip, placed at the position at scale 1 on the reference screen,
// with its segments; null when the pool is full.
CGUILayer* MakeClipLayer(const char* pszClip, const D3DXVECTOR3& position)
{
    // The layer comes from the pool and goes back through CGUILayer::Destroy, as ReleaseAssets
    // does, not through delete.
    CGUILayer* pLayer = CGUILayer::Create();
    if (!pLayer)
        return nullptr;
    pLayer->SetVideo(String(pszClip));
    pLayer->SetTransform(position, D3DXVECTOR3(1.0f, 1.0f, 1.0f), kGUIReferenceWidth, kGUIReferenceHeight, 0);
    return pLayer;
}

// Adds the segments in table order, the first nWithStart of them with their own start. For the
// front root entry 0 is added as 25, 50, 60, 65 and entry 4 as 210, 225, 230, its start being the
// same as its marker.
void AddSegments(CGUILayer& layer, const TGUISegment* pSegments, int nCount, int nWithStart)
{
    for (int i = 0; i < nCount; ++i)
    {
        const TGUISegment& s = pSegments[i];
        if (i < nWithStart)
            layer.AddVideoSegmentWithStart(s.nRangeStart, s.nMarker, s.nStart, s.nRangeEnd);
        else
            layer.AddVideoSegment(s.nRangeStart, s.nMarker, s.nRangeEnd);
    }
}

// Callers pass -1 for the values that play no part in their lookup.
void LogBadTitle(int nType, int nDifficulty, int nTraining)
{
    if (!gBadTitleLogged.exchange(true))
        DebugLogAt("GameMenu::GetEventTitleVideo", "GUI\\GameMenuAssets.cpp", __LINE__,
                   "no title clip for type %d, difficulty %d, training %d", nType, nDifficulty, nTraining);
}
} // namespace

void GameMenu::LoadRootLayers()
{
    CGameManager* pManager = gGlobalGameManager;
    // The load runs on the loader thread, so the layers are made in a call handed to the main
    // thread. A root stays null when the pool has no layer left, so its users must test it, as
    // Reset does.
    pManager->RunOnMainThread(
        [this]
        {
            m_pFrontRoot = MakeClipLayer(kFrontRootClip, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
            if (m_pFrontRoot)
                AddSegments(*m_pFrontRoot, kFrontRootSegments, kFrontRootSegmentCount,
                            kFrontRootSegmentsWithStart);
            m_pPauseRoot = MakeClipLayer(kPauseRootClip, D3DXVECTOR3(kPauseRootX, 0.0f, 0.0f));
            if (m_pPauseRoot)
                AddSegments(*m_pPauseRoot, kPauseRootSegments, kPauseRootSegmentCount, 0);
        });
}

void GameMenu::LoadDrobbleTVStrips()
{
    gGlobalGameManager->RunOnMainThread(
        [this]
        {
            m_pDrobbleTVTop = CGUILayer::Create();
            m_pDrobbleTVBottom = CGUILayer::Create();
            // The placing below needs both layers, so with either missing neither strip gets a
            // clip or a position.
            if (!m_pDrobbleTVTop || !m_pDrobbleTVBottom)
                return;
            m_pDrobbleTVTop->SetVideo(String("DrobbleTV\\DrobbleTV_Upper.bik"));
            m_pDrobbleTVBottom->SetVideo(String("DrobbleTV\\DrobbleTV_Bottom.bik"));
            // Both strips take the upper clip's height, so they hug the 16:9 area's edges.
            const float h =
                m_pDrobbleTVTop->m_pVideo
                    ? static_cast<float>(m_pDrobbleTVTop->m_pVideo->GetHeight()) / kGUIReferenceHeight
                    : 0.0f;
            const D3DXVECTOR3 one(1.0f, 1.0f, 1.0f);
            // With h = 0.2 the upper strip sits at y = 0.8 and the bottom one at -0.8. If the
            // upper clip is missing, h is 0 and they sit at 1 and -1. SetVideo has to come first,
            // because h is read from the upper strip's video.
            m_pDrobbleTVTop->SetTransform(D3DXVECTOR3(0.0f, 1.0f - h, 0.0f), one, kGUIReferenceWidth,
                                          kGUIReferenceHeight, 0);
            m_pDrobbleTVBottom->SetTransform(D3DXVECTOR3(0.0f, h - 1.0f, 0.0f), one, kGUIReferenceWidth,
                                             kGUIReferenceHeight, 0);
            AddSegments(*m_pDrobbleTVTop, &kUpperStripSegment, 1, 0);
            AddSegments(*m_pDrobbleTVBottom, &kBottomStripSegment, 1, 0);
        });
    // The clip playback overlay borrows the strips as its panel and bar.
    gGlobalGameManager->RunOnMainThread(
        [this]
        {
            // A call of its own after the one that makes the strips, because the overlay is given
            // the two pointers as they are at that moment.
            delete m_pClipOverlay;
            m_pClipOverlay = new CClipPlaybackOverlay(m_pDrobbleTVTop, m_pDrobbleTVBottom);
        });
}

// Empties each table completely before filling it, because the file lists do not name every slot
// and LoadClip clears only the slots it is given.
void GameMenu::LoadClipTables()
{
    CGameManager& manager = *gGlobalGameManager;
    DeleteClips(m_EventTypeVideos, kEventTypeVideoCount);
    LoadClips(manager, kEventTypeClips, m_EventTypeVideos);
    // Goes over the array's present size, which is 0 if nothing has sized it yet.
    for (CVideoWrapper*& pClip : m_EventTitleVideos)
    {
        delete pClip;
        pClip = nullptr;
    }
    // Must come before GetData: the loader writes by slot number (up to 53) straight into the
    // storage, and resizing may move that storage.
    m_EventTitleVideos.Resize(kEventTitleVideoCount);
    LoadClips(manager, kEventTitleClips, m_EventTitleVideos.GetData());
    DeleteClips(m_TrainingTitleVideos, kTrainingTitleVideoCount);
    LoadClips(manager, kTrainingTitleClips, m_TrainingTitleVideos);
    DeleteClips(m_StarVideos, kStarVideoCount);
    LoadClips(manager, kStarClips, m_StarVideos);
}

// Does nothing without a game manager. The order of the steps matters where one uses another's
// result: the strips come before the overlay, the flying icons before their instances and the clip
// tables before the rank bar.
void GameMenu::LoadAssets()
{
    CGameManager* pManager = gGlobalGameManager;
    if (!pManager)
        return;
    CGameManager& manager = *pManager;
    LoadRootLayers();
    LoadClips(manager, kPauseClips, m_apClips);
    LoadTextures(manager, kDrobbleTVTextures, m_apTextures);
    LoadDrobbleTVStrips();
    LoadClips(manager, kWorldMenuClips, m_apClips);
    LoadClipTables();
    LoadTextures(manager, kStageMenuTextures, m_apTextures);
    LoadClips(manager, kStageMenuClips, m_apClips);
    LoadTexture(manager, kControllerMap, &m_apTextures[kControllerMap.nSlot]);
    LoadClip(manager, kRuzeraClip, &m_apClips[kRuzeraClip.nSlot]);
    // A missing file leaves the slot null, so the loop mode is set only on a clip that was loaded.
    if (CVideoWrapper* pRuzera = m_apClips[kRuzeraClip.nSlot])
        pRuzera->SetPlayMode(CVideoWrapper::kPlayLoop);
    LoadTextures(manager, kStarTextures, m_apTextures);
    LoadClip(manager, kStarTrophyClip, &m_apClips[kStarTrophyClip.nSlot]);
    LoadTextures(manager, kLevelTextures, m_apTextures);
    // The reveal's players decode from the clips they were made from.
    FlyingIconPlayers().Clear();
    DeleteClips(m_FlyingIconVideos, kFlyingIconVideoCount);
    LoadClips(manager, kFlyingIcons, m_FlyingIconVideos);
    LoadTextures(manager, kBoardTextures, m_apTextures);
    // Has to follow the loading of the flying icons, because each instance is made from the Air
    // Strike clip in that table. All four slots share this one source clip, which must outlive
    // them.
    manager.RunOnMainThread(
        [this]
        {
            for (CVideoWrapper*& pInstance : m_FlyingIconInstances)
            {
                delete pInstance;
                pInstance = CreateVideoInstance(m_FlyingIconVideos[kFlyingIconAirStrike]);
            }
        });
    LoadTexture(manager, kLockTexture, &m_apTextures[kLockTexture.nSlot]);
    // Made after LoadClipTables has run, since the bar's star uses a clip from those tables. The
    // old bar is deleted so that another load replaces it.
    delete m_pRankBar;
    m_pRankBar = new CRankBar;
    m_pRankBar->Initialize();
    m_anDrobbleTVShared[0] = kDrobbleTVSharedAfterLoad[0];
    m_anDrobbleTVShared[1] = kDrobbleTVSharedAfterLoad[1];
    m_bScoreAltSelection = 0;
}

// Loads only the controller map again, through the localized loader. LoadTexture releases the old
// handle first, so pointers taken earlier from GetTexture must be fetched anew.
void GameMenu::LoadControllerMap()
{
    if (gGlobalGameManager)
        LoadTexture(*gGlobalGameManager, kControllerMap, &m_apTextures[kControllerMap.nSlot]);
}

// Called by the destructor once the menus are deleted. Pointers and slots are cleared along the
// way, so a repeated call finds nothing left to free.
void GameMenu::ReleaseAssets()
{
    // The bar's star shows a clip of the tables below.
    delete m_pRankBar;
    m_pRankBar = nullptr;
    // The overlay borrows the DrobbleTV strips.
    delete m_pClipOverlay;
    m_pClipOverlay = nullptr;
    for (CGUILayer** ppLayer : {&m_pFrontRoot, &m_pPauseRoot, &m_pDrobbleTVTop, &m_pDrobbleTVBottom})
    {
        CGUILayer::Destroy(*ppLayer);
        *ppLayer = nullptr;
    }
    // The loop variable is a reference, so its address is the slot itself and not that of a copy.
    for (CTextureHandle*& pTexture : m_apTextures)
        ReleaseTextureHandle(&pTexture);
    DeleteClips(m_apClips, kGUIClipCount);
    DeleteClips(m_EventTypeVideos, kEventTypeVideoCount);
    // Uses the array's own size and not kEventTitleVideoCount, since the array is empty when no
    // load or title lookup has sized it.
    DeleteClips(m_EventTitleVideos.GetData(), m_EventTitleVideos.GetSize());
    m_EventTitleVideos.RemoveAll();
    DeleteClips(m_TrainingTitleVideos, kTrainingTitleVideoCount);
    DeleteClips(m_StarVideos, kStarVideoCount);
    // Instances go before the clip they were made from.
    FlyingIconPlayers().Clear();
    DeleteClips(m_FlyingIconInstances, kFlyingIconInstanceCount);
    DeleteClips(m_FlyingIconVideos, kFlyingIconVideoCount);
}

// Returns the address of the slot, not the clip, so the caller reads whatever the slot holds at
// that time, which may be null. Types are tens: 30 gives slot 3, and so would 35.
CVideoWrapper** GameMenu::GetEventTypeVideo(int nType)
{
    const int index = nType / 10;
    // The sign is tested on the type and not on the index, because integer division rounds toward
    // zero and -5 / 10 would pass as slot 0.
    if (nType < 0 || index >= kEventTypeVideoCount)
    {
        LogBadTitle(nType, -1, -1);
        return EmptyClipSlot();
    }
    return &m_EventTypeVideos[index];
}

// Training events (type 10) are looked up by nTraining and ignore the difficulty; the others use
// type + difficulty and ignore nTraining. Type 20 with difficulty 3 gives slot 23. The returned
// address points into a DynArray, so it should not be kept across a resize.
CVideoWrapper** GameMenu::GetEventTitleVideo(int nType, int nDifficulty, int nTraining)
{
    // A lookup may come before LoadClipTables has sized the array; without this the address
    // returned below would lie outside it.
    if (m_EventTitleVideos.GetSize() < kEventTitleVideoCount)
        m_EventTitleVideos.Resize(kEventTitleVideoCount);
    if (nType == 10)
    {
        if (nTraining >= 0 && nTraining < kTrainingTitleVideoCount)
            return &m_TrainingTitleVideos[nTraining];
        LogBadTitle(nType, nDifficulty, nTraining);
        return EmptyClipSlot();
    }
    const int index = nType + nDifficulty;
    // Type and difficulty are tested separately because their sum can hide a bad value: type 30
    // with difficulty -10 would give 20, a title of another type.
    if (nType < 0 || nDifficulty < 0 || index >= kEventTitleVideoCount)
    {
        LogBadTitle(nType, nDifficulty, nTraining);
        return EmptyClipSlot();
    }
    return &m_EventTitleVideos[index];
}

// Bad lookups all get this one address, so it is of no use for storing a clip: the next bad lookup
// clears it.
CVideoWrapper** GameMenu::EmptyClipSlot()
{
    // Whatever a caller left in it, the slot for values outside the tables is empty again.
    m_pNoClip = nullptr;
    return &m_pNoClip;
}

CVideoWrapper** GameMenu::GetStarVideo(unsigned n)
{
    // Clamps instead of giving the empty slot as the other two getters do: a number past the table
    // shows the last star clip. As n is unsigned, a negative count passed in becomes very large
    // and ends there too.
    return &m_StarVideos[std::min<unsigned>(n, kStarVideoCount - 1)];
}
