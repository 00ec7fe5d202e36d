#pragma once

// Whatever holds default-pool Direct3D resources besides effects and texture handles (render objects,
// render targets, videos, the debug drawing) registers with the graphics device through this: it lets
// go of those resources before a device reset and makes them again after.
class CDeviceLossClient
{
public:
    virtual ~CDeviceLossClient() = default;
    virtual void OnLostDevice() = 0;
    virtual void OnResetDevice() = 0;
};
