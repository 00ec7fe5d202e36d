#pragma once

// A reader for 3D scenes exported as text (the "SI_Scene" template family): the model hierarchy with
// its transforms and their function curves, mesh positions, shape-animation keys and polygon lists,
// read into plain records. Nothing in the game loads such a file; the reader stands on its own. The
// meaning of the header and transform numbers is not interpreted: they are kept as read.

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "platform/d3dx9/D3DXVector.h"

#include <string_view>

class CTextModelTokens;

// One "SI_FCurve": keys of (values per key + 1) numbers for each curve.
struct CTextModelCurve
{
    static constexpr int kLinear = 2;
    static constexpr int kCubic = 3;

    String strTarget;
    String strName;
    int nInterpolation = 0;
    int nCurveCount = 0;
    int nValuesPerKey = 0;
    int nKeyCount = 0;
    // As many numbers as the counts announce, or as the text still holds when it holds fewer.
    DynArray<float> keyData;

    int Parse(CTextModelTokens& tokens);
};

// One "XSI_Transform": 6 numbers, a read flag, 37 numbers and the curves that animate them.
struct CTextModelTransform
{
    float afHead[6] = {};
    int bRead = 0;
    float afValues[37] = {};
    DynArray<CTextModelCurve> curves;

    int Parse(CTextModelTokens& tokens);
};

// One "XSI_Shape": positions in file order ("ORDERED") or each with its vertex index ("INDEXED").
struct CTextModelShape
{
    String strName;
    int bIndexed = 0;
    DynArray<D3DXVECTOR3> positions;
    DynArray<int> indices;

    int Parse(CTextModelTokens& tokens);

private:
    void ParsePositions(CTextModelTokens& tokens);
};

// One "XSI_Mesh": its base shape, its shape-animation keys and its polygons (for each polygon its
// vertex count, then its vertex indices).
struct CTextModelMesh
{
    String strName;
    int nPolygonCount = 0;
    DynArray<int> polygons;
    CTextModelShape baseShape;
    DynArray<CTextModelShape> shapeKeys;

    int Parse(CTextModelTokens& tokens);

private:
    void ParsePolygonList(CTextModelTokens& tokens);
    void ParseShapeAnimation(CTextModelTokens& tokens);
};

// One "SI_Model" and the models nested in it, in file order.
struct CTextModelNode
{
    // Models nested deeper than this are skipped as unknown blocks: the walk is recursive.
    static constexpr int kMostDepth = 64;

    String strName;
    CTextModelTransform transform;
    CTextModelMesh mesh;
    DynArray<CTextModelNode> children;

    int Parse(CTextModelTokens& tokens, int nDepth = 0);
};

struct CTextModelScene
{
    float afHead[3] = {};
    CTextModelNode root;

    // Reads the file into the scene: 0 when it cannot be opened (the scene unchanged), else 1.
    int Load(const String& path);
    // The same walk over text in memory; always 1.
    int LoadText(std::string_view text);
};
