// FacingIndices: grouping a model's triangles by plane, checking that its hidden faces stay hidden, and the
// runs facing an eye.
#include "demos/quelfor/FacingIndices.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <tuple>
#include <utility>

namespace
{

// The constructor does the work once: Group checks that the surface is closed, or open only in one
// plane, and writes the index list plane by plane. If it gives up, Ungrouped writes the copies one
// after another instead. GetRuns then only reads this state: from each plane's stretch it cuts the
// tail of copies that face the eye, or it hands out the entire list when leaving faces out could
// show. Both sides depend on one order, since a copy's position in a plane's keys is also its
// position in that plane's stretch of indices.
typedef FacingIndices::Vector Vector;

// More planes than this and the runs would cost more draws than they save.
const int kMostPlanes = 64;

float Dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A NaN compares false with everything, so it would slip through the bounds below and upset the
// order of the point map.
bool Finite(const Vector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

FacingIndices::FacingIndices(const std::vector<Vector>& positions, const std::vector<int>& triangles,
                             const std::vector<Vector>& offsets)
    : grouped(false), open(false), holeNormal(0, 0, 0), holeDistance(0), holeLeastKey(0), lower(0, 0, 0),
      upper(0, 0, 0), scale(1)
{
    Group(positions, triangles, offsets);
    // Group leaves the flag false on each early return, so this one test covers them all, and
    // GetRuns then ignores whatever the bounds hold.
    if (!grouped)
        Ungrouped(triangles, static_cast<int>(positions.size()), static_cast<int>(offsets.size()));
}

void FacingIndices::Ungrouped(const std::vector<int>& triangles, int vertexCount, int copies)
{
    planes.clear();
    indices.clear();
    indices.reserve(triangles.size() * static_cast<size_t>(copies));
    // Each copy's indices are the model's, shifted: with 8 vertices, index 3 of copy 2 becomes 3 +
    // 8 * 2 = 19.
    for (int c = 0; c < copies; ++c)
        for (int k : triangles)
            indices.push_back(k + vertexCount * c);
}

void FacingIndices::Group(const std::vector<Vector>& positions, const std::vector<int>& triangles,
                          const std::vector<Vector>& offsets)
{
    const int vertexCount = static_cast<int>(positions.size());
    // The first position and offset are read below and the triangles are walked in threes, so this
    // has to hold first.
    if (vertexCount == 0 || offsets.empty() || triangles.size() % 3 != 0)
        return;
    for (int k : triangles)
        if (k < 0 || k >= vertexCount)
            return;
    for (const Vector& p : positions)
        if (!Finite(p))
            return;
    for (const Vector& o : offsets)
        if (!Finite(o))
            return;

    // Bounds of the model and of all the copies.
    Vector modelLower = positions[0], modelUpper = positions[0];
    for (const Vector& p : positions)
    {
        modelLower =
            Vector(std::min(modelLower.x, p.x), std::min(modelLower.y, p.y), std::min(modelLower.z, p.z));
        modelUpper =
            Vector(std::max(modelUpper.x, p.x), std::max(modelUpper.y, p.y), std::max(modelUpper.z, p.z));
    }
    // The model's longest side makes the tolerances below relative, so a tiny and a huge model are
    // judged alike. It is zero when all vertices lie in one point.
    const float modelScale =
        std::max({modelUpper.x - modelLower.x, modelUpper.y - modelLower.y, modelUpper.z - modelLower.z});
    if (!(modelScale > 0))
        return;
    Vector offsetLower = offsets[0], offsetUpper = offsets[0];
    for (const Vector& o : offsets)
    {
        offsetLower =
            Vector(std::min(offsetLower.x, o.x), std::min(offsetLower.y, o.y), std::min(offsetLower.z, o.z));
        offsetUpper =
            Vector(std::max(offsetUpper.x, o.x), std::max(offsetUpper.y, o.y), std::max(offsetUpper.z, o.z));
    }
    // Copies are shifted but never turned, so the extremes simply add: a model from -1 to 1 with
    // offsets from 0 to 10 spans -1 to 11.
    lower = modelLower + offsetLower;
    upper = modelUpper + offsetUpper;
    scale = std::max({upper.x - lower.x, upper.y - lower.y, upper.z - lower.z});

    // Corners shared by several vertices (a cube's faces each have their own) are one point; each edge of
    // a closed surface is walked once each way by its two triangles.
    std::map<std::tuple<float, float, float>, int> points;
    std::vector<int> point(static_cast<size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i)
    {
        const Vector& p = positions[static_cast<size_t>(i)];
        // An already known position keeps its number; a new one gets the next. A cube's 24
        // vertices become 8 points. Positions have to be exactly equal: a rounding difference
        // keeps two points apart and leaves their edges unmatched.
        point[static_cast<size_t>(i)] =
            points.emplace(std::make_tuple(p.x, p.y, p.z), static_cast<int>(points.size())).first->second;
    }
    std::vector<Vector> corners(points.size());
    for (int i = 0; i < vertexCount; ++i)
        corners[static_cast<size_t>(point[static_cast<size_t>(i)])] = positions[static_cast<size_t>(i)];
    std::map<std::pair<int, int>, int> edges;
    for (size_t t = 0; t < triangles.size(); t += 3)
        for (int e = 0; e < 3; ++e)
        {
            const int a = point[static_cast<size_t>(triangles[t + static_cast<size_t>(e)])];
            const int b = point[static_cast<size_t>(triangles[t + static_cast<size_t>((e + 1) % 3)])];
            if (a != b)
                ++edges[std::make_pair(a, b)];
        }
    std::vector<std::pair<int, int>> border;
    for (const auto& edge : edges)
    {
        const auto back = edges.find(std::make_pair(edge.first.second, edge.first.first));
        // Each direction is set against its reverse: walked twice one way and once back leaves one
        // border edge. A negative rest adds nothing here, as the reverse edge gets its own turn.
        const int unmatched = edge.second - (back == edges.end() ? 0 : back->second);
        for (int n = 0; n < unmatched; ++n)
            border.push_back(edge.first);
    }
    open = !border.empty();

    // Which way is out: the volume the surface (closed by the hole's plane, when open) encloses, measured
    // from a point of that plane so that the missing lid adds nothing.
    const Vector origin = open ? corners[static_cast<size_t>(border[0].first)] : corners[0];
    // Each term is six times the signed volume of the tetrahedron between a triangle and the
    // origin, so a unit cube sums to 6 or -6 depending on its winding.
    double volume = 0;
    for (size_t t = 0; t < triangles.size(); t += 3)
    {
        const Vector a = positions[static_cast<size_t>(triangles[t])] - origin;
        const Vector b = positions[static_cast<size_t>(triangles[t + 1])] - origin;
        const Vector c = positions[static_cast<size_t>(triangles[t + 2])] - origin;
        volume += Dot(a, b.Cross(c));
    }
    // A flat model encloses next to nothing, and then no side of it can be called outside.
    if (!(std::fabs(volume) > 1e-6 * modelScale * modelScale * modelScale))
        return;
    const float outward = volume > 0 ? 1.0f : -1.0f;

    if (open)
    {
        // The lid would walk the border the other way round.
        Vector lid(0, 0, 0);
        // The terms add up to twice the hole's area along its normal, whatever the outline's
        // shape. If they cancel out there is no direction to take, and the grouping is given up.
        for (const auto& edge : border)
            lid += (corners[static_cast<size_t>(edge.second)] - origin)
                       .Cross(corners[static_cast<size_t>(edge.first)] - origin);
        lid = lid * outward;
        const float length = lid.GetLength();
        if (!(length > 0))
            return;
        holeNormal = lid * (1.0f / length);
        holeDistance = Dot(holeNormal, origin);
        // The volume above counted on a flat lid, so each border corner must lie in its plane,
        // within 0.001 for a model 10 long.
        for (const auto& edge : border)
            for (int end : {edge.first, edge.second})
                if (std::fabs(Dot(holeNormal, corners[static_cast<size_t>(end)]) - holeDistance) >
                    1e-4f * modelScale)
                    return;
        holeLeastKey = Dot(holeNormal, offsets[0]);
        for (const Vector& o : offsets)
            holeLeastKey = std::min(holeLeastKey, Dot(holeNormal, o));
    }

    // The model's planes, each with its triangles; those of no area draw nothing and are left out.
    std::vector<std::vector<int>> members;
    planes.clear();
    for (size_t t = 0; t < triangles.size(); t += 3)
    {
        const Vector& a = positions[static_cast<size_t>(triangles[t])];
        Vector n = (positions[static_cast<size_t>(triangles[t + 1])] - a)
                       .Cross(positions[static_cast<size_t>(triangles[t + 2])] - a) *
                   outward;
        const float length = n.GetLength();
        if (!(length > 0))
            continue;
        n = n * (1.0f / length);
        const float d = Dot(n, a);
        size_t g = 0;
        while (g < planes.size() &&
               !(std::fabs(planes[g].normal.x - n.x) < 1e-4f && std::fabs(planes[g].normal.y - n.y) < 1e-4f &&
                 std::fabs(planes[g].normal.z - n.z) < 1e-4f &&
                 std::fabs(planes[g].distance - d) < 1e-4f * modelScale))
            ++g;
        if (g == planes.size())
        {
            // Exactly 64 planes still pass; the need for a 65th gives up the grouping.
            if (static_cast<int>(planes.size()) == kMostPlanes)
            {
                planes.clear();
                return;
            }
            Plane plane;
            plane.normal = n;
            plane.distance = d;
            plane.start = 0;
            plane.trianglesPerCopy = 0;
            planes.push_back(plane);
            members.emplace_back();
        }
        // The stored number is the triangle's first position in the index list, not its count, so
        // the corner is simply added later.
        members[g].push_back(static_cast<int>(t));
    }

    indices.clear();
    std::vector<int> order(offsets.size());
    for (size_t g = 0; g < planes.size(); ++g)
    {
        Plane& plane = planes[g];
        plane.start = static_cast<int>(indices.size());
        plane.trianglesPerCopy = static_cast<int>(members[g].size());
        std::vector<float> keys(offsets.size());
        // The key is how far the copy's offset moves this plane outward: its own face lies at
        // distance plus key.
        for (size_t c = 0; c < offsets.size(); ++c)
            keys[c] = Dot(plane.normal, offsets[c]);
        // The order is reset for each plane, so copies with equal keys stay in copy order.
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int l, int r)
                         { return keys[static_cast<size_t>(l)] > keys[static_cast<size_t>(r)]; });
        plane.keys.clear();
        for (int c : order)
        {
            plane.keys.push_back(keys[static_cast<size_t>(c)]);
            // A copy's triangles of this plane stay together, so GetRuns can skip whole copies by
            // multiplication.
            for (int t : members[g])
                for (int corner = 0; corner < 3; ++corner)
                    indices.push_back(triangles[static_cast<size_t>(t + corner)] + vertexCount * c);
        }
    }
    grouped = true;
}

bool FacingIndices::GetRuns(const Vector& eye, float clearance, std::vector<Run>& runs) const
{
    runs.clear();
    const Run everything = {0, static_cast<int>(indices.size())};
    // The negated comparison catches a NaN clearance as well as an infinite one.
    const bool near =
        !Finite(eye) || !(clearance < INFINITY) ||
        (eye.x > lower.x - clearance && eye.x < upper.x + clearance && eye.y > lower.y - clearance &&
         eye.y < upper.y + clearance && eye.z > lower.z - clearance && eye.z < upper.z + clearance);
    const Vector centre = (lower + upper) * 0.5f;
    const Vector away = eye - centre;
    // Faces nearly edge-on are kept: the planes and keys carry rounding.
    const float slack = 1e-4f * (scale + away.GetLength());
    if (!grouped || near || (open && Dot(holeNormal, eye) - holeDistance > holeLeastKey - slack))
    {
        if (everything.count > 0)
            runs.push_back(everything);
        return false;
    }
    std::vector<std::pair<float, Run>> facing;
    for (const Plane& plane : planes)
    {
        // Take distance 1, an eye at 5 along the normal and a small slack: reach is just over 4.
        // Of the keys 6, 5, 2, 0 the first two are skipped, and with 2 triangles per copy the run
        // starts 12 indices in and holds 12.
        const float reach = Dot(plane.normal, eye) - plane.distance + slack;
        // Descending keys: the copies facing the eye (key below its reach) are the tail.
        const auto first = std::partition_point(plane.keys.begin(), plane.keys.end(),
                                                [reach](float key) { return key >= reach; });
        const int skipped = static_cast<int>(first - plane.keys.begin());
        const int count = static_cast<int>(plane.keys.end() - first);
        if (count > 0 && plane.trianglesPerCopy > 0)
            facing.push_back(std::make_pair(
                Dot(plane.normal, away),
                Run{plane.start + skipped * plane.trianglesPerCopy * 3, count * plane.trianglesPerCopy * 3}));
    }
    // The rank is measured from the middle of the bounds, not from each plane; equal ranks stay in
    // plane order.
    std::stable_sort(facing.begin(), facing.end(),
                     [](const std::pair<float, Run>& l, const std::pair<float, Run>& r)
                     { return l.first > r.first; });
    for (const auto& f : facing)
        runs.push_back(f.second);
    return true;
}
