// The outlines of the sample confetti shapes: polar curves, polygons and arcs, centred on (512, 512)
// with a radius of about 400 pixels.
#include "tools/shapegen/ShapeOutlines.h"

#include <cmath>
#include <functional>

namespace shapegen
{
namespace
{
constexpr float kPi = 3.14159265f;
constexpr float kCentre = 512.0f;
constexpr float kRadius = 400.0f;

// y up in the maths, y down in the drawing.
TPixel At(float x, float y)
{
    // For example (0, 400), straight up, becomes (512, 112).
    return TPixel{kCentre + x, kCentre - y};
}

// r(angle) in units of kRadius, sampled at n angles from the top, clockwise on screen.
TOutline Polar(int n, const std::function<float(float)>& radius)
{
    // The first point is not repeated at the end: IsInside joins the last point back to it. The
    // radius function should give the same value a full turn apart, or the closing edge shows a
    // step.
    TOutline outline;
    for (int i = 0; i < n; ++i)
    {
        // Angles fall from pi / 2, so i = 0 is the top and i = n / 4 is the right-hand side. They
        // run down to nearly -3 pi / 2, a range the radius functions must accept.
        const float a = kPi * 0.5f - 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
        const float r = radius(a) * kRadius;
        outline.push_back(At(r * std::cos(a), r * std::sin(a)));
    }
    return outline;
}

// Corners given in units of kRadius, y up.
TOutline Polygon(std::initializer_list<TPixel> corners)
{
    TOutline outline;
    for (const TPixel& p : corners)
        outline.push_back(At(p.x * kRadius, p.y * kRadius));
    return outline;
}

// An arc of a circle (units of kRadius) from angle a0 to a1, n points including both ends.
void AppendArc(TOutline& outline, float cx, float cy, float r, float a0, float a1, int n)
{
    for (int i = 0; i < n; ++i)
    {
        // Dividing by n - 1 puts the last point exactly on a1, so n must be at least 2. When a1 is
        // less than a0 the arc runs clockwise on screen, which is how the shapes below choose
        // their direction.
        const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(n - 1);
        outline.push_back(At((cx + r * std::cos(a)) * kRadius, (cy + r * std::sin(a)) * kRadius));
    }
}

// Places tips and notches in turn, starting with a tip at the top. Five tips give ten points 36
// degrees apart, and an fInner of 0.42 puts the notches 168 pixels from the centre.
TOutline Star(int nTips, float fInner)
{
    TOutline outline;
    for (int i = 0; i < 2 * nTips; ++i)
    {
        const float a = kPi * 0.5f - kPi * static_cast<float>(i) / static_cast<float>(nTips);
        const float r = (i % 2 == 0 ? 1.0f : fInner) * kRadius;
        outline.push_back(At(r * std::cos(a), r * std::sin(a)));
    }
    return outline;
}

// Samples a heart-shaped parametric curve every 5 degrees, starting at the dip between the two
// lobes.
TOutline Heart()
{
    TOutline outline;
    constexpr int n = 72;
    for (int i = 0; i < n; ++i)
    {
        const float t = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
        const float s = std::sin(t);
        const float x = 16.0f * s * s * s;
        const float y =
            13.0f * std::cos(t) - 5.0f * std::cos(2 * t) - 2.0f * std::cos(3 * t) - std::cos(4 * t);
        // The curve's y runs from -17 to about 12, so adding 2 nearly centres it, and dividing by
        // 17 keeps it within kRadius. At t = 0, y = 13 - 5 - 2 - 1 = 5 gives 7 / 17 * 400 = 165
        // pixels above the centre.
        outline.push_back(At(x / 17.0f * kRadius, (y + 2.0f) / 17.0f * kRadius));
    }
    return outline;
}

// Traces one half of the disc in three arcs, each starting where the one before ended: from the
// top to the centre, from the centre to the bottom, then back up the outer circle. The order and
// directions matter, since the points are joined as they come.
TOutline YinYangSwirl()
{
    // The S between the halves: down the upper small circle's left, up the lower one's right.
    TOutline outline;
    // Leaves (0, 1), bulges left to (-0.5, 0.5) and ends at the centre.
    AppendArc(outline, 0.0f, 0.5f, 0.5f, kPi * 0.5f, kPi * 1.5f, 24);
    // The falling angle takes this arc past (0.5, -0.5) on the right, down to (0, -1).
    AppendArc(outline, 0.0f, -0.5f, 0.5f, kPi * 0.5f, -kPi * 0.5f, 24);
    // Returns along the right side of the big circle to (0, 1), closing the half.
    AppendArc(outline, 0.0f, 0.0f, 1.0f, -kPi * 0.5f, kPi * 0.5f, 24);
    return outline;
}

// Goes round the left of a full-size circle and comes back along a smaller one shifted to the
// right, so the area between them is the moon.
TOutline Crescent()
{
    TOutline outline;
    // Runs from 63 to 297 degrees by way of the left side, leaving the right side open.
    AppendArc(outline, 0.0f, 0.0f, 1.0f, kPi * 0.35f, kPi * 1.65f, 40);
    // Runs backwards, from 261 to 99 degrees, to begin near the end of the outer arc; short
    // straight edges join the two at the horns. Its leftmost point is 0.35 - 0.75 = -0.4, so the
    // moon is 0.6 thick in the middle.
    AppendArc(outline, 0.35f, 0.0f, 0.75f, kPi * 1.45f, kPi * 0.55f, 32);
    return outline;
}

TOutline Umbrella()
{
    // The canopy over the top from right to left, its scalloped rim back from left to right, and the
    // hooked handle hanging from the middle of the rim.
    TOutline outline;
    AppendArc(outline, 0.0f, 0.0f, 1.0f, 0.0f, kPi, 32);
    for (int k = 0; k < 4; ++k)
    {
        // The four centres are -0.75, -0.25, 0.25 and 0.75; with a radius of 0.25 each scallop
        // starts where the last one ended, and together they span the rim from -1 to 1.
        const float cx = -0.75f + 0.5f * static_cast<float>(k);
        // From pi to 2 pi the sine is negative, so the scallops hang below the rim.
        AppendArc(outline, cx, 0.0f, 0.25f, kPi, 2.0f * kPi, 10);
        // The second scallop ends at x = 0, the middle of the rim, so the handle must be inserted
        // here to keep the path connected.
        if (k == 1)
        {
            // Goes down the left side of the shaft, round the hook to the right and back up at x =
            // 0.06, which makes the shaft 24 pixels wide.
            const TOutline handle =
                Polygon({{0.0f, -0.8f}, {0.3f, -0.8f}, {0.3f, -0.65f}, {0.06f, -0.65f}, {0.06f, 0.0f}});
            outline.insert(outline.end(), handle.begin(), handle.end());
        }
    }
    return outline;
}
} // namespace

// Builds the fixed list of shapes. Each name becomes the stem of the shape's file names, and the
// position of an outline within its shape becomes the number after it, so changing either changes
// the files written. Shapes with more than one outline depend on the even-odd fill of
// ShapePicture.
std::vector<TShape> MakeConfettiShapes()
{
    std::vector<TShape> shapes;
    // The radius swings between 0.75 and 0.95 four times a turn, giving a circle with four shallow
    // bulges.
    shapes.push_back({"RoundThing", {Polar(64, [](float a) { return 0.85f + 0.1f * std::cos(4.0f * a); })}});
    shapes.push_back({"Circle", {Polar(64, [](float) { return 1.0f; })}});
    shapes.push_back({"Star", {Star(5, 0.42f)}});
    // The absolute value turns the three periods of the cosine into six petals, from 0.6 in the
    // notches to 1 at the tips.
    shapes.push_back(
        {"Flower", {Polar(96, [](float a) { return 0.6f + 0.4f * std::fabs(std::cos(3.0f * a)); })}});
    shapes.push_back({"Bird",
                      {Polygon({{-1.0f, 0.35f},
                                {-0.55f, 0.45f},
                                {-0.15f, 0.1f},
                                {0.0f, 0.2f},
                                {0.15f, 0.1f},
                                {0.55f, 0.45f},
                                {1.0f, 0.35f},
                                {0.45f, 0.15f},
                                {0.1f, -0.25f},
                                {0.0f, -0.6f},
                                {-0.1f, -0.25f},
                                {-0.45f, 0.15f}})}});
    // The swirl lies over the full circle, so even-odd filling turns that half black and leaves
    // the other white.
    shapes.push_back({"YinYang", {Polar(64, [](float) { return 1.0f; }), YinYangSwirl()}});
    shapes.push_back({"Shape_1", {Heart()}});
    shapes.push_back({"Tree",
                      {Polygon({{0.0f, 1.0f},
                                {0.45f, 0.45f},
                                {0.25f, 0.45f},
                                {0.65f, -0.05f},
                                {0.4f, -0.05f},
                                {0.85f, -0.55f},
                                {0.12f, -0.55f},
                                {0.12f, -1.0f},
                                {-0.12f, -1.0f},
                                {-0.12f, -0.55f},
                                {-0.85f, -0.55f},
                                {-0.4f, -0.05f},
                                {-0.65f, -0.05f},
                                {-0.25f, 0.45f},
                                {-0.45f, 0.45f}})}});
    shapes.push_back({"Snow",
                      {Polar(120,
                             [](float a)
                             {
                                 const float c = std::fabs(std::cos(3.0f * a));
                                 // The sixth power narrows the six arms: 15 degrees off an arm's
                                 // axis c is 0.71, and the radius has already dropped from 1 to
                                 // about 0.34.
                                 return 0.25f + 0.75f * c * c * c * c * c * c;
                             })}});
    shapes.push_back({"Cloud",
                      {Polar(96,
                             [](float a) {
                                 // Seven bumps a turn; the absolute value is what makes the
                                 // half-integer 3.5 meet itself after a full circle. The second
                                 // factor stretches the shape sideways by up to 1.35 and leaves
                                 // its height alone, so the radius peaks at 0.67 * 1.35 = 0.90.
                                 return (0.55f + 0.12f * std::fabs(std::sin(3.5f * a))) *
                                        (1.0f + 0.35f * std::cos(a) * std::cos(a));
                             })}});
    shapes.push_back({"Pointy", {Star(8, 0.3f)}});
    shapes.push_back({"V-Mark",
                      {Polygon({{-0.9f, 0.1f},
                                {-0.6f, 0.4f},
                                {-0.25f, 0.0f},
                                {0.6f, 0.85f},
                                {0.9f, 0.55f},
                                {-0.25f, -0.65f}})}});
    // The rectangles overlap in a square from -0.1 to 0.1 both ways, 80 pixels wide, which
    // even-odd filling leaves black in the picture.
    shapes.push_back({"Rects",
                      {Polygon({{-0.9f, 0.8f}, {0.1f, 0.8f}, {0.1f, -0.1f}, {-0.9f, -0.1f}}),
                       Polygon({{-0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, -0.8f}, {-0.1f, -0.8f}})}});
    shapes.push_back({"Puzzle",
                      {[]
                       {
                           TOutline o = Polygon({{-0.7f, 0.7f}, {-0.15f, 0.7f}});
                           // The tab on the top side runs clockwise from 225 to -45 degrees over
                           // its highest point, y = 1. It is 0.4 wide at its widest but only about
                           // 0.3 at the neck, as a jigsaw tab needs.
                           AppendArc(o, 0.0f, 0.8f, 0.2f, kPi * 1.25f, -kPi * 0.25f, 16);
                           const TOutline right = Polygon({{0.15f, 0.7f}, {0.7f, 0.7f}, {0.7f, 0.15f}});
                           o.insert(o.end(), right.begin(), right.end());
                           // The same tab turned to the right side, from 135 to -135 degrees
                           // through x = 1.
                           AppendArc(o, 0.8f, 0.0f, 0.2f, kPi * 0.75f, -kPi * 0.75f, 16);
                           const TOutline rest = Polygon({{0.7f, -0.15f}, {0.7f, -0.7f}, {-0.7f, -0.7f}});
                           o.insert(o.end(), rest.begin(), rest.end());
                           return o;
                       }()}});
    shapes.push_back({"Paw",
                      {Polar(128,
                             [](float a)
                             {
                                 // A pad with four toes over its top half.
                                 const float top = std::sin(a) > 0.0f
                                                       ? std::fabs(std::sin(4.0f * (a - kPi * 0.125f)))
                                                       : 0.0f;
                                 // Squaring sharpens the bumps, which reach 0.95; where the sine
                                 // of the angle is not positive, top is 0 and the radius stays at
                                 // 0.6.
                                 return 0.6f + 0.35f * top * top;
                             })}});
    shapes.push_back({"Curved", {Crescent()}});
    shapes.push_back({"Crown",
                      {Polygon({{-0.9f, -0.6f},
                                {-0.9f, 0.6f},
                                {-0.5f, 0.1f},
                                {-0.25f, 0.75f},
                                {0.0f, 0.15f},
                                {0.25f, 0.75f},
                                {0.5f, 0.1f},
                                {0.9f, 0.6f},
                                {0.9f, -0.6f}})}});
    shapes.push_back({"Car",
                      {Polygon({{-1.0f, -0.3f},
                                {-1.0f, 0.05f},
                                {-0.6f, 0.15f},
                                {-0.35f, 0.5f},
                                {0.35f, 0.5f},
                                {0.6f, 0.15f},
                                {1.0f, 0.05f},
                                {1.0f, -0.3f},
                                {0.75f, -0.3f},
                                {0.6f, -0.5f},
                                {0.4f, -0.3f},
                                {-0.4f, -0.3f},
                                {-0.6f, -0.5f},
                                {-0.75f, -0.3f}})}});
    shapes.push_back({"Butterfly",
                      {Polar(160,
                             [](float a)
                             {
                                 // Shifts the angle so that t starts at 0 at the top and falls to
                                 // nearly -2 pi.
                                 const float t = a - kPi * 0.5f;
                                 // Over that range s goes from 0 to about -0.5, so its fifth power
                                 // changes the radius by less than 0.01 and the closing step stays
                                 // tiny.
                                 const float s = std::sin(t / 12.0f);
                                 // The offset 1.5 keeps the radius from going far below zero, and
                                 // 5.6 scales the largest value to just under 1: at t = -pi / 4 it
                                 // is (2.03 + 2 + 1.5) / 5.6 = 0.99.
                                 return (std::exp(std::cos(t)) - 2.0f * std::cos(4.0f * t) +
                                         s * s * s * s * s + 1.5f) /
                                        5.6f;
                             })}});
    shapes.push_back({"Trophy",
                      {Polygon({{-0.75f, 0.9f},
                                {0.75f, 0.9f},
                                {0.65f, 0.4f},
                                {0.95f, 0.55f},
                                {0.95f, 0.25f},
                                {0.55f, 0.05f},
                                {0.12f, -0.2f},
                                {0.12f, -0.6f},
                                {0.45f, -0.7f},
                                {0.45f, -0.9f},
                                {-0.45f, -0.9f},
                                {-0.45f, -0.7f},
                                {-0.12f, -0.6f},
                                {-0.12f, -0.2f},
                                {-0.55f, 0.05f},
                                {-0.95f, 0.25f},
                                {-0.95f, 0.55f},
                                {-0.65f, 0.4f}})}});
    shapes.push_back({"Umbrella", {Umbrella()}});
    shapes.push_back({"Burrfinch",
                      {[]
                       {
                           // A round bird: body, beak to the right, tail to the lower left.
                           TOutline o;
                           // The body is split into two arcs so that tail and beak can be added in
                           // path order. This one runs from 27 to 189 degrees over the top, and
                           // the gap up to 225 degrees is where the tail goes.
                           AppendArc(o, 0.0f, 0.0f, 0.65f, kPi * 0.15f, kPi * 1.05f, 36);
                           const TOutline tail = Polygon({{-0.95f, -0.35f}, {-0.75f, -0.55f}});
                           o.insert(o.end(), tail.begin(), tail.end());
                           // Carries on under the belly to 351 degrees; the beak's two points then
                           // lead back to the start of the first arc at 27 degrees.
                           AppendArc(o, 0.0f, 0.0f, 0.65f, kPi * 1.25f, kPi * 1.95f, 24);
                           const TOutline beak = Polygon({{0.95f, 0.15f}, {0.6f, 0.33f}});
                           o.insert(o.end(), beak.begin(), beak.end());
                           return o;
                       }()}});
    return shapes;
}

} // namespace shapegen
