/*
 * Collects props through Add and draws them all in one Draw call, sorted so that props sharing a
 * picture sit next to each other. Draw cuts the sorted list into groups, and DrawGroup turns each
 * group into either one draw of many quads or a series of single renders. The list holds plain
 * pointers, so the props must stay alive from Add until Draw, which empties it.
 */
#include "powder/Effects/FacePropBatch.h"

#include "coreengine/Graphics/BaseEffect.h"
#include "powder/Effects/ClipOnQuads.h"
#include "powder/Effects/JellyClipOn.h"

#include <algorithm>

namespace
{
// A prop draws with the batch when it shows a picture through a quad of its own.
bool IsBatchable(const CJellyClipOn& prop)
{
    return prop.GetTexture() && !prop.GetVideo() && prop.GetEffect() && HasCopyableQuad(prop);
}
} // namespace

void CFacePropBatch::Add(CJellyClipOn& prop)
{
    m_Props.push_back(&prop);
}

int CFacePropBatch::Draw(CWGraphicsDevice& device)
{
    if (CJellyClipOn::AreHidden())
    {
        m_Props.clear();
        return 0;
    }
    // Each picture's props next to each other, pictures in the order they first came.
    std::vector<CTextureHandle*> pictures;
    // The rank is the picture's place in order of first appearance. Props that can't be batched
    // all count as the null picture and so share one rank. An unknown picture gives
    // pictures.size(), which the loop below uses to spot a new one.
    const auto rankOf = [&pictures](const CJellyClipOn* pProp)
    {
        CTextureHandle* pPicture = IsBatchable(*pProp) ? pProp->GetTexture() : nullptr;
        const auto at = std::find(pictures.begin(), pictures.end(), pPicture);
        return static_cast<std::size_t>(at - pictures.begin());
    };
    for (const CJellyClipOn* pProp : m_Props)
    {
        if (rankOf(pProp) == pictures.size())
            pictures.push_back(IsBatchable(*pProp) ? pProp->GetTexture() : nullptr);
    }
    // Pictures A, B, A, C have ranks 0, 1, 0, 2 and become A, A, B, C; the sort must be stable to
    // keep the order within a picture.
    std::stable_sort(m_Props.begin(), m_Props.end(),
                     [&rankOf](const CJellyClipOn* a, const CJellyClipOn* b)
                     { return rankOf(a) < rankOf(b); });
    int nDraws = 0;
    for (std::size_t nFirst = 0; nFirst < m_Props.size();)
    {
        std::size_t nEnd = nFirst + 1;
        const std::size_t nRank = rankOf(m_Props[nFirst]);
        // A picture with more props than the limit is split over several groups, each with its own
        // draw.
        while (nEnd < m_Props.size() && nEnd - nFirst < kMostClipOnQuadsPerDraw &&
               rankOf(m_Props[nEnd]) == nRank)
            ++nEnd;
        nDraws += DrawGroup(device, nFirst, nEnd);
        nFirst = nEnd;
    }
    m_Props.clear();
    return nDraws;
}

int CFacePropBatch::DrawGroup(CWGraphicsDevice& device, std::size_t nFirst, std::size_t nEnd)
{
    CJellyClipOn& first = *m_Props[nFirst];
    CBaseEffect* pEffect = first.GetEffect();
    D3DXHANDLE hBatch = pEffect && IsBatchable(first) ? pEffect->GetTechniqueByName("PropBatch") : nullptr;
    if (!hBatch || !CanDrawClipOnQuads())
    {
        // One by one with the props' own technique (a batch drawn before may have chosen its own).
        for (std::size_t i = nFirst; i < nEnd; ++i)
        {
            if (CBaseEffect* pOwn = m_Props[i]->GetEffect())
                pOwn->SetTechnique(pOwn->GetTechnique(0));
            m_Props[i]->Render();
        }
        return static_cast<int>(nEnd - nFirst);
    }
    m_Vertices.clear();
    m_Indices.clear();
    for (std::size_t i = nFirst; i < nEnd; ++i)
        AppendClipOnQuad(*m_Props[i], m_Vertices, m_Indices);
    pEffect->SetTechnique(hBatch);
    pEffect->SetTextureHandle(pEffect->GetParameterByName("BaseTexture"), first.GetTexture());
    DrawClipOnQuads(device, *pEffect, first, m_Vertices, m_Indices);
    return 1;
}
