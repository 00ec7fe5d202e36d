#pragma once

// An offscreen render target (the scene's height, shadow and paint targets); built with the
// rendering. The scene only owns and deletes them so far.
class CBaseRenderTarget
{
public:
    CBaseRenderTarget() = default;
    virtual ~CBaseRenderTarget() = default;
    CBaseRenderTarget(const CBaseRenderTarget&) = delete;
    CBaseRenderTarget& operator=(const CBaseRenderTarget&) = delete;
};
