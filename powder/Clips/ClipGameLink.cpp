/*
 * Holds the single link through which clip code asks the game for its place, data folder, level
 * CRC and flags. A link set by SetClipGameLink answers when there is one; otherwise a static
 * default answers from the engine, the scene and the profile. The installed pointer is not owned
 * here, so its object must outlive its time as the link.
 */
#include "powder/Clips/ClipGameLink.h"

#include "coreengine/CoreEngine.h"
#include "powder/App/GameLevelData.h"
#include "powder/Player/ProfileTalents.h"
#include "powder/Scene/GameScene.h"

namespace
{

constexpr char kDefaultDataFolder[] = "Data/";

class CHeadlessClipGameLink final : public IClipGameLink
{
public:
    TClipPlace GetPlace() const override { return {}; }

    String GetDataFolder() const override
    {
        const CCoreEngine* pEngine = GetCoreEngine();
        // An engine whose folder is still empty gets the default too.
        if (pEngine && !pEngine->GetDataFolder().IsEmpty())
            return pEngine->GetDataFolder();
        return String(kDefaultDataFolder);
    }

    // On false, *pCRC keeps its old value.
    bool GetLevelCRC(std::uint32_t* pCRC) const override
    {
        const CGameScene* pScene = gGlobalPointerToScene;
        if (!pScene || !pScene->m_pLevelData)
            return false;
        *pCRC = pScene->m_pLevelData->m_dwLevelCRC32;
        return true;
    }

    TClipProfileFlags GetProfileFlags() const override
    {
        TClipProfileFlags flags;
        for (std::uint32_t& dwStunt : flags.aHasStunt)
            dwStunt = 1;
        for (int i = 0; i < kClipTalentFlagCount; ++i)
            flags.aHasTalent[i] = static_cast<std::uint32_t>(ProfileHasTalent(i));
        return flags;
    }

    void SwapInClipFlags(const TClipProfileFlags&) override {}
};

CHeadlessClipGameLink gHeadlessLink;
IClipGameLink* gpLink = nullptr;

} // namespace

IClipGameLink* SetClipGameLink(IClipGameLink* pLink)
{
    IClipGameLink* pPrevious = gpLink;
    gpLink = pLink;
    return pPrevious;
}

IClipGameLink& GetClipGameLink()
{
    return gpLink ? *gpLink : gHeadlessLink;
}

IClipGameLink& GetHeadlessClipGameLink()
{
    return gHeadlessLink;
}
