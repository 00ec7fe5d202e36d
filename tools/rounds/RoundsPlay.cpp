/*
 * Plays one round of a loaded level headless and reports its groups' flights as timed notes and
 * numbered pictures. PlayRound checks the round, makes it the scene's current one, puts a game
 * manager of its own in the global pointer and hands over to CRoundPlay. Run starts the round and
 * then, frame by frame, counts the frame, updates the round, notes new entries, steps the physics
 * and notes landings. Once the groups have landed it runs on for the settle frames and notes where
 * they are.
 */
#include "tools/rounds/RoundsPlay.h"

#include "powder/App/GameManager.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/LineObject.h"
#include "tools/rounds/EventLevel.h"
#include "tools/scenepng/PngFile.h"
#include "tools/scenepng/ScenePicture.h"
#include "tools/scenepng/SceneRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
const char* KindName(int nJellyType)
{
    switch (nJellyType)
    {
    case JELLY_DROBBLE:
        return "Drobble";
    case JELLY_BOMB:
        return "bomb";
    case JELLY_COIN:
        return "coin";
    default:
        return "group";
    }
}

// The plain mean of the ball positions, each counting the same; an empty group gives (0, 0)
// instead of a division by zero.
D3DXVECTOR2 MeanPosition(const CPowderGroup& group)
{
    D3DXVECTOR2 vSum(0.0f, 0.0f);
    for (const CBasicBall* pBall : group.m_Balls)
        vSum += pBall->m_vPos;
    return group.m_Balls.IsEmpty() ? vSum : vSum / static_cast<float>(group.m_Balls.GetSize());
}

// Largest distance of a ball from its place, taken back over the last integration.
float LandingDistance(const CPowderGroup& group, float fStepTime)
{
    float fFarthest = 0.0f;
    for (const CBasicBall* pBall : group.m_Balls)
    {
        // A landing is seen only after a step has moved the balls on, so that move is taken off
        // first: a ball at x 10.5 with velocity 30 and a step of 1/60 was at 10.0, which is 0 from
        // a place at 10.
        const D3DXVECTOR2 d = pBall->m_vPos - pBall->m_vVel * fStepTime - pBall->m_vHomePos;
        fFarthest = std::fmax(fFarthest, std::sqrt(d.x * d.x + d.y * d.y));
    }
    return fFarthest;
}

// The pictures show the play area and the room the entries start from beside it.
TLevelView PlayView(const CGameScene& scene)
{
    // Half the play width is added on either side: edges at 0 and 1000 give a view from -500 to
    // 1500.
    const float fHalfWidth = (scene.m_fRight - scene.m_fLeft) * 0.5f;
    TLevelView view;
    view.fMinX = scene.m_fLeft - fHalfWidth;
    view.fMaxX = scene.m_fRight + fHalfWidth;
    view.fMinY = std::min(scene.m_fBottom, scene.m_fTop) - 60.0f;
    view.fMaxY = std::max(scene.m_fBottom, scene.m_fTop) + 50.0f;
    return view;
}

class CRoundPlay
{
public:
    CRoundPlay(CEventLevel& level, CGameRound& round, const TPlayOptions& options)
        : m_Level(level), m_Scene(level.Scene()), m_Round(round), m_Options(options),
          m_View(PlayView(m_Scene)), m_Raster(options.nWidth, Height(options.nWidth, m_View), m_View)
    {
        for (const CLineObject* pLine : m_Scene.m_LineObjects)
            m_Lines.push_back(pLine);
    }

    bool Run(std::vector<std::string>& notes, std::vector<std::string>& pictures, std::string& error);

private:
    static int Height(int nWidth, const TLevelView& view)
    {
        // Keeps the view's proportions, rounded to the nearest pixel and at least one: 960 pixels
        // across a view of 4000 by 1000 units give a height of 240.
        const float fAspect = (view.fMaxY - view.fMinY) / (view.fMaxX - view.fMinX);
        return std::max(1, static_cast<int>(static_cast<float>(nWidth) * fAspect + 0.5f));
    }
    // The spawned group while it is still in play (a group that left has gone back to the pool).
    const CPowderGroup* InPlay(CPowderGroup* pGroup) const
    {
        return pGroup && m_Scene.m_Groups.Find(pGroup) >= 0 ? pGroup : nullptr;
    }
    void Note(std::vector<std::string>& notes, const char* pszText);
    void NoteEntries(std::vector<std::string>& notes);
    void StepFrame(std::vector<std::string>& notes);
    bool AllLanded() const;
    void NoteWhereGroupsAre(std::vector<std::string>& notes);
    bool TakePicture(std::vector<std::string>& pictures, std::string& error);

    CEventLevel& m_Level;
    CGameScene& m_Scene;
    CGameRound& m_Round;
    const TPlayOptions& m_Options;
    // Stays after m_Scene and before m_Raster, because members are initialised in the order they
    // are declared: the view is built from the scene, and the raster's height from the view.
    TLevelView m_View;
    CSceneRaster m_Raster;
    std::vector<const CLineObject*> m_Lines;
    // Per group record: seen entering, and landed.
    std::vector<bool> m_Entered;
    std::vector<bool> m_Landed;
};

void CRoundPlay::Note(std::vector<std::string>& notes, const char* pszText)
{
    char szTime[32];
    std::snprintf(szTime, sizeof(szTime), "t=%.4f ", static_cast<double>(m_Scene.m_fSceneTime));
    notes.push_back(szTime + std::string(pszText));
}

void CRoundPlay::NoteEntries(std::vector<std::string>& notes)
{
    for (int k = 0; k < m_Round.m_SpawnedGroups.GetSize(); ++k)
    {
        const CPowderGroup* pGroup = InPlay(m_Round.m_SpawnedGroups[k]);
        if (!pGroup || m_Entered[k])
            continue;
        m_Entered[k] = true;
        // Taken before the frame's physics steps, so the position noted is the one the round
        // update left the group at.
        const D3DXVECTOR2 vAt = MeanPosition(*pGroup);
        char szText[160];
        std::snprintf(szText, sizeof(szText), "group %d (%s) enters at (%.1f, %.1f) for (%.1f, %.1f)", k,
                      KindName(pGroup->m_nJellyType), static_cast<double>(vAt.x), static_cast<double>(vAt.y),
                      static_cast<double>(pGroup->m_vEntryTarget.x),
                      static_cast<double>(pGroup->m_vEntryTarget.y));
        Note(notes, szText);
    }
}

void CRoundPlay::StepFrame(std::vector<std::string>& notes)
{
    for (int nStep = 0; nStep < m_Scene.m_nSubsteps; ++nStep)
    {
        m_Level.World().Step();
        // Looked at after every substep, not once a frame: LandingDistance takes back a single
        // step, so a later look would measure from the wrong position.
        for (int k = 0; k < m_Round.m_SpawnedGroups.GetSize(); ++k)
        {
            const CPowderGroup* pGroup = InPlay(m_Round.m_SpawnedGroups[k]);
            if (!pGroup || m_Landed[k] || pGroup->m_nState == GROUP_STATE_ENTRY_FLIGHT)
                continue;
            m_Landed[k] = true;
            char szText[96];
            std::snprintf(szText, sizeof(szText), "group %d lands %.5f from its place", k,
                          static_cast<double>(LandingDistance(*pGroup, m_Scene.m_fStepTime)));
            Note(notes, szText);
        }
    }
}

void CRoundPlay::NoteWhereGroupsAre(std::vector<std::string>& notes)
{
    for (int k = 0; k < m_Round.m_SpawnedGroups.GetSize(); ++k)
    {
        const CPowderGroup* pGroup = InPlay(m_Round.m_SpawnedGroups[k]);
        char szText[96];
        if (pGroup)
        {
            const D3DXVECTOR2 vAt = MeanPosition(*pGroup);
            std::snprintf(szText, sizeof(szText), "group %d is at (%.1f, %.1f)", k,
                          static_cast<double>(vAt.x), static_cast<double>(vAt.y));
        }
        else
        {
            std::snprintf(szText, sizeof(szText), "group %d has left play", k);
        }
        Note(notes, szText);
    }
}

bool CRoundPlay::AllLanded() const
{
    // Without this test the round would count as landed between two entries, when the groups
    // spawned so far are all down.
    if (m_Round.HasGroupsToSpawn())
        return false;
    for (int k = 0; k < m_Round.m_SpawnedGroups.GetSize(); ++k)
    {
        // A group that has left play holds nothing up, landed or not.
        if (InPlay(m_Round.m_SpawnedGroups[k]) && !m_Landed[k])
            return false;
    }
    return true;
}

bool CRoundPlay::TakePicture(std::vector<std::string>& pictures, std::string& error)
{
    if (m_Options.pngPrefix.empty())
        return true;
    DrawScenePicture(m_Raster, *m_Scene.m_pPhysics, m_Lines);
    char szNumber[16];
    // The count of pictures written so far is the number, so names run 0000, 0001 and on without
    // gaps; a path joins the list only after its write succeeds.
    std::snprintf(szNumber, sizeof(szNumber), "%04d", static_cast<int>(pictures.size()));
    const std::string path = m_Options.pngPrefix + szNumber + ".png";
    if (!WritePngFile(path.c_str(), m_Raster))
    {
        error = "cannot write \"" + path + "\"";
        return false;
    }
    pictures.push_back(path);
    return true;
}

bool CRoundPlay::Run(std::vector<std::string>& notes, std::vector<std::string>& pictures, std::string& error)
{
    const int nGroups = m_Round.m_Groups.GetSize();
    // Both flag lists are sized by the round's group records but indexed by place in
    // m_SpawnedGroups, so that list must not grow longer than m_Groups.
    m_Entered.assign(static_cast<std::size_t>(nGroups), false);
    m_Landed.assign(static_cast<std::size_t>(nGroups), false);
    m_Round.Start();
    if (!TakePicture(pictures, error))
        return false;
    int nSettle = -1;
    for (int nFrame = 1; nFrame <= m_Options.nLongestFrames; ++nFrame)
    {
        // The round's timers read this count, so it has to move on before each Update.
        ++gGlobalGameManager->m_nFrameCount;
        m_Round.Update();
        NoteEntries(notes);
        StepFrame(notes);
        // nEvery must be at least 1 for the remainder; the option reader refuses less. With 4,
        // pictures follow frames 4, 8 and 12.
        if (nFrame % m_Options.nEvery == 0 && !TakePicture(pictures, error))
            return false;
        if (nSettle < 0 && AllLanded())
        {
            Note(notes, "every group has landed");
            nSettle = m_Options.nSettleFrames;
        }
        // The countdown begins in the landing frame itself: with 30 settle frames and the landing
        // seen in frame 100, the value is 0 in frame 130, where the last positions and picture are
        // taken.
        if (nSettle >= 0 && nSettle-- == 0)
        {
            NoteWhereGroupsAre(notes);
            return TakePicture(pictures, error);
        }
    }
    error = "the round's groups did not all land in time";
    return false;
}
} // namespace

bool PlayRound(CEventLevel& level, const TPlayOptions& options, std::vector<std::string>& notes,
               std::vector<std::string>& pictures, std::string& error)
{
    CGameScene& scene = level.Scene();
    if (options.nRound < 1 || options.nRound > scene.m_Rounds.GetSize())
    {
        error = "the level has no round " + std::to_string(options.nRound);
        return false;
    }
    CGameRound& round = *scene.m_Rounds[options.nRound - 1];
    // Their sprites and behaviour are not built yet, and a round update drives them.
    if (!round.m_TutorialElements.IsEmpty())
    {
        error = "round " + std::to_string(options.nRound) +
                " has tutorial elements, which cannot play headless yet";
        return false;
    }
    scene.m_pCurrentRound = &round;
    // The option counts rounds from 1, the scene from 0.
    scene.m_nCurrentRound = options.nRound - 1;
    // The game timers of the round count the game manager's updates.
    CGameManager manager;
    CGameManager* pPrevious = gGlobalGameManager;
    gGlobalGameManager = &manager;
    const bool bPlayed = CRoundPlay(level, round, options).Run(notes, pictures, error);
    // Put back on success and failure alike, before manager goes out of scope and would leave the
    // global pointer dangling.
    gGlobalGameManager = pPrevious;
    return bPlayed;
}
