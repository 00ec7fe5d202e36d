#pragma once

#include "coreengine/Templates/DynArray.h"
#include "powder/Animation/KeyFrame.h"
#include "powder/Physics/AnimationSequence.h"

#include <cstdint>

struct D3DXMATRIX;

// A key-frame animation of one rigid transform, evaluated at any time on its own clock into a
// world matrix (row vectors: scale, then rotate, then translate). The collision lines use it as their
// pivot animation; it is stored as an AnimationSequence XML file.
//
// A loaded sequence always holds at least two keys with strictly ascending times, none below 0; the
// last key's time is the duration. Sequences built in code may break that, and evaluation still
// stays sound: no keys give the identity, one key gives that key, and an interval without length
// gives its later key.
class CAnimationSequence final : public IAnimationSequence
{
public:
    static constexpr int kPlayPingPong = 1;

    CAnimationSequence() = default;
    CAnimationSequence(const CAnimationSequence&) = delete;
    CAnimationSequence& operator=(const CAnimationSequence&) = delete;
    ~CAnimationSequence() override = default;

    // Replaces the keys, the mode and the scale flag with those of the file. A missing, malformed or
    // inconsistent file is logged and leaves the sequence exactly as it was; 1 on success, else 0.
    int LoadXML(const char* pszFileName);
    // Writes the sequence in the format LoadXML reads (through the engine's safe replacement of the
    // old file). 1 when the whole file was written, else 0.
    int SaveXML(const char* pszFileName) const;

    // Settles the current time from `fTime` by the play mode, moves the key cursor and writes the
    // interpolated transform. Returns the wrapped flag.
    bool Evaluate(float fTime, D3DXMATRIX* pTransform) override;

    // x' = x sx + ox and y' = (1 - y) sy + oy for every key; z is kept.
    void RemapKeyPositions(const D3DXVECTOR2& vOffset, const D3DXVECTOR2& vScale) override;

    // Replaces the keys (and recomputes the scale flag); the caller is responsible for their order.
    void SetKeys(DynArray<CKeyFrame> keys);

    float GetCurrentTime() const override { return m_fCurrentTime; }
    // Rewinds or moves the clock the next evaluation starts from (used by play modes that keep it).
    void SetCurrentTime(float fTime) { m_fCurrentTime = fTime; }
    bool HasWrapped() const override { return m_bWrapped != 0; }
    bool HasPassedStopFrame() const override { return m_bPassedStopFrame != 0; }
    float GetLastKeyTime() const override;
    bool AnimatesScale() const override { return m_bAnimatedScale != 0; }
    int GetPlayMode() const override { return m_nAnimationMode; }
    void SetPlayMode(int nMode) override { m_nAnimationMode = nMode; }

    int GetNumKeys() const { return m_aKeyFrames.GetSize(); }
    // Null for an index outside the keys.
    CKeyFrame* GetKey(int nIndex);
    const CKeyFrame* GetKey(int nIndex) const;

private:
    float SettleTime(float fTime);
    void NoteStopKeysBeforeWrap(float fPreviousTime);
    void MoveCursor();
    void WriteTransform(D3DXMATRIX* pTransform) const;
    void UpdateAnimatedScale();

    DynArray<CKeyFrame> m_aKeyFrames;
    float m_fCurrentTime = 0.0f;
    std::uint32_t m_nCurrentKey = 0;
    int m_nAnimationMode = kPlayLoop;
    int m_bWrapped = 0;
    int m_bPassedStopFrame = 0;
    int m_bAnimatedScale = 0;
};
