#pragma once

class CFaceType;
class CTextureHandle;
class CVideoWrapper;

// The face type every face wears: the first of the game manager's catalogue; null without one (tools
// and headless runs that load no face media).
const CFaceType* CatalogueFaceType();

// The video calls of the faces, each doing nothing for a null video (a clip missing from the
// catalogue leaves the face's videos null).
void PauseClip(CVideoWrapper* pVideo);
// Shows the current frame again without advancing.
void ShowClipFrame(CVideoWrapper* pVideo);
// Time 0, played once from there, current frame shown.
void RestartClip(CVideoWrapper* pVideo);
// The video plays the source clip from now on (nothing when either is null).
void InstanceClip(CVideoWrapper* pVideo, CVideoWrapper* pSource);
void AdvanceClip(CVideoWrapper* pVideo);
float ClipTime(const CVideoWrapper* pVideo);
float ClipDuration(const CVideoWrapper* pVideo);

// The size of a texture's top level; false for a null texture or one without a picture.
bool TextureSize(CTextureHandle* pTexture, int* pWidth, int* pHeight);
