// FacingIndices: the triangles of many copies of one model in an order that lets a draw leave out the faces
// an eye point cannot see. The triangles are grouped by the model's planes; within a plane the copies are
// sorted along its normal, so that from any eye the copies whose face of that plane turns towards it form
// one run of the list. For a closed model, or one open through a single planar hole the eye is behind, the
// faces turned away are always hidden behind faces turned towards the eye, so drawing only the facing runs
// (with the depth test on) gives the picture of drawing everything.
#pragma once

#include "korvan/math/Vector3t.h"

#include <vector>

class FacingIndices
{
public:
    typedef Korvan::Math::Vector3t<float> Vector;

    // A stretch of the index list: first index and number of indices.
    struct Run
    {
        int start;
        int count;
    };

    // positions: the model's vertices; triangles: its index list, three a triangle; offsets: where each copy
    // stands. Copy c's vertices follow the model's at c times the model's vertex count.
    FacingIndices(const std::vector<Vector>& positions, const std::vector<int>& triangles,
                  const std::vector<Vector>& offsets);

    // Every triangle of every copy once (triangles of no area left out when grouped).
    const std::vector<int>& GetIndices() const { return indices; }

    // Whether the list is grouped by plane. A model whose hidden faces could show (open other than through
    // one planar hole, flat, or of very many planes) keeps the copies one after another in model order, and
    // every draw takes all of it.
    bool IsGrouped() const { return grouped; }
    int GetPlaneCount() const { return static_cast<int>(planes.size()); }

    // The runs to draw from the eye: those facing it, the planes turned most towards it first and within a
    // plane the copies nearest to the eye first. False, with one run of all of the list, when every face
    // has to be drawn: the list is not grouped, the eye is within clearance of the copies' bounds (the near
    // plane could cut into a copy) or could look into a copy through its hole.
    bool GetRuns(const Vector& eye, float clearance, std::vector<Run>& runs) const;

private:
    struct Plane
    {
        Vector normal;           // outward, unit length
        float distance;          // of the model's plane from the origin along the normal
        int start;               // first index of the plane's stretch
        int trianglesPerCopy;    // the model's triangles in this plane
        std::vector<float> keys; // the copies' offsets along the normal, in the stretch's order (descending)
    };

    void Group(const std::vector<Vector>& positions, const std::vector<int>& triangles,
               const std::vector<Vector>& offsets);
    void Ungrouped(const std::vector<int>& triangles, int vertexCount, int copies);

    std::vector<int> indices;
    std::vector<Plane> planes;
    bool grouped;
    // The hole's plane when the model is open: outward normal, distance, and the least offset of a copy along
    // the normal (the copy whose hole an eye reaches first).
    bool open;
    Vector holeNormal;
    float holeDistance;
    float holeLeastKey;
    // The copies' bounds and a length for tolerances.
    Vector lower, upper;
    float scale;
};
