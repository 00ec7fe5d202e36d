/*
 * Turns the attributes read from one LineObject element into a working line object.
 * SetUpLineObject copies the settings, checks the collision bitmap, loads the outline and makes
 * the visual, and last loads and starts the pivot animation. Only a failure in the outline step
 * ends the work with false; a missing bitmap, visual or animation is reported or passed over. The
 * visual is made inside the outline step, because its texture size is needed to place the points.
 */
#include "powder/Lines/LineObjectSetup.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/FileExists.h"
#include "powder/Animation/LoadAnimationSequence.h"
#include "powder/Lines/LineLoadContext.h"
#include "powder/Lines/LineLoader.h"
#include "powder/Lines/LineObjectElement.h"
#include "powder/Physics/LineObject.h"

#include <algorithm>

namespace
{

// The level picture's size in pixels: the size of a visual that has no texture of its own.
const D3DXVECTOR2 kPictureSize(1920.0f, 1080.0f);

// The visual's name, the stop frames, the animation's name and the centres are not copied here;
// the later steps read them from the element itself.
void StoreSettings(CLineObject& line, const TLineObjectElement& element)
{
    line.m_Name = element.m_Name;
    // A radius below 1 is raised to 1, so an element that gives none, and so has the default 0,
    // still gets a line of radius 1.
    line.m_fRadius = std::max(element.m_fRadius, 1.0f);
    line.m_fDFriction = element.m_fDFriction;
    line.m_fSFriction = element.m_fSFriction;
    line.m_fHitDamping = element.m_fHitDamping;
    line.m_fAnimSpeed = element.m_fAnimationSpeed;
    line.m_bSpiky = element.m_bSpiky;
    line.m_fGlue = element.m_fGlue;
    line.m_fBounce = element.m_fBounce;
    line.m_bSticky = element.m_bSticky;
    line.m_bTriggerOnly = element.m_bTriggerOnly;
    line.m_bAnimated = element.m_bAnimated;
    line.m_bLoopAnim = element.m_bLoopAnim;
    line.m_bAnimateOnce = element.m_bAnimateOnce;
    line.m_bAutoStartAnim = element.m_bAutoStartAnim;
    line.m_bMoveVideoWithPivot = element.m_bMoveVideoWithPivot;
    line.m_nACAction = element.m_nACAction;
    // Running from the start needs both flags: with the defaults, animated 0 and auto start 1,
    // this gives 0.
    line.m_bAnimRunning = element.m_bAnimated != 0 && element.m_bAutoStartAnim != 0 ? 1 : 0;
}

// The context's callback, when it has one, decides how the text is shown; the engine's own message
// is only the fallback.
void ShowError(const TLineLoadContext& context, const char* pszText)
{
    if (context.m_ShowError)
        context.m_ShowError(pszText);
    else
        ShowErrorMessage(pszText);
}

// The bitmap itself is the renderer's; the loader only tells the level's author it is missing.
void CheckCollisionBitmap(const TLineObjectElement& element, const TLineLoadContext& context)
{
    if (element.m_Collision.IsEmpty())
        return;
    // The textures folder is asked only when the map folder does not have the bitmap; one find is
    // enough.
    if (FileExists(context.m_MapFolder + element.m_Collision) != 0 ||
        FileExists(context.m_TexturesFolder + element.m_Collision) != 0)
        return;
    String text;
    text.Format("Collision Bitmap %s not found", element.m_Collision.c_str());
    DEBUG_LOG_AT("%s", text.c_str());
    ShowError(context, text);
}

// The extension is compared without regard to case, so "WATER.BIK" counts too.
bool IsBinkVideo(const String& name)
{
    return name.GetExtension().EqualsNoCase("bik");
}

// The texture size the outline is placed against: the visual's when one was made.
D3DXVECTOR2 MakeVisual(CLineObject& line, const TLineObjectElement& element, const TLineLoadContext& context)
{
    // This stays the answer when no visual is named, when the context has no visual maker and when
    // the maker returns nothing.
    D3DXVECTOR2 vSize = kPictureSize;
    if (element.m_Visual.IsEmpty() || !context.m_pVisualMaker)
        return vSize;
    TLineVisualRequest request;
    request.m_Name = element.m_Visual;
    request.m_MapFolder = context.m_MapFolder;
    request.m_bLoop = element.m_bLoopAnim != 0;
    request.m_fHCenter = element.m_fHCenter;
    request.m_fVCenter = element.m_fVCenter;
    // The maker writes to a size of its own, so whatever it leaves there after a failure is not
    // used.
    D3DXVECTOR2 vTextureSize = kPictureSize;
    line.m_pVisual = context.m_pVisualMaker->MakeVisual(line, request, &vTextureSize);
    return line.m_pVisual ? vTextureSize : vSize;
}

// False has two sources: the outline file does not load, or the line itself refuses the points in
// SetPointsFromOutline.
bool LoadCollisionOutline(CLineObject& line, const TLineObjectElement& element,
                          const TLineLoadContext& context)
{
    // With the map folder "Data/Maps/TestMap/" and the name "Ramp" this is
    // "Data/Maps/TestMap/Ramp0.XML".
    const String path = context.m_MapFolder + element.m_Name + "0.XML";
    CLineLoader outline;
    if (outline.LoadOutline(path) == 0)
    {
        ReportLoadProblem(context, outline);
        DEBUG_LOG_AT("LineObject \"%s\" is left out: its collision outline \"%s\" did not load",
                     element.m_Name.c_str(), path.c_str());
        return false;
    }
    // A video in the third-party format, and a picture placed by its visible pixels, share the
    // outline's frame with the level picture.
    const bool bOwnFrame =
        !IsBinkVideo(element.m_Visual) && (element.m_fHCenter != 0.0f || element.m_fVCenter != 0.0f);
    // Made only once the outline has loaded, so a line left out for a bad outline file never asks
    // for a visual.
    const D3DXVECTOR2 vVisualSize = MakeVisual(line, element, context);
    // A picture with centres 12 and 0 shifts the outline by (12, 0); a "bik" video with the same
    // centres shifts it by (0, 0), though the visual's request carries them in both cases.
    const float fOffsetX = bOwnFrame ? element.m_fHCenter : 0.0f;
    const float fOffsetY = bOwnFrame ? element.m_fVCenter : 0.0f;
    return line.SetPointsFromOutline(outline.GetPoints().GetData(),
                                     static_cast<std::uint32_t>(outline.GetCount()), fOffsetX, fOffsetY,
                                     vVisualSize, context.m_Layer);
}

// Stop frames name keys of the sequence by their position.
void MarkStopFrames(CAnimationSequence& sequence, const TLineObjectElement& element)
{
    for (int nFrame : element.m_StopFrames)
    {
        // A position without a key gives null; it is logged and the remaining stop frames are
        // still marked.
        CKeyFrame* pKey = sequence.GetKey(nFrame);
        if (pKey)
            pKey->m_nStopFrame = 1;
        else
            DEBUG_LOG_AT("LineObject \"%s\": stop frame %d is not a key of \"%s\" (%d keys)",
                         element.m_Name.c_str(), nFrame, element.m_PivotAnimation.c_str(),
                         sequence.GetNumKeys());
    }
}

void StartPivotAnimation(CLineObject& line, const TLineObjectElement& element,
                         const TLineLoadContext& context)
{
    if (element.m_PivotAnimation.IsEmpty())
        return;
    TAnimationFolders folders;
    folders.m_mapFolder = context.m_MapFolder;
    folders.m_texturesFolder = context.m_TexturesFolder;
    std::unique_ptr<CAnimationSequence> pSequence = LoadAnimationSequence(element.m_PivotAnimation, folders);
    if (!pSequence)
    {
        DEBUG_LOG_AT("LineObject \"%s\" stays still: its pivot animation \"%s\" did not load",
                     element.m_Name.c_str(), element.m_PivotAnimation.c_str());
        return;
    }
    // The stop frames and the play mode are set while the sequence is still owned here, before the
    // line starts it.
    MarkStopFrames(*pSequence, element);
    pSequence->SetPlayMode(element.m_bLoopAnim != 0 ? IAnimationSequence::kPlayLoop
                                                    : IAnimationSequence::kPlayOnce);
    // release() gives the sequence up to the line, so nothing here frees it afterwards.
    line.StartAnimation(pSequence.release(), context.m_Layer);
}

} // namespace

bool SetUpLineObject(CLineObject& line, const TLineObjectElement& element, const TLineLoadContext& context)
{
    // Comes first so that the line already holds its settings when it is passed to the visual
    // maker and to StartAnimation.
    StoreSettings(line, element);
    CheckCollisionBitmap(element, context);
    if (!LoadCollisionOutline(line, element, context))
        return false;
    StartPivotAnimation(line, element, context);
    // Set after the animation has been started, so the time is 0 whatever the steps before left in
    // it.
    line.m_fAnimTime = 0.0f;
    return true;
}
