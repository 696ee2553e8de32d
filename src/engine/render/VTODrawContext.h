// The draw context: the per-view drawing state that every drawing operation
// of the engine takes. It binds one render context and keeps for it
// read-back copies of the OpenGL matrices (so picking, projection and culling
// never ask OpenGL), a cache of the OpenGL state it changes (state is sent
// only when it changes), ten bitmap fonts, the label drawer, the shader
// programs, the flipbook, side-by-side stereo and the registries of the
// OpenGL resources that belong to that context: display lists and textures
// per frame set, buffer objects per frame set and part, and free-standing
// context objects.
//
// The operations that the bounding box calls to project, colour and label
// are virtual, so that a recording draw context can stand in for OpenGL in
// tests.
#pragma once

#include <GL/gl.h>

#include <cfloat>
#include <cstdint>

#include "VTOArray.h"
#include "VTOBoundingBox.h"
#include "VTODefs.h"
#include "VTOFont.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTLabel;
class VTLabelDrawer;
class VTRenderContext;
class VTShaderProgramINPArray;
class VTFlipbookAnimation;
class VTSideBySideStereo;
class VTPartitionerPlanes;
struct VTDistanceAttributes;
struct VTAngleAttributes;
class VTNormals;

// A 2D point symbol: type, size in pixels and colour.
struct VTPointSymbol {
    int type = 0;
    int size = 0;
    VTColorUbyte color;
};

// ---------------------------------------------------------------------------
// Display lists and textures of one frame set in one render context
// ---------------------------------------------------------------------------

// A numbered set of display lists (or texture objects), each with the key of
// the content compiled into it (-1: none).
class VTDisplayListArray : public VTObject {
public:
    VTDisplayListArray();
    ~VTDisplayListArray() override;
    VTDisplayListArray(const VTDisplayListArray&) = delete;
    VTDisplayListArray& operator=(const VTDisplayListArray&) = delete;

    // The same count keeps everything. Otherwise the names are forgotten
    // (call Delete first to delete them in OpenGL) and n entries with key -1
    // and name 0 are made. False, with the array empty, when that fails.
    bool SetNumLists(int n);
    // OpenGL names for all entries; false when OpenGL gives none.
    bool Create();
    // Deletes the OpenGL names; all names 0 and all keys -1 afterwards.
    void Delete();
    // Calls the list (display-list mode) or binds the texture of entry i.
    // Nothing happens for an index outside the entries.
    void Use(int i) const;

    // Name and key of entry i; 0 and -1 outside the entries (a key is then
    // not stored).
    VTuint GetID(int i) const { return IsIndex(i) ? m_pNames[i] : 0u; }
    int GetKey(int i) const { return IsIndex(i) ? m_keys[i] : -1; }
    void SetKey(int i, int key) {
        if (IsIndex(i)) m_keys[i] = key;
    }
    int GetNumLists() const { return m_numLists; }

    bool IsDisplayListMode() const { return m_displayListMode; }
    void SetDisplayListMode(bool displayLists) { m_displayListMode = displayLists; }

    int GetSourceStamp() const { return m_sourceStamp; }
    void SetSourceStamp(int stamp) { m_sourceStamp = stamp; }

private:
    bool IsIndex(int i) const { return i >= 0 && i < m_numLists; }
    void FreeEntries();

    bool m_displayListMode;
    VTuint* m_pNames;  // owned, m_numLists entries
    VTIntArray m_keys;
    int m_numLists;
    int m_sourceStamp;
};

// The three arrays of one frame set: compiled part materials (display
// lists), colour-legend textures and part textures (texture objects).
class VTFrameSetDisplayLists : public VTObject {
public:
    explicit VTFrameSetDisplayLists(int frameSetId);
    ~VTFrameSetDisplayLists() override;
    VTFrameSetDisplayLists(const VTFrameSetDisplayLists&) = delete;
    VTFrameSetDisplayLists& operator=(const VTFrameSetDisplayLists&) = delete;

    VTDisplayListArray& GetMaterialLists() { return m_materials; }
    VTDisplayListArray& GetLegendTextures() { return m_legendTextures; }
    VTDisplayListArray& GetPartTextures() { return m_partTextures; }
    // Array 0, 1 or 2 in the order above; null for another index.
    VTDisplayListArray* GetArray(int i);
    int GetFrameSetID() const { return m_frameSetId; }

private:
    VTDisplayListArray m_materials;
    VTDisplayListArray m_legendTextures;
    VTDisplayListArray m_partTextures;
    int m_frameSetId;
};

// ---------------------------------------------------------------------------
// Buffer objects of parts
// ---------------------------------------------------------------------------

// One buffer object. Every operation that takes a render context is false
// without one or without buffer-object support in it.
class VTVBO {
public:
    explicit VTVBO(bool vertexData);

    bool Create(VTRenderContext* rc);
    // Fills the buffer with size bytes (data may be null); false for size 0,
    // for a mapped buffer and when OpenGL reports an error.
    bool SetData(VTRenderContext* rc, VTuint size, const void* data, GLenum usage);
    // Deletes the buffer; true at once when it has no name.
    bool Release(VTRenderContext* rc);
    bool Bind(VTRenderContext* rc);
    bool Unbind(VTRenderContext* rc);
    static bool UnbindAll(VTRenderContext* rc);
    // Write-only pointer to the buffer's storage, null when it cannot be mapped.
    void* Map(VTRenderContext* rc);
    bool Unmap(VTRenderContext* rc);

    VTuint GetName() const { return m_name; }
    VTuint GetSize() const { return m_size; }
    bool IsVertexData() const { return m_vertexData; }
    bool IsMapped() const { return m_mapped; }
    GLenum GetTarget() const;

private:
    VTuint m_name;
    VTuint m_size;
    bool m_vertexData;
    bool m_mapped;
};

// One batch of equal primitives of a part: positions, optional normals and
// optional texture coordinates, all as three floats per vertex.
//
// A batch can instead be uploaded whole from memory (SetVertices): positions
// as three floats, normals as three bytes or floats, optionally an index
// list into the vertices (vertices shared by several polygons), and
// separately the fringe: two float texture coordinates or four byte colours
// per vertex (SetFringe), which can be replaced without touching the rest.
class VTVBOSet {
public:
    VTVBOSet();
    ~VTVBOSet();
    VTVBOSet(const VTVBOSet&) = delete;
    VTVBOSet& operator=(const VTVBOSet&) = delete;

    // Fringe forms of an uploaded batch.
    enum { FRINGE_NONE = 0, FRINGE_TEX_COORDS = 1, FRINGE_COLORS = 2 };
    // Uploads the static part of a batch: numVertices positions and normals
    // (normalType GL_BYTE or GL_FLOAT, three per vertex; null for none) and,
    // when indices is not null, numIndices vertex indices (GL_UNSIGNED_SHORT
    // or GL_UNSIGNED_INT). The batch draws numIndices (or numVertices)
    // vertices as primitives of verticesPerPrimitive. Drops the fringe.
    bool SetVertices(VTRenderContext* rc, int verticesPerPrimitive, int numVertices, const float* positions,
                     GLenum normalType, const void* normals, GLenum indexType, const void* indices,
                     int numIndices);
    // Uploads new positions and normals of an uploaded batch whose vertices
    // stay the same ones (moved nodes): its indices and fringe stay. False,
    // with nothing uploaded, unless numVertices, the normal type and whether
    // it has normals are those of the batch.
    bool SetPositions(VTRenderContext* rc, int numVertices, const float* positions, GLenum normalType,
                      const void* normals);
    // Uploads (or, with FRINGE_NONE, drops) one fringe value per vertex of
    // an uploaded batch: two floats or four bytes.
    bool SetFringe(VTRenderContext* rc, int form, const void* values);
    bool IsUploaded() const { return m_numVertices > 0; }
    int GetNumVertices() const { return m_numVertices; }
    int GetNumIndices() const { return m_pIndices ? m_numIndices : 0; }
    int GetFringeForm() const { return m_fringeForm; }
    GLenum GetNormalType() const { return m_normalType; }
    GLenum GetIndexType() const { return m_indexType; }
    VTVBO* GetIndices() { return m_pIndices; }
    VTVBO* GetFringe() { return m_pFringe; }

    // False unless 0 <= n <= capacity.
    bool SetDrawCount(int n);
    bool SetLayout(VTRenderContext* rc, bool hasNormals, bool hasTexCoords);
    // Room for primitives primitives of verticesPerPrimitive (1 to 4)
    // vertices in every buffer of the set.
    bool Allocate(VTRenderContext* rc, int verticesPerPrimitive, int primitives, GLenum usage);
    // Maps the requested buffers (outputs may be null; each is set to null first).
    bool Map(VTRenderContext* rc, float** positions, float** normals, float** texCoords);
    bool Unmap(VTRenderContext* rc);
    // Releases the OpenGL buffers of the set (the objects stay).
    void ReleaseBuffers(VTRenderContext* rc);

    int GetVerticesPerPrimitive() const { return m_verticesPerPrimitive; }
    int GetCapacity() const { return m_capacity; }
    int GetDrawCount() const { return m_drawCount; }
    bool HasNormals() const { return m_hasNormals; }
    bool HasTexCoords() const { return m_hasTexCoords; }
    VTVBO& GetPositions() { return m_positions; }
    VTVBO* GetNormals() { return m_pNormals; }
    VTVBO* GetTexCoords() { return m_pTexCoords; }

private:
    int m_verticesPerPrimitive;
    int m_capacity;
    int m_drawCount;
    bool m_hasNormals;
    bool m_hasTexCoords;
    VTVBO m_positions;
    VTVBO* m_pNormals;    // owned
    VTVBO* m_pTexCoords;  // owned
    // Uploaded batches (SetVertices), else 0 and null.
    int m_numVertices;
    int m_numIndices;
    GLenum m_normalType;
    GLenum m_indexType;
    int m_fringeForm;
    VTVBO* m_pIndices;  // owned
    VTVBO* m_pFringe;   // owned
};

// The buffer objects of one part. State 0: to be built; 1: built, the part
// is drawn from them; 2 and above: the part is drawn without them.
class VTPartCtxObj {
public:
    VTPartCtxObj();
    ~VTPartCtxObj();
    VTPartCtxObj(const VTPartCtxObj&) = delete;
    VTPartCtxObj& operator=(const VTPartCtxObj&) = delete;

    // Appends; false for null or when the array cannot grow (the set is then
    // still the caller's).
    bool AddSet(VTVBOSet* set);
    VTVBOSet* GetSet(int i) const;
    int GetNumSets() const { return m_sets.GetNumItems(); }
    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }

    void Draw(VTRenderContext* rc);
    // Releases and deletes the sets from last (the end when negative) down
    // to first.
    void ReleaseSets(VTRenderContext* rc, int first, int last);
    void ReleaseAll(VTRenderContext* rc) { ReleaseSets(rc, 0, -1); }

    // What the uploaded sets were made from: a key of the geometry
    // (positions, normals, connectivity, flags and layout), one of its
    // layout alone (what fixes the batches' vertices and indices) and one
    // of the fringe values; 0 when nothing is uploaded. The drawing code
    // compares them with the part it draws and uploads again only what
    // differs.
    uint64_t GetGeometryKey() const { return m_geometryKey; }
    uint64_t GetLayoutKey() const { return m_layoutKey; }
    uint64_t GetFringeKey() const { return m_fringeKey; }
    void SetKeys(uint64_t geometry, uint64_t layout, uint64_t fringe) {
        m_geometryKey = geometry;
        m_layoutKey = layout;
        m_fringeKey = fringe;
    }
    // Uploads made since this object was created: of geometry (whole
    // batches), of positions and normals alone (moved nodes) and of fringe
    // values alone.
    enum Upload { UPLOAD_GEOMETRY, UPLOAD_POSITIONS, UPLOAD_FRINGE };
    int GetGeometryUploads() const { return m_geometryUploads; }
    int GetPositionUploads() const { return m_positionUploads; }
    int GetFringeUploads() const { return m_fringeUploads; }
    void CountUpload(Upload what) {
        ++(what == UPLOAD_GEOMETRY ? m_geometryUploads : what == UPLOAD_POSITIONS ? m_positionUploads : m_fringeUploads);
    }

private:
    int m_state;
    VTVBOSetPtrArray m_sets;
    uint64_t m_geometryKey;
    uint64_t m_layoutKey;
    uint64_t m_fringeKey;
    int m_geometryUploads;
    int m_positionUploads;
    int m_fringeUploads;
};

// The part buffer objects of one frame set in one draw context.
class VTFrameSetCtxObj {
public:
    explicit VTFrameSetCtxObj(int frameSetId);
    ~VTFrameSetCtxObj();
    VTFrameSetCtxObj(const VTFrameSetCtxObj&) = delete;
    VTFrameSetCtxObj& operator=(const VTFrameSetCtxObj&) = delete;

    int GetFrameSetID() const { return m_frameSetId; }
    // Grows with empty part objects or shrinks releasing the parts' buffers;
    // needs rc current unless n is the present count.
    bool SetNumParts(VTRenderContext* rc, int n);
    int GetNumParts() const { return m_parts.GetNumItems(); }
    VTPartCtxObj* GetPart(int i) const;
    void SetAllPartStates(int state);
    void ReleaseAllParts(VTRenderContext* rc);

    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    int GetFrameIndex() const { return m_frameIndex; }
    void SetFrameIndex(int index) { m_frameIndex = index; }
    int GetModelStamp() const { return m_modelStamp; }
    void SetModelStamp(int stamp) { m_modelStamp = stamp; }

private:
    int m_frameSetId;
    VTPartCtxObjPtrArray m_parts;
    bool m_active;
    int m_frameIndex;
    int m_modelStamp;
};

template <>
struct VTArrayItemID<VTFrameSetCtxObj> {
    static int Get(const VTFrameSetCtxObj* item) { return item->GetFrameSetID(); }
};

// ---------------------------------------------------------------------------
// Context objects
// ---------------------------------------------------------------------------

// Base of free-standing objects that hold OpenGL resources of one render
// context; the draw context tells them when the context goes or changes.
class VTContextObject {
public:
    VTContextObject(int key, const VTString& name);
    virtual ~VTContextObject();
    VTContextObject(const VTContextObject&) = delete;
    VTContextObject& operator=(const VTContextObject&) = delete;

    // Releases the OpenGL resources held for rc.
    virtual void ReleaseContext(VTRenderContext* rc);
    // Told the new render context.
    virtual void AttachContext(VTRenderContext* rc);
    // The class's type number; 0 for the base.
    virtual int GetType() const;

    int GetKey() const { return m_key; }
    const VTString& GetName() const { return m_name; }

protected:
    int m_key;
    VTString m_name;
};

// ---------------------------------------------------------------------------
// The draw context
// ---------------------------------------------------------------------------

class VTDrawContext : public VTObject {
public:
    enum { NUM_FONTS = 10 };
    // Projection kinds.
    enum { PROJECTION_ORTHOGRAPHIC = 0, PROJECTION_PERSPECTIVE = 1, PROJECTION_UNKNOWN = 255 };
    // Polygon-stipple index that switches stippling off.
    enum { POLYGON_STIPPLE_OFF = 99, NUM_LINE_STIPPLES = 9, NUM_POLYGON_STIPPLES = 17 };

    VTDrawContext();
    ~VTDrawContext() override;
    VTDrawContext(const VTDrawContext&) = delete;
    VTDrawContext& operator=(const VTDrawContext&) = delete;

    // --- render context ------------------------------------------------

    // Binds rc after releasing the bound one (null only releases); returns
    // the previously bound render context.
    VTRenderContext* SetRenderContext(VTRenderContext* rc);
    // Releases everything made in the bound render context (with it current,
    // then restores the thread's current context) and unbinds it; returns it.
    VTRenderContext* ReleaseRenderContext();
    VTRenderContext* GetRenderContext() const { return m_pRenderContext; }
    bool MakeCurrent();

    VTShaderProgramINPArray* GetShaderPrograms() { return m_pShaderPrograms; }
    VTFlipbookAnimation* GetFlipbookAnimation() { return m_pFlipbook; }
    VTSideBySideStereo* GetSideBySideStereo() { return m_pStereo; }

    // --- matrices and viewing geometry ---------------------------------

    void UpdateModelViewMatrix();
    void UpdateProjectionMatrix();
    const VTMatrix4& GetModelViewMatrix(VTMatrix4* out = nullptr) const {
        if (out) *out = m_modelViewMatrix;
        return m_modelViewMatrix;
    }
    const double* GetModelViewMatrixD() const { return m_modelViewMatrixD; }
    const double* GetProjectionMatrix() const { return m_projectionMatrix; }
    const VTMatrix4& GetInverseModelViewMatrix() const { return m_inverseModelView; }

    // The cached viewport: x, y, width, height as OpenGL reports them.
    const int* GetViewport() const { return m_viewport; }
    void GetViewportOrigin(int out[2]) const {
        out[0] = m_viewport[0];
        out[1] = m_viewport[1];
    }
    const VTFloatRect& GetFrustumRect(VTFloatRect* out = nullptr) const {
        if (out) *out = m_frustumWindow;
        return m_frustumWindow;
    }
    float GetNear() const { return m_near; }
    float GetFar() const { return m_far; }
    VTubyte GetProjectionKind() const { return m_projectionKind; }
    const VTVector& GetEyePosition(VTVector* out = nullptr) const {
        if (out) *out = m_eyePosition;
        return m_eyePosition;
    }

    // The direction the eye looks along, in model coordinates; (0, 0, -1)
    // and false while the model radius is undefined.
    bool GetViewDirection(VTVector& out) const;
    bool GetUpVector(VTVector& out) const;

    float GetProjectionScale() const { return m_projectionScale; }
    void SetProjectionScale(float scale) { m_projectionScale = scale; }
    float GetModelRadius() const { return m_modelRadius; }
    void SetModelRadius(float radius) { m_modelRadius = radius; }

    // The view's extra model scale (already multiplied onto the model-view);
    // null resets it to identity.
    void SetScaleMatrix(const VTMatrix4* m);
    bool IsScaleMatrixSet() const { return m_scaleMatrixSet; }
    const VTMatrix4& GetScaleMatrix() const { return m_scaleMatrix; }
    // The transformation of the part being drawn; null only clears the flag.
    void SetPartMatrix(const VTMatrix4* m);
    const VTMatrix4* GetPartMatrix() const { return m_partMatrixSet ? &m_partMatrix : nullptr; }

    // --- geometric operations ------------------------------------------

    // A vector toward the eye that lifts overlays off the surfaces they lie
    // on, in part coordinates while a part matrix is set.
    void GetDepthOffsetVector(float factor, VTVector& out) const;
    float GetDistanceForPixelSize(float length, float pixels) const;
    // Appends the six planes of the view frustum in model coordinates (in
    // part coordinates when asked and a part matrix is set).
    bool GetFrustumPlanes(VTPartitionerPlanes& planes, bool inPartCoordinates) const;
    bool GetNearFarPlanes(VTPlane* nearPlane, VTPlane* farPlane) const;

    // Projects a model point to window coordinates with the cached double
    // model-view, projection matrix and viewport (as gluProject does), rounded
    // to the nearest pixel. False, with nothing written, when the point does
    // not project or a coordinate does not fit an int.
    virtual bool ProjectToWindow(const VTVector& point, int window[2], double* depth = nullptr) const;
    // The model point under the centre of a window pixel at the depth; false
    // for a pixel outside the viewport.
    bool UnProjectFromWindow(const int xy[2], double depth, VTVector& out) const;

    // --- 2D drawing mode -----------------------------------------------

    void Begin2D();
    void Begin2DNormalized();
    void Begin2DAspect(float nearDistance, float farDistance, float halfHeight);
    bool BeginProjection(float nearDistance, float farDistance, VTubyte kind, const VTFloatRect& window);
    // Restores the projection saved by the one open Begin; false otherwise.
    bool End2D();
    int Get2DCounter() const { return m_2DCounter; }

    // --- text and labels -----------------------------------------------

    // False, keeping the current font, outside 0 to 9.
    bool SetCurrentFont(int index);
    int GetCurrentFont() const { return m_currentFont; }
    // Null outside 0 to 9.
    VTBitmapFont* GetFont(int index) { return (index >= 0 && index < NUM_FONTS) ? &m_fonts[index] : nullptr; }
    bool DrawText2D(float x, float y, const VTString& text);
    // Aligned 2D text with the current font (alignments of
    // VTBitmapFont::DrawText).
    virtual bool DrawText2D(float x, float y, const VTString& text, int hAlign, int vAlign);
    bool DrawText3D(const VTVector& p, const VTString& text);

    // The printf format of value labels. A format that is not plain text
    // with exactly one floating conversion is replaced by "%g".
    void GetNumberFormat(VTString& out) const { out = m_numberFormat; }
    const VTString& GetNumberFormat() const { return m_numberFormat; }
    void SetNumberFormat(const VTString& format);
    // The value printed with the format when it is a valid number format,
    // else with "%g".
    static VTString FormatNumber(const VTString& format, double value);
    // Plain text with exactly one conversion of one double (flags, width and
    // precision of at most three digits each, an optional 'l', and one of
    // e, E, f, g, G); "%%" stands for a percent sign.
    static bool IsValidNumberFormat(const char* format);

    void SetHighlightInFrame(bool on) { m_highlightInFrame = on; }
    bool GetHighlightInFrame() const { return m_highlightInFrame; }

    // Queues a copy of the label in the label drawer; false when there is no
    // label drawer or it cannot take the label.
    bool AddLabel(const VTLabel& label);
    // Queues a default-style label with the text at the position, in the
    // text colour rgb (three bytes) when given. False when there is no label
    // drawer or it cannot take the label.
    virtual bool AddTextLabel(const VTVector& position, const VTString& text, const VTubyte* rgb);
    // The same with the value in the number format as its text.
    bool AddValueLabel(float value, const VTVector& position, const VTubyte* rgb);
    // Draws the queued labels (the render context current); the queue stays.
    bool DrawQueuedLabels();
    void ClearQueuedLabels();
    VTLabelDrawer* GetLabelDrawer() { return m_pLabelDrawer; }
    // The model length that covers the fraction of the view at the point:
    // fraction x the larger side of the projection window in parallel
    // projection, fraction x the point's depth along the viewing direction /
    // the projection scale in perspective (both through the scale matrix
    // when one is set).
    float GetWorldScaleAt(const VTVector& point, float fraction) const;
    // A sphere at the point whose radius covers the fraction of the view
    // there, at most half the model radius; round also under the scale
    // matrix. Returns the radius.
    float DrawSphereMarker(const VTVector& point, float fraction, int slices, bool smooth);
    // Measurements: the distance between two points and the angle at the
    // vertex between the legs to p1 and p3, with spheres at the defined
    // points, lines, an arc and a label queued with the other labels. On
    // top, lines show stippled where hidden; the depth test and depth writes
    // end as they were.
    void DrawDistance(const VTVector& p1, const VTVector& p2, const VTDistanceAttributes& attributes);
    void DrawAngle(const VTVector& p1, const VTVector& vertex, const VTVector& p3,
                   const VTAngleAttributes& attributes);

    // Labels values along the segment from start to end: a value range of
    // the segment's length times factor in nice steps of about
    // range / divisions, from the first step multiple at or after startValue,
    // each label " " + the value in the printf format (one double argument).
    // With skipZero a zero value gets no label. False when nothing can be
    // labelled (a segment without length).
    bool DrawRuler(const VTVector& start, const VTVector& end, const VTubyte* rgb, int divisions, float startValue,
                   float factor, const char* format, bool skipZero);
    // Tick labels along the segment: the values 0, step, 2 step, ... from the
    // start, the step a nice number of length / maxTicks, each " " + the
    // value in the number format (a checked printf format of one double),
    // queued without box, its marker point (3 pixels) marking the tick, text
    // and marker in rgb. False, queuing nothing, when the segment has no
    // length or no step can be taken.
    bool DrawTickLabels(const VTVector& start, const VTVector& end, const VTubyte* rgb, int maxTicks,
                        const char* numberFormat, bool skipZero);
    // A 3D arrow of the length from origin along direction: a cylinder shaft
    // of radius length x shaftRadius (a sphere at the origin with
    // baseSphere) and a cone head of radius length x headRadius over
    // length x headLength, lit in rgb. A name goes at the tip: as a label
    // without box and marker (nameAsLabel), or drawn there with font 2 in
    // textRgb, without depth test unless keepDepthTest. With maxTicks >= 1
    // tick labels run along the shaft, moved off it towards the eye; origin
    // is moved with them. False for a zero direction.
    bool DrawSolidArrow(VTVector& origin, const VTVector& direction, float length, const VTubyte* rgb,
                        const VTubyte* textRgb, const VTString* name, bool nameAsLabel, int maxTicks, bool baseSphere,
                        float shaftRadius, float headRadius, float headLength, bool keepDepthTest);

    // A 2D point symbol centred on (x, y) in the record's colour: types 1
    // to 10 squares, triangles, crosses, diamonds, stars, lines, pluses and
    // circles; 100 to 801 a letter code in the font ("A" .. "Z", then "AA"
    // .. "ZZ"); other types nothing.
    void DrawPointMarker(const VTPointSymbol& symbol, int x, int y, VTBitmapFont* font);
    // The two-letter code of a point symbol type from 100 to 801; empty for
    // other types.
    static VTString GetPointSymbolLetters(int type);
    // A plane rectangle width x height about the centre, spanned by the
    // in-plane direction (null: any perpendicular of the normal) and
    // normal x direction. Optionally the normal as a line arrow. Filled it
    // is lit on both sides, front faces in frontRgba and back faces in
    // backRgba (null: the front colour), blended when either alpha is not 1
    // (without depth writes when noDepthWrite); not filled, its outline in
    // frontRgba. Colours may be null.
    void DrawPlane(const VTVector& centre, const VTVector& normal, const VTVector* direction, float width,
                   float height, bool normalArrow, float arrowSize, const float* frontRgba, bool filled,
                   const float* backRgba, bool noDepthWrite);

    // Resets the depth buffer in the current viewport to nearly the far
    // value, so that what is drawn next lies over what is there; the colour
    // buffer is left alone and the depth function kept.
    void ResetViewportDepth();

    // --- plain OpenGL wrappers (not cached) ----------------------------

    void ClearBuffers(const VTubyte* rgb);
    void SetClipPlane(int n, const VTPlane* plane);
    // Current OpenGL colour from three bytes (red, green, blue).
    virtual void SetColor3ub(const VTubyte* rgb);
    void SetColor3f(const float* rgb) { glColor3fv(rgb); }
    void SetColor4f(const float* rgba) { glColor4fv(rgba); }
    void SetNormal(const VTVector& normal) { glNormal3fv(&normal.x); }
    void Vertex(const VTVector& point) { glVertex3fv(&point.x); }
    void DrawPoint(const VTVector& p);
    void DrawLine(const VTVector& p, const VTVector& q);

    // --- registries of context resources -------------------------------

    bool AddFrameSetDisplayLists(int frameSetId);
    bool SelectFrameSetDisplayLists(int frameSetId);
    VTFrameSetDisplayLists* GetCurrentFrameSetDisplayLists() const;
    int GetNumFrameSetDisplayLists() const { return m_frameSetDisplayLists.GetNumItems(); }
    void DeleteAllFrameSetDisplayLists(bool deleteGLObjects);

    // Takes ownership; false for null or when the registry cannot grow.
    bool AddContextObject(VTContextObject* object);
    // The first object with the key and, unless type is negative, the type.
    int FindContextObjectIndex(int key, int type) const;
    VTContextObject* GetContextObject(int key, int type) const;
    int GetNumContextObjects() const { return m_contextObjects.GetNumItems(); }

    // Takes ownership; false for null or when the registry cannot grow.
    bool AddFrameSetContextObject(VTFrameSetCtxObj* object);
    VTFrameSetCtxObj* FindFrameSetContextObject(int frameSetId) const;
    int GetNumFrameSetContextObjects() const { return m_frameSetContextObjects.GetNumItems(); }
    void ReleaseAllFrameSetContextObjects(VTRenderContext* rc);

    // --- cache validity ------------------------------------------------

    void InvalidateStateCache(bool unknown);
    bool IsStateUnknown() const { return m_stateUnknown || m_viewportUnknown || m_projectionUnknown; }
    void SetViewportInvalid(bool unknown);
    bool IsViewportInvalid() const { return m_viewportUnknown; }
    void SetProjectionInvalid(bool unknown);
    bool IsProjectionInvalid() const { return m_projectionUnknown; }
    bool IsPerspective() const { return m_projectionKind == PROJECTION_PERSPECTIVE; }

    // --- viewport and projection ---------------------------------------

    // mode 0: only on change; 255: only read OpenGL's viewport back; other
    // modes: always. False, with the viewport marked unknown, when the render
    // context is not current.
    bool SetViewport(int x, int y, int width, int height, VTubyte mode = 0);
    void PushViewport(int x, int y, int width, int height);
    bool PopViewport();
    bool ReapplyViewportAndProjection();
    // mode 0: only on change; 255: adopt the projection OpenGL already has;
    // other modes: always. Every projection sent resets the model-view.
    bool SetProjection(float nearDistance, float farDistance, VTubyte kind, const VTFloatRect& window,
                       VTubyte mode = 0);

    // --- cached state --------------------------------------------------

    void SetSmoothShading(bool on) {
        if (Change(CS_SMOOTH_SHADING, on)) glShadeModel(on ? GL_SMOOTH : GL_FLAT);
    }
    void SetLighting(bool on) {
        if (Change(CS_LIGHTING, on)) Enable(GL_LIGHTING, on);
    }
    void SetNormalize(bool on) {
        if (Change(CS_NORMALIZE, on)) Enable(GL_NORMALIZE, on);
    }
    void SetTwoSidedLighting(bool on) {
        if (Change(CS_TWO_SIDED_LIGHTING, on)) glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, on ? 1 : 0);
    }
    void SetColorMaterial(bool on) {
        if (Change(CS_COLOR_MATERIAL, on)) Enable(GL_COLOR_MATERIAL, on);
    }
    void SetDither(bool on) {
        if (Change(CS_DITHER, on)) Enable(GL_DITHER, on);
    }
    void SetDepthTest(bool on) {
        if (Change(CS_DEPTH_TEST, on)) Enable(GL_DEPTH_TEST, on);
    }
    void SetDepthMask(bool on) {
        if (Change(CS_DEPTH_MASK, on)) glDepthMask(on ? GL_TRUE : GL_FALSE);
    }
    void SetColorMask(bool on) {
        if (Change(CS_COLOR_MASK, on)) {
            const GLboolean v = on ? GL_TRUE : GL_FALSE;
            glColorMask(v, v, v, v);
        }
    }
    void SetLineSmooth(bool on) {
        if (Change(CS_LINE_SMOOTH, on)) SendBlending(GL_LINE_SMOOTH, on, CS_BLENDING);
    }
    void SetBlending(bool on) {
        if (Change(CS_BLENDING, on)) SendBlending(0, on, CS_LINE_SMOOTH);
    }
    void SetFog(bool on) {
        if (Change(CS_FOG, on)) Enable(GL_FOG, on);
    }
    // The offset is one step of a 24-bit depth buffer: in a deeper buffer
    // (32 bits on software renderers) one unit is far below the precision
    // of the depths rasterised into it, so lines over the surface would
    // still fight with it.
    void SetPolygonOffset(bool on) {
        if (Change(CS_POLYGON_OFFSET, on)) {
            Enable(GL_POLYGON_OFFSET_FILL, on);
            if (on) glPolygonOffset(1.0f, PolygonOffsetUnits());
        }
    }
    // The units of one 24-bit depth step in the current framebuffer.
    static float PolygonOffsetUnits() {
        GLint bits = 0;
        glGetIntegerv(GL_DEPTH_BITS, &bits);
        if (bits > 32) bits = 32;
        return bits > 24 ? float(1u << (bits - 24)) : 1.0f;
    }
    void SetTexture2D(bool on) {
        if (Change(CS_TEXTURE_2D, on)) Enable(GL_TEXTURE_2D, on);
    }
    void SetSphereMapping(bool on) {
        if (Change(CS_SPHERE_MAPPING, on)) SendSphereMapping(on);
    }
    void SetTextureModulate(bool on) {
        if (Change(CS_TEXTURE_MODULATE, on))
            glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, on ? GLfloat(GL_MODULATE) : GLfloat(GL_DECAL));
    }
    // Sent only when the render context has OpenGL 1.2; otherwise the cache
    // keeps false.
    void SetSeparateSpecular(bool on);
    void SetFrontFaceClockwise(bool on) {
        if (Change(CS_FRONT_FACE_CLOCKWISE, on)) glFrontFace(on ? GL_CW : GL_CCW);
    }
    void SetPointSize(int pixels) {
        if (m_pointSize == pixels) return;
        m_pointSize = pixels;
        glPointSize(GLfloat(pixels));
    }
    void SetLineWidth(int pixels) {
        if (m_lineWidth == pixels) return;
        m_lineWidth = pixels;
        glLineWidth(GLfloat(pixels));
    }
    void SetColorMaterialMode(GLenum mode) {
        if (m_colorMaterialMode == GLint(mode)) return;
        m_colorMaterialMode = GLint(mode);
        glColorMaterial(GL_FRONT_AND_BACK, mode);
    }
    void SetDepthFunc(GLenum func) {
        if (m_depthFunc == GLint(func)) return;
        m_depthFunc = GLint(func);
        glDepthFunc(func);
    }
    // 0 off, 1 to 8 the patterns of the line-stipple table; any other index
    // counts as off.
    void SetLineStipple(int index) {
        if (index < 0 || index >= NUM_LINE_STIPPLES) index = 0;
        if (m_lineStipple == index) return;
        m_lineStipple = index;
        SendLineStipple(index);
    }
    // 0 to 16 the screen-door masks of n/16 coverage, 99 off; any other index
    // counts as off.
    void SetPolygonStipple(int index) {
        if (index < 0 || (index >= NUM_POLYGON_STIPPLES && index != POLYGON_STIPPLE_OFF)) index = POLYGON_STIPPLE_OFF;
        if (m_polygonStipple == index) return;
        m_polygonStipple = index;
        SendPolygonStipple(index);
    }

    // Cached value of a boolean state: 0, 1 or 255 (unknown).
    VTubyte GetCachedLighting() const { return m_states[CS_LIGHTING]; }
    VTubyte GetCachedSmoothShading() const { return m_states[CS_SMOOTH_SHADING]; }
    VTubyte GetCachedBlending() const { return m_states[CS_BLENDING]; }
    VTubyte GetCachedLineSmooth() const { return m_states[CS_LINE_SMOOTH]; }
    VTubyte GetCachedSphereMapping() const { return m_states[CS_SPHERE_MAPPING]; }
    VTubyte GetCachedSeparateSpecular() const { return m_states[CS_SEPARATE_SPECULAR]; }
    VTubyte GetCachedNormalize() const { return m_states[CS_NORMALIZE]; }
    VTubyte GetCachedTexture2D() const { return m_states[CS_TEXTURE_2D]; }
    VTubyte GetCachedColorMaterial() const { return m_states[CS_COLOR_MATERIAL]; }
    VTubyte GetCachedDepthMask() const { return m_states[CS_DEPTH_MASK]; }
    VTubyte GetCachedTwoSidedLighting() const { return m_states[CS_TWO_SIDED_LIGHTING]; }
    VTubyte GetCachedDepthTest() const { return m_states[CS_DEPTH_TEST]; }
    GLint GetCachedDepthFunc() const { return m_depthFunc; }
    int GetCachedLineStipple() const { return m_lineStipple; }
    int GetCachedPolygonStipple() const { return m_polygonStipple; }

    // Forces the default drawing state through the cache.
    void SetDefaultState();

    // --- textures ------------------------------------------------------

    void InvalidateTextureCache() {
        m_textureBound = false;
        m_lastTextureName = 0;
        m_lastTextureIsList = true;
    }
    // Binds the colour-legend texture index of the current frame set (when
    // enable) and sets 2D texturing to enable, sphere mapping off. Nothing
    // happens when enable is asked without a current set or past its entries.
    void BindFrameSetTexture(bool enable, int index);
    // Applies the texture of a part: the part-texture entry textureIndex of
    // the current frame set, with the part attributes' sphere-mapping, decal,
    // nearest-filter flags and wrap mode. False, changing nothing, when the
    // settings are disabled, there is no texture (negative index), no current
    // set or no such entry; otherwise true when the caller must supply
    // texture coordinates (no sphere mapping).
    bool ApplyPartTexture(bool enabled, bool sphereMapping, bool decal, bool nearestFilter, int wrapMode,
                          int textureIndex);

    // --- texture-coordinate generation ---------------------------------

    void SetTexCoordMode(int mode) { m_texCoordMode = mode; }
    int GetTexCoordMode() const { return m_texCoordMode; }
    void SetTexCoordScale(const VTVector& scale) { m_texCoordScale = scale; }
    void SetTexCoordFactors(const float factors[2]) {
        m_texCoordFactors[0] = factors[0];
        m_texCoordFactors[1] = factors[1];
    }
    void SetTexCoordBox(const VTBoundingBox& box) { m_texCoordBox = box; }
    // One glTexCoord2f for point pointIndex; mode 4 chooses the plane by the
    // element normal (when given and defined) or the node normal.
    void EmitTexCoord(const VTVector* points, int pointIndex, const VTNormals* nodeNormals, int nodeIndex,
                      const VTNormals* elementNormals, int elementIndex);
    // The coordinate EmitTexCoord sends; false when it sends none.
    bool ComputeTexCoord(const VTVector* points, int pointIndex, const VTNormals* nodeNormals, int nodeIndex,
                         const VTNormals* elementNormals, int elementIndex, float* s, float* t) const;

protected:
    enum CachedState {
        CS_SMOOTH_SHADING,
        CS_LIGHTING,
        CS_NORMALIZE,
        CS_TWO_SIDED_LIGHTING,
        CS_COLOR_MATERIAL,
        CS_DITHER,
        CS_DEPTH_TEST,
        CS_DEPTH_MASK,
        CS_COLOR_MASK,
        CS_LINE_SMOOTH,
        CS_BLENDING,
        CS_FOG,
        CS_POLYGON_OFFSET,
        CS_TEXTURE_2D,
        CS_SPHERE_MAPPING,
        CS_TEXTURE_MODULATE,
        CS_SEPARATE_SPECULAR,
        CS_FRONT_FACE_CLOCKWISE,
        NUM_CACHED_STATES
    };

public:
    // The cached drawing state (switches, sizes, functions, stipples and the
    // bound texture), taken and put back whole: a display list compiled from
    // one cached state replays correctly from that state and leaves the
    // state it left at its compile.
    struct CachedDrawState {
        VTubyte states[NUM_CACHED_STATES];
        int pointSize;
        int lineWidth;
        GLint colorMaterialMode;
        GLint depthFunc;
        int lineStipple;
        int polygonStipple;
        bool textureBound;
        int lastTextureName;
        bool lastTextureIsList;
        bool operator==(const CachedDrawState& o) const;
        bool operator!=(const CachedDrawState& o) const { return !(*this == o); }
    };
    CachedDrawState GetCachedDrawState() const;
    void SetCachedDrawState(const CachedDrawState& state);

protected:
    // Stores the state; true when it differs from the cached value.
    bool Change(int state, bool on) {
        const VTubyte v = on ? 1 : 0;
        if (m_states[state] == v) return false;
        m_states[state] = v;
        return true;
    }
    static void Enable(GLenum cap, bool on) {
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
    }
    void SendBlending(GLenum ownCap, bool on, int partner);
    void SendSphereMapping(bool on);
    static void SendLineStipple(int index);
    static void SendPolygonStipple(int index);
    bool IsRenderContextCurrent() const;
    void ReadBackViewport();
    void SaveProjectionFor2D();
    void BindTextureEntry(const VTDisplayListArray& array, int index);

    int m_viewport[4];
    double m_projectionMatrix[16];  // column order as OpenGL returns it
    VTubyte m_projectionKind;
    float m_near;
    float m_far;
    VTFloatRect m_frustumWindow;
    VTMatrix4 m_modelViewMatrix;
    double m_modelViewMatrixD[16];  // the model-view in double precision
    VTMatrix4 m_inverseModelView;
    VTVector m_eyePosition;
    float m_projectionScale;
    VTMatrix4 m_scaleMatrix;
    bool m_scaleMatrixSet;
    int m_pushedViewport[4];
    VTubyte m_savedProjectionKind;
    float m_savedNear;
    float m_savedFar;
    VTFloatRect m_savedWindow;
    float m_savedProjectionScale;
    int m_2DCounter;
    int m_viewportPushCounter;
    VTMatrix4 m_partMatrix;
    bool m_partMatrixSet;
    VTubyte m_states[NUM_CACHED_STATES];
    int m_pointSize;
    int m_lineWidth;
    GLint m_colorMaterialMode;
    GLint m_depthFunc;
    int m_lineStipple;
    int m_polygonStipple;
    float m_modelRadius;
    VTString m_numberFormat;
    bool m_highlightInFrame;
    int m_texCoordMode;
    VTVector m_texCoordScale;
    float m_texCoordFactors[2];
    VTBoundingBox m_texCoordBox;
    VTRenderContext* m_pRenderContext;  // not owned unless it deletes itself with us
    VTLabelDrawer* m_pLabelDrawer;      // owned; null when it could not be made
    VTBitmapFont m_fonts[NUM_FONTS];
    int m_currentFont;
    VTOArray<VTFrameSetDisplayLists*> m_frameSetDisplayLists;  // owned items
    int m_currentFrameSetDisplayLists;
    bool m_textureBound;
    int m_lastTextureName;
    bool m_lastTextureIsList;
    VTShaderProgramINPArray* m_pShaderPrograms;  // owned
    VTFrameSetCtxObjIPArray m_frameSetContextObjects;
    VTContextObjectINPArray m_contextObjects;
    VTFlipbookAnimation* m_pFlipbook;  // owned
    VTSideBySideStereo* m_pStereo;     // owned
    bool m_stateUnknown;
    bool m_viewportUnknown;
    bool m_projectionUnknown;
};
