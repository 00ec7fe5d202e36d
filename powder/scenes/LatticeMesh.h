#pragma once

#include "powder/scenes/CollisionScene.h"

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>

// Meshed bodies, as the editor meshes Drobbles: a triangular lattice of balls 5 apart cut to a shape,
// springs along the triangle edges only. The sample rounds' large Drobbles (big enough to wear a face)
// and the face tests are made this way.
struct TLatticeMesh
{
    std::vector<D3DXVECTOR2> points;
    std::vector<std::array<int, 3>> triangles;
};

inline TLatticeMesh CutLattice(const D3DXVECTOR2& vCentre, float fExtent,
                               const std::function<bool(const D3DXVECTOR2&)>& inside)
{
    constexpr float kSpacing = 5.0f;
    const float fRowHeight = kSpacing * std::sqrt(3.0f) * 0.5f;
    const int nHalf = static_cast<int>(fExtent / fRowHeight) + 2;
    std::map<std::pair<int, int>, int> index;
    TLatticeMesh mesh;
    const auto pointAt = [&](int i, int j)
    {
        return vCentre + D3DXVECTOR2((static_cast<float>(i) + ((j & 1) ? 0.5f : 0.0f)) * kSpacing,
                                     static_cast<float>(j) * fRowHeight);
    };
    const auto id = [&](int i, int j) -> int
    {
        auto found = index.find({i, j});
        if (found != index.end())
            return found->second;
        if (!inside(pointAt(i, j) - vCentre))
            return -1;
        mesh.points.push_back(pointAt(i, j));
        return index[{i, j}] = static_cast<int>(mesh.points.size()) - 1;
    };
    for (int j = -nHalf; j < nHalf; ++j)
    {
        for (int i = -nHalf * 2; i < nHalf * 2; ++i)
        {
            // Row j and j + 1: up triangle (i, j), (i + 1, j), top; down triangle (i + 1, j), top right, top.
            const int s = (j & 1) ? 1 : 0;
            const int a = id(i, j);
            const int b = id(i + 1, j);
            const int c = id(i + s, j + 1);
            const int d = id(i + s - 1, j + 1);
            if (a >= 0 && b >= 0 && c >= 0)
                mesh.triangles.push_back({a, b, c});
            if (a >= 0 && c >= 0 && d >= 0)
                mesh.triangles.push_back({a, c, d});
        }
    }
    // Points that no triangle uses are left out.
    std::vector<int> remap(mesh.points.size(), -1);
    TLatticeMesh used;
    for (std::array<int, 3>& t : mesh.triangles)
    {
        for (int& k : t)
        {
            if (remap[k] < 0)
            {
                remap[k] = static_cast<int>(used.points.size());
                used.points.push_back(mesh.points[k]);
            }
            k = remap[k];
        }
        used.triangles.push_back(t);
    }
    return used;
}

inline TLatticeMesh DiscMesh(const D3DXVECTOR2& vCentre, float fRadius)
{
    return CutLattice(vCentre, fRadius,
                      [fRadius](const D3DXVECTOR2& p) { return p.x * p.x + p.y * p.y <= fRadius * fRadius; });
}

// A capsule lying along x: two half discs joined by a rectangle.
inline TLatticeMesh CapsuleMesh(const D3DXVECTOR2& vCentre, float fHalfLength, float fRadius)
{
    return CutLattice(vCentre, fHalfLength + fRadius,
                      [=](const D3DXVECTOR2& p)
                      {
                          const float x = std::fmax(std::fabs(p.x) - fHalfLength, 0.0f);
                          return x * x + p.y * p.y <= fRadius * fRadius;
                      });
}

inline CPowderGroup* AddMesh(CCollisionScene& world, const TLatticeMesh& mesh, int nJellyType)
{
    return world.AddMeshBody(mesh.points, mesh.triangles, nJellyType);
}
