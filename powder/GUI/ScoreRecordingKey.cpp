/*
 * Turns the run just played into a replay: the scene's recorder is serialised to memory, a copy is
 * cued with the manager, and the original bytes go to disk. Cueing comes first, so a refused clip
 * leaves no file behind.
 */
#include "powder/GUI/ScoreRecordingKey.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/ReplacingFile.h"
#include "coreengine/Templates/MemoryStream.h"
#include "powder/App/GameClipLink.h"
#include "powder/App/GameManager.h"
#include "powder/App/UserInfo.h"
#include "powder/Clips/ClipUserFolder.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Scene/GameScene.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace
{
constexpr char kLogSource[] = "GUI\\ScoreRecordingKey.cpp";
constexpr char kRecordingFolder[] = "FullRecordings";
} // namespace

String FullRecordingPath(const CGameManager& manager)
{
    String path;
    // The user folder must end in a separator, as none is added. Theme 1, stage 2 and event 3 give
    // Rec_1_2_3.BIN.
    path.Format("%s%s/Rec_%d_%d_%d.BIN", GetClipUserFolder().c_str(), kRecordingFolder,
                manager.m_nCurrentTheme, manager.m_nCurrentStage, manager.m_nCurrentEvent);
    return path;
}

int ReplayRecordedRun(CGameManager& manager)
{
    CGameScene* pScene = manager.GetCurrentScene();
    if (!pScene || !pScene->m_pRecorder)
        return 0;
    CMemoryStream stream;
    pScene->m_pRecorder->Serialize(stream);
    CMemoryStream cued;
    // The tests run in this order, so an empty recording is neither copied nor loaded.
    if (stream.GetSize() == 0 || !cued.CopyFrom(stream) || !LoadGameClip(manager, cued))
        return 0;
    const String path = FullRecordingPath(manager);
    // The error code keeps a folder failure from throwing; the write below then reports the
    // problem.
    std::error_code error;
    std::filesystem::create_directories(GetClipUserFolder() + kRecordingFolder, error);
    if (!ReplaceFileContents(path.c_str(), stream.GetData(), stream.GetSize()))
        DebugLogAt("ReplayRecordedRun", kLogSource, __LINE__, "cannot write %s: %s", path.c_str(),
                   std::strerror(errno));
    if (auto* pProfile = dynamic_cast<CUserInformation*>(manager.GetUserInfo()))
        pProfile->ReleaseDownloadedClip();
    return 1;
}
