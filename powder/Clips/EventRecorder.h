#pragma once

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/Templates/String.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/Clips/RecorderEvent.h"

#include <cstdint>

inline constexpr int kClipStuntFlagCount = 19;
inline constexpr int kClipTalentFlagCount = 12;
inline constexpr std::uint32_t kClipNoLimit = 0xFFFFFFFFu;
inline constexpr std::uint32_t kClipNoLine = 0xFFFFFFFFu;
inline constexpr std::uint32_t kClipMaxEvents = 0x50000u;

// The state of every ball of the scene, in the order of the scene's ball list; all six arrays have
// one entry per ball. A free ball's line index is kClipNoLine and its other sticky entries mean nothing.
struct TRecorderSnapshot
{
    DynArray<D3DXVECTOR2> m_Positions;
    DynArray<D3DXVECTOR2> m_Velocities;
    DynArray<std::uint32_t> m_StickyLines;
    DynArray<std::uint32_t> m_StickySegments;
    DynArray<float> m_StickyParams;
    DynArray<float> m_StickyK;
};

// One game clip in memory: recorded decisions of play stamped with the physics step, with the
// operations to record and to play back. Owns its events and their snapshots.
class CEventRecorder
{
public:
    // Empty clip: cursors 0, no play limit, no overflow or desync, score 0.
    CEventRecorder(int bLevelClip, int bCinematic);
    // Deletes the events and their snapshots.
    ~CEventRecorder();
    CEventRecorder(const CEventRecorder&) = delete;
    CEventRecorder& operator=(const CEventRecorder&) = delete;

    int GetEventCount() const { return m_Events.GetSize(); }
    // The snapshot a type-31 event refers to; null for any other event or a bad index.
    TRecorderSnapshot* GetSnapshot(const CRecorderEvent& event) const;

    void StartRecording();
    void RecordEvent(CRecorderEvent& event);
    void RecordSnapshot();
    void StartPlayback();
    CRecorderEvent* PlayNextEvent(std::uint32_t dwType);
    CRecorderEvent* FindEventNow(std::uint32_t dwType, std::uint32_t dwKey);
    CRecorderEvent* FindMatchingEvent(std::uint32_t dwType, std::uint32_t dwKey, const std::uint32_t* pWords);
    CRecorderEvent* NextStuntEventNow();
    int HasPendingLaunch() const;
    int IsLastActionPending();
    void LimitToSnapshot();
    void SkipToSnapshot();
    int CheckValues(float fA, float fB);

    String BuildClipName(int nRound) const;
    void Save();
    void Load(int nRound);
    void LoadForRound(int nRound);
    // Writes the clip in its file layout into the stream.
    void Serialize(CMemoryStream& stream) const;
    // Reads a clip from a loaded buffer; the event count tells whether anything was read.
    void Parse(CMemoryStream& stream);
    int IsVersionAbove0D() const;
    int IsVersionAbove0E() const;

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
};
