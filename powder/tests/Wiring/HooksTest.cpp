// The hooks of scripts/hook-table.txt against the game as it runs: booted on the null device through the
// loader's last stage, with the sample event's level played (its overlays kept) until the round's targets
// show and a popup is open, every hook the table says the program
// installs holds an object of exactly that class, the open ones hold nothing, and the open ones number
// the recorded count.

#include "coreengine/Audio/SoundGameLink.h"
#include "coreengine/Audio/SoundServices.h"
#include "coreengine/Audio/SoundSystem.h"
#include "coreengine/FileIO/FileOverlay.h"
#include "coreengine/Graphics/Render/DebugDraw.h"
#include "coreengine/Graphics/Render/GraphicsGameServices.h"
#include "coreengine/Graphics/Text/TextGameServices.h"
#include "coreengine/ThreadWork/FloatingPointMode.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/App/ComboVideoPlayer.h"
#include "powder/App/CrowdSoundManager.h"
#include "powder/App/FramePacing.h"
#include "powder/App/GameAudio.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/LevelEditorInstall.h"
#include "powder/App/ProgramGlobals.h"
#include "powder/App/UserInformation.h"
#include "powder/App/UserManager.h"
#include "powder/Clips/ClipGameLink.h"
#include "powder/DigitFont.h"
#include "powder/EditorFiles/EditorOverlay.h"
#include "powder/Effects/CameraFocusSprite.h"
#include "powder/Effects/EmitterRunner.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/JellyClipOn.h"
#include "powder/Effects/ParticleEmission.h"
#include "powder/Effects/ParticleRecords.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuFactory.h"
#include "powder/Online/SteamClient.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Physics/AnimationSequence.h"
#include "powder/Physics/CollisionRules.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/LineVisual.h"
#include "powder/Physics/PhysicsGroup.h"
#include "powder/Physics/PhysicsHost.h"
#include "powder/Physics/PhysicsStepRules.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Player/ControllerBillboard.h"
#include "powder/Player/ControllerFrontEnd.h"
#include "powder/Player/ControllerPresentation.h"
#include "powder/Player/ProfileTalents.h"
#include "powder/Render/LineVisualLayer.h"
#include "powder/Round/RoundLevelCompanions.h"
#include "powder/Round/RoundSaveQuestion.h"
#include "powder/Round/RoundServices.h"
#include "powder/Round/RoundTargetSprites.h"
#include "powder/Scene/LevelEditorHook.h"
#include "powder/Scene/RoundFlowServices.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Scene/SceneUpdateSteps.h"
#include "powder/Scoring/FloatingDigits.h"
#include "powder/Scoring/StuntFeed.h"
#include "powder/Scoring/StuntLines.h"
#include "powder/Scoring/StuntSprites.h"
#include "powder/tests/Wiring/BootedGameFixture.h"
#include "powder/tests/Wiring/OverlayPlay.h"

#include <cxxabi.h>

#include "SourceDir.h"
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace wiring_test
{
namespace
{

// Hooks with nothing real installed: each one installed lowers this count (and changes its row of
// scripts/hook-table.txt); scripts/list-hooks.sh prints the same number.
constexpr int kExpectedOpenHooks = 0;

// The first two fields of a table line; whatever follows a second bar is not kept.
struct THookRow
{
    std::string hook;
    // Either the exact class name expected in the hook, or a text that starts with "none:" or
    // "debug:", for which the hook has to be empty.
    std::string installed;
};

// Strips blanks from both ends, and a carriage return from the right end, so a table with Windows
// line ends reads the same. For a lone "\r", first is 0 and last is npos, so the length wraps
// round to 0 and the result is empty, which makes the line count as blank.
std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::vector<THookRow> ReadHookTable()
{
    // A file that cannot be opened gives no rows; the test checks for that, as its loop would
    // otherwise pass without comparing anything.
    std::ifstream in(std::string(RE_SOURCE_DIR) + "/scripts/hook-table.txt");
    std::vector<THookRow> rows;
    std::string line;
    while (std::getline(in, line))
    {
        if (Trim(line).empty() || Trim(line)[0] == '#')
            continue;
        // Fields are split at " | ", three characters wide. In "A | B | note" the bars are found
        // at 1 and 5, so the second field starts at 4 and is 5 - 1 - 3 = 1 long: "B". Without a
        // second bar the length is npos and the field runs to the end of the line. A row needs at
        // least the first bar.
        const std::size_t first = line.find(" | ");
        const std::size_t second = first == std::string::npos ? first : line.find(" | ", first + 3);
        const std::size_t length = second == std::string::npos ? std::string::npos : second - first - 3;
        rows.push_back({Trim(line.substr(0, first)), Trim(line.substr(first + 3, length))});
    }
    return rows;
}

bool IsOpen(const THookRow& row)
{
    // rfind with position 0 can only match at the start, so this tests for the prefix and ignores
    // "none:" further along.
    return row.installed.rfind("none:", 0) == 0;
}

// Such a hook must be empty in this test just like an open one, but it does not add to the open
// count.
bool IsDebugOnly(const THookRow& row)
{
    return row.installed.rfind("debug:", 0) == 0;
}

// The class of an object as the program names it, without its namespaces.
std::string ClassName(const std::type_info& type)
{
    // __cxa_demangle returns memory from malloc, hence std::free as the deleter. When it fails,
    // the mangled name is used, which then shows up as a mismatch in the test.
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Cuts after the last "::", so a class in nested or unnamed namespaces keeps only its own
    // name. In a template name the last "::" may lie inside the arguments, so a hook class of that
    // kind would be cut short.
    const std::size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

// typeid on the dereferenced pointer gives the class of the object itself, not of the interface T,
// provided T has a virtual function. A null pointer gives "", the sign for a hook that holds
// nothing.
template <typename T> std::string ClassOf(T* pObject)
{
    return pObject ? ClassName(typeid(*pObject)) : std::string();
}

// For hooks whose getter returns a reference: there is always an object, so the answer is never
// empty.
template <typename T> std::string ClassOfObject(T& object)
{
    return ClassName(typeid(object));
}

// A hook whose holder hands back the one it replaces: looked at by putting it back at once.
template <typename T> std::string ClassOfSwapped(T* (*pfnSet)(T*))
{
    // The setter is the only way to look: passing null hands back what was there. The hook is
    // empty until the next line, so nothing may use it in between. The object is named only after
    // it is back in place.
    T* pInstalled = pfnSet(nullptr);
    pfnSet(pInstalled);
    return ClassOf(pInstalled);
}

// For hooks that hold a function and so have no class to name: the caller compares the address and
// gives the name that the table uses.
std::string NameIf(bool bInstalled, const char* pszName)
{
    return bInstalled ? pszName : "";
}

// What each hook holds in the booted game with the level loaded: the class name, or "" for nothing.
std::map<std::string, std::function<std::string()>> InstalledHooks(CGameManager& manager, CGameScene& scene)
{
    // A local copy that the lambdas capture by value. The manager and the scene are captured by
    // reference, so the map must not be used after either is gone.
    CParticleSystem* pParticles = scene.m_pParticles;
    // The line that answers for both ILineVisual and IAnimationSequence, so it must have both. The
    // loop does not stop at the first, so the last such line is taken. If the level has none, both
    // rows read "" and fail against the class names in the table.
    CLineObject* pLift = nullptr;
    for (CLineObject* pLine : scene.m_LineObjects)
    {
        if (pLine && pLine->m_pVisual && pLine->m_pAnimation)
            pLift = pLine;
    }
    // The keys must match the table's first field letter for letter. The values are functions, so
    // each hook is read when its row is checked and not when the map is built.
    return {
        {"ISoundGameLink", [] { return ClassOfObject(GetSoundGameLink()); }},
        {"SetGraphicsGameServices", [] { return ClassOfObject(GetGraphicsGameServices()); }},
        {"SetTextGameServices", [] { return ClassOfObject(GetTextGameServices()); }},
        {"SetSoundServices", [] { return ClassOf(GetSoundSystem()); }},
        {"CGraphicsDevice::SetDebugDrawFactory",
         [] { return NameIf(GetDeviceDebugDraw() != nullptr, "CreateDebugDrawForDevice"); }},
        {"CThreadWorkManager::SetThreadInitCallback",
         []
         {
             // Comparing addresses proves that this very function is installed; another callback
             // would read as "" here.
             return NameIf(CThreadWorkManager::GetThreadInitCallback() == &SetThreadFloatingPoint,
                           "SetThreadFloatingPoint");
         }},
        {"IGameAudio", [] { return ClassOf(GetGameAudio()); }},
        {"ICrowdSoundManager", [&manager] { return ClassOf(manager.m_pCrowd); }},
        {"IUserInformation", [&manager] { return ClassOf(manager.m_pUserInformation); }},
        {"IUserManager", [] { return ClassOfSwapped(&SetUserManager); }},
        {"ILeaderboardCatalogue", [] { return ClassOf(gSteamClient.GetLeaderboardCatalogue()); }},
        {"IGameMenu", [&manager] { return ClassOf(manager.m_pGameMenu); }},
        {"IStageMenu",
         []
         {
             // The interface is looked at on a menu made for the purpose and destroyed at the end
             // of the lambda. The class name is a string of its own, so it outlives the menu.
             std::unique_ptr<CBaseMenu> pMenu(CreateMenuOfState(GMS_STAGES));
             return ClassOf(AsStageMenu(pMenu.get()));
         }},
        {"ITrophyBadges",
         []
         {
             std::unique_ptr<CBaseMenu> pMenu(CreateMenuOfState(GMS_SCORE));
             return ClassOf(AsTrophyBadges(pMenu.get()));
         }},
        {"IComboVideoPlayer", [&manager] { return ClassOf(manager.m_pComboVideo); }},
        {"IPacingClock", [] { return ClassOfObject(GetPacingClock()); }},
        {"IClipGameLink", [] { return ClassOfObject(GetClipGameLink()); }},
        {"ISceneSoundPlayer", [] { return ClassOf(GetSceneSoundPlayer()); }},
        {"IStuntLines", [] { return ClassOfSwapped(&SetStuntLines); }},
        {"IFloatingDigits", [] { return ClassOfSwapped(&SetFloatingDigits); }},
        {"DigitFont::SetSpriteRiseReader",
         [] { return NameIf(DigitFont::GetSpriteRiseReader() == &RiseOfTempSprite, "RiseOfTempSprite"); }},
        {"IStuntSprites", [] { return ClassOfSwapped(&SetStuntSprites); }},
        {"IRoundServices", [] { return ClassOfSwapped(&SetRoundServices); }},
        {"IRoundFlowServices", [] { return ClassOfSwapped(&SetRoundFlowServices); }},
        {"IRoundTargetSprites", [] { return ClassOfSwapped(&SetRoundTargetSprites); }},
        {"IControllerBillboard", [] { return ClassOfSwapped(&SetControllerBillboard); }},
        {"IControllerPresentation", [] { return ClassOfSwapped(&SetControllerPresentation); }},
        {"IControllerFrontEnd", [] { return ClassOfObject(GetControllerFrontEnd()); }},
        {"SetTalentQuery",
         []
         {
             // Read by swapping, as in ClassOfSwapped, but by hand, because this is a function
             // pointer and not an object. Only its presence is checked, and the table has to carry
             // the same words, "a talent query".
             const TTalentQuery pfnQuery = SetTalentQuery(nullptr);
             SetTalentQuery(pfnQuery);
             return NameIf(pfnQuery != nullptr, "a talent query");
         }},
        {"ILevelRoundCompanions", [] { return ClassOfObject(GetLevelRoundCompanions()); }},
        {"IRoundSaveQuestion",
         []
         {
             IRoundSaveQuestion* pQuestion = GetRoundSaveQuestion();
             return ClassOf(pQuestion);
         }},
        {"ILevelEditorHook", [&scene] { return ClassOf(scene.m_pEditorHook); }},
        {"IParticleEmission", [pParticles] { return pParticles ? ClassOf(pParticles->m_pEmission) : ""; }},
        {"IParticleRecords", [pParticles] { return pParticles ? ClassOf(pParticles->m_pRecords) : ""; }},
        {"IEmitterRunner", [pParticles] { return pParticles ? ClassOf(pParticles->m_pEmitterRunner) : ""; }},
        // The owner of the glyphs riding on a sprite (the round target's count).
        {"IParticleTimedOwner",
         [pParticles]
         {
             // Needs glyphs that are alive at this moment, which is why the event is played until
             // the count shows. With no glyphs the row reads empty. The owner is looked up from
             // the number stored in the first glyph.
             const std::vector<TParticle*> glyphs =
                 pParticles ? GlyphsRidingOn(*pParticles, nullptr) : std::vector<TParticle*>();
             return glyphs.empty() ? std::string() : ClassOf(ParticleTimedOwner(glyphs.front()->m_nOwner));
         }},
        // The sprite the camera is turned to (the open popup).
        {"ICameraFocusSprite",
         [&scene] { return scene.m_pCamera ? ClassOf(scene.m_pCamera->GetFocusSprite()) : std::string(); }},
        // The booted game runs without --edit: the overlay the game installs under it is looked at by
        // installing it for the look.
        {"IFileOverlay",
         []
         {
             // The overlay in place before is remembered and put back, so the rows that follow see
             // the game as it was. The name has to be taken before that. TearDown removes the
             // editor overlay itself.
             const IFileOverlay* pBefore = GetFileOverlay();
             InstallEditorOverlay();
             const std::string name = ClassOf(GetFileOverlay());
             SetFileOverlay(pBefore);
             return name;
         }},
        {"IFacePool", [&manager] { return ClassOf(manager.m_pFacePool); }},
        {"IClipOnPool", [] { return ClassOfSwapped(&SetClipOnPool); }},
        {"IStuntFeed", [&scene] { return ClassOf(scene.m_pStuntFeed); }},
        {"ISceneUpdateListener", [&scene] { return ClassOf(scene.m_pUpdateListener); }},
        {"IPhysicsHost", [&scene] { return ClassOf(scene.m_pPhysics->GetHost()); }},
        {"IPhysicsStepRules",
         [&scene] { return ClassOf(static_cast<IPhysicsStepRules*>(&scene.m_PhysicsHost)); }},
        {"ICollisionRules",
         [&scene] { return ClassOf(static_cast<ICollisionRules*>(&scene.m_CollisionRules)); }},
        {"IPhysicsGroup",
         [&scene] { return ClassOf(static_cast<IPhysicsGroup*>(scene.m_GroupPool.GetData())); }},
        {"ILineVisual", [pLift] { return pLift ? ClassOf(pLift->m_pVisual) : ""; }},
        {"ILineVisualMaker",
         [&scene]
         {
             // The maker is built here for the look, so this row proves only that the class exists
             // under this name and implements the interface, not that the scene holds one.
             CSceneLineVisualMaker maker(scene);
             return ClassOf(static_cast<ILineVisualMaker*>(&maker));
         }},
        {"IAnimationSequence", [pLift] { return pLift ? ClassOf(pLift->m_pAnimation.get()) : ""; }},
    };
}

// The game booted as "--edit" boots it (the program's start makes the level editor before the game),
// the sample event played with its overlays until its round shows the target that carries a count, then
// a popup opened over the level: the sprites then reach the particles and the camera as in play.
class Hooks : public BootedGameTest
{
protected:
    // The mode and the editor come before the base SetUp, because that call runs the whole boot up
    // to the end of loading.
    void SetUp() override
    {
        gEditorMode = 1;
        MakeProgramLevelEditor();
        BootedGameTest::SetUp();
    }
    void TearDown() override
    {
        // The game goes first, since its scene may still hold the editor's hook. Only then are the
        // editor, the overlay and the mode taken back, so that later tests in the same process
        // boot without them.
        BootedGameTest::TearDown();
        InstallLevelEditor(nullptr, nullptr);
        RemoveEditorOverlay();
        gEditorMode = 0;
    }
    CGameScene& PlayTheSampleEvent()
    {
        // LoadEvent would not do here: it puts a recording camera in place of the game's own, and
        // the rows for the glyphs' owner and the camera's focus sprite need the overlays and the
        // real camera.
        CGameScene& scene = LoadEventWithOverlays(1, 1, 1);
        // The helper is given one step to repeat, an update followed by a frame, until the target
        // with its count is on screen. EXPECT is used because gtest's ASSERT macros need a
        // function that returns void.
        EXPECT_NE(nullptr, PlayUntilTheCountShows(scene,
                                                  [this]
                                                  {
                                                      RunUpdates(1);
                                                      RenderFrame();
                                                  }));
        RunUpdates(1);
        // Opens the popup that the camera turns to; without it the ICameraFocusSprite row would
        // have no sprite to name.
        EXPECT_EQ(1, GetBillboardManager()->ShowBillboard(12, D3DXVECTOR2(scene.m_fLeft, scene.m_fBottom)));
        return scene;
    }
};

// Compares the table and the map in both directions. Each row must find its hook in the map and is
// then crossed off, and whatever is left over is a hook without a row. An edit to one side
// therefore fails until the other follows.
TEST_F(Hooks, EveryHookHoldsWhatTheTableSaysAndTheOpenOnesNumberTheRecordedCount)
{
    CGameScene& scene = PlayTheSampleEvent();
    const std::vector<THookRow> rows = ReadHookTable();
    ASSERT_FALSE(rows.empty()) << "scripts/hook-table.txt";
    std::map<std::string, std::function<std::string()>> hooks = InstalledHooks(Manager(), scene);
    int nOpen = 0;
    for (const THookRow& row : rows)
    {
        SCOPED_TRACE(row.hook);
        const auto found = hooks.find(row.hook);
        // Stops the whole test, so the rows after an unknown one are not checked. A hook listed
        // twice also fails here, as its first row has already removed it from the map.
        ASSERT_NE(hooks.end(), found) << "a row of the table this test cannot look at";
        const std::string installed = found->second();
        if (IsOpen(row) || IsDebugOnly(row))
            EXPECT_EQ("", installed) << "installed now: change its row and lower kExpectedOpenHooks";
        else
            EXPECT_EQ(row.installed, installed);
        // Rows marked "debug:" are left out of this count although they were held to the same
        // empty result.
        nOpen += IsOpen(row) ? 1 : 0;
        hooks.erase(found);
    }
    for (const auto& hook : hooks)
        ADD_FAILURE() << hook.first << " is looked at here but has no row in the table";
    // A "none:" row with an empty hook passes its own check above but still counts here, so with
    // the constant at 0 one such row is enough to fail the test.
    EXPECT_EQ(kExpectedOpenHooks, nOpen);
}

} // namespace
} // namespace wiring_test
