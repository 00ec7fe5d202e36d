#pragma once

// A drawable object of the renderer (the scene's liquid, clip-on and depth objects); built with the
// rendering. The scene only owns and deletes them so far.
class CRenderObject
{
public:
    CRenderObject() = default;
    virtual ~CRenderObject() = default;
    CRenderObject(const CRenderObject&) = delete;
    CRenderObject& operator=(const CRenderObject&) = delete;
};
