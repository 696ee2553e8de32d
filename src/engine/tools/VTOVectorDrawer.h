// Vector glyphs: one glyph per vector, either a line with a flat arrow head
// or a lit 3D arrow mesh that is turned onto the vector, scaled by its length
// and placed at its base point. The drawer owns the glyph mesh and its buffer
// objects, so it lives in the draw context of one render context.
//
// The glyph mesh generators (circle, disk, tube, cone and the orientation
// matrix) fill an empty node set and face set.
#pragma once

#include "VTOArray.h"
#include "VTODrawContext.h"
#include "VTOVector.h"

class VTIFS;
class VTNodes;
class VTDisplayNodes;
class VTVectorSettings;

class VTVectorDrawer : public VTContextObject {
public:
    // The type number shared by every vector drawer in a draw context.
    enum { TYPE_CODE = 8107 };
    // Draw modes.
    enum { MODE_AUTO = 0, MODE_IMMEDIATE = 1, MODE_CLIENT_ARRAYS = 2, MODE_BUFFER_OBJECTS = 3 };
    // The largest node count a glyph mesh may have (16-bit indices).
    enum { MAX_MESH_NODES = 65534 };

    VTVectorDrawer(int key, const VTString& name);
    ~VTVectorDrawer() override;

    // Deletes the buffer objects of rc.
    void ReleaseContext(VTRenderContext* rc) override;
    int GetType() const override { return TYPE_CODE; }

    // --- configuration (false, nothing changed, for a refused value) ----
    bool SetFilter(bool on);
    bool SetFilterRange(float min, float max);
    bool SetClamp(bool on);
    bool SetClampRange(float min, float max);
    bool SetScaleFactor(float s);
    bool SetDisplayOffset(const VTVector& offset);
    bool SetNullVectorThreshold(float t);
    bool SetNullVectorPoints(bool on, int pointSize);
    // Glyph kind, style, arrow size and line width from the settings; in
    // 3D mode the glyph shape follows and lighting is prepared.
    bool ApplyVectorSettings(const VTVectorSettings& settings, bool arrowHeads, VTDrawContext* dc);
    // The four values of a glyph of length 1; negatives become 0 and an
    // unknown style 0. Nothing while busy.
    bool SetGlyphShape(float shaftRadius, int arrowStyle, float headRadius, float headLength);
    // The shape from line width, style setting and arrow size. Nothing while busy.
    void UpdateGlyphShape();

    // --- drawing ----------------------------------------------------------
    bool Begin(VTDrawContext* dc, int mode);
    // Whether v is drawn, and as what (filter, clamp, scale, offset).
    bool ComputeDrawVector(const VTVector& v, VTVector& out) const;
    void DrawVector(VTDrawContext* dc, const VTVector& basePoint, const VTVector& v);
    void End(VTDrawContext* dc);

    // --- state ------------------------------------------------------------
    bool IsBusy() const { return m_pBusy != nullptr; }
    bool GetGlyph3D() const { return m_bGlyph3D; }
    float GetShaftRadius() const { return m_fShaftRadius; }
    int GetArrowStyle() const { return m_iArrowStyle; }
    float GetHeadRadius() const { return m_fHeadRadius; }
    float GetHeadLength() const { return m_fHeadLength; }
    int GetDrawMode() const { return m_iDrawMode; }
    float GetScaleFactor() const { return m_fScaleFactor; }
    bool GetFilter() const { return m_bFilter; }
    bool GetClamp() const { return m_bClamp; }
    const VTVectorArray& GetMeshVertices() const { return m_vertices; }
    const VTVectorArray& GetMeshNormals() const { return m_normals; }
    const VTUshortArray& GetMeshIndices() const { return m_indices; }

    // Fills the mesh arrays from a display node set with normals and a face
    // set of triangles and quads; false (arrays empty) for a node set
    // without normals or with MAX_MESH_NODES + 1 nodes or more.
    bool SetMeshArrays(const VTDisplayNodes& nodes, const VTIFS& faces);
    // The pieces of a glyph of the given shape along +z; false for an
    // unknown style or when memory runs out.
    static bool BuildGlyphMesh(float shaftRadius, int arrowStyle, float headRadius, float headLength, int segments,
                               bool caps, VTIFS& faces, VTNodes& nodes);

private:
    bool RebuildGlyph();
    bool UploadBuffers(VTDrawContext* dc);
    void DrawLineGlyph(const VTVector& p, const VTVector& v);
    void ClearMesh();

    bool m_bGlyph3D;
    float m_fShaftRadius;
    int m_iArrowStyle;
    float m_fHeadRadius;
    float m_fHeadLength;
    int m_iLineWidth;
    int m_iStyleSetting;
    float m_fArrowSize;
    VTVectorArray m_vertices;
    VTVectorArray m_normals;
    VTUshortArray m_indices;
    VTIntArray m_intIndices;
    float m_cachedShaftRadius;
    int m_cachedArrowStyle;
    float m_cachedHeadRadius;
    float m_cachedHeadLength;
    bool m_bFilter;
    float m_fFilterMin2, m_fFilterMax2;
    bool m_bClamp;
    float m_fClampMin, m_fClampMax, m_fClampMin2, m_fClampMax2;
    float m_fScaleFactor;
    VTVector m_displayOffset;
    bool m_bHasOffset;
    float m_fNullThreshold2;
    bool m_bNullAsPoints;
    int m_iNullPointSize;
    int m_iDrawMode;
    VTRenderContext* m_pBusy;
    bool m_bSavedTwoSided;
    bool m_bSavedNormalize;
    VTuint m_buffers[3];
};

// Glyph mesh generators: each fills an empty node set and (where given) an
// empty face set, false when memory runs out.
bool VTGlyphCircle(const VTVector& centre, float radius, int n, VTIFS* faces, VTNodes& nodes);
bool VTGlyphDisk(float radius, int n, bool reversed, VTIFS& faces, VTNodes& nodes);
bool VTGlyphTube(float r0, float r1, float length, int n, bool outward, bool cap0, bool cap1, VTIFS& faces,
                 VTNodes& nodes, int rings);
bool VTGlyphCone(float radius, float height, int n, bool outward, bool cap, bool singleApex, VTIFS& faces,
                 VTNodes& nodes);
// The rotation that turns +z onto the direction (identity for a zero one).
void VTGlyphOrientation(const VTVector& direction, VTMatrix4& matrix);
bool VTGlyphTubeBetween(const VTVector& start, const VTVector& end, float r0, float r1, int n, bool outward,
                        bool cap0, bool cap1, VTIFS& faces, VTNodes& nodes, int rings);
bool VTGlyphConeBetween(const VTVector& start, const VTVector& end, float radius, int n, bool outward, bool cap,
                        bool singleApex, VTIFS& faces, VTNodes& nodes);
