#pragma once

#include "powder/scenes/CollisionScene.h"
#include "testkit/game/RecordingGameManager.h"
#include "testkit/game/RecordingSoundPlayer.h"
#include "testkit/game/RecordingStuntFeed.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A short scripted happening on a map, played headless without a player: bodies on the map's lines,
// stepped by the game's own headless frames, with sounds, stunts and what the game manager is told
// recorded instead of played. The story notes what happens as lines of text and ends by itself.
class CMapStory
{
public:
    virtual ~CMapStory();
    CMapStory(const CMapStory&) = delete;
    CMapStory& operator=(const CMapStory&) = delete;

    // One physics step; false once the story has ended (nothing more is stepped then).
    bool Step();
    bool IsOver() const { return m_bOver; }
    // Lines noted since the last call.
    std::vector<std::string> TakeNotes();
    // Files of the map that did not load, each with its reason; the story has no bodies then.
    const std::vector<std::string>& Problems() const { return m_Problems; }
    int GetLineCount() const { return m_nLines; }

    CGameScene& Scene() { return m_World.Scene(); }
    std::uint64_t PositionHash();
    const CRecordingSoundPlayer& Sounds() const { return m_Sounds; }
    const CRecordingStuntFeed& Stunts() const { return m_Stunts; }
    const CRecordingGameManager& Manager() const { return m_Manager; }

protected:
    // Loads the map's lines. The counted generator starts from its start words, so every run of a
    // story is the same, whatever ran before it in the process (the free one only changes effects).
    explicit CMapStory(const char* pszMapPath);
    // What the story does after each step.
    virtual void Direct() = 0;

    CCollisionScene& World() { return m_World; }
    float SceneTime() { return Scene().m_fSceneTime; }
    // A line "t=<scene time> <text>".
    void Note(const std::string& text);
    void End(const std::string& text);
    // "balls B springs S elements E powders P groups G": what the scene's pools hand out now.
    std::string PoolCounts();

private:
    // Declared first: the groups still hold voices when the world goes.
    CRecordingSoundPlayer m_Sounds;
    CRecordingStuntFeed m_Stunts;
    CCollisionScene m_World;
    // After the world: a scene made while a game manager runs would load the palette files.
    CRecordingGameManager m_Manager;
    std::vector<std::string> m_Problems;
    std::vector<std::string> m_Notes;
    int m_nLines = 0;
    bool m_bOver = false;
};

// The stories by name ("DrobbleLife", "MergePair", "BombChain"); null for another name.
std::unique_ptr<CMapStory> MakeMapStory(std::string_view name, const char* pszMapPath);
const std::vector<std::string_view>& MapStoryNames();
