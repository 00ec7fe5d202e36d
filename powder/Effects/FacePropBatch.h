#pragma once

#include "coreengine/Graphics/Render/RenderVertex.h"

#include <cstdint>
#include <vector>

class CJellyClipOn;
class CWGraphicsDevice;

// The props of every face drawn with one draw per prop picture, each prop's rectangle in its quad's
// vertices (ClipOnQuads.h). A prop that shows no picture of its own (a video) is drawn by itself.
class CFacePropBatch
{
public:
    void Add(CJellyClipOn& prop);
    // Draws and forgets every prop added, pictures in the order they were first added, each picture's
    // props in the order they came; returns the draws made. The face's blend states are the caller's.
    int Draw(CWGraphicsDevice& device);

private:
    int DrawGroup(CWGraphicsDevice& device, std::size_t nFirst, std::size_t nEnd);

    std::vector<CJellyClipOn*> m_Props;
    std::vector<TRenderVertex> m_Vertices;
    std::vector<std::uint16_t> m_Indices;
};
