#pragma once

#include "powder/Effects/JellyClipOn.h"

#include <deque>
#include <memory>
#include <string>

// A clip-on for tests: keeps what it was told (name, owner, box, shared render object) and takes the
// box's placement as its own.
class CRecordingClipOn final : public CJellyClipOn
{
public:
    void Init(const char* pszName, CPowderBall* pOwner) override
    {
        m_Name = pszName ? pszName : "";
        m_pOwner = pOwner;
    }
    void Setup(const COrientedBoundingBox2D& box, CRenderObject* pSharedObject) override
    {
        m_Box = box;
        m_pSharedObject = pSharedObject;
        m_fWidth = box.m_fWidth;
        m_fHeight = box.m_fHeight;
        m_vAxisX = box.m_vAxisX;
        m_vAxisY = box.m_vAxisY;
        m_vCenter = box.m_vCenter;
        ++m_nSetups;
    }
    void Release() override { m_bReleased = true; }
    void UpdatePlacement(const D3DXVECTOR2* pDirection) override
    {
        m_bPlacedAlongDirection = pDirection != nullptr;
        ++m_nPlacements;
    }

    std::string m_Name;
    CPowderBall* m_pOwner = nullptr;
    COrientedBoundingBox2D m_Box;
    CRenderObject* m_pSharedObject = nullptr;
    int m_nSetups = 0;
    int m_nPlacements = 0;
    bool m_bPlacedAlongDirection = false;
    bool m_bReleased = false;
    bool m_bFreed = false;
};

// A clip-on pool for tests: hands out recording clip-ons, at most m_nCapacity of them, and keeps
// every record until it goes. Installs itself while it lives.
class CRecordingClipOnPool final : public IClipOnPool
{
public:
    CRecordingClipOnPool() { m_pPrevious = SetClipOnPool(this); }
    ~CRecordingClipOnPool() override { SetClipOnPool(m_pPrevious); }
    CRecordingClipOnPool(const CRecordingClipOnPool&) = delete;
    CRecordingClipOnPool& operator=(const CRecordingClipOnPool&) = delete;

    CJellyClipOn* Alloc() override
    {
        if (static_cast<int>(m_Records.size()) >= m_nCapacity)
            return nullptr;
        m_Records.push_back(std::make_unique<CRecordingClipOn>());
        return m_Records.back().get();
    }
    void Free(CJellyClipOn* pClipOn) override { static_cast<CRecordingClipOn*>(pClipOn)->m_bFreed = true; }

    int m_nCapacity = 512;
    std::deque<std::unique_ptr<CRecordingClipOn>> m_Records;

private:
    IClipOnPool* m_pPrevious = nullptr;
};
