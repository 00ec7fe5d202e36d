/*
 * Adds confetti, drops and streamers to a level shot and reports what came of them. The
 * constructor puts the object in place as the scene's sound player, so that sounds are recorded,
 * and looks up the confetti shape. BeforeUpdate starts each effect at its time, AfterUpdate
 * collects the confetti job's times, and Report prints the totals. The destructor puts the earlier
 * player back, so nested objects must go in the reverse order of their making.
 */
#include "tools/levelshot/LevelShotParticles.h"

#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "coreengine/math/Random.h"
#include "powder/App/GameManager.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/ConfettiShape.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace
{
// The shape stands in the air this many updates after it is thrown (half a second of confetti time,
// which runs 1.5 times the scene's).
constexpr int kShapeUpdates = 20;
constexpr int kShapePieces = 700;
constexpr float kShapeScale = 280.0f;
constexpr std::uint32_t kShapeColour = 0xFFFFC040u;
// Streamers are launched this many updates before the end, so that they are in the air for the shot.
constexpr int kStreamerUpdates = 50;
constexpr float kStreamerSpeed = 950.0f;
constexpr std::uint32_t kStreamerColours[] = {0xFFFF4060u, 0xFF40E0FFu, 0xFFFFE040u, 0xFF80FF60u};
constexpr std::uint32_t kDropColour = 0xFF60B0FFu;
constexpr std::uint32_t kDropShrinksAway = 0x4u;
constexpr int kSmallSplash = 80;
constexpr int kLargeSplash = 82;
constexpr float kPi = 3.14159265f;

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}
} // namespace

CLevelShotParticles::CLevelShotParticles(const TLevelShotOptions& options, CGameManager& manager,
                                         CGameScene& scene)
    : m_Options(options), m_Scene(scene)
{
    // Swapped in before the early return below, so sounds are recorded even when no shape is asked
    // for.
    m_pPreviousPlayer = SetSceneSoundPlayer(this);
    if (options.shapeName.empty())
        return;
    if (manager.m_ConfettiShapes.IsEmpty())
        LoadConfettiShapeTable(manager.m_strDataFolder.IsEmpty() ? String("Data/") : manager.m_strDataFolder,
                               manager.m_ConfettiShapes);
    // The names and the loaded shapes share one index, and the second bound ends the search if
    // fewer shapes were loaded than there are names.
    for (int i = 0; i < kConfettiShapeCount && i < manager.m_ConfettiShapes.GetSize(); ++i)
    {
        if (options.shapeName == kConfettiShapeNames[i])
            m_pShape = manager.m_ConfettiShapes[i];
    }
    if (!m_pShape || m_pShape->IsEmpty())
    {
        std::string names;
        for (const char* pszName : kConfettiShapeNames)
            names += std::string(names.empty() ? "" : ", ") + pszName;
        std::fprintf(stderr, "re-levelshot: no confetti shape \"%s\" in Data/Shapes (the shapes: %s)\n",
                     options.shapeName.c_str(), names.c_str());
        // A constructor cannot return a failure, so this flag carries it.
        m_bReady = false;
    }
}

CLevelShotParticles::~CLevelShotParticles()
{
    SetSceneSoundPlayer(m_pPreviousPlayer);
}

// Updates count from 0 here and must come one by one: the shape and the streamers start on an
// exact match, and the drops add up only if no update is skipped.
void CLevelShotParticles::BeforeUpdate(int nUpdate)
{
    // At least 1, since the drop sharing below divides by it.
    const int nUpdates = std::max(1, m_Options.nUpdates);
    // With 300 updates the streamers go at 250 and the shape at 280. In a run too short for the
    // lead, the start falls on update 0.
    if (m_pShape && nUpdate == std::max(0, nUpdates - kShapeUpdates))
        ThrowShape();
    if (m_Options.nRibbons > 0 && nUpdate == std::max(0, nUpdates - kStreamerUpdates))
        LaunchStreamers();
    if (m_Options.nDrops > 0)
    {
        // Evenly over the updates, the last ones included.
        const long long n = m_Options.nDrops;
        // The difference of two running totals, so rounding loses no drop: 10 drops over 4 updates
        // fall as 2, 3, 2, 3. The product is taken in long long because 100000 drops times 100000
        // updates would overflow an int.
        RainDrops(static_cast<int>(n * (nUpdate + 1) / nUpdates - n * nUpdate / nUpdates));
    }
}

void CLevelShotParticles::ThrowShape()
{
    const D3DXVECTOR3 vCentre(Lerp(m_Scene.m_fLeft, m_Scene.m_fRight, 0.5f),
                              Lerp(m_Scene.m_fBottom, m_Scene.m_fTop, 0.6f), 0.0f);
    m_pShape->PlaceAt(vCentre, kShapeScale);
    m_pShape->m_Color = kShapeColour;
    // This emitter belongs to a shape held by the manager, so the settings made here stay on it
    // after the throw.
    CBaseEmitter& emitter = *m_pShape->m_pEmitter;
    emitter.m_fPosSpread = 0.0f;
    emitter.m_fVelSpread = 0.0f;
    emitter.m_fSize = 5.0f;
    emitter.m_fSizeSpread = 2.0f;
    m_pShape->SetParticleLife(6.0f, 1.0f);
    m_pShape->Emit(vCentre, kShapePieces, 0.0f);
}

void CLevelShotParticles::RainDrops(int nCount)
{
    CBaseEmitter emitter;
    emitter.m_nType = PARTICLE_LIQUID;
    emitter.m_fSize = 3.5f;
    emitter.m_fSizeSpread = 2.0f;
    emitter.m_fWeight = 1.0f;
    emitter.m_fWeightSpread = 0.2f;
    emitter.m_fLife = 3.0f;
    emitter.m_fLifeSpread = 1.0f;
    emitter.m_fVelSpread = 80.0f;
    emitter.m_Color = kDropColour;
    const float y = Lerp(m_Scene.m_fBottom, m_Scene.m_fTop, 0.85f);
    for (int i = 0; i < nCount; ++i)
    {
        // A random value of 0 or 1 lands a tenth of the width in from either side, which keeps the
        // drops off the level's edges.
        const float x = Lerp(m_Scene.m_fLeft, m_Scene.m_fRight, 0.1f + 0.8f * DCR_GetRandomUnit());
        emitter.EmitParticle2D(D3DXVECTOR2(x, y), D3DXVECTOR2(0.0f, -250.0f), kDropShrinksAway, nullptr);
    }
}

void CLevelShotParticles::LaunchStreamers()
{
    CBaseEmitter emitter;
    emitter.m_nType = PARTICLE_CONFETTI;
    emitter.m_fSize = 3.0f;
    emitter.m_fWeight = 1.0f;
    emitter.m_fStartAge = 2.0f;
    const D3DXVECTOR3 vFrom(Lerp(m_Scene.m_fLeft, m_Scene.m_fRight, 0.5f),
                            Lerp(m_Scene.m_fBottom, m_Scene.m_fTop, 0.15f), 0.0f);
    // Five ribbons give t the values 0, 0.25, 0.5, 0.75 and 1, so the third goes straight up. A
    // single ribbon takes 0.5, which also avoids dividing by zero.
    for (int i = 0; i < m_Options.nRibbons; ++i)
    {
        // A fan upward, from 35 degrees left of straight up to 35 right.
        const float t = m_Options.nRibbons > 1
                            ? static_cast<float>(i) / static_cast<float>(m_Options.nRibbons - 1)
                            : 0.5f;
        // At either end of the fan, 0.6 radians from upright, the speed of 950 splits into about
        // 536 sideways and 784 upward.
        const float a = kPi * 0.5f + Lerp(-0.6f, 0.6f, t);
        // The 4 must match the length of the colour table; the fifth ribbon has the first one's
        // colour again.
        emitter.m_Color = kStreamerColours[i % 4];
        emitter.EmitParticle(vFrom,
                             D3DXVECTOR3(std::cos(a) * kStreamerSpeed, std::sin(a) * kStreamerSpeed, 0.0f),
                             D3DXVECTOR3(0.0f, 0.0f, 1.0f), kConfettiRibbonFlag);
    }
}

void CLevelShotParticles::AfterUpdate()
{
    // Times are kept only while confetti is alive, so that idle updates do not pull the mean down.
    if (m_Scene.m_pParticles && m_Scene.m_pParticles->GetSlice(PARTICLE_CONFETTI).LiveCount() > 0)
        m_JobTimes.push_back(m_Scene.m_pParticles->m_fLastConfettiJobMs);
}

// Only the id is kept. No sound is started, so there is none to hand back.
CMySound* CLevelShotParticles::Play(int nSoundId, float, float, bool)
{
    m_Sounds.push_back(nSoundId);
    return nullptr;
}

void CLevelShotParticles::Report(std::FILE* pOut) const
{
    if (const CParticleSystem* pParticles = m_Scene.m_pParticles)
    {
        std::fprintf(pOut, "re-levelshot: live particles:");
        for (int t = 0; t < pParticles->GetTypeCount(); ++t)
        {
            const CBaseParticleType& slice = pParticles->GetSlice(t);
            std::fprintf(pOut, "%s %d %s %u", t == 0 ? "" : ",", t, slice.m_Name.c_str(), slice.LiveCount());
        }
        std::fprintf(pOut, "\n");
    }
    const double fTotal = std::accumulate(m_JobTimes.begin(), m_JobTimes.end(), 0.0);
    // With no times collected both figures print as 0, which avoids reading the back of an empty
    // list and dividing by zero.
    std::fprintf(pOut, "re-levelshot: confetti job: last %.3f ms, mean %.3f ms over %zu runs, %u workers\n",
                 m_JobTimes.empty() ? 0.0 : m_JobTimes.back(),
                 m_JobTimes.empty() ? 0.0 : fTotal / static_cast<double>(m_JobTimes.size()),
                 m_JobTimes.size(), GetThreadWorkManager().GetNumThreads());
    int anSplashes[3] = {0, 0, 0};
    for (int nSound : m_Sounds)
    {
        // The ids 80, 81 and 82 fall into slots 0, 1 and 2 as small, medium and large. Other
        // recorded sounds are not counted.
        if (nSound >= kSmallSplash && nSound <= kLargeSplash)
            ++anSplashes[nSound - kSmallSplash];
    }
    // The streamer figure is the size of the scene's ribbon list at this moment, not the number
    // asked for.
    std::fprintf(pOut, "re-levelshot: splash sounds: %d (small %d, medium %d, large %d); streamers %d\n",
                 anSplashes[0] + anSplashes[1] + anSplashes[2], anSplashes[0], anSplashes[1], anSplashes[2],
                 m_Scene.m_Ribbons.GetSize());
}
