#pragma once

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "platform/d3dx9/D3DXVector.h"

#include <cfloat>

class CTempSprite;
class CTextureHandle;
class CVideoWrapper;
class CXMLWriter;
class IRoundTargetSprites;
struct TXMLAttribute;

inline constexpr int kRoundTargetTypeCount = 14;

// The XML element name of each target type (the index is the type).
extern const char* const gRoundTargetNames[kRoundTargetTypeCount];

// A task of a round (a number of slides, of stunts, of combo steps, of retries ...): type, required
// count, progress, where its icon floats and when it was completed. Stored by value in its round.
class CRoundTarget
{
public:
    // Everything 0 except completion time, icon video start and radius: the largest float.
    CRoundTarget() = default;

    // Type from the element name (0 when it names no target type), then MoveX, MoveY, MoveRadius
    // and Count (below 1 reads as 1); progress and the done flag are cleared.
    void Read(const char16_t* pName, int nNameLength, const TXMLAttribute* pAttributes, int nCount);
    void Write(CXMLWriter& writer) const;
    int GetIconIndex() const;
    void GetIconTextures(CTextureHandle** ppTexture, CVideoWrapper** ppVideo) const;
    // 1 when the progress changed.
    int OnStunt(int nStuntType, const D3DXVECTOR2& vPosition);
    void OnComboEnd();
    void OnRestart();
    // 1 when the target became done in this call.
    int CheckCompletion();
    int IsMet() const;
    void ShowSprite();
    // Fades the sprite out and forgets it; nothing when the target shows none.
    void HideSprite();
    int HasSprite() const { return m_pSprite != nullptr; }
    void SyncSpriteVideo();
    void UpdateCountText();
    void ShowResultEffect(int bMet);
    void SetType(int nType);
    // The progress is not 0 and has reached the count.
    bool HasReachedCount() const;

private:
    void ShowAnimatedIcon(IRoundTargetSprites& sprites);
    void ShowStillIcon(IRoundTargetSprites& sprites, CTextureHandle* pTexture);

public:
    int m_bDone = 0;
    int m_nType = 0;
    int m_nCount = 0;
    int m_nProgress = 0;
    // Progress kept over a restart (types 2 and 3).
    int m_nSavedProgress = 0;
    int m_nCompletionRound = 0;
    float m_fCompletionTime = FLT_MAX;
    int m_nReserved = 0;
    float m_fIconVideoStart = FLT_MAX;
    float m_fIconVideoEnd = 0.0f;
    float m_fPosX = 0.0f;
    float m_fPosY = 0.0f;
    // Size of the animated icon and result effect is radius / 256; FLT_MAX when not given.
    float m_fRadius = FLT_MAX;
    CVideoWrapper* m_pIconVideo = nullptr;
    CTempSprite* m_pSprite = nullptr;
    CTempSprite* m_pResultSprite = nullptr;
};

// At the end of a round: the "missed" effect on every target whose count is still missing, and its
// sound once when there was at least one. The round's ShowMissedTargets.
void ShowMissedRoundTargets(DynArray<CRoundTarget>& targets);
