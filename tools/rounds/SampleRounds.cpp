#include "tools/rounds/SampleRounds.h"

#include "editors/CreatureBankRecords.h"
#include "editors/CreatureBanks.h"
#include "powder/App/GameManager.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"
#include "powder/scenes/CollisionScene.h"
#include "powder/scenes/LatticeMesh.h"
#include "tools/rounds/EventLevel.h"

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>

namespace
{
// Shape kinds of the builders.
constexpr int kRing = 0;
constexpr int kTriangle = 1;
constexpr int kBar = 2;
constexpr int kBlock = 3;
constexpr int kFlower = 4;
// Not a builder's shape: a meshed disc of kFacedRadius, big enough for the game's face to fit.
constexpr int kFacedDisc = -1;
constexpr float kFacedRadius = 40.0f;
// Target types by their place in the target names.
constexpr int kTargetStuntCount = 2;
constexpr int kTargetComboCount = 3;
constexpr int kTargetAirStrike = 5;
constexpr int kTargetSlide = 6;
// Heights just above the sample map's ground floor (y 40) and its left platform (y 259).
constexpr float kGround = 52.0f;
constexpr float kPlatform = 271.0f;
// The centre height of a faced disc resting just above the ground floor.
constexpr float kFacedGround = 40.0f + kFacedRadius + 4.0f;
// Just above the top of the sample map's long slide (Slide1, from 200, 799 down to 1760, 459 in these
// units, y up): a Drobble placed there is launched down the whole ramp.
constexpr float kLongSlideTopX = 280.0f;
constexpr float kLongSlideTopY = 796.0f;
// The first round's bombs, on the ground floor between the left platform's end (760) and the slope.
constexpr float kFirstRoundRedBombX = 930.0f;
constexpr float kFirstRoundBlueBombX = 1160.0f;
// A 3 x 3 block's columns lie 4 apart; the facing columns of two blocks this far apart press together.
constexpr float kJoinedBlockDistance = 11.9f;
// The second round: the joined pair waits on the left platform; each bomb lies on the open floor with
// a faced Drobble of its colour about this far to its left (a big Drobble spent beside a bomb sheds
// enough drops on it).
constexpr float kSecondRoundPairX = 420.0f;
constexpr float kFacedBesideBomb = 100.0f;
constexpr float kSecondRoundThirdBombX = 1370.0f;
constexpr float kTargetRadius = 256.0f;

struct TShape
{
    float x;
    float y;
    int nJellyType;
    int nShapeKind;
    int nColorID;
};

struct TTarget
{
    int nType;
    int nCount;
    float x;
    float y;
};

// The body takes its colour as the palette gives it: a bomb's own shade is drawn at random, and the
// file must come out the same on every run.
void Colour(CGameScene& scene, CPowderGroup& group, int nColorID)
{
    for (CPowderBall* pPowder : group.m_Powders)
    {
        pPowder->m_nColorID = nColorID;
        pPowder->m_dwColor = scene.m_Palette[nColorID];
    }
}

bool AddShapes(CCollisionScene& world, const std::vector<TShape>& shapes, std::string& error)
{
    for (const TShape& shape : shapes)
    {
        const D3DXVECTOR2 vCentre(shape.x, shape.y);
        CPowderGroup* pGroup = shape.nShapeKind == kFacedDisc
                                   ? AddMesh(world, DiscMesh(vCentre, kFacedRadius), shape.nJellyType)
                                   : world.AddShape(vCentre, shape.nJellyType, shape.nShapeKind);
        if (!pGroup)
        {
            error = "a shape builder failed";
            return false;
        }
        Colour(world.Scene(), *pGroup, shape.nColorID);
    }
    return true;
}

void AddTargets(CGameRound& round, const std::vector<TTarget>& targets)
{
    for (const TTarget& t : targets)
    {
        CRoundTarget target;
        target.m_nType = t.nType;
        target.m_nCount = t.nCount;
        target.m_fPosX = t.x;
        target.m_fPosY = t.y;
        // An icon of its natural size.
        target.m_fRadius = kTargetRadius;
        round.m_Targets.Add(target);
    }
}

// Captures the scene into a round with the targets and saves it; false on failure.
bool CaptureAndSave(const std::string& path, const std::vector<TTarget>& targets, std::string& error)
{
    CGameRound round;
    round.CaptureScene();
    AddTargets(round, targets);
    if (SaveRoundFile(String(path.c_str()), &round))
        return true;
    error = "cannot write \"" + path + "\"";
    return false;
}

// The game manager of a spawn outside the game: it only serves faces.
class CFaceServer
{
public:
    CFaceServer() : m_pPrevious(gGlobalGameManager)
    {
        gGlobalGameManager = &m_Manager;
        m_Manager.ServeFaces();
    }
    ~CFaceServer() { gGlobalGameManager = m_pPrevious; }
    CFaceServer(const CFaceServer&) = delete;
    CFaceServer& operator=(const CFaceServer&) = delete;

private:
    CGameManager m_Manager;
    CGameManager* m_pPrevious;
};

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads the saved round and spawns it into the emptied scene as the game spawns a round, faces and
// all.
bool SpawnSavedRound(const std::string& path, CGameScene& scene, std::string& error)
{
    CGameRound* pRead = nullptr;
    if (!LoadRoundFile(String(path.c_str()), &pRead) || !pRead)
    {
        error = "cannot read \"" + path + "\" back";
        return false;
    }
    const std::unique_ptr<CGameRound> read(pRead);
    scene.RemoveAllPowderGroups();
    read->SpawnAllGroups();
    return true;
}

// Captures the scene into a round with the targets and saves it; the path, or empty on failure.
// The editor saves a round with the faces its Drobbles wear, where the game placed them when they
// spawned. So the saved round is read back, spawned as the game spawns it and saved again until
// reading and saving change nothing: an unchanged round the editor saves comes out byte for byte,
// and the game loads each face where its own fit put it.
std::string SaveCapturedRound(const std::string& path, const std::vector<TTarget>& targets,
                              std::string& error)
{
    constexpr int kLongestSettling = 4;
    if (!CaptureAndSave(path, targets, error))
        return {};
    CGameScene& scene = *gGlobalPointerToScene;
    CFaceServer faces;
    bool bSettled = false;
    for (int nPass = 0; nPass < kLongestSettling && !bSettled; ++nPass)
    {
        const std::string before = FileBytes(path);
        if (!SpawnSavedRound(path, scene, error) || !CaptureAndSave(path, targets, error))
            return {};
        bSettled = FileBytes(path) == before;
    }
    scene.RemoveAllPowderGroups();
    if (bSettled)
        return path;
    error = "\"" + path + "\" changes each time it is read and saved again";
    return {};
}

std::string WriteFirstRound(const std::string& folder, std::string& error)
{
    CCollisionScene world(CCollisionScene::kGameFrames);
    // The Drobble on the long slide comes first: the player holds it first. The bombs and the faced
    // Drobbles beside them lie in the open, clear of the left platform: a Drobble thrown up from beside
    // a bomb comes back down on it.
    const std::vector<TShape> shapes = {{kLongSlideTopX, kLongSlideTopY, JELLY_DROBBLE, kRing, 0},
                                        {420.0f, kGround, JELLY_DROBBLE, kRing, 0},
                                        {kFirstRoundRedBombX, kGround, JELLY_BOMB, kBar, 0},
                                        {830.0f, kFacedGround, JELLY_DROBBLE, kFacedDisc, 0},
                                        {1050.0f, kFacedGround, JELLY_DROBBLE, kFacedDisc, 1},
                                        {kFirstRoundBlueBombX, kGround, JELLY_BOMB, kBar, 1},
                                        {1260.0f, kGround, JELLY_DROBBLE, kRing, 1},
                                        {480.0f, kPlatform, JELLY_DROBBLE, kRing, 1},
                                        {1500.0f, 420.0f, JELLY_COIN, kRing, 0}};
    if (!AddShapes(world, shapes, error))
        return {};
    // A stunt goes to the first target that takes it: the Slide target comes before the stunt count,
    // which takes every stunt. Both icons sit under the long slide, clear of the boards across the
    // top of the level picture, where the stunt count's "x3" once covered the score ticker.
    return SaveCapturedRound(folder + "Round1.XML",
                             {{kTargetSlide, 1, 1200.0f, 440.0f}, {kTargetStuntCount, 3, 760.0f, 440.0f}},
                             error);
}

std::string WriteSecondRound(const std::string& folder, std::string& error)
{
    CCollisionScene world(CCollisionScene::kGameFrames);
    const std::vector<TShape> joined = {
        {kSecondRoundPairX, kPlatform, JELLY_DROBBLE, kBlock, 0},
        {kSecondRoundPairX + kJoinedBlockDistance, kPlatform, JELLY_DROBBLE, kBlock, 0}};
    if (!AddShapes(world, joined, error))
        return {};
    CGameScene& scene = world.Scene();
    scene.MergeTouchingGroups();
    if (scene.m_Groups.GetSize() != 1 || scene.m_Groups[0]->m_Attachments.IsEmpty())
    {
        error = "the two blocks did not join";
        return {};
    }
    // The first two bombs and their faced Drobbles lie where the first round has them.
    const std::vector<TShape> shapes = {
        {830.0f, kFacedGround, JELLY_DROBBLE, kFacedDisc, 0},
        {kFirstRoundRedBombX, kGround, JELLY_BOMB, kBar, 0},
        {1050.0f, kFacedGround, JELLY_DROBBLE, kFacedDisc, 1},
        {kFirstRoundBlueBombX, kGround, JELLY_BOMB, kBar, 1},
        {kSecondRoundThirdBombX - kFacedBesideBomb, kFacedGround, JELLY_DROBBLE, kFacedDisc, 0},
        {kSecondRoundThirdBombX, kGround, JELLY_BOMB, kBar, 0},
        {620.0f, kPlatform, JELLY_DROBBLE, kTriangle, 1},
        {600.0f, 600.0f, JELLY_COIN, kRing, 0}};
    if (!AddShapes(world, shapes, error))
        return {};
    return SaveCapturedRound(folder + "Round2.XML",
                             {{kTargetAirStrike, 1, 900.0f, 850.0f}, {kTargetComboCount, 3, 1500.0f, 850.0f}},
                             error);
}

// The rounds event: a Drobble above the top of the test map's frictionless ramp (x 1250 to 1650), to
// slide down it.
constexpr float kRampTopX = 1290.0f;
constexpr float kRampTopY = 392.0f;
constexpr float kRampTargetX = 1450.0f;
constexpr float kRampTargetY = 800.0f;
// Two Drobbles on the ground far apart: the first to be played, the other left over.
constexpr float kPlayedX = 300.0f;
constexpr float kLeftoverX = 1500.0f;

// On the ground under the ramp's lower end, where the Drobble launched down the ramp comes down and
// bursts: a bomb of its colour there is lit by its drops.
constexpr float kRampBombX = 1600.0f;

std::string WriteRampRound(const std::string& path, const std::vector<TShape>& extraShapes,
                           std::string& error)
{
    CCollisionScene world(CCollisionScene::kGameFrames);
    std::vector<TShape> shapes = {{kRampTopX, kRampTopY, JELLY_DROBBLE, kRing, 0}};
    shapes.insert(shapes.end(), extraShapes.begin(), extraShapes.end());
    if (!AddShapes(world, shapes, error))
        return {};
    return SaveCapturedRound(path, {{kTargetStuntCount, 1, kRampTargetX, kRampTargetY}}, error);
}

std::string WriteFirstRampRound(const std::string& folder, std::string& error)
{
    return WriteRampRound(folder + "Round1.XML", {}, error);
}

// The second round adds a bomb: its first attempt leaves it unlit and fails.
std::string WriteSecondRampRound(const std::string& folder, std::string& error)
{
    return WriteRampRound(folder + "Round2.XML", {{kRampBombX, kGround, JELLY_BOMB, kBar, 0}}, error);
}

std::string WriteLeftoverRound(const std::string& folder, std::string& error)
{
    CCollisionScene world(CCollisionScene::kGameFrames);
    const std::vector<TShape> shapes = {{kPlayedX, kGround, JELLY_DROBBLE, kRing, 0},
                                        {kLeftoverX, kGround, JELLY_DROBBLE, kRing, 0}};
    if (!AddShapes(world, shapes, error))
        return {};
    return SaveCapturedRound(folder + "Round3.XML", {}, error);
}

// --- The sample creature banks: each creature made on its own, stored as the editor stores it.

// A row of blocks side by side, pressed together into one Drobble of that many powders.
constexpr float kBankRowY = 300.0f;

bool JoinedBlocks(CCollisionScene& world, int nBlocks, std::string& error)
{
    std::vector<TShape> row;
    for (int k = 0; k < nBlocks; ++k)
        row.push_back(
            {400.0f + kJoinedBlockDistance * static_cast<float>(k), kBankRowY, JELLY_DROBBLE, kBlock, 0});
    if (!AddShapes(world, row, error))
        return false;
    CGameScene& scene = world.Scene();
    scene.MergeTouchingGroups();
    if (scene.m_Groups.GetSize() != 1 || scene.m_Groups[0]->m_Powders.GetSize() != nBlocks)
    {
        error = "a row of " + std::to_string(nBlocks) + " blocks did not join into one Drobble";
        return false;
    }
    return true;
}

// Makes one creature in a world of its own and stores it in the bank round; false with the reason.
template <typename TMake> bool StoreCreature(CGameRound& bank, TMake make, std::string& error)
{
    CCollisionScene world(CCollisionScene::kGameFrames);
    if (!make(world, error))
        return false;
    CGameScene& scene = world.Scene();
    if (scene.m_Groups.GetSize() != 1)
    {
        error = "a bank creature was not one group";
        return false;
    }
    InsertBankEntry(bank, CaptureBankEntry(*scene.m_Groups[0]));
    return true;
}

bool SaveBank(const std::string& folder, CCreatureBanks::EBank which, CGameRound& bank,
              std::vector<std::string>& written, std::string& error)
{
    const std::string path = folder + CCreatureBanks::FileName(which);
    if (!SaveRoundFile(String(path.c_str()), &bank))
    {
        error = "cannot write \"" + path + "\"";
        return false;
    }
    written.push_back(path);
    return true;
}

bool WriteFragmentBank(const std::string& folder, std::vector<std::string>& written, std::string& error)
{
    CGameRound bank;
    for (int nKind : {kRing, kTriangle, kFlower})
    {
        const auto make = [nKind](CCollisionScene& world, std::string& why) {
            return AddShapes(world, {{400.0f, kBankRowY, JELLY_DROBBLE, nKind, 0}}, why);
        };
        if (!StoreCreature(bank, make, error))
            return false;
    }
    return SaveBank(folder, CCreatureBanks::kFragmentBank, bank, written, error);
}

bool WriteDrobbleBank(const std::string& folder, std::vector<std::string>& written, std::string& error)
{
    CGameRound bank;
    for (int nBlocks = 2; nBlocks <= 5; ++nBlocks)
    {
        const auto make = [nBlocks](CCollisionScene& world, std::string& why)
        { return JoinedBlocks(world, nBlocks, why); };
        if (!StoreCreature(bank, make, error))
            return false;
    }
    return SaveBank(folder, CCreatureBanks::kDrobbleBank, bank, written, error);
}

bool WriteBombBank(const std::string& folder, std::vector<std::string>& written, std::string& error)
{
    CGameRound bank;
    for (int nKind : {kRing, kBar, kBlock})
    {
        const auto make = [nKind](CCollisionScene& world, std::string& why) {
            return AddShapes(world, {{400.0f, kBankRowY, JELLY_BOMB, nKind, 0}}, why);
        };
        if (!StoreCreature(bank, make, error))
            return false;
    }
    return SaveBank(folder, CCreatureBanks::kBombBank, bank, written, error);
}

bool WriteSenseiBank(const std::string& folder, std::vector<std::string>& written, std::string& error)
{
    CGameRound bank;
    const auto make = [](CCollisionScene& world, std::string& why)
    {
        if (!AddShapes(world, {{400.0f, kBankRowY, JELLY_DROBBLE, kFacedDisc, 0}}, why))
            return false;
        // The sensei's mark: the override colour.
        world.Scene().m_Groups[0]->SetOverrideColor(true);
        return true;
    };
    if (!StoreCreature(bank, make, error))
        return false;
    return SaveBank(folder, CCreatureBanks::kSenseiBank, bank, written, error);
}

using TRoundWriter = std::string (*)(const std::string&, std::string&);

std::vector<std::string> WriteRounds(const std::string& folder, std::initializer_list<TRoundWriter> writers,
                                     std::string& error)
{
    const std::string into = WithSeparator(folder);
    std::vector<std::string> written;
    for (TRoundWriter pfnWrite : writers)
    {
        const std::string path = pfnWrite(into, error);
        if (path.empty())
            return {};
        written.push_back(path);
    }
    return written;
}
} // namespace

std::vector<std::string> WriteRoundsEventRounds(const std::string& folder, std::string& error)
{
    return WriteRounds(folder, {&WriteFirstRampRound, &WriteSecondRampRound, &WriteLeftoverRound}, error);
}

std::vector<std::string> WriteSampleRounds(const std::string& folder, std::string& error)
{
    return WriteRounds(folder, {&WriteFirstRound, &WriteSecondRound}, error);
}

std::vector<std::string> WriteSampleBanks(const std::string& folder, std::string& error)
{
    const std::string into = WithSeparator(folder);
    std::vector<std::string> written;
    if (!WriteFragmentBank(into, written, error) || !WriteDrobbleBank(into, written, error) ||
        !WriteBombBank(into, written, error) || !WriteSenseiBank(into, written, error))
        return {};
    return written;
}
