// The camera in re-levelshot: a script of camera moves, a line per change of the camera's mode, and
// pictures of chosen updates with the Drobbles' centres picked back off the screen and marked.
#include "coreengine/Graphics/GraphicsDevice.h"
#include "powder/App/GameManager.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/ScreenRay.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Scene/GameScene.h"
#include "tools/levelshot/LevelShot.h"
#include "tools/levelshot/LevelShotFaces.h"
#include "tools/levelshot/LevelShotPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Where the script's moves fall when their update is not given.
constexpr int kDefaultFollowUpdate = 120;
// A bare "follow,action" plays the follow at update 120 and the action shot 240 updates later.
constexpr int kDefaultActionUpdate = 360;
constexpr int kMaxUpdate = 100000;
// The followed Drobble is thrown up and to the right, short of the level's top.
const D3DXVECTOR2 kFollowThrow(250.0f, 800.0f);
constexpr float kFollowSeconds = 3.0f;
constexpr float kDegreesPerRadian = 57.29578f;

// nUpdate is written only when the whole text is a number from 1 to kMaxUpdate, so a refused text
// leaves the caller's value as it was.
bool ReadUpdate(const std::string& text, int& nUpdate)
{
    char* pEnd = nullptr;
    const long n = std::strtol(text.c_str(), &pEnd, 10);
    // strtol stops at the first character it cannot use: "12x" leaves pEnd on the x and is
    // refused. A number too large for a long comes back as the largest long and fails the upper
    // bound, which also keeps the cast to int exact.
    if (text.empty() || *pEnd != '\0' || n < 1 || n > kMaxUpdate)
        return false;
    nUpdate = static_cast<int>(n);
    return true;
}

// An empty text gives no parts, which is why both readers below test for an empty result.
// "60,,120" gives an empty middle part, which they refuse, while a trailing comma as in "60,120,"
// adds no part.
std::vector<std::string> SplitCommas(const char* pszValue)
{
    std::vector<std::string> parts;
    std::stringstream in(pszValue);
    std::string part;
    while (std::getline(in, part, ','))
        parts.push_back(part);
    return parts;
}

// "a,b,c": updates in ascending order.
bool ReadFrames(const char* pszValue, std::vector<int>& frames)
{
    std::vector<int> read;
    for (const std::string& part : SplitCommas(pszValue))
    {
        int n = 0;
        // Equal neighbours are refused as well as falling ones: "60,120" reads, "60,60" does not.
        // RunCameraScript relies on this order, for its binary search and for taking the last
        // entry as the highest.
        if (!ReadUpdate(part, n) || (!read.empty() && n <= read.back()))
            return false;
        read.push_back(n);
    }
    if (read.empty())
        return false;
    // The caller's list is replaced only after every part has been read, so a bad list changes
    // nothing.
    frames = read;
    return true;
}

// "follow,action", each optionally "@update".
bool ReadScript(const char* pszValue, std::vector<TCameraCue>& script)
{
    std::vector<TCameraCue> read;
    for (const std::string& part : SplitCommas(pszValue))
    {
        const std::size_t at = part.find('@');
        // Without an '@', at is npos and the substring is the whole part.
        const std::string move = part.substr(0, at);
        TCameraCue cue;
        if (move == "follow")
        {
            cue.eKind = TCameraCue::kFollow;
            cue.nUpdate = kDefaultFollowUpdate;
        }
        else if (move == "action")
        {
            cue.eKind = TCameraCue::kAction;
            cue.nUpdate = kDefaultActionUpdate;
        }
        else
        {
            return false;
        }
        // The default is already in the cue and a given update overwrites it: "follow" plays at
        // 120, "follow@40" at 40. "follow@" leaves an empty number and fails.
        if (at != std::string::npos && !ReadUpdate(part.substr(at + 1), cue.nUpdate))
            return false;
        read.push_back(cue);
    }
    if (read.empty())
        return false;
    script = read;
    return true;
}

// "shot.png" at update 120 becomes "shot-120.png". The ending is matched in lower case only, so
// "shot.PNG" becomes "shot.PNG-120.png".
std::string FramePath(const std::string& out, int nUpdate)
{
    std::string base = out;
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".png") == 0)
        base.resize(base.size() - 4);
    return base + "-" + std::to_string(nUpdate) + ".png";
}

// Called ahead of the update it belongs to. Without a camera or any group the cue is dropped
// silently.
void PlayCue(CGameScene& scene, const TCameraCue& cue)
{
    CFloatingCamera* pCamera = scene.m_pCamera;
    if (!pCamera || scene.m_Groups.IsEmpty())
        return;
    // The camera leaves the fit it held and eases out on its springs.
    pCamera->SetRefit(0);
    if (cue.eKind == TCameraCue::kFollow)
    {
        // The first group in the scene is the one followed. Every ball gets the same added
        // velocity, so the body flies as a whole and keeps the motion its balls had among
        // themselves.
        CPowderGroup* pGroup = scene.m_Groups[0];
        for (CBasicBall* pBall : pGroup->m_Balls)
            pBall->m_vVel += kFollowThrow;
        pCamera->FollowGroup(pGroup, kFollowSeconds);
        return;
    }
    // The shot goes to the Drobble nearest the middle of the level.
    const D3DXVECTOR2 vMiddle((scene.m_fLeft + scene.m_fRight) * 0.5f,
                              (scene.m_fBottom + scene.m_fTop) * 0.5f);
    // Null means no group has been measured yet, so the first one is taken at whatever distance.
    // The list is not empty here, so a group is always found.
    CPowderGroup* pNearest = nullptr;
    float fNearest = 0.0f;
    for (CPowderGroup* pGroup : scene.m_Groups)
    {
        const D3DXVECTOR2 d = pGroup->m_vCentre - vMiddle;
        // Squared distances order the groups as true ones would, without a square root. On a tie
        // the earlier group stays.
        const float fDistance = d.x * d.x + d.y * d.y;
        if (!pNearest || fDistance < fNearest)
        {
            pNearest = pGroup;
            fNearest = fDistance;
        }
    }
    pCamera->StartActionCam(pNearest, 1);
}

// The scene's camera is used without a test, so the caller must have checked it, as
// RunCameraScript does. Without a game manager the blur prints as 0.
void PrintMode(const CGameScene& scene, int nUpdate)
{
    const CFloatingCamera& camera = *scene.m_pCamera;
    const D3DXVECTOR3& e = camera.GetEyePosition();
    const D3DXVECTOR3& a = camera.GetLookAt();
    const float fBlur = gGlobalGameManager ? gGlobalGameManager->m_fBlurAmount : 0.0f;
    std::printf("re-levelshot: %6.2f s (update %d) mode %d eye (%.1f, %.1f, %.1f) look-at (%.1f, %.1f, %.1f) "
                "fov %.1f blur %.2f\n",
                static_cast<double>(static_cast<float>(nUpdate) * kGameFrameStep), nUpdate, camera.GetMode(),
                static_cast<double>(e.x), static_cast<double>(e.y), static_cast<double>(e.z),
                static_cast<double>(a.x), static_cast<double>(a.y), static_cast<double>(a.z),
                static_cast<double>(camera.GetFieldOfView() * kDegreesPerRadian), static_cast<double>(fBlur));
}

// Each Drobble's centre, projected to its pixel and cast back onto the level through the camera; the
// mark goes where the pick lands, so a right pick marks the Drobble itself.
std::vector<TPixelMark> PickDrobbles(const CGameScene& scene, const CGraphicsDevice& device)
{
    std::vector<TPixelMark> marks;
    const D3DSURFACE_DESC& back = device.GetBackBufferDesc();
    const float w = static_cast<float>(back.Width);
    const float h = static_cast<float>(back.Height);
    for (const CPowderGroup* pGroup : scene.m_Groups)
    {
        const D3DXVECTOR3 vCentre(pGroup->m_vCentre.x, pGroup->m_vCentre.y, 0.0f);
        D3DXVECTOR2 vPixel;
        // The way out uses the combined matrix and the way back the view and projection apart, so
        // the printed pick agrees with the Drobble's centre only while the three matrices match. A
        // centre that does not project is passed over, so there can be fewer marks than groups.
        if (!ProjectToScreen(scene.m_matViewProj, vCentre, w, h, vPixel))
            continue;
        D3DXVECTOR3 vOrigin;
        D3DXVECTOR3 vDirection;
        ScreenPointToRay(scene.m_matView, scene.m_matProj, vPixel.x, vPixel.y, w, h, vOrigin, vDirection);
        D3DXVECTOR3 vPicked;
        D3DXVECTOR2 vMark;
        if (!IntersectLevelPlane(vOrigin, vDirection, vPicked) ||
            !ProjectToScreen(scene.m_matViewProj, vPicked, w, h, vMark))
            continue;
        std::printf("re-levelshot: pick pixel (%.1f, %.1f) -> level (%.2f, %.2f), Drobble at (%.2f, %.2f)\n",
                    static_cast<double>(vPixel.x), static_cast<double>(vPixel.y),
                    static_cast<double>(vPicked.x), static_cast<double>(vPicked.y),
                    static_cast<double>(vCentre.x), static_cast<double>(vCentre.y));
        marks.push_back(TPixelMark{vMark.x, vMark.y});
    }
    return marks;
}
} // namespace

// The return value tells whether the name is a camera option at all, and bOk whether its value was
// good. For a foreign name bOk is left alone, and ParseLevelShotOptions goes on to its other
// names.
bool ParseCameraOption(const std::string& name, const char* pszValue, TLevelShotOptions& options, bool& bOk)
{
    if (name == "--frames")
        bOk = ReadFrames(pszValue, options.frameUpdates);
    else if (name == "--script")
        bOk = ReadScript(pszValue, options.cameraScript);
    else if (name == "--pick")
    {
        const std::string value = pszValue;
        bOk = value == "0" || value == "1";
        options.bPick = value == "1";
    }
    else
        return false;
    return true;
}

// Returns 1 when the scene has no camera or a picture cannot be written, which ends the run at
// once without the closing report, and 0 otherwise.
int RunCameraScript(CLevelShotSession& session, const TLevelShotOptions& options)
{
    CGameScene& scene = *session.Scene();
    if (!scene.m_pCamera)
        return 1;
    int nUpdates = options.nUpdates;
    // The run stretches to the last wanted picture: 300 updates with frames 60 and 400 make 400.
    // Cues do not stretch it, so one placed past the end is not played.
    if (!options.frameUpdates.empty())
        nUpdates = std::max(nUpdates, options.frameUpdates.back());
    int nMode = scene.m_pCamera->GetMode();
    PrintMode(scene, 0);
    // One object serves the whole run because it remembers which bodies were already offered a
    // face.
    CArrivingFaces faces;
    for (int nUpdate = 1; nUpdate <= nUpdates; ++nUpdate)
    {
        // Cues come before the update so that the move is part of that same update; cues sharing
        // an update play in the script's order.
        for (const TCameraCue& cue : options.cameraScript)
        {
            if (cue.nUpdate == nUpdate)
                PlayCue(scene, cue);
        }
        session.RunUpdates(1);
        faces.DressNewcomers(scene);
        // The mode is compared once per update, so one entered and left within a single update
        // prints nothing.
        if (scene.m_pCamera->GetMode() != nMode)
        {
            nMode = scene.m_pCamera->GetMode();
            PrintMode(scene, nUpdate);
        }
        if (!std::binary_search(options.frameUpdates.begin(), options.frameUpdates.end(), nUpdate))
            continue;
        // Only chosen updates are drawn. The picks are taken before the next update moves the
        // bodies, so marks and picture show the same moment.
        session.DrawFrame();
        const std::vector<TPixelMark> marks =
            options.bPick ? PickDrobbles(scene, session.Device()) : std::vector<TPixelMark>();
        const std::string path = FramePath(options.outPath, nUpdate);
        if (!WriteMarkedBackBufferPng(session.Device(), path, marks))
            return 1;
        std::printf("re-levelshot: update %d written to %s\n", nUpdate, path.c_str());
    }
    ReportFaces(scene, stdout);
    std::printf("re-levelshot: %d updates of %s, %d bodies\n", nUpdates, session.MapPath(),
                session.BodyCount());
    return 0;
}
