#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneXMLElements.h"

namespace
{
constexpr char kGameSetupPath[] = "Data/XML/GameSetup.XML";
} // namespace

int CGameScene::OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                               int count)
{
    TSceneXMLValues values = CaptureXMLValues();
    if (ApplySceneXMLElement(values, name, nameLength, attributes, count))
        CommitXMLValues(values);
    return 0;
}

void CGameScene::LoadGameSetup()
{
    ParseSceneFile(kGameSetupPath);
}

int CGameScene::ParseSceneFile(const char* pszPath)
{
    CSceneXMLReader reader(CaptureXMLValues());
    if (!reader.ReadFile(pszPath))
        return 0;
    CommitXMLValues(reader.Values());
    return 1;
}

TSceneXMLValues CGameScene::CaptureXMLValues() const
{
    TSceneXMLValues values;
    TGameSetup& s = values.setup;
    s.fPowderXScale = m_fPowderXScale;
    s.fPowderXKCoef = m_fPowderXKCoef;
    s.fGravity = m_fGravity;
    s.fPowderAreaK = m_fPowderAreaK;
    s.fPowderBaseK = m_fPowderBaseK;
    s.fPowderBaseD = m_fPowderBaseD;
    s.fPowderAttachK = m_fPowderAttachK;
    s.fPowderAttachD = m_fPowderAttachD;
    s.fPowderBallRadius = m_fPowderBallRadius;
    s.fPowderExplodeThreshold = m_fPowderExplodeThreshold;
    s.fPowderExplodeStrength = m_fPowderExplodeStrength;
    s.fPowderExplodeDamping = m_fPowderExplodeDamping;
    s.fPowderExplodeFlyGravity = m_fPowderExplodeFlyGravity;
    s.fPowderExplodeFlyTime = m_fPowderExplodeFlyTime;
    s.fPowderExplodeFlyTimeSizeEffect = m_fPowderExplodeFlyTimeSizeEffect;
    s.fPowderExplodeFallTime = m_fPowderExplodeFallTime;
    s.fPowderExplodeFallTimeSizeEffect = m_fPowderExplodeFallTimeSizeEffect;
    s.nSlowMotionFrames = m_nSlowMotionFrames;
    s.fMagnetRange = m_fMagnetRange;
    s.fMagnetPower = m_fMagnetPower;
    s.fPushRange = m_fPushRange;
    s.fPushPower = m_fPushPower;
    s.fPowerBarFillRate = m_fPowerBarFillRate;
    s.fPowerBarFlipCost = m_fPowerBarFlipCost;
    values.frontTexture = m_FrontTexture;
    values.backTexture = m_BackTexture;
    values.fExtraZoom = m_fExtraZoom;
    for (int k = 0; k < kSceneXMLPaletteEntries; ++k)
        values.palette[k] = m_Palette[k];
    return values;
}

void CGameScene::CommitXMLValues(const TSceneXMLValues& values)
{
    const TGameSetup& s = values.setup;
    m_fPowderXScale = s.fPowderXScale;
    m_fPowderXKCoef = s.fPowderXKCoef;
    m_fGravity = s.fGravity;
    m_fPowderAreaK = s.fPowderAreaK;
    m_fPowderBaseK = s.fPowderBaseK;
    m_fPowderBaseD = s.fPowderBaseD;
    m_fPowderAttachK = s.fPowderAttachK;
    m_fPowderAttachD = s.fPowderAttachD;
    m_fPowderBallRadius = s.fPowderBallRadius;
    m_fPowderExplodeThreshold = s.fPowderExplodeThreshold;
    m_fPowderExplodeStrength = s.fPowderExplodeStrength;
    m_fPowderExplodeDamping = s.fPowderExplodeDamping;
    m_fPowderExplodeFlyGravity = s.fPowderExplodeFlyGravity;
    m_fPowderExplodeFlyTime = s.fPowderExplodeFlyTime;
    m_fPowderExplodeFlyTimeSizeEffect = s.fPowderExplodeFlyTimeSizeEffect;
    m_fPowderExplodeFallTime = s.fPowderExplodeFallTime;
    m_fPowderExplodeFallTimeSizeEffect = s.fPowderExplodeFallTimeSizeEffect;
    m_nSlowMotionFrames = s.nSlowMotionFrames;
    m_fMagnetRange = s.fMagnetRange;
    m_fMagnetPower = s.fMagnetPower;
    m_fPushRange = s.fPushRange;
    m_fPushPower = s.fPushPower;
    m_fPowerBarFillRate = s.fPowerBarFillRate;
    m_fPowerBarFlipCost = s.fPowerBarFlipCost;
    m_FrontTexture = values.frontTexture;
    m_BackTexture = values.backTexture;
    m_fExtraZoom = values.fExtraZoom;
    for (int k = 0; k < kSceneXMLPaletteEntries; ++k)
        m_Palette[k] = values.palette[k];
}
