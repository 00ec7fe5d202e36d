#pragma once

// A render object whose vertices follow line-segment bones in the plane: each vertex is bound once to
// the bones near its rest position, and afterwards sits at the weighted average of where those bones
// carry it. Drawing, geometry and effects are the render object's own.

#include "coreengine/Graphics/Render/RenderObject.h"
#include "coreengine/Templates/DynArray.h"

#include <memory>

// A bone: a segment from its origin along a unit direction, reaching 10 x radius around it.
struct SkinBone2D
{
    float fOriginX = 0.0f;
    float fOriginY = 0.0f;
    float afUnused[2] = {};
    float fDirectionX = 0.0f;
    float fDirectionY = 0.0f;
    float fLength = 0.0f;
    float fRadius = 0.0f;
};

// One bone's hold on a point: where the bone puts it (the rest position while binding), the point's
// place along the bone and across it, and its weight.
struct SkinInfo2D
{
    float x = 0.0f;
    float y = 0.0f;
    const SkinBone2D* pBone = nullptr;
    float fAxial = 0.0f;
    float fLateral = 0.0f;
    float fWeight = 0.0f;
    float fNormalisedWeight = 0.0f;
};

class CSkinnedMesh2D : public CRenderObject
{
public:
    static constexpr unsigned kMostInfluences = 16;
    // A bone reaches this many radii beyond its segment.
    static constexpr float kReachRadii = 10.0f;

    struct TSkinRecord
    {
        unsigned nInfluences = 0;
        SkinInfo2D aInfluences[kMostInfluences];
        float x = 0.0f;
        float y = 0.0f;
    };

    CSkinnedMesh2D() = default;
    ~CSkinnedMesh2D() override;

    // Replaces the bones by n zeroed ones, for the caller to fill.
    void SetBoneCount(unsigned nBones);
    unsigned GetBoneCount() const { return m_nBoneCount; }
    SkinBone2D& Bone(unsigned nBone) { return m_pBones[nBone]; }

    // The bone's hold on the point (x, y): its weight, 0 outside its reach; fills the influence's
    // axial and lateral distances.
    static float BoneInfluence(const SkinBone2D& bone, float x, float y, SkinInfo2D& influence);
    // Binds every vertex of the current geometry to the (at most 16) bones that hold it most.
    void BindSkin();
    // Moves every vertex to where its bones carry it now and uploads the geometry again. Does nothing
    // (logged) before BindSkin or once the vertex count has changed since.
    void Deform();

    const TSkinRecord* GetSkinRecords() const { return m_pSkin.get(); }

private:
    std::unique_ptr<TSkinRecord[]> m_pSkin;
    unsigned m_nSkinCount = 0;
    unsigned m_nBoneCount = 0;
    std::unique_ptr<SkinBone2D[]> m_pBones;
    DynArray<SkinInfo2D> m_Scratch;
};
