#pragma once

#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "powder/Lines/LineLoadContext.h"
#include "powder/Physics/LineVisual.h"

class CGameScene;

// The picture or video a line object is drawn with: a layer of the scene on "MovingGraphicElement.fx"
// placed over the main layer, moved and turned with the line's pivot animation. It lives in the
// layers' pool and the scene's layer list owns it.
class CLineVisualLayer final : public CGraphicsLayer, public ILineVisual
{
public:
    void SetWorldTransform(const D3DXMATRIX& transform) override { m_matWorld = transform; }
    void SetVideoTime(float fTime) override { CGraphicsLayer::SetVideoTime(fTime); }
};

static_assert(sizeof(CLineVisualLayer) <= kGraphicsLayerRecordBytes, "a line visual fits a layer record");

// Makes the visuals of the line objects of a level being loaded into the scene: images are cropped
// to their visible pixels when no centre is given, videos come through the game's video lookup.
class CSceneLineVisualMaker final : public ILineVisualMaker
{
public:
    explicit CSceneLineVisualMaker(CGameScene& scene) : m_Scene(scene) {}
    ILineVisual* MakeVisual(CLineObject& line, const TLineVisualRequest& request,
                            D3DXVECTOR2* pTextureSize) override;

private:
    // Loads the picture; with no centre given, crops it and returns the crop's centre in pixels.
    bool LoadImage(CLineVisualLayer& layer, const TLineVisualRequest& request, D3DXVECTOR2& vCentre);

    CGameScene& m_Scene;
};
