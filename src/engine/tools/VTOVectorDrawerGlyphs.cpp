// Glyph mesh generators: circles, disks, tubes and cones along +z, the
// rotation that turns +z onto a direction, and the arrow meshes built from
// them.
#include <cmath>
#include <vector>

#include "VTODisplayNodes.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOVectorDrawer.h"

namespace {

// Used for every ring angle below, so a node sits at 2*kPi*i/n for i from 0 to n-1 and node n
// would coincide with node 0.
const float kPi = 3.14159265358979f;

// Each inner vector holds the node indices of one polygon; a two-index entry is a line segment, as
// VTGlyphCircle emits.
typedef std::vector<std::vector<int>> PolygonList;

// Appends the polygons to the face set (through a second set when it holds
// polygons already, so that the first filling keeps its layout).
bool AppendPolygons(VTIFS& faces, const PolygonList& polygons) {
    // An empty list leaves the face set untouched and counts as success.
    if (polygons.empty()) return true;
    // connects totals the indices over all polygons, since Allocate needs it up front; for
    // example, four quads give 16.
    int connects = 0;
    for (const auto& p : polygons) connects += static_cast<int>(p.size());
    auto fill = [&](VTIFS& target) {
        if (!target.Allocate(static_cast<int>(polygons.size()), connects, false, 0, false, false, false))
            return false;
        for (const auto& p : polygons)
            if (!target.AddPolygon(p.data(), static_cast<VTubyte>(p.size()), -1)) return false;
        target.ComputePolygonSizeCode();
        return true;
    };
    // An empty face set is filled in place. Otherwise the polygons go into a second set that is
    // appended with offset 0, because their indices already refer to the shared node list.
    if (faces.GetNumPolygons() == 0) return fill(faces);
    VTIFS more;
    return fill(more) && faces.Append(more, 0);
}

// True when the node was added, since AddNode reports failure with a negative index.
bool AddNode(VTNodes& nodes, float x, float y, float z) { return nodes.AddNode(VTVector(x, y, z)) >= 0; }

// Rotation by angle a about the unit axis, column-major.
void AxisRotation(const VTVector& axis, float a, VTMatrix4& m) {
    // Axis-angle form with t = 1 - cos a, which needs a unit axis. Indices 0 to 2 hold the first
    // column, so m[1] is row 1, column 0. For example, a = kPi/2 about z gives m[1] = 1 and m[4] =
    // -1, which turns +x onto +y.
    const float c = std::cos(a), s = std::sin(a), t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    m.SetIdentity();
    m[0] = t * x * x + c;
    m[1] = t * x * y + s * z;
    m[2] = t * x * z - s * y;
    m[4] = t * x * y - s * z;
    m[5] = t * y * y + c;
    m[6] = t * y * z + s * x;
    m[8] = t * x * z + s * y;
    m[9] = t * y * z - s * x;
    m[10] = t * z * z + c;
}

VTVector Transform(const VTMatrix4& m, const VTVector& p) {
    // Reads the translation from m[12], m[13] and m[14] and does no division by w.
    return VTVector(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                    m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
}

// Builds into a fresh node and face set, then rotates them onto start->end
// and appends them to the caller's.
template <class Build>
bool BuildBetween(const VTVector& start, const VTVector& end, VTIFS& faces, VTNodes& nodes, Build build) {
    // The piece is built along +z with the segment's length. When start equals end the length is 0
    // and VTGlyphOrientation leaves the identity.
    const VTVector d = end - start;
    VTNodes pieceNodes;
    VTIFS pieceFaces;
    if (!build(d.GetLength(), pieceFaces, pieceNodes)) return false;
    VTMatrix4 m;
    VTGlyphOrientation(d, m);
    // offset is the index that the piece's node 0 gets in the caller's list, and Append shifts the
    // piece's face indices by it.
    const int offset = nodes.GetNumNodes();
    for (int i = 0; i < pieceNodes.GetNumNodes(); ++i) {
        // The piece is rotated first and then moved to start, because it was built with its base
        // at the origin.
        const VTVector p = Transform(m, (*pieceNodes.GetCoordinates())[i]) + start;
        if (nodes.AddNode(p) < 0) return false;
    }
    if (pieceFaces.GetNumPolygons() == 0) return true;
    // When both of the caller's lists are empty the indices need no shift, so the faces are copied
    // whole.
    if (faces.GetNumPolygons() == 0 && offset == 0) return faces.Copy(pieceFaces);
    return faces.Append(pieceFaces, offset);
}

}  // namespace

bool VTGlyphCircle(const VTVector& centre, float radius, int n, VTIFS* faces, VTNodes& nodes) {
    // An n below 1 adds nothing. An n of 1 gives one node and a segment from that node to itself.
    if (n < 1) return true;
    const int first = nodes.GetNumNodes();
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
        // Angles are measured from +y towards -x. Node 0 is at (0, r) and, for n = 4, node 1 is at
        // (-r, 0), which is counter-clockwise seen from +z.
        if (!AddNode(nodes, centre.x - std::sin(a) * radius, centre.y + std::cos(a) * radius, centre.z)) return false;
    }
    // A null face set asks for the nodes only, as VTGlyphTube does for its rings.
    if (!faces) return true;
    PolygonList lines;
    // The last segment wraps through the modulo; for n = 3 the pairs are (0,1), (1,2) and (2,0),
    // each shifted by first.
    for (int i = 0; i < n; ++i) lines.push_back({first + i, first + (i + 1) % n});
    return AppendPolygons(*faces, lines);
}

bool VTGlyphDisk(float radius, int n, bool reversed, VTIFS& faces, VTNodes& nodes) {
    // c0 is the index of the centre node, and rim node i is c0+1+i.
    const int c0 = nodes.GetNumNodes();
    if (!AddNode(nodes, 0.0f, 0.0f, 0.0f)) return false;
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
        if (!AddNode(nodes, -std::sin(a) * radius, std::cos(a) * radius, 0.0f)) return false;
    }
    PolygonList triangles;
    if (!reversed) {
        // Counter-clockwise fan seen from +z. For n = 3 it gives (c0,c0+1,c0+2), (c0,c0+2,c0+3)
        // and (c0,c0+3,c0+1).
        for (int i = 0; i < n; ++i) triangles.push_back({c0, c0 + 1 + i, c0 + 1 + (i + 1) % n});
    } else {
        // Walks the rim downwards. For n = 3, c runs 3, 2, 1 and gives (c0,c0+1,c0+3),
        // (c0,c0+3,c0+2) and (c0,c0+2,c0+1), which are the forward triangles with their last two
        // nodes swapped, so the winding is turned the other way.
        for (int c = n; c >= 1; --c) triangles.push_back({c0, c0 + (c == n ? 1 : c + 1), c0 + c});
    }
    return AppendPolygons(faces, triangles);
}

bool VTGlyphTube(float r0, float r1, float length, int n, bool outward, bool cap0, bool cap1, VTIFS& faces,
                 VTNodes& nodes, int rings) {
    // Ensures at least one band of quads, which means two circles.
    if (rings < 1) rings = 1;
    const int first = nodes.GetNumNodes();
    for (int k = 0; k <= rings; ++k) {
        // Circle k lies at z = length*k/rings and its radius is interpolated linearly. With rings
        // 2, r0 1 and r1 3, the middle circle has radius 2 at half the length.
        const float f = static_cast<float>(k) / static_cast<float>(rings);
        if (!VTGlyphCircle(VTVector(0.0f, 0.0f, length * f), r0 + (r1 - r0) * f, n, nullptr, nodes)) return false;
    }
    PolygonList quads;
    for (int k = 0; k < rings; ++k) {
        // a and b are the first nodes of the lower and upper circle. They are n apart because each
        // VTGlyphCircle call adds exactly n nodes.
        const int a = first + k * n, b = first + (k + 1) * n;
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            // The circle runs counter-clockwise seen from +z.
            if (outward)
                quads.push_back({a + i, a + j, b + j, b + i});
            else
                quads.push_back({a + i, b + i, b + j, a + j});
        }
    }
    if (!AppendPolygons(faces, quads)) return false;
    if (cap0) {
        VTNodes capNodes;
        VTIFS capFaces;
        // The bottom cap takes the reversed fan when outward is set, so its winding is opposite to
        // the top cap's, which uses !outward.
        if (!VTGlyphDisk(r0, n, outward, capFaces, capNodes)) return false;
        // The disk was built in its own lists with indices from 0, and offset moves them onto the
        // nodes appended next.
        const int offset = nodes.GetNumNodes();
        for (int i = 0; i < capNodes.GetNumNodes(); ++i)
            if (nodes.AddNode((*capNodes.GetCoordinates())[i]) < 0) return false;
        if (!faces.Append(capFaces, offset)) return false;
    }
    if (cap1) {
        VTNodes capNodes;
        VTIFS capFaces;
        if (!VTGlyphDisk(r1, n, !outward, capFaces, capNodes)) return false;
        const int offset = nodes.GetNumNodes();
        for (int i = 0; i < capNodes.GetNumNodes(); ++i) {
            VTVector p = (*capNodes.GetCoordinates())[i];
            // The top cap is lifted from z = 0 to the tube's far end.
            p.z += length;
            if (nodes.AddNode(p) < 0) return false;
        }
        if (!faces.Append(capFaces, offset)) return false;
    }
    return true;
}

bool VTGlyphCone(float radius, float height, int n, bool outward, bool cap, bool singleApex, VTIFS& faces,
                 VTNodes& nodes) {
    const int rim = nodes.GetNumNodes();
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
        if (!AddNode(nodes, -std::sin(a) * radius, std::cos(a) * radius, 0.0f)) return false;
    }
    const int apex = nodes.GetNumNodes();
    // With singleApex every side triangle shares one top node. Otherwise each triangle gets its
    // own copy of the apex at the same point, so no two side faces share a top node.
    for (int i = 0; i < (singleApex ? 1 : n); ++i)
        if (!AddNode(nodes, 0.0f, 0.0f, height)) return false;
    PolygonList triangles;
    for (int i = 0; i < n; ++i) {
        const int top = singleApex ? apex : apex + i;
        const int j = (i + 1) % n;
        // Rim i then rim i+1 runs counter-clockwise seen from +z, as the rim was laid out;
        // swapping the two reverses the side face.
        if (outward)
            triangles.push_back({rim + i, rim + j, top});
        else
            triangles.push_back({rim + j, rim + i, top});
    }
    if (!AppendPolygons(faces, triangles)) return false;
    if (!cap) return true;
    VTNodes capNodes;
    VTIFS capFaces;
    // The base cap always takes the reversed fan, whatever outward is.
    if (!VTGlyphDisk(radius, n, true, capFaces, capNodes)) return false;
    const int offset = nodes.GetNumNodes();
    for (int i = 0; i < capNodes.GetNumNodes(); ++i)
        if (nodes.AddNode((*capNodes.GetCoordinates())[i]) < 0) return false;
    return faces.Append(capFaces, offset);
}

void VTGlyphOrientation(const VTVector& direction, VTMatrix4& matrix) {
    // The identity stands for a zero direction and for a direction already along +z.
    matrix.SetIdentity();
    VTVector d = direction;
    if (d.GetSquaredLength() <= 0.0f) return;
    d.Normalize();
    const VTVector z(0.0f, 0.0f, 1.0f);
    // The dot product is clamped to [-1, 1] so that rounding cannot push acos out of its domain; a
    // is the angle from +z to d.
    const float a = std::acos(std::fmax(-1.0f, std::fmin(1.0f, z.Dot(d))));
    if (a == 0.0f) return;
    VTVector axis = z.Cross(d);
    // For d along -z the cross product vanishes, so the half turn is taken about x. For example,
    // (0,0,-2) gives a = kPi about x, which sends +z to -z.
    if (axis.GetSquaredLength() <= 0.0f) {
        AxisRotation(VTVector(1.0f, 0.0f, 0.0f), a, matrix);
        return;
    }
    axis.Normalize();
    VTMatrix4 turn;
    AxisRotation(axis, a, turn);
    // Roll about the direction so that the turned x axis lies along d x z.
    const VTVector xAxis = Transform(turn, VTVector(1.0f, 0.0f, 0.0f));
    // side is d x z; for d along +x it is (0,-1,0).
    VTVector side = d.Cross(z);
    matrix = turn;
    // When side cannot be normalized, the plain turn is the result.
    if (!side.Normalize()) return;
    // acos gives an unsigned angle from 0 to kPi, and the roll is applied as -b about d.
    const float b = std::acos(std::fmax(-1.0f, std::fmin(1.0f, xAxis.Dot(side))));
    VTMatrix4 roll;
    AxisRotation(d, -b, roll);
    VTMatrix4::Multiply(roll, turn, matrix);
}

bool VTGlyphTubeBetween(const VTVector& start, const VTVector& end, float r0, float r1, int n, bool outward,
                        bool cap0, bool cap1, VTIFS& faces, VTNodes& nodes, int rings) {
    // BuildBetween calls the lambda with the segment's length and its own scratch lists.
    return BuildBetween(start, end, faces, nodes, [&](float length, VTIFS& f, VTNodes& p) {
        return VTGlyphTube(r0, r1, length, n, outward, cap0, cap1, f, p, rings);
    });
}

bool VTGlyphConeBetween(const VTVector& start, const VTVector& end, float radius, int n, bool outward, bool cap,
                        bool singleApex, VTIFS& faces, VTNodes& nodes) {
    return BuildBetween(start, end, faces, nodes, [&](float length, VTIFS& f, VTNodes& p) {
        return VTGlyphCone(radius, length, n, outward, cap, singleApex, f, p);
    });
}

bool VTVectorDrawer::BuildGlyphMesh(float rs, int style, float rh, float h, int n, bool caps, VTIFS& faces,
                                    VTNodes& nodes) {
    auto z = [](float v) { return VTVector(0.0f, 0.0f, v); };
    // rs goes in as the shaft radius of tube and rh as the far radius of a flared end. caps gates
    // every cap, and c0 and c1 choose which ends may take one.
    auto tube = [&](float a, float b, float r0, float r1, bool c0, bool c1) {
        return VTGlyphTubeBetween(z(a), z(b), r0, r1, n, true, caps && c0, caps && c1, faces, nodes, 1);
    };
    // Cones use radius rh, always face outward and share one apex node.
    auto cone = [&](float a, float b) { return VTGlyphConeBetween(z(a), z(b), rh, n, true, caps, true, faces, nodes); };
    // Styles 0 to 3 span z from 0 to 1; styles 101 to 105 are centred and span -0.5 to 0.5.
    switch (style) {
        case 0:
            return tube(0.0f, 1.0f, rs, rs, true, true);
        case 1:
            // With h = 0.2 the shaft ends at 0.8 and a cone runs from 0.8 to 1.0.
            return tube(0.0f, 1.0f - h, rs, rs, true, false) && cone(1.0f - h, 1.0f);
        case 2:
            // The head is a tube that flares from rs to rh and is capped only at its far end.
            return tube(0.0f, 1.0f - h, rs, rs, true, false) && tube(1.0f - h, 1.0f, rs, rh, false, true);
        case 3: {
            // Two cones are stacked. With h = 0.2 the shaft runs from 0 to 0.6 and the cones from
            // 0.6 to 0.8 and from 0.8 to 1.0.
            const float L = 1.0f - 2.0f * h;
            return tube(0.0f, L, rs, rs, true, false) && cone(L, L + h) && cone(L + h, 1.0f);
        }
        case 101: {
            const float L = 1.0f - 2.0f * h;
            // With h = 0.2, L is 0.6, the shaft spans -0.3 to 0.3, and the cones run from -0.3 to
            // -0.5 and from 0.3 to 0.5, so they point both ways.
            return tube(-L / 2, L / 2, rs, rs, true, false) && cone(-L / 2, -0.5f) && cone(L / 2, 0.5f);
        }
        case 102: {
            const float L = 1.0f - 2.0f * h;
            return tube(-L / 2, L / 2, rs, rs, true, false) && tube(-L / 2, -0.5f, rs, rh, false, true) &&
                   tube(L / 2, 0.5f, rs, rh, false, true);
        }
        case 103: {
            // With h = 0.1, A is 0.3. Each side stacks a cone from ±0.3 to ±0.4 and another from
            // ±0.4 to ±0.5.
            const float A = (1.0f - 4.0f * h) / 2.0f;
            return tube(-A, A, rs, rs, true, false) && cone(-A, -A - h) && cone(-A - h, -0.5f) && cone(A, A + h) &&
                   cone(A + h, 0.5f);
        }
        case 104:
            return tube(-0.5f, 0.5f, rs, rs, true, true);
        case 105: {
            // The shaft is left uncapped, and separate disks of radius rh close both ends.
            if (!tube(-0.5f, 0.5f, rs, rs, false, false)) return false;
            for (int end = 0; end < 2; ++end) {
                VTNodes diskNodes;
                VTIFS diskFaces;
                // End 0 takes the reversed fan at the bottom and end 1 the forward fan at the top.
                if (!VTGlyphDisk(rh, n, end == 0, diskFaces, diskNodes)) return false;
                const int offset = nodes.GetNumNodes();
                for (int i = 0; i < diskNodes.GetNumNodes(); ++i) {
                    VTVector p = (*diskNodes.GetCoordinates())[i];
                    // The disk was built at z = 0, so its z is replaced rather than offset.
                    p.z = end == 0 ? -0.5f : 0.5f;
                    if (nodes.AddNode(p) < 0) return false;
                }
                if (!faces.Append(diskFaces, offset)) return false;
            }
            return true;
        }
        default:
            // An unknown style adds nothing and returns false.
            return false;
    }
}
