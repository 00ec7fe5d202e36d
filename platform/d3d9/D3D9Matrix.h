#pragma once

// 4 x 4 float matrix for row vectors (v' = v * M, translation in the fourth row). Its elements are
// reachable both by name (_11 .. _44) and by index (m[row][column]); GCC documents reading a union
// member other than the one last written as supported, which both views rely on.
struct D3DMATRIX
{
    union
    {
        __extension__ struct
        {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
};
