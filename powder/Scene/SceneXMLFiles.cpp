/*
 * Connects the scene's own fields with its XML vocabulary. Elements handed straight to the scene
 * change its live members at once, while ParseSceneFile works on a captured copy and commits it
 * only when the reader reports success.
 */
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneXMLElements.h"

int CGameScene::OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                               int count)
{
    ApplySceneXMLElement(XMLFields(), name, nameLength, attributes, count);
    return 0;
}

int CGameScene::ParseSceneFile(const char* pszPath)
{
    CSceneXMLReader reader(CaptureXMLValues());
    if (!reader.ReadFile(pszPath))
        return 0;
    CommitXMLValues(reader.Values());
    return 1;
}

TSceneXMLFields CGameScene::XMLFields()
{
    // References and a pointer into this scene: the result must not outlive it, and writing
    // through it changes the scene immediately.
    return {m_Setup, m_FrontTexture, m_BackTexture, m_fExtraZoom, m_Palette};
}

TSceneXMLValues CGameScene::CaptureXMLValues() const
{
    TSceneXMLValues values;
    values.setup = m_Setup;
    values.frontTexture = m_FrontTexture;
    values.backTexture = m_BackTexture;
    values.fExtraZoom = m_fExtraZoom;
    for (int k = 0; k < kSceneXMLPaletteEntries; ++k)
        values.palette[k] = m_Palette[k];
    return values;
}

void CGameScene::CommitXMLValues(const TSceneXMLValues& values)
{
    m_Setup = values.setup;
    m_FrontTexture = values.frontTexture;
    m_BackTexture = values.backTexture;
    m_fExtraZoom = values.fExtraZoom;
    for (int k = 0; k < kSceneXMLPaletteEntries; ++k)
        m_Palette[k] = values.palette[k];
}
