// The level's content files: the physics setup, the colours, the line objects and the rounds with
// their targets, and the small record of the level last loaded.
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/FileExists.h"
#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/XML/XMLWriter.h"
#include "platform/win32/AtomicFile.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameSettings.h"
#include "powder/App/SaveFolder.h"
#include "powder/Lines/LineLoader.h"
#include "powder/Lines/MapLines.h"
#include "powder/Physics/LineObject.h"
#include "powder/Render/CutOutMesh.h"
#include "powder/Render/KeptPictureCover.h"
#include "powder/Render/LineVisualLayer.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/MainLayerCutOut.h"

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Whether the file at `path` holds exactly these bytes.
bool FileHolds(const std::string& path, const char* pBytes, std::size_t nSize)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file || static_cast<std::size_t>(file.tellg()) != nSize)
        return false;
    file.seekg(0);
    std::string held(nSize, '\0');
    return file.read(held.data(), static_cast<std::streamsize>(nSize)) &&
           held.compare(0, nSize, pBytes, nSize) == 0;
}

constexpr char kGameSetupPath[] = "Data/XML/GameSetup.XML";
constexpr float kSetupLevelWidth = 1024.0f;
constexpr float kSetupLevelHeight = 576.0f;

TLayerFrame FrameOf(const CGraphicsLayer* pLayer)
{
    TLayerFrame frame;
    if (pLayer)
    {
        frame.vCentre = D3DXVECTOR2(pLayer->GetCenter().x, pLayer->GetCenter().y);
        frame.vHalfSize = D3DXVECTOR2(pLayer->GetHalfSize().x, pLayer->GetHalfSize().y);
    }
    return frame;
}

TLineLoadContext LineContext(CGameScene& scene, ILineVisualMaker* pMaker)
{
    TLineLoadContext context;
    if (CGameManager* pManager = gGlobalGameManager)
    {
        context.m_MapFolder = pManager->m_strMapFolder;
        context.m_TexturesFolder = pManager->m_strTexturesFolder;
    }
    context.m_Layer = FrameOf(scene.GetMainLayer());
    context.m_pVisualMaker = pMaker;
    return context;
}

// The front cut to the render mask's outlines. Without a mesh (no layer record free, or outlines that
// give none) the plain main layer stays.
void LoadCutOutMesh(CGameScene& scene, const String& maskPath)
{
    delete scene.m_pCutOutMesh;
    scene.m_pCutOutMesh = nullptr;
    auto* pMesh = new CCutOutMesh();
    if (pMesh && !pMesh->LoadOutlines(maskPath))
    {
        delete pMesh;
        pMesh = nullptr;
    }
    scene.m_pCutOutMesh = pMesh;
}

// A cover this share of the picture or more is drawn as the plain layer: the mesh would save little.
constexpr float kLargestCoverShare = 0.85f;

float CoverShare(const TPictureCover& cover)
{
    double area = 0.0;
    for (const TTexelRect& r : cover.rects)
        area += static_cast<double>(r.x1 - r.x0) * (r.y1 - r.y0);
    return static_cast<float>(area / (static_cast<double>(cover.nWidth) * cover.nHeight));
}

// Without a render mask the front is cut to the tiles of its picture that its alpha test can keep, so
// the see-through rest is not shaded only to be thrown away; the plain main layer stays when the
// picture cannot be read back or is mostly kept.
void LoadCoverMesh(CGameScene& scene, const CGraphicsLayer& main)
{
    delete scene.m_pCutOutMesh;
    scene.m_pCutOutMesh = nullptr;
    CTextureHandle* pHandle = main.GetTexture();
    CWGraphicsTexture* pTexture = pHandle ? pHandle->GetTexture() : nullptr;
    TPictureCover cover;
    if (!pTexture || !KeptPictureCover(*pTexture, kCoverLevels, kFrontAlphaReference, cover))
        return;
    if (cover.rects.empty() || CoverShare(cover) >= kLargestCoverShare)
        return;
    auto* pMesh = new CCutOutMesh();
    if (pMesh &&
        !pMesh->BuildFromRects(main, cover.rects, cover.nWidth, cover.nHeight, kCoverLargestTexelsPerPixel))
    {
        delete pMesh;
        pMesh = nullptr;
    }
    scene.m_pCutOutMesh = pMesh;
}
} // namespace

void CGameScene::LoadGameSetup()
{
    CGameManager* pManager = gGlobalGameManager;
    if (!pManager)
    {
        ParseSceneFile(kGameSetupPath);
        return;
    }
    ParseSceneFile(pManager->m_strMapPath.c_str());
    ParseSetupFile("GameSetup.XML");
    // The play area of the setup; the main layer replaces it once it exists.
    m_fLeft = 0.0f;
    m_fBottom = 0.0f;
    m_fRight = kSetupLevelWidth;
    m_fTop = kSetupLevelHeight;
}

void CGameScene::ParseSetupFile(const String& name)
{
    const String folder = gGlobalGameManager ? gGlobalGameManager->m_strXMLFolder : String("Data/XML/");
    ParseSceneFile((folder + name).c_str());
}

void CGameScene::ParseColorFile()
{
    // The event folder and the colour-blind setting belong to a running game; a scene without one
    // (the tests, or a scene made before the game starts) keeps the defaults.
    CGameManager* pManager = gGlobalGameManager;
    if (!pManager)
        return;
    const String path = gGameSettings.ColorBlind ? pManager->m_strXMLFolder + "Colors_ForColorBlind.xml"
                                                 : pManager->m_strEventFolder + "Colors.xml";
    ParseSceneFile(path.c_str());
}

void CGameScene::LoadLines()
{
    LoadLineObjects();
    CSceneLineVisualMaker maker(*this);
    const TLineLoadContext context = LineContext(*this, &maker);
    const String mapPath = gGlobalGameManager ? gGlobalGameManager->m_strMapPath : String();
    CLineLoader loader;
    if (mapPath.IsEmpty() || !loader.LoadSceneLines(mapPath.c_str(), context))
        return;
    for (std::unique_ptr<CLineObject>& pLine : loader.TakeSceneLines())
        AddLineObject(pLine.release());
}

void CGameScene::LoadLineObjects()
{
    CGraphicsLayer* pMain = GetMainLayer();
    if (pMain && gGlobalGameManager)
    {
        const int nDot = m_FrontTexture.ReverseFind('.');
        const String base = nDot >= 0 ? m_FrontTexture.Left(nDot) : m_FrontTexture;
        const String mask = gGlobalGameManager->m_strMapFolder + base + "_RenderMask.JPG";
        if (FileExists(mask.c_str()))
        {
            ForgetKeptPictureCover();
            LoadCutOutMesh(*this, mask);
        }
        else
            LoadCoverMesh(*this, *pMain);
    }
    // Line objects are mapped onto the main layer; without one, onto the level picture's frame.
    const TLineLoadContext context = LineContext(*this, nullptr);
    std::vector<std::unique_ptr<CLineObject>> lines;
    LoadMapLineObjects(context, lines);
    for (std::unique_ptr<CLineObject>& pLine : lines)
        AddLineObject(pLine.release());
}

void CGameScene::LoadLevelTargets()
{
    m_Rounds.DeleteAll();
    m_pCurrentRound = nullptr;
    m_nCurrentRound = 0;
    m_fRoundTime = -1.0f;
    m_fTargetShowTime = -1.0f;
    CGameManager* pManager = gGlobalGameManager;
    if (!pManager)
        return;
    LoadLevelRounds(pManager->m_strEventFolder, 1);
    ParseSceneFile((pManager->m_strEventFolder + "LevelTargets.XML").c_str());
    UpdateTargetSprites();
}

void CGameScene::WriteLevelRecord()
{
    CGameManager* pManager = gGlobalGameManager;
    if (!pManager)
        return;
    String folder;
    GetSaveFolder(folder);
    const std::string path = (folder + "Level.XML").c_str();
    CXMLWriter writer;
    if (!writer.OpenInMemory())
        return;
    String theme;
    theme.Format("%d", pManager->m_nCurrentTheme);
    String level;
    level.Format("%d", pManager->m_nCurrentEvent);
    writer.StartElement("LevelFile");
    writer.AddAttribute("Theme", theme);
    writer.AddAttribute("Level", level);
    writer.AddAttribute("XML", pManager->m_strEventFolder + "LevelInfo.XML");
    const char* pRecord = nullptr;
    std::size_t nSize = 0;
    if (!writer.Close())
        return;
    writer.GetBuffer(&pRecord, &nSize);
    // A retry of the level last loaded finds the record as it would write it: the file is not replaced
    // and synced to the disk again.
    if (FileHolds(path, pRecord, nSize))
        return;
    if (!WriteFileAtomically(path, pRecord, nSize))
        DebugLog("The level record \"%s\" could not be written\n", path.c_str());
}
