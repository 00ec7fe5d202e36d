#pragma once

// Playing sounds: every effect is played by its slot number of the sound table; music and crowd voices
// are made straight from their sources.

class CMySound;
class CMySoundSource;

// Plays one variant of an effect slot once (variant -1: at random) at the volume, pitch (1.0 normal)
// and pan (-1 left .. 1 right). With pOut the caller receives the voice with a reference of its own
// (null when nothing started); the manipulator keeps its own reference until the voice ends. A slot
// outside the table, an empty slot or a source without sound plays nothing.
void PlaySound(int nId, float fVolume, float fPitch, float fPan, CMySound** pOut, int nExtra, int nVariant);

// A voice for the source with one reference for the caller; with bLoop it repeats forever. Unless
// bStartStopped is set it starts at once; otherwise it waits, neither playing nor flagged as stopped.
// A source without sound gives a voice without a handle (finished, at the largest position).
CMySound* CreateSoundForSource(CMySoundSource* pSource, int bLoop, int bStartStopped, int nExtra1,
                               int nExtra2);
