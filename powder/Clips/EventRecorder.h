#pragma once

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/Templates/String.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/Clips/ClipFormat.h"
#include "powder/Clips/RecorderEvent.h"

#include <cstdint>
#include <string>

inline constexpr std::uint32_t kClipNoLimit = 0xFFFFFFFFu;
inline constexpr std::uint32_t kClipNoLine = 0xFFFFFFFFu;
// The snapshot index of a snapshot event whose snapshot could not be kept.
inline constexpr std::uint32_t kClipNoSnapshot = 0xFFFFFFFFu;
// A clip holds at most this many events besides its snapshots.
inline constexpr std::uint32_t kClipMaxEvents = 0x50000u;

// The state of every ball of the scene, in the order of the scene's ball list; all six arrays have
// one entry per ball. A free ball's line index is kClipNoLine and its other sticky entries mean nothing.
struct TRecorderSnapshot
{
    // Sizes every array to n entries, zeroed; false when memory runs out.
    bool SetBallCount(int nBalls);
    int GetBallCount() const { return m_Positions.GetSize(); }

    DynArray<D3DXVECTOR2> m_Positions;
    DynArray<D3DXVECTOR2> m_Velocities;
    DynArray<std::uint32_t> m_StickyLines;
    DynArray<std::uint32_t> m_StickySegments;
    DynArray<float> m_StickyParams;
    DynArray<float> m_StickyK;
};

// One game clip in memory: recorded decisions of play stamped with the physics step, with the
// operations to record and to play back, and its file form. Owns its events and their snapshots.
//
// The physics is deterministic for a given start, so a clip keeps the start conditions and every
// decision input, timing or chance made; playback asks for the recorded decision where play would
// read input. Every event carries the counted generator's draw count, so a replay that draws other
// random numbers than its recording is noticed (the desync flag).
//
// The recorder reads the scene through gGlobalPointerToScene (clip step, balls, lines, groups, current
// round) and the rest of the game through the clip game link; without a scene the clip step is 0 and
// the scene's parts are left out.
class CEventRecorder
{
public:
    // Empty clip: cursors 0, no play limit, no overflow or desync, score 0.
    CEventRecorder(int bLevelClip, int bCinematic);
    // Deletes the events and their snapshots.
    ~CEventRecorder();
    CEventRecorder(const CEventRecorder&) = delete;
    CEventRecorder& operator=(const CEventRecorder&) = delete;

    // Owners read the event count; a recorder without events counts as no clip.
    int GetEventCount() const { return m_Events.GetSize(); }
    // The snapshot a type-31 event refers to; null for any other event or a bad index.
    TRecorderSnapshot* GetSnapshot(const CRecorderEvent& event) const;

    // --- Recording
    // The counted generator's draw count becomes 0; no overflow, no play limit. The player's stunt and
    // talent flags are taken now: a replay needs those the play had, whatever the player unlocks later.
    void StartRecording();
    // Stamps the event in place with the clip step and the draw count, then appends a copy unless the
    // clip is full (m_bOverflow) or the event repeats the aim of the two aim events before it.
    void RecordEvent(CRecorderEvent& event);
    // Appends a snapshot of every ball of the scene (never refused), then ends every group's action
    // mode.
    void RecordSnapshot();

    // --- Playback. Searches start at the cursor; "now" is the scene's clip step.
    // Draw count 0, no desync, no overflow, no play limit, cursors at the start; the clip's stunt and
    // talent flags take the place of the player's until the playback ends.
    void StartPlayback();
    // The event of the type due now, taking it (the cursor moves past it); null when none is due. Loss
    // events passed over and a differing draw count set the desync flag. For aims, the last aim played
    // is returned again while the clip holds later events.
    CRecorderEvent* PlayNextEvent(std::uint32_t dwType);
    // The first event of this type and key due now, without taking it; null when none.
    CRecorderEvent* FindEventNow(std::uint32_t dwType, std::uint32_t dwKey);
    // The same with words 5 to 8 equal, bit for bit, to the four given words.
    CRecorderEvent* FindMatchingEvent(std::uint32_t dwType, std::uint32_t dwKey, const std::uint32_t* pWords);
    // The next stunt event due now, through a cursor of its own that never disturbs PlayNextEvent.
    CRecorderEvent* NextStuntEventNow();
    // 1 when, from the cursor on, a launch (type 2 or 18) comes before any charge or switch (1 or 3).
    int HasPendingLaunch() const;
    // 1 once the playback has taken the clip's last event (the cursor is past it): the replay has
    // reached the clip's end. 0 for a clip without events.
    int HasReachedClipEnd() const;
    // Playback stops before the next snapshot at or after the cursor (when there is one).
    void LimitToSnapshot();
    // Jumps to the limiting snapshot: the cursor and the scene's step move to it, and the balls are put
    // back where they were when the player acts before the next snapshot. Clears the play limit.
    void SkipToSnapshot();
    // Always 1; the scene's clock values are not checked.
    int CheckValues(float fA, float fB);

    // --- Files
    // The clip file of a round in the game's data folder: "Clips_W32\HowTo_W%dS%dE%dR%d.BIN" (or
    // "Cinematic_..." for a cinematic recorder) with the game's theme, stage and event and round + 1.
    String BuildClipName(int nRound) const;
    // The same file in the user folder, where clips are written; empty when there is no user folder.
    String BuildUserClipName(int nRound) const;
    // Writes the clip of the scene's current round to the user folder (the folder is made; the file
    // is replaced only once all of it is written). 1 on success with the path written into
    // *pSavedPath (when given); 0 with the failure logged and any previous file kept.
    int Save(String* pSavedPath = nullptr);
    // Reads the round's clip from the packages, then the data folder, then the user folder. A missing
    // or refused clip leaves the recorder as it was.
    void Load(int nRound);
    // -1: the scene's current round.
    void LoadForRound(int nRound);
    // Refreshes the header from the game (place and score; the player's flags only when the clip has
    // none yet, neither from its recording's start nor from a file) and replaces the stream's contents
    // with the clip, positioned at 0. When memory runs out the stream is left as it was.
    void Serialize(CMemoryStream& stream);
    // Reads a clip from the stream's position to its end. A damaged clip (unknown format, cut, lying
    // counts, unknown types, decreasing steps, non-finite snapshot or opening values, trailing bytes)
    // is refused whole with the reason logged, and the recorder is unchanged. A whole clip replaces
    // this one; it keeps its events only when its identity event names the level (level clips) or the
    // scene's current round.
    void Parse(CMemoryStream& stream);
    // Why the last Parse refused its clip or dropped its events; empty when it kept them.
    const std::string& GetRefusal() const { return m_Refusal; }
    // Whether the format word of the clip last read is above 0xCEEDF00D, respectively 0xCEEDF00E.
    int IsVersionAbove0D() const;
    int IsVersionAbove0E() const;

    // Takes over the other recorder's header values, events and snapshots; the other gets this one's.
    void SwapClip(CEventRecorder& other);
    // Drops every event and snapshot.
    void ClearEvents();
    // Appends a snapshot to the table and returns its index (the word 5 of its event); the table owns
    // it. kClipNoSnapshot, with the snapshot deleted, when memory runs out.
    std::uint32_t AddSnapshot(TRecorderSnapshot* pSnapshot);

    String m_strName;
    std::uint32_t m_nCursor = 0;
    std::uint32_t m_nStuntCursor = 0;
    std::uint32_t m_nPlayLimit = kClipNoLimit;
    std::uint32_t m_bOverflow = 0;
    // A whole-level clip identified by the level's CRC (shared clips); else a round clip.
    std::uint32_t m_bLevelClip = 0;
    std::uint32_t m_bCinematic = 0;
    std::uint32_t m_bDesync = 0;
    std::uint32_t m_nTheme = 0;
    std::uint32_t m_nStage = 0;
    std::uint32_t m_nEvent = 0;
    std::uint32_t m_dwReservedA = 0xFFFFFFFFu;
    std::uint32_t m_nScore = 0;
    std::uint32_t m_HasStunt[kClipStuntFlagCount] = {};
    std::uint32_t m_HasTalent[kClipTalentFlagCount] = {};
    std::uint32_t m_dwFormat = 0;
    std::uint32_t m_dwReservedB = 0;
    DynArray<CRecorderEvent> m_Events;
    // A copy of the last type-10 event played.
    CRecorderEvent m_LastAim;
    // Owned snapshots, indexed from word 5 of the type-31 events.
    DynArray<TRecorderSnapshot*> m_Snapshots;

private:
    // The first event from the cursor of this type and key due now (with words 5 to 8 equal to the
    // given ones, when given); the search ends at the first event of a later step.
    CRecorderEvent* FindDueEvent(std::uint32_t dwType, std::uint32_t dwKey, const std::uint32_t* pWords);
    // Empties the events unless the first is the identity event of the level or the current round.
    void KeepOnlyMatchingClip();
    // The header values the game supplies now: place, score and (when it has none) the player's flags.
    void RefreshHeader();
    void TakeProfileFlags();

    std::string m_Refusal;
    // The clip holds the flags of its play (from its recording's start or its file).
    bool m_bHasProfileFlags = false;
};
