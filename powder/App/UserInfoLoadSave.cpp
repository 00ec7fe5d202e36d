/*
 * Loads the player's profile from the first save generation that can be read, decides whether it
 * fits the current catalogue, and writes it back on request. Load passes the stream it read to
 * ValidateSaveFileCompatibility, which either accepts the profile or sets the image aside and
 * starts over. Whichever way that goes, volumes, progress and the rank bar are brought up to date
 * at the end. Save builds one image in memory, hands it to the generation writer and reports a
 * failure to the player.
 */
#include "coreengine/Audio/EffectsVolume.h"
#include "coreengine/Audio/SoundServices.h"
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Diagnostics/MessageBoxManager.h"
#include "coreengine/Templates/MemoryStream.h"
#include "platform/win32/InputScript.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/GameSettings.h"
#include "powder/App/GameTheme.h"
#include "powder/App/SaveGame.h"
#include "powder/App/UserInfo.h"
#include "powder/Online/SteamFunctions.h"

namespace
{

constexpr char kMsgBoxIdSaveFailed[] = "SAVEFAILED";
constexpr wchar_t kSaveFailedText[] = L"Your progress could not be saved.";

// Whether the profile's records have the catalogue's shape: as many themes, and in each theme as
// many stages, and in each stage as many events.
bool MatchesCatalogue(const CUserInformation& profile)
{
    const CGameManager* manager = gGlobalGameManager;
    // Without a manager the catalogue counts as empty, so only a profile with no themes matches.
    const int themes = manager ? manager->m_Themes.GetSize() : 0;
    // Equal counts make the indexing below valid: each size is compared before a record under it
    // is touched.
    if (profile.GetThemeCount() != themes)
        return false;
    for (int t = 0; t < themes; ++t)
    {
        const CGameTheme& theme = *manager->m_Themes[t];
        const CUserThemePerformance& record = *profile.Themes[static_cast<std::size_t>(t)];
        if (static_cast<int>(record.m_Stages.size()) != theme.m_Stages.GetSize())
            return false;
        for (int s = 0; s < theme.m_Stages.GetSize(); ++s)
        {
            if (static_cast<int>(record.m_Stages[static_cast<std::size_t>(s)]->m_Levels.size()) !=
                theme.m_Stages[s]->m_Events.GetSize())
                return false;
        }
    }
    return true;
}

void RebuildCatalogue()
{
    if (gGlobalGameManager)
        gGlobalGameManager->LoadCatalogue();
}

} // namespace

// The newest generation that holds a sound image is the profile; a damaged one is passed over (and
// stays until a save replaces it). A sound image of another shape is the player's progress on other
// content, not damage: it is kept aside and the profile starts fresh.
void CUserInformation::Load()
{
    Version = 0;
    Reset();
    CMemoryStream stream;
    int nLoaded = -1;
    // Stops at the first success, so stream still belongs to that generation when the
    // compatibility check gets it. If generation 0 is missing and 1 reads well, nLoaded ends as 1.
    for (int g = 0; g < kSaveGenerations && nLoaded < 0; ++g)
    {
        if (!SteamReadCloudFile(SaveGenerationName(g), &stream))
            continue;
        if (ReadSaveGame(stream))
            nLoaded = g;
        else
            DEBUG_LOG_AT("'%s' is damaged and was not loaded", SaveGenerationName(g));
    }
    if (nLoaded > 0)
        DEBUG_LOG_AT("Loaded the older save game '%s'", SaveGenerationName(nLoaded));
    if (nLoaded >= 0)
        ValidateSaveFileCompatibility(&stream);
    else
        RebuildCatalogue();
    ApplySoundVolumes();
    if (gGlobalGameManager)
    {
        // The bar is refreshed after the progress walk, so it shows the figures that walk leaves.
        gGlobalGameManager->UpdateProgress();
        if (gGlobalGameManager->m_pGameMenu)
            gGlobalGameManager->m_pGameMenu->RefreshRankBar();
    }
    PostInputScriptMark("profile-load");
}

void CUserInformation::ValidateSaveFileCompatibility(const CMemoryStream* pLoadedImage)
{
    if (MatchesCatalogue(*this) && (Version == kSaveVersion6 || Version == kSaveVersion7))
        return;
    DebugLogAt("CUserInformation::ValidateSaveFileCompatibility", __FILE__, __LINE__,
               "*** WARNNING: Save-Game for user is incompatible, starting a fresh one");
    if (pLoadedImage && pLoadedImage->GetSize() > 0)
    {
        // Keeping the image is best effort: a failed write is logged and the fresh start goes
        // ahead.
        CMemoryStream copy;
        if (copy.CopyFrom(*pLoadedImage) && !SteamWriteCloudFile(kRejectedSaveGameName, &copy))
            DEBUG_LOG_AT("*** The incompatible save game could not be kept as '%s'", kRejectedSaveGameName);
    }
    Reset();
    RebuildCatalogue();
}

int CUserInformation::Save()
{
    CMemoryStream image;
    // The && keeps WriteSaveGenerations from being handed an image that could not be built.
    const int saved = WriteSaveGame(image) && WriteSaveGenerations(image);
    if (!saved)
        ReportSaveFailure();
    return saved;
}

void CUserInformation::ReportSaveFailure()
{
    DEBUG_LOG_AT("*** Saving '%s' failed: the progress is not saved", kSaveGameName);
    // Each failure is logged, but once this flag is set the message box is not shown again.
    if (m_bSaveFailureShown)
        return;
    m_bSaveFailureShown = true;
    GetMessageBoxMgr()->ShowMessage(CMessageBoxMgr::kFlagErrorIcon | CMessageBoxMgr::kFlagRemoveWhenFinished,
                                    kMsgBoxIdSaveFailed, kSaveFailedText, nullptr, 0, nullptr);
}

void CUserInformation::ApplySoundVolumes() const
{
    ApplySettingsVolumes();
}
