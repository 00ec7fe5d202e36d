#pragma once

#include "powder/Effects/FacePool.h"
#include "powder/Effects/JellyFace.h"

#include <memory>

#include <string>
#include <vector>

// A face for tests: notes each call as text ("smile", "say <text> <seconds>", "update", "explosion",
// "placed", "load <cx> <cy> <dx> <dy>", "prop <id> <cx> <cy> <ax> <ay>").
// Take it off the group (m_pFace := null) before the group is released.
class CRecordingFace final : public CJellyFace
{
public:
    void Smile() override { m_Calls.push_back("smile"); }
    void Say(const char* pszText, float fSeconds) override;
    void Update() override { m_Calls.push_back("update"); }
    void ReactToExplosion(CPowderBall*) override { m_Calls.push_back("explosion"); }
    bool InitFromGroup(CPowderGroup* pGroup) override;
    bool Load(CPowderGroup* pGroup, float fCenterX, float fCenterY, float fDirX, float fDirY) override;
    void AddProp(int nProp, float fCenterX, float fCenterY, float fAxisX, float fAxisY) override;

    int CountOf(const std::string& prefix) const;

    std::vector<std::string> m_Calls;
    // Whether placing succeeds; a failing face takes itself off its group, as the game's face does.
    bool m_bPlaces = true;

private:
    bool Placed(CPowderGroup* pGroup);
};

// A face pool for tests: hands out recording faces of the given type (owned by the pool) until its
// limit, and notes how many it handed out. Faces must be taken off their groups before the groups go.
class CRecordingFacePool final : public IFacePool
{
public:
    CJellyFace* AllocateFace() override;

    int m_nLimit = 1000;
    // Handed to every face made from now on.
    bool m_bPlaces = true;
    const CFaceType* m_pType = nullptr;
    std::vector<std::unique_ptr<CRecordingFace>> m_Faces;
};
