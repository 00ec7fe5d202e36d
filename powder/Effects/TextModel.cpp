/*
 * Turns exported scene text into nested records by recursive descent. Load brings the whole file
 * into memory and LoadText walks it with one CTextModelTokens, whose position is shared by every
 * Parse under it, so each must use up its own block, closing brace included, before it returns.
 * Blocks with nested keywords run through WalkBlock: a handler parses the keywords it knows, and
 * unknown sub-blocks are skipped whole. Counts read from the text pass through CapCount before
 * they size an array or drive a loop.
 */
#include "powder/Effects/TextModel.h"

#include "coreengine/FileIO/DiskFile.h"
#include "powder/Effects/TextModelTokens.h"

#include <cstdint>
#include <string>

namespace
{
// Runs the block's walk: each token until "}" (or the end of the text) goes to the handler, which
// answers whether it knew the token; an unknown "{" skips its whole block, other tokens are ignored.
template <typename Handler> int WalkBlock(CTextModelTokens& tokens, Handler&& handle)
{
    // Expects the block's "{" to be read already. Known nested blocks use up their own "}" in the
    // handler, so a "}" met here closes this block.
    while (!tokens.AtEnd())
    {
        const std::string_view token = tokens.Next();
        if (token == "}")
            break;
        // An unknown block's keyword and name pass as ignored tokens and its "{" then skips the
        // rest, so keywords inside it are not taken for this block's own.
        if (!handle(token) && token == "{")
            tokens.SkipBlock();
    }
    return 1;
}

// The product of the counts in 64 bits, or -1 when it is out of any sensible range.
std::int64_t CheckedProduct(std::int64_t a, std::int64_t b, std::int64_t c)
{
    constexpr std::int64_t kMost = INT32_MAX;
    if (a < 0 || b < 0 || c < 0)
        return -1;
    // Dividing the limit keeps the test itself from overflowing; a zero factor is let past before
    // it could divide.
    if (a != 0 && b > kMost / a)
        return -1;
    const std::int64_t ab = a * b;
    if (ab != 0 && c > kMost / ab)
        return -1;
    return ab * c;
}
} // namespace

int CTextModelCurve::Parse(CTextModelTokens& tokens)
{
    // The opening brace, which the SkipBlock at the end counts as already read.
    tokens.Skip(1);
    strTarget = tokens.NextUnquoted();
    strName = tokens.NextUnquoted();
    const String interpolation = tokens.NextUnquoted();
    if (interpolation.EqualsNoCase(String("LINEAR")))
        nInterpolation = kLinear;
    else if (interpolation.EqualsNoCase(String("CUBIC")))
        nInterpolation = kCubic;
    nCurveCount = tokens.NextInt();
    nValuesPerKey = tokens.NextInt();
    nKeyCount = tokens.NextInt();
    // The + 1 is done in 64 bits. With 1 value per key, 5 keys and 3 curves this is (1 + 1) * 5 *
    // 3 = 30 numbers; a negative or oversized product ends up as none.
    const std::int64_t nNumbers =
        CheckedProduct(static_cast<std::int64_t>(nValuesPerKey) + 1, nKeyCount, nCurveCount);
    // Never more room than the text has numbers for, whatever the counts claim.
    keyData.Resize(CapCount(nNumbers < 0 ? 0 : nNumbers, tokens, 1));
    for (float& fValue : keyData)
        fValue = tokens.NextFloat();
    // Drops whatever the counts did not cover, closing brace included, so that the transform's
    // walk goes on behind the curve.
    tokens.SkipBlock();
    return 1;
}

int CTextModelTransform::Parse(CTextModelTokens& tokens)
{
    tokens.Skip(1);
    for (float& fValue : afHead)
        fValue = tokens.NextFloat();
    tokens.Skip(1);
    // Set before the 37 numbers are read: it tells that the block was met, not that it was
    // complete.
    bRead = 1;
    for (float& fValue : afValues)
        fValue = tokens.NextFloat();
    return WalkBlock(tokens,
                     [&](std::string_view token)
                     {
                         if (!IsKeyword(token, "SI_FCurve"))
                             return false;
                         curves.Resize(curves.GetSize() + 1);
                         curves[curves.GetSize() - 1].Parse(tokens);
                         return true;
                     });
}

// Relies on Parse having set bIndexed: an indexed entry is 4 tokens (index, x, y, z), an ordered
// one 3. With 100 characters left at most 51 tokens remain, so an indexed count is held to 51 / 4
// = 12.
void CTextModelShape::ParsePositions(CTextModelTokens& tokens)
{
    tokens.Skip(1);
    const int nPerElement = bIndexed ? 4 : 3;
    const int nCount = CapCount(tokens.NextInt(), tokens, nPerElement);
    positions.Resize(nCount);
    indices.Resize(bIndexed ? nCount : 0);
    for (int i = 0; i < nCount; ++i)
    {
        if (bIndexed)
            indices[i] = tokens.NextInt();
        positions[i].x = tokens.NextFloat();
        positions[i].y = tokens.NextFloat();
        positions[i].z = tokens.NextFloat();
    }
    // Uses up the list's own brace, which would otherwise end the walk over the shape.
    tokens.Skip(1);
}

int CTextModelShape::Parse(CTextModelTokens& tokens)
{
    strName = tokens.NextUnquoted();
    tokens.Skip(1);
    const String layout = tokens.NextUnquoted();
    // Any other layout word leaves bIndexed as it was, 0 in a new shape.
    if (layout.EqualsNoCase(String("ORDERED")))
        bIndexed = 0;
    else if (layout.EqualsNoCase(String("INDEXED")))
        bIndexed = 1;
    return WalkBlock(tokens,
                     [&](std::string_view token)
                     {
                         if (!IsKeyword(token, "XSI_SubComponentAttributeList"))
                             return false;
                         // The opening brace is among these two, so the SkipBlock below starts
                         // inside the list.
                         tokens.Skip(2);
                         if (tokens.NextUnquoted().EqualsNoCase(String("POSITION")))
                             ParsePositions(tokens);
                         else
                             tokens.SkipBlock();
                         return true;
                     });
}

// Keeps the vertex indices and drops the other attributes. With one extra attribute, a polygon
// written as 3 0 5 1 6 2 7 is stored as 3 0 1 2: the 5, 6 and 7 are skipped.
void CTextModelMesh::ParsePolygonList(CTextModelTokens& tokens)
{
    tokens.Skip(2);
    const int nAttributes = CapCount(tokens.NextInt(), tokens, 1);
    tokens.Skip(nAttributes);
    tokens.Skip(2);
    // Kept as announced, even when the text ends sooner; the loop below runs on the capped count.
    nPolygonCount = tokens.NextInt();
    // Each polygon takes at least its vertex count's token.
    const int nPolygons = CapCount(nPolygonCount, tokens, 1);
    for (int p = 0; p < nPolygons && !tokens.AtEnd(); ++p)
    {
        const int nVertices = CapCount(tokens.NextInt(), tokens, 1 + static_cast<std::int64_t>(nAttributes));
        polygons.Add(nVertices);
        for (int v = 0; v < nVertices; ++v)
        {
            polygons.Add(tokens.NextInt());
            tokens.Skip(nAttributes);
        }
    }
    tokens.SkipBlock();
}

void CTextModelMesh::ParseShapeAnimation(CTextModelTokens& tokens)
{
    tokens.Skip(2);
    tokens.NextUnquoted();
    // A key takes a handful of tokens at least: the count never makes more room than the text holds.
    const int nKeys = CapCount(tokens.NextInt(), tokens, 4);
    // Sized by the capped count up front; when fewer shapes follow, the last entries stay
    // unparsed.
    shapeKeys.Resize(nKeys);
    int nRead = 0;
    WalkBlock(tokens,
              [&](std::string_view token)
              {
                  if (!IsKeyword(token, "XSI_Shape"))
                      return false;
                  if (nRead < nKeys)
                      shapeKeys[nRead++].Parse(tokens);
                  else
                  {
                      // Keys past the announced count are read over, not kept.
                      CTextModelShape extra;
                      extra.Parse(tokens);
                  }
                  return true;
              });
}

int CTextModelMesh::Parse(CTextModelTokens& tokens)
{
    strName = tokens.NextUnquoted();
    tokens.Skip(1);
    return WalkBlock(tokens,
                     [&](std::string_view token)
                     {
                         // IsKeyword compares whole tokens, so "XSI_ShapeAnimation" does not match
                         // here and the order of the tests is free.
                         if (IsKeyword(token, "XSI_Shape"))
                             baseShape.Parse(tokens);
                         else if (IsKeyword(token, "XSI_ShapeAnimation"))
                             ParseShapeAnimation(tokens);
                         else if (IsKeyword(token, "XSI_PolygonList"))
                             ParsePolygonList(tokens);
                         else
                             return false;
                         return true;
                     });
}

// The root has depth 0. A model at depth 63 fails 63 + 1 < 64 for its nested models and skips
// them, which bounds the call stack.
int CTextModelNode::Parse(CTextModelTokens& tokens, int nDepth)
{
    strName = tokens.NextUnquoted();
    tokens.Skip(1);
    return WalkBlock(tokens,
                     [&](std::string_view token)
                     {
                         if (IsKeyword(token, "XSI_Transform"))
                             transform.Parse(tokens);
                         else if (IsKeyword(token, "XSI_Mesh"))
                             mesh.Parse(tokens);
                         else if (IsKeyword(token, "SI_Model") && nDepth + 1 < kMostDepth)
                         {
                             children.Resize(children.GetSize() + 1);
                             children[children.GetSize() - 1].Parse(tokens, nDepth + 1);
                         }
                         else if (IsKeyword(token, "SI_Model"))
                         {
                             // Too deep to follow: its name, its second token and its block go.
                             tokens.Skip(2);
                             tokens.SkipBlock();
                         }
                         else
                             return false;
                         return true;
                     });
}

// Unlike WalkBlock, this loop skips no unknown block, so a model inside one is still found.
// Expects a fresh scene: curves and children are added to those already there.
int CTextModelScene::LoadText(std::string_view text)
{
    CTextModelTokens tokens(text);
    while (!tokens.AtEnd())
    {
        const std::string_view token = tokens.Next();
        if (IsKeyword(token, "SI_Scene"))
        {
            tokens.Skip(1);
            for (float& fValue : afHead)
                fValue = tokens.NextFloat();
        }
        else if (IsKeyword(token, "SI_Model"))
            root.Parse(tokens);
    }
    return 1;
}

int CTextModelScene::Load(const String& path)
{
    CDiskFile file;
    std::uint32_t nSize = 0;
    if (!file.Open(path.c_str(), CDiskFile::kRead) || !file.GetSize(&nSize))
        return 0;
    std::string text(nSize, '\0');
    unsigned nRead = 0;
    if (!file.Read(text.data(), nSize, &nRead))
        return 0;
    // Zero bytes are not delimiters, so after a short read the unread tail would come out as a
    // token.
    text.resize(nRead);
    return LoadText(text);
}
