/*
 * Queues face quads and merges neighbours in the queue that can share textures and a matrix.
 * AddEyes and AddMouth only record a feature, with its matrix and shown frame as they are at that
 * moment. Draw walks the queue in order, growing a run while Accepts agrees, and Flush turns each
 * run into one draw. The queue holds plain pointers, so clip-ons and pictures must stay alive
 * until Draw or DrawOneByOne has emptied it.
 */
#include "powder/Effects/FaceFeatureBatch.h"

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/Render/RenderObject.h"
#include "powder/Effects/ClipOnQuads.h"
#include "powder/Effects/JellyClipOn.h"

#include <cstring>

namespace
{
constexpr char kBatchTechnique[] = "FaceBatch";
// The same for runs without a mouth shape, which spares every pixel the shape's shading.
constexpr char kClipBatchTechnique[] = "FaceClipBatch";
constexpr char kPupilTexture[] = "PupilTexture";
constexpr char kShapeTexture[] = "MouthShapeTexture";
// The smile clip's planes in the batch effect, in the order a shown frame lists them.
constexpr const char* kMouthPlaneTextures[TShownVideoFrame::kMostPlanes] = {"MouthYATexture",
                                                                            "MouthCbCrTexture"};
// What a quad is, in its colour's red (the batch technique's code).
constexpr D3DCOLOR kEyesColour = 0xFF000000u;
constexpr D3DCOLOR kMouthClipColour = 0xFF800000u;
constexpr D3DCOLOR kMouthShapeColour = 0xFFFF0000u;

// Compares bits, so 0.0 and -0.0 count as different; such a mismatch costs only an extra draw.
bool SameMatrix(const D3DXMATRIX& a, const D3DXMATRIX& b)
{
    return std::memcmp(&a, &b, sizeof(D3DXMATRIX)) == 0;
}
} // namespace

bool CFaceFeatureBatch::TRun::Accepts(const TFeature& feature) const
{
    if (!pFirst)
        return true;
    // One draw is made through the first feature's clip-on, so every quad in it needs that same
    // matrix.
    if (nQuads >= kMostClipOnQuadsPerDraw ||
        !SameMatrix(pFirst->worldViewProjection, feature.worldViewProjection))
        return false;
    // A feature is compared only with the first of its own kind, since each kind has its own
    // textures. Eyes, a mouth clip, matching eyes and a mouth shape can therefore form one run of
    // four quads.
    switch (feature.kind)
    {
    case EKind::Eyes:
        return !pEyes || (pEyes->frame.IsSameFrameAs(feature.frame) && pEyes->pPicture == feature.pPicture);
    case EKind::MouthClip:
        return !pMouthClip || pMouthClip->frame.IsSameFrameAs(feature.frame);
    case EKind::MouthShape:
        return !pShape || pShape->pPicture == feature.pPicture;
    }
    return false;
}

// Expects a feature that Accepts has agreed to. The run keeps pointers into m_Features, so nothing
// may be added to the queue while a run is open.
void CFaceFeatureBatch::TRun::Take(const TFeature& feature)
{
    if (!pFirst)
        pFirst = &feature;
    const TFeature** ppSlot = feature.kind == EKind::Eyes        ? &pEyes
                              : feature.kind == EKind::MouthClip ? &pMouthClip
                                                                 : &pShape;
    if (!*ppSlot)
        *ppSlot = &feature;
    ++nQuads;
}

void CFaceFeatureBatch::AddEyes(CJellyClipOn& eyes, const D3DXVECTOR2& vLook, CTextureHandle* pPupils)
{
    // The first eyes whose effect has the batch technique supply the effect for the whole queue.
    // With mouths alone no technique is found, and Draw then draws each by itself.
    if (!m_hBatch)
    {
        if (CBaseEffect* pEffect = eyes.GetEffect())
        {
            m_hBatch = pEffect->GetTechniqueByName(kBatchTechnique);
            m_hClipBatch = m_hBatch ? pEffect->GetTechniqueByName(kClipBatchTechnique) : nullptr;
            m_pBatchEffect = m_hBatch ? pEffect : nullptr;
        }
    }
    Add(eyes, EKind::Eyes, vLook, pPupils);
}

void CFaceFeatureBatch::AddMouth(CJellyClipOn& mouth)
{
    Add(mouth, mouth.GetVideo() ? EKind::MouthClip : EKind::MouthShape, D3DXVECTOR2(0.0f, 0.0f),
        mouth.GetTexture());
}

void CFaceFeatureBatch::Add(CJellyClipOn& clipOn, EKind kind, const D3DXVECTOR2& vLook,
                            CTextureHandle* pPicture)
{
    // Queued before the checks, so a feature that fails one keeps its place and, with bBatchable
    // still false, is drawn alone.
    TFeature& feature = m_Features.emplace_back();
    feature.pClipOn = &clipOn;
    feature.kind = kind;
    feature.vLook = vLook;
    feature.pPicture = pPicture;
    if (!clipOn.GetEffect() || !HasCopyableQuad(clipOn))
        return;
    feature.worldViewProjection = clipOn.GetRenderObject()->GetMatrices().worldViewProjection;
    if (kind == EKind::MouthShape)
    {
        feature.bBatchable = pPicture != nullptr;
        return;
    }
    CVideoWrapper* pVideo = clipOn.GetVideo();
    // A negative frame number also rules out batching, as frames are what runs are matched by.
    feature.bBatchable = pVideo && pVideo->GetShownFrame(&feature.frame) && feature.frame.nFrame >= 0;
}

int CFaceFeatureBatch::Draw(CWGraphicsDevice& device)
{
    int nDraws = 0;
    const bool bBatches = m_hBatch && CanDrawClipOnQuads();
    // While clip-ons are hidden nothing is drawn, but the queue is still emptied below.
    if (!CJellyClipOn::AreHidden())
    {
        TRun run;
        for (const TFeature& feature : m_Features)
        {
            if (!bBatches || !feature.bBatchable)
            {
                // The open run holds earlier features, so it must be drawn before this one to keep
                // the order.
                nDraws += Flush(device, run);
                nDraws += DrawAlone(feature);
                continue;
            }
            // Flush leaves the run empty, and an empty run takes any feature, so Take below always
            // fits.
            if (!run.Accepts(feature))
                nDraws += Flush(device, run);
            run.Take(feature);
        }
        nDraws += Flush(device, run);
    }
    // The technique handles go with the queue, so the next batch looks them up again from its own
    // eyes.
    m_Features.clear();
    m_pBatchEffect = nullptr;
    m_hBatch = nullptr;
    m_hClipBatch = nullptr;
    return nDraws;
}

int CFaceFeatureBatch::DrawOneByOne()
{
    int nDraws = 0;
    for (const TFeature& feature : m_Features)
        nDraws += DrawAlone(feature);
    m_Features.clear();
    m_pBatchEffect = nullptr;
    m_hBatch = nullptr;
    m_hClipBatch = nullptr;
    return nDraws;
}

int CFaceFeatureBatch::Flush(CWGraphicsDevice& device, TRun& run)
{
    if (!run.pFirst)
        return 0;
    // Not null here: a run is only built when m_hBatch is set, and the effect is set together with
    // it.
    CBaseEffect& effect = *m_pBatchEffect;
    m_Vertices.clear();
    m_Indices.clear();
    // The run's features lie next to each other, from its first on.
    const TFeature* pFeature = run.pFirst;
    for (std::size_t i = 0; i < run.nQuads; ++i, ++pFeature)
    {
        AppendClipOnQuad(*pFeature->pClipOn, m_Vertices, m_Indices);
        const D3DCOLOR dwKind = pFeature->kind == EKind::Eyes        ? kEyesColour
                                : pFeature->kind == EKind::MouthClip ? kMouthClipColour
                                                                     : kMouthShapeColour;
        // Rewrites the vertices just appended. The look direction travels in z and nx's neighbour
        // nz, not in an effect parameter, so eyes looking different ways can share a draw.
        for (auto at = m_Vertices.end() - kClipOnQuadVertices; at != m_Vertices.end(); ++at)
        {
            at->z = pFeature->vLook.x;
            at->nz = pFeature->vLook.y;
            at->color = dwKind;
        }
    }
    effect.SetTechnique(!run.pShape && m_hClipBatch ? m_hClipBatch : m_hBatch);
    if (run.pEyes)
    {
        // All eyes of the run show the same frame, so the first one's video can bind it for them
        // all.
        run.pEyes->pClipOn->GetVideo()->BindTextures(&effect);
        // Without a pupil picture the eyes keep the one set last, as when drawn by themselves.
        if (run.pEyes->pPicture)
            effect.SetTextureHandle(effect.GetParameterByName(kPupilTexture), run.pEyes->pPicture);
    }
    if (run.pMouthClip)
    {
        const TShownVideoFrame& frame = run.pMouthClip->frame;
        for (int p = 0; p < frame.nPlanes; ++p)
            effect.SetTextureHandle(effect.GetParameterByName(kMouthPlaneTextures[p]), frame.apPlanes[p]);
    }
    if (run.pShape)
        effect.SetTextureHandle(effect.GetParameterByName(kShapeTexture), run.pShape->pPicture);
    DrawClipOnQuads(device, effect, *run.pFirst->pClipOn, m_Vertices, m_Indices);
    // Lets the caller go on with the same run object, now empty.
    run = TRun();
    return 1;
}

int CFaceFeatureBatch::DrawAlone(const TFeature& feature)
{
    CJellyClipOn& clipOn = *feature.pClipOn;
    CBaseEffect* pEffect = clipOn.GetEffect();
    if (!pEffect)
        return 0;
    if (feature.kind == EKind::Eyes)
    {
        D3DXHANDLE hPupils = pEffect->GetParameterByName(kPupilTexture);
        if (feature.pPicture && hPupils)
            pEffect->SetTextureHandle(hPupils, feature.pPicture);
        const float afLook[2] = {feature.vLook.x, feature.vLook.y};
        pEffect->SetFloat2(pEffect->GetParameterByName("EyeLookDir"), afLook);
        // A batch may have left its own technique selected on this effect, so the first one is
        // chosen again.
        pEffect->SetTechnique(pEffect->GetTechnique(0));
    }
    clipOn.Render();
    // Render is called either way, but a hidden clip-on does not count as a draw.
    return CJellyClipOn::AreHidden() ? 0 : 1;
}
