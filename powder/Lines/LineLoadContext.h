#pragma once

#include "coreengine/Templates/String.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/Physics/LayerFrame.h"

#include <functional>
#include <string>

class CLineObject;
class ILineVisual;

// What the renderer is asked for when a line object names a picture or a video to be drawn with it.
struct TLineVisualRequest
{
    // The Visual value as written in the map file, and the map folder it is looked up in.
    String m_Name;
    String m_MapFolder;
    // Played once, or looping with the line's animation.
    bool m_bLoop = false;
    // Pixel position of the visual's centre on the level picture; both 0 asks the maker to crop the
    // image to its visible pixels and centre it there.
    float m_fHCenter = 0.0f;
    float m_fVCenter = 0.0f;
};

// Builds the layer that draws a line object's visual; the scene's layer list owns what it returns.
// Outlines placed relative to a visual need the size of its texture, hence the out parameter.
class ILineVisualMaker
{
public:
    virtual ~ILineVisualMaker() = default;
    // Null when the visual cannot be made (the line then has none); the texture size is written only
    // for a visual that was made.
    virtual ILineVisual* MakeVisual(CLineObject& line, const TLineVisualRequest& request,
                                    D3DXVECTOR2* pTextureSize) = 0;
};

// Where the files of one map are and how its pixels become level units.
struct TLineLoadContext
{
    // The map's own folder (outlines, pictures, animations) and the game's textures folder; both end
    // in a separator.
    String m_MapFolder;
    String m_TexturesFolder;
    // The main picture layer: outline pixels and animation keys are mapped onto it.
    TLayerFrame m_Layer;
    // Optional: without it line objects have no visual.
    ILineVisualMaker* m_pVisualMaker = nullptr;
    // The error box for content problems the player should hear about (a missing collision bitmap);
    // the game's error message box when empty.
    std::function<void(const char*)> m_ShowError;
    // Optional: told of every file of the map that did not load, with the reason as it is logged, for
    // callers that must not go on with part of a map.
    std::function<void(const std::string&)> m_ReportProblem;
};
