#pragma once

// The pictures and clips the front end shares between its menus, loaded once by the menu manager on
// the loader thread: their slots by name, and the tables of clips indexed by event type, title,
// training index, stars and stunt type.

// Textures, in the order the loader takes them.
enum EGUITexture : int
{
    GUITEX_BLUE_STRIP,
    GUITEX_FLAGS,
    GUITEX_TROPHY_STILL,
    GUITEX_TROPHY_RED,
    GUITEX_ARROW_STAGE,
    GUITEX_EVENT_CIRCLE,
    GUITEX_CONTROLLER_MAP,
    GUITEX_SMALL_GRAY_STAR,
    GUITEX_SMALL_GOLD_STAR,
    GUITEX_STAR_FOR_LEVEL_INFO,
    GUITEX_LEVEL_RECT,
    GUITEX_SELECT_LEVEL_TITLE,
    GUITEX_STARS_TO_UNLOCK,
    GUITEX_LEVEL_COMPLETE_TITLE,
    GUITEX_LEVEL_PREVIEW,
    GUITEX_ONE_MAIN_MONITOR_MATTE,
    GUITEX_TWO_MAIN_MONITOR_MATTE,
    GUITEX_SMALL_MONITOR_MATTE,
    GUITEX_TWO_SMALL_MONITOR_MATTE,
    GUITEX_TALENT_MONITOR_MATTE,
    GUITEX_SUMMARY_REPLAY,
    GUITEX_SUMMARY_REPLAY_BW,
    GUITEX_SUMMARY_CONTINUE,
    GUITEX_SUMMARY_CONTINUE_BW,
    GUITEX_SUMMARY_STUNT_COLLECTION,
    GUITEX_SUMMARY_STUNT_COLLECTION_BW,
    GUITEX_SUMMARY_SHARE_CLIP,
    GUITEX_SUMMARY_SHARE_CLIP_BW,
    GUITEX_SUMMARY_TALENT_BAG,
    GUITEX_MINI_POPCORN,
    GUITEX_MINI_BUTTON_X,
    GUITEX_LB_POPCORN_A,
    GUITEX_LB_POPCORN_SMALL,
    GUITEX_LB_GAMERCARD,
    GUITEX_LB_X_REFL,
    GUITEX_LB_RB_REFL,
    GUITEX_LB_LB_REFL,
    GUITEX_LB_START_BUTTON,
    GUITEX_TIP_STAR,
    GUITEX_TIP_BAND,
    GUITEX_TIP_AS,
    GUITEX_TIP_TROPHY,
    GUITEX_TIP_DROBBLE_TV,
    GUITEX_TROPHY_TIP_BACKGROUND,
    GUITEX_LOCK,
    kGUITextureCount
};

// Single clips, in the order the loader takes them.
enum EGUIClip : int
{
    GUICLIP_PAUSE_DROBBLE,
    GUICLIP_SHAME_CARD,
    GUICLIP_WORLD_TALENT_IS_BORN,
    GUICLIP_WORLD_STUNT_PARTY,
    GUICLIP_WORLD_PROFESSIONALS,
    GUICLIP_WORLD_BANNER_1,
    GUICLIP_WORLD_BANNER_2,
    GUICLIP_WORLD_BANNER_3,
    GUICLIP_WORLD_ORANGE_STAR,
    GUICLIP_WORLD_TROPHY_SEASON,
    GUICLIP_SMALL_TROPHY,
    GUICLIP_NEW_STAGE_POPUP,
    GUICLIP_NEW_EVENT_POPUP,
    GUICLIP_RUZERA_SELECTION,
    GUICLIP_STAR_TROPHY,
    kGUIClipCount
};

inline constexpr int kEventTypeVideoCount = 7;
inline constexpr int kEventTitleVideoCount = 60;
inline constexpr int kTrainingTitleVideoCount = 12;
inline constexpr int kStarVideoCount = 4;
inline constexpr int kFlyingIconVideoCount = 19;
inline constexpr int kFlyingIconInstanceCount = 4;
// The Air Strike's entry of the flying icons, whose instances the manager keeps.
inline constexpr int kFlyingIconAirStrike = 5;

// How the loader finds a file.
enum EGUIAssetLoader : int
{
    GUILOAD_GUI_TEXTURE,       // the GUI texture folder
    GUILOAD_TEXTURE,           // the texture folder
    GUILOAD_LOCALIZED_TEXTURE, // the GUI texture folder, with the language suffix
    GUILOAD_CLIP,              // a GUI clip opened for playing
    GUILOAD_PRELOADED_CLIP,    // a GUI clip read into memory, the source of instances
};

// One file of a table: the file, its loader and its slot (an index into the table it belongs to).
struct TGUIAssetFile
{
    const char* pszName;
    EGUIAssetLoader eLoader;
    int nSlot;
};

// One segment of a root layer's clip: range start, marker, segment start, range end (frames).
struct TGUISegment
{
    unsigned nRangeStart;
    unsigned nMarker;
    unsigned nStart;
    unsigned nRangeEnd;
};

inline constexpr int kFrontRootSegmentCount = 13;
inline constexpr int kPauseRootSegmentCount = 2;
extern const TGUISegment kFrontRootSegments[kFrontRootSegmentCount];
extern const TGUISegment kPauseRootSegments[kPauseRootSegmentCount];
// The clips of the two roots.
extern const char* const kFrontRootClip;
extern const char* const kPauseRootClip;
