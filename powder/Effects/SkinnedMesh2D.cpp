/*
 * Bends a flat mesh with bones. BindSkin records, for each vertex, where it sits relative to the
 * bones that reach it and how strongly each one holds it. Deform then places the vertex by each of
 * those bones as they stand now and blends the results by weight. The bones must therefore be set
 * to their rest pose before BindSkin and moved only afterwards.
 */
#include "powder/Effects/SkinnedMesh2D.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/Render/RenderObjectPools.h"

#include <algorithm>
#include <cmath>

static_assert(sizeof(CSkinnedMesh2D) <= kRenderObjectRecordBytes,
              "a skinned mesh fits a render-object record");

namespace
{
constexpr float kLeastWeight = 1e-6f;

// Where the bone carries a point held at (axial, lateral): along the bone, then across it.
void PlaceByBone(const SkinBone2D& bone, float fAxial, float fLateral, float& x, float& y)
{
    x = bone.fOriginX + fAxial * bone.fDirectionX - fLateral * bone.fDirectionY;
    y = bone.fOriginY + fAxial * bone.fDirectionY + fLateral * bone.fDirectionX;
}
} // namespace

CSkinnedMesh2D::~CSkinnedMesh2D() = default;

void CSkinnedMesh2D::SetBoneCount(unsigned nBones)
{
    // The skin's influences point into this array, so after a change of bones BindSkin has to run
    // again before Deform.
    m_pBones = nBones ? std::make_unique<SkinBone2D[]>(nBones) : nullptr;
    m_nBoneCount = nBones;
}

// The weight is 1 on the bone's segment and falls linearly to 0 at the reach. For a bone from (0,
// 0) along (1, 0) with length 10 and reach 4, the point (12, 0) is held to the end at 10, lies 2
// away and weighs 0.5.
float CSkinnedMesh2D::BoneInfluence(const SkinBone2D& bone, float x, float y, SkinInfo2D& influence)
{
    const float dx = x - bone.fOriginX;
    const float dy = y - bone.fOriginY;
    // These offsets stay unclamped, so that PlaceByBone gives back the same point while the bone
    // has not moved; this needs a direction of unit length.
    influence.fAxial = dx * bone.fDirectionX + dy * bone.fDirectionY;
    influence.fLateral = -dx * bone.fDirectionY + dy * bone.fDirectionX;
    const float fReach = kReachRadii * bone.fRadius;
    // A bone without reach or without a direction holds nothing (and never divides by zero).
    if (!(fReach > 0.0f) || !(bone.fDirectionX != 0.0f || bone.fDirectionY != 0.0f))
        return 0.0f;
    if (influence.fAxial > bone.fLength + fReach || influence.fAxial < -fReach)
        return 0.0f;
    const float fAlong = std::clamp(influence.fAxial, 0.0f, std::max(bone.fLength, 0.0f));
    const float qx = bone.fOriginX + fAlong * bone.fDirectionX;
    const float qy = bone.fOriginY + fAlong * bone.fDirectionY;
    const float fWeight = 1.0f - std::hypot(qx - x, qy - y) / fReach;
    return std::max(0.0f, fWeight);
}

void CSkinnedMesh2D::BindSkin()
{
    // The vertices' present positions become the rest pose, so binding after a Deform starts from
    // the bent shape.
    const unsigned nVertices = GetVertexCount();
    const TRenderVertex* pVertices = GetVertices();
    m_pSkin = nVertices && pVertices ? std::make_unique<TSkinRecord[]>(nVertices) : nullptr;
    m_nSkinCount = m_pSkin ? nVertices : 0;
    for (unsigned v = 0; v < m_nSkinCount; ++v)
    {
        TSkinRecord& record = m_pSkin[v];
        record.x = pVertices[v].x;
        record.y = pVertices[v].y;
        m_Scratch.Resize(0);
        for (unsigned b = 0; b < m_nBoneCount; ++b)
        {
            SkinInfo2D influence;
            influence.fWeight = BoneInfluence(m_pBones[b], record.x, record.y, influence);
            if (influence.fWeight <= kLeastWeight)
                continue;
            influence.x = record.x;
            influence.y = record.y;
            influence.pBone = &m_pBones[b];
            m_Scratch.Add(influence);
        }
        // Strongest first; equal weights keep the bones' order.
        std::stable_sort(m_Scratch.begin(), m_Scratch.end(),
                         [](const SkinInfo2D& a, const SkinInfo2D& b) { return a.fWeight > b.fWeight; });
        record.nInfluences = std::min<unsigned>(static_cast<unsigned>(m_Scratch.GetSize()), kMostInfluences);
        float fSum = 0.0f;
        for (unsigned i = 0; i < record.nInfluences; ++i)
        {
            record.aInfluences[i] = m_Scratch[static_cast<int>(i)];
            fSum += record.aInfluences[i].fWeight;
        }
        // Dividing by the sum of the kept weights makes them add up to 1 even when weaker bones
        // were dropped: 0.6 and 0.2 become 0.75 and 0.25. Each kept weight exceeds kLeastWeight,
        // so the sum is not zero here.
        for (unsigned i = 0; i < record.nInfluences; ++i)
            record.aInfluences[i].fNormalisedWeight = record.aInfluences[i].fWeight / fSum;
    }
}

void CSkinnedMesh2D::Deform()
{
    TRenderVertex* pVertices = GetVertices();
    // The skin is matched to the geometry by vertex count alone.
    if (!m_pSkin || !pVertices || m_nSkinCount != GetVertexCount())
    {
        DebugLog("skinned mesh: deformed before its skin was bound to the current geometry; left as it is\n");
        return;
    }
    for (unsigned v = 0; v < m_nSkinCount; ++v)
    {
        TSkinRecord& record = m_pSkin[v];
        float x = 0.0f;
        float y = 0.0f;
        for (unsigned i = 0; i < record.nInfluences; ++i)
        {
            SkinInfo2D& influence = record.aInfluences[i];
            // Only the bone's origin and direction count here; its length and radius matter just
            // while binding.
            PlaceByBone(*influence.pBone, influence.fAxial, influence.fLateral, influence.x, influence.y);
            x += influence.fNormalisedWeight * influence.x;
            y += influence.fNormalisedWeight * influence.y;
        }
        record.x = x;
        record.y = y;
        TRenderVertex& vertex = pVertices[v];
        vertex.x = x;
        vertex.y = y;
        vertex.z = 0.0f;
        vertex.nx = 0.0f;
        vertex.ny = 0.0f;
        vertex.nz = -1.0f;
    }
    UploadGeometry(1, 0);
}
