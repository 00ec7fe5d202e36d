#pragma once

struct D3DXMATRIX;

// The picture drawn with a collision line (an image or video layer of the scene), moved with the
// line's pivot animation. The scene's layer implements it and owns it; the line only points at it.
class ILineVisual
{
public:
    virtual ~ILineVisual() = default;

    virtual void SetWorldTransform(const D3DXMATRIX& transform) = 0;
    // Seeks the visual's video to the animation time without advancing it.
    virtual void SetVideoTime(float fTime) = 0;
};
