#pragma once

// A textured 2D layer of the level (background, main layer, foreground); built with the rendering.
// The scene only owns, orders and deletes its layers so far.
class CGraphicsLayer
{
public:
    CGraphicsLayer() = default;
    virtual ~CGraphicsLayer() = default;
    CGraphicsLayer(const CGraphicsLayer&) = delete;
    CGraphicsLayer& operator=(const CGraphicsLayer&) = delete;
};
