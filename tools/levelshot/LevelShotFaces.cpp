#include "tools/levelshot/LevelShotFaces.h"

#include "powder/App/GameManager.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>

namespace
{
// The face's edge as shares of the body's diameter (its balls' centres), tried in turn on a body too
// small for the game's face until one places: the fitting needs whole triangles under the inner half of
// the square, which a coarse body (the shape builder's ring of seven round a centre ball) offers only
// when the square reaches about its far side.
constexpr float kFaceSharesOfBody[] = {0.8f, 0.975f, 0.95f, 0.9f, 1.0f};
constexpr float kPropShareOfFace = 0.7f;
constexpr float kLineSeconds = 3.0f;
constexpr const char* kLine = "Hi, I am a Drobble. Watch this!";

int StuckBalls(const CPowderGroup& group)
{
    int n = 0;
    for (std::uint32_t i = 0; i < group.m_dwNumBalls; ++i)
        n += group.m_Balls[static_cast<int>(i)]->IsStuck() ? 1 : 0;
    return n;
}

// A ball held below the body's centre: the body sits on a platform top.
bool OnPlatformTop(const CPowderGroup& group)
{
    for (std::uint32_t i = 0; i < group.m_dwNumBalls; ++i)
    {
        D3DXVECTOR2 anchor;
        if (group.m_Balls[static_cast<int>(i)]->GetStickyAnchor(&anchor) && anchor.y < group.m_vCentre.y)
            return true;
    }
    return false;
}

void PutPropOn(CJellyFace& face)
{
    const COrientedBoundingBox2D& box = face.GetFaceBox();
    const D3DXVECTOR2 top = box.m_vCenter + box.m_vAxisY * (box.m_fHeight * 0.5f);
    const D3DXVECTOR2 axis = box.m_vAxisX * (box.m_fWidth * kPropShareOfFace);
    face.AddProp(0, top.x, top.y, axis.x, axis.y);
}
// A face on the group, fitted as the game's spawning fits one, at the game's size or, on a smaller body,
// at the first size of the body's that places; the talker says the line. False when the pool has no
// face left.
bool DressGroup(CGameManager& manager, CPowderGroup* pGroup, bool& bTalking)
{
    pGroup->UpdateCenterAndVelocity();
    pGroup->UpdateBoundingRadius();
    const float fDiameter = 2.0f * pGroup->m_fRadius;
    CJellyFace* pFace = nullptr;
    float fTried = 0.0f;
    for (float fShare : kFaceSharesOfBody)
    {
        const float fSize = std::min(kJellyFaceSize, fShare * fDiameter);
        if (fSize == fTried)
            continue;
        fTried = fSize;
        pFace = manager.AllocateFace();
        if (!pFace)
            return false;
        pFace->m_fSize = fSize;
        pGroup->m_pFace = pFace;
        // A face that does not place goes back to the pool and leaves the group without one.
        if (pFace->InitFromGroup(pGroup))
            break;
        pFace = nullptr;
    }
    if (!pFace)
        return true;
    PutPropOn(*pFace);
    if (!bTalking)
    {
        pFace->Say(kLine, kLineSeconds);
        bTalking = true;
    }
    return true;
}
} // namespace

void PutFacesOn(CGameScene& scene)
{
    CGameManager* pManager = gGlobalGameManager;
    if (!pManager)
        return;
    bool bTalking = false;
    for (CPowderGroup* pGroup : scene.m_Groups)
    {
        if (!pGroup->IsDrobble() || pGroup->m_pFace)
            continue;
        if (!DressGroup(*pManager, pGroup, bTalking))
            return;
    }
}

void CArrivingFaces::DressNewcomers(CGameScene& scene)
{
    CGameManager* pManager = gGlobalGameManager;
    if (!pManager)
        return;
    // One face talks: a face the tool dressed at load has a prop, and the first of those talks.
    for (const CPowderGroup* pGroup : scene.m_Groups)
        m_bTalking = m_bTalking || (pGroup->m_pFace && !pGroup->m_pFace->m_Props.IsEmpty());
    for (CPowderGroup* pGroup : scene.m_Groups)
    {
        if (!pGroup->IsDrobble() || std::find(m_Offered.begin(), m_Offered.end(), pGroup) != m_Offered.end())
            continue;
        if (CJellyFace* pFace = pGroup->m_pFace)
        {
            // The round's spawning gave it a face: the prop and the line as on the others.
            if (pFace->m_Props.IsEmpty())
                PutPropOn(*pFace);
            if (!m_bTalking)
            {
                pFace->Say(kLine, kLineSeconds);
                m_bTalking = true;
            }
        }
        else if (!DressGroup(*pManager, pGroup, m_bTalking))
        {
            return;
        }
        m_Offered.push_back(pGroup);
    }
}

void ReportFaces(const CGameScene& scene, std::FILE* pOut)
{
    for (int i = 0; i < scene.m_Groups.GetSize(); ++i)
    {
        const CPowderGroup& group = *scene.m_Groups[i];
        if (!group.IsDrobble())
            continue;
        const CJellyFace* pFace = group.m_pFace;
        if (!pFace)
        {
            std::fprintf(pOut, "face of group %d: none, %d balls stuck%s\n", i, StuckBalls(group),
                         OnPlatformTop(group) ? ", stuck to a platform top" : "");
            continue;
        }
        std::fprintf(pOut,
                     "face of group %d: size %.1f, ball %d, score %.1f, %d fit checks (%d good, %d refits), "
                     "%d props, facing (%.2f, %.2f), %d balls stuck%s\n",
                     i, static_cast<double>(pFace->m_fSize), pFace->GetFittedBall(),
                     static_cast<double>(pFace->GetFitScore()), pFace->GetFitChecks(), pFace->GetGoodChecks(),
                     pFace->GetRefitCount(), pFace->m_Props.GetSize(),
                     static_cast<double>(pFace->m_vDirection.x), static_cast<double>(pFace->m_vDirection.y),
                     StuckBalls(group), OnPlatformTop(group) ? ", stuck to a platform top" : "");
    }
}
