#pragma once

// Our stand-in for the D3DX maths: the vector, matrix, quaternion, plane and colour types with their
// operators, the packed-colour macros and the maths functions, with D3DX's names, argument order and
// conventions (row vectors, v' = v * M).

#include "platform/d3d9/D3D9Color.h"
#include "platform/d3dx9/D3DXColor.h"
#include "platform/d3dx9/D3DXMathConstants.h"
#include "platform/d3dx9/D3DXMatrix.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/D3DXPlane.h"
#include "platform/d3dx9/D3DXQuaternion.h"
#include "platform/d3dx9/D3DXQuaternionFunctions.h"
#include "platform/d3dx9/D3DXVector.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
