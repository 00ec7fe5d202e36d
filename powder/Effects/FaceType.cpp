/*
 * Loads and owns the media that faces are built from, and answers which mouth shape and texture
 * belong to a character. The constructor fills the character table, so shape lookups work before
 * Load; the textures and clips stay null until Load has fetched them through the global game
 * manager. To show speech, a character goes through GetMouthFrame to a shape number, and that
 * number through GetMouthTexture to a picture. Two free functions build and tear down an array of
 * such types.
 */
#include "powder/Effects/FaceType.h"

#include "coreengine/FileIO/FileExists.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "powder/App/GameManager.h"

#include <cctype>
#include <cstdio>

namespace
{
constexpr std::uint32_t kMouthRest = 10;

// Characters by the mouth shape they show; all others rest at shape 10.
constexpr const char* kMouthShapes[] = {
    "ai1", "e2", "o3", "u4", "cghjknrstxyz5", "qw6", "bmp7", "dl8", "fv9",
};

String FacePath(const String& dataFolder, const char* pszName)
{
    return dataFolder + "Faces/" + pszName;
}

CVideoWrapper* LoadClipSource(const String& path)
{
    CVideoWrapper* pClip = nullptr;
    if (gGlobalGameManager)
        gGlobalGameManager->LoadVideo(path, &pClip, 1, 0, 0);
    // Every face draws its eyes and mouth scaled, every frame.
    if (pClip)
        pClip->SetSampledOften(1);
    return pClip;
}

CTextureHandle* LoadFaceTexture(const String& path)
{
    CTextureHandle* pTexture = nullptr;
    if (gGlobalGameManager)
        gGlobalGameManager->LoadTexture(path, &pTexture, 1);
    return pTexture;
}
} // namespace

CFaceType::CFaceType()
{
    FillMouthFrames();
}

CFaceType::~CFaceType()
{
    for (CVideoWrapper*& pClip : m_apEyeClips)
        delete pClip;
    delete m_pSmileIn;
    delete m_pSmileOut;
    for (CTextureHandle*& pTexture : m_apTalking)
        ReleaseTextureHandle(&pTexture);
    // A prop does not release its texture when it is destroyed, so this must happen here, before
    // the owning pointers free the props.
    for (std::unique_ptr<CFaceProp>& pProp : m_OwnedProps)
        ReleaseTextureHandle(&pProp->m_pTexture);
}

void CFaceType::FillMouthFrames()
{
    for (std::uint32_t& dwFrame : m_adwMouthFrames)
        dwFrame = kMouthRest;
    // The position in the list gives the shape: "bmp7" is entry 6, so 'b' and 'B' both get 7. The
    // digit that ends each string is entered as well, so the character '7' also shows shape 7.
    for (std::uint32_t nShape = 0; nShape < std::size(kMouthShapes); ++nShape)
    {
        for (const char* p = kMouthShapes[nShape]; *p; ++p)
        {
            const auto c = static_cast<unsigned char>(*p);
            m_adwMouthFrames[c] = nShape + 1;
            m_adwMouthFrames[static_cast<unsigned char>(std::toupper(c))] = nShape + 1;
        }
    }
}

void CFaceType::Load(const String& dataFolder)
{
    // The names keep the cases they were made with; the ".zvd" twins are what is read.
    m_apEyeClips[0] = LoadClipSource(FacePath(dataFolder, "Eyes/Eye_Regular.BIK"));
    m_apEyeClips[1] = LoadClipSource(FacePath(dataFolder, "Eyes/Eye_Narrow.bik"));
    LoadSmile(dataFolder, "Smile");
    LoadProps(dataFolder);
    // File numbers start at 1 and array slots at 0: slot 0 holds DrobbleFace0001.DDS.
    for (int i = 0; i < kMouthShapeCount; ++i)
    {
        char szName[64];
        std::snprintf(szName, sizeof(szName), "Talking/DrobbleFace%04d.DDS", i + 1);
        m_apTalking[i] = LoadFaceTexture(FacePath(dataFolder, szName));
    }
}

void CFaceType::LoadSmile(const String& dataFolder, const char* pszName)
{
    char szName[96];
    std::snprintf(szName, sizeof(szName), "Smiles/%s_IN.bik", pszName);
    m_pSmileIn = LoadClipSource(FacePath(dataFolder, szName));
    std::snprintf(szName, sizeof(szName), "Smiles/%s_OUT.bik", pszName);
    m_pSmileOut = LoadClipSource(FacePath(dataFolder, szName));
}

void CFaceType::LoadProps(const String& dataFolder)
{
    // Props are numbered without gaps: the first missing number ends the list.
    for (int n = 1;; ++n)
    {
        char szName[64];
        std::snprintf(szName, sizeof(szName), "Props/Prop%03d.DDS", n);
        const String path = FacePath(dataFolder, szName);
        // With Prop001 and Prop003 on disk but no Prop002, only Prop001 is listed, at position 0.
        if (!FileExists(path.c_str()))
            break;
        auto pProp = std::make_unique<CFaceProp>();
        pProp->m_Name = szName;
        pProp->m_pTexture = LoadFaceTexture(path);
        // The list keeps a plain pointer to the heap object; moving the unique_ptr afterwards does
        // not change that address.
        m_Props.Add(pProp.get());
        m_OwnedProps.push_back(std::move(pProp));
    }
}

int CFaceType::GetMouthFrame(unsigned char c) const
{
    const std::uint32_t dwFrame = m_adwMouthFrames[c];
    // The table is public, so its values are forced into 1..10 here: 0 gives 1, and 37 gives 10.
    if (dwFrame >= kMouthRest)
        return static_cast<int>(kMouthRest);
    return dwFrame <= 1 ? 1 : static_cast<int>(dwFrame);
}

CTextureHandle* CFaceType::GetMouthTexture(int nFrame) const
{
    return nFrame >= 1 && nFrame <= kMouthShapeCount ? m_apTalking[nFrame - 1] : nullptr;
}

void LoadFaceTypeTable(DynArray<CFaceType*>& types, const String& dataFolder)
{
    // The array holds plain pointers, so the type lives until DeleteFaceTypeTable deletes it.
    auto* pType = new CFaceType();
    pType->Load(dataFolder);
    types.Add(pType);
}

void DeleteFaceTypeTable(DynArray<CFaceType*>& types)
{
    for (CFaceType* pType : types)
        delete pType;
    types.RemoveAll();
}
