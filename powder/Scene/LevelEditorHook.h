#pragma once

class CPowderGroup;

// What the level world asks of the built-in editor while the editor is active. The editors library
// implements it and hands it to the scene (CGameScene::m_pEditorHook); a scene without one makes no
// editor requests.
class ILevelEditorHook
{
public:
    virtual ~ILevelEditorHook() = default;

    // The editor's per-frame update; returns a group to settle by itself this frame, or null.
    virtual CPowderGroup* Update() = 0;
    // The mouse-drag forces of the editor on the group being settled.
    virtual void ApplyDragForces(CPowderGroup* pGroup) = 0;
    // The scene's edit mode was switched on or off (CGameScene::SetEditMode).
    virtual void OnEnterEditMode() = 0;
    virtual void OnExitEditMode() = 0;
    // The editor's texts and statistics over the drawn scene, once per frame in edit mode.
    virtual void DrawOverlay() = 0;
    // The round-target editor is active: the tutorial elements show their editor labels.
    virtual bool IsTargetEditorOn() const { return false; }
};
