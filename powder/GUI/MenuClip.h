#pragma once

// The two ways the world and stage menus start a layer's clip: from a segment's start up to a marker,
// and from the clip's start up to a marker.

#include "powder/GUI/GUILayer.h"

inline void PlaySegmentToMarker(CGUILayer& layer, unsigned nSegment, unsigned nMarker, int bRecursive)
{
    layer.PlayVideoSegment(nSegment, bRecursive);
    layer.PlayToNextMarker(bRecursive);
    layer.SetVideoSegmentEnd(nMarker, bRecursive);
}

inline void PlayFromStartToMarker(CGUILayer& layer, unsigned nMarker, int bRecursive)
{
    layer.PlayVideo(0, bRecursive);
    layer.SetVideoSegmentEnd(nMarker, bRecursive);
}

// No colour fade and no movement running.
inline bool IsLayerIdle(const CGUILayer& layer)
{
    return !layer.m_bFading && !layer.m_bAnimating;
}
