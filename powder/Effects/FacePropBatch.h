#pragma once

#include "coreengine/Graphics/Render/RenderVertex.h"

#include <cstdint>
#include <vector>

class CJellyClipOn;
class CWGraphicsDevice;

// The props of every face drawn with one draw per prop picture. A prop's rectangle travels in its
// quad's vertices (centre in the position, the full axis X in the normal, the full axis Y in the
// second texture coordinates), so props sharing a picture need no parameters set between them. A
// prop that shows no picture of its own (a video) is drawn by itself.
class CFacePropBatch
{
public:
    void Add(CJellyClipOn& prop);
    // Draws and forgets every prop added, pictures in the order they were first added, each picture's
    // props in the order they came. The face's blend states are the caller's.
    void Draw(CWGraphicsDevice& device);

private:
    void DrawGroup(CWGraphicsDevice& device, std::size_t nFirst, std::size_t nEnd);

    std::vector<CJellyClipOn*> m_Props;
    std::vector<TRenderVertex> m_Vertices;
    std::vector<std::uint16_t> m_Indices;
};
