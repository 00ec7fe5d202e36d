#pragma once

class CGameScene;
class CPlayerController;
class CPowderGroup;

// The first player's controller, whose aim the charging pose and the rise of a mid-air action follow;
// null when the scene has none.
CPlayerController* FirstPlayerController(const CGameScene* pScene);
// The camera picks a new drift offset, when the scene has a camera.
void RandomizeCameraDrift(CGameScene* pScene);
void SmileIfFaced(CPowderGroup& group);
// Holds the sound as the group's action sound. A sound the group still holds is let go first (it plays
// on), so its reference is never lost.
void HoldActionSound(CPowderGroup& group, int nSoundId, float fVolumeFactor);

// The pitch of a voice: anywhere in 0.8 .. 1.2, or close to its own in 0.9 .. 1.1.
enum class EVoicePitch
{
    Wide,
    Narrow
};
// With the chance (one draw), the group says the voice.
void PlayVoiceWithChance(CPowderGroup& group, float fChance, int nSoundId, EVoicePitch pitch);
// 0.8 .. 1.2, for sounds that vary a little every time.
float RandomWidePitch();
