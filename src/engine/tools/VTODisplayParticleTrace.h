// The trace of one particle-trace item in a frame: its points with times and
// the mapped scalar and vector values, a copy of the settings it was traced
// with, and, for tubes and ribbons, a quad mesh built around the path. The
// drawing of a trace (line strips, points, tubes, ribbons, sphere billboards
// and comets through two GLSL programs, vectors, emitter points and tails)
// lives in VTODisplayParticleTraceDraw.cpp.
#pragma once

#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOParticleTraceSettings.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTColorLegend;
class VTDrawContext;
class VTProgress;
class VTVectorSettings;

// What the frame set tells a trace for one draw call.
struct VTParticleTraceDrawInfo {
    float time;                  // the current animation time
    bool isCurrentFrame;         // the trace belongs to the frame being shown
    int numSteps;                // animation steps (particle steps of all frames)
    int step;                    // the current animation step
    float timeRange[2];          // union of the time ranges of the frame's traces
    bool particleAnimation;      // the animation steps through particle positions
    int passCount;               // how often the animation reached its last step
    const VTColorLegend* legend;            // legend of the mapped scalar, or none
    const VTVectorSettings* vectorSettings;  // settings of the mapped vector, or none

    VTParticleTraceDrawInfo() { Reset(); }
    void Reset() {
        time = 0.0f;
        isCurrentFrame = true;
        numSteps = 0;
        step = -1;
        timeRange[0] = timeRange[1] = 0.0f;
        particleAnimation = false;
        passCount = 0;
        legend = nullptr;
        vectorSettings = nullptr;
    }
};

// The emission times of animated emitter points, spheres and comets: every
// k in 0 .. numSteps - 1 with (k - phase) divisible by factor, and always
// the last one, at start + k * dt, up to the end time.
struct VTParticleTraceEmission {
    int numSteps = 100;
    float start = 0.0f;
    float dt = 0.0f;
    int factor = 1;
    int phase = 0;
    float endTime = 0.0f;

    // Steps and spacing over the range: numSteps and length / (numSteps - 1),
    // or the default of 100 steps when numSteps is below 2 (one step has no
    // spacing of its own).
    void SetSteps(int steps, float rangeStart, float rangeLength);
    // Whether emission k is made.
    bool IsEmitted(int k) const;
    // The emission times in order, stopping at the first beyond the end
    // time.
    bool GetTimes(VTFloatArray* out) const;
};

// The quad mesh of a tube or ribbon around a trace path.
class VTDisplayParticleTraceGeometry {
public:
    VTDisplayParticleTraceGeometry();

    // Builds the rings of the path (see the .cpp); false with the
    // allocation error recorded when the arrays cannot be made.
    bool Create(const VTParticleTraceAttributes& attributes, float radius, const VTVectorArray& positions,
                const VTVectorArray* orientations, const VTColorLegend* legend, const VTUshortArray* colorIndices,
                const VTVector* startNormal);
    // Empties every array and deletes the texture coordinates.
    void Clear();
    // The quads from point first up to point last, lit with the colour or
    // the legend texture, and the end caps.
    void Draw(VTDrawContext* dc, int first, int last, const VTColorUbyte& color, bool useFringes,
              const VTColorLegend* legend) const;
    void DrawEndCaps(int first, int last) const;

    // A tube ring of count vertices around centre (see the .cpp); the
    // running normal is updated in place.
    static void MakeTubeRing(const VTVector& centre, VTVector& normal, const VTVector& previousDirection,
                             const VTVector& direction, int count, float radius, VTVector* vertices,
                             VTVector* normals);
    // The eight vertices of a ribbon section of width and thickness.
    static void MakeRibbonSection(const VTVector& centre, const VTVector& normal, const VTVector& previousDirection,
                                  const VTVector& direction, float width, float thickness, VTVector* vertices,
                                  VTVector* normals);

    int GetRingSize() const { return m_iRingSize; }
    int GetQuadsPerSegment() const { return m_iQuadsPerSegment; }
    int GetStyle() const { return m_iStyle; }
    float GetRadius() const { return m_fRadius; }
    const VTVectorArray& GetVertices() const { return m_vertices; }
    const VTVectorArray& GetNormals() const { return m_normals; }
    const VTIntArray& GetLastIndex() const { return m_lastIndex; }
    const VTIntArray& GetRingStart() const { return m_ringStart; }
    const VTFloatArray* GetTexCoords() const { return m_pTexCoords; }
    const VTIntArray& GetIndices() const { return m_indices; }

private:
    bool Fail(int line);

    int m_iRingSize;
    int m_iQuadsPerSegment;
    VTVectorArray m_vertices;
    VTVectorArray m_normals;
    VTIntArray m_lastIndex;
    VTIntArray m_ringStart;
    VTFloatArray* m_pTexCoords;  // owned, or none
    VTIntArray m_indices;
    int m_iStyle;
    float m_fRadius;
};

class VTDisplayParticleTrace : public VTObject {
public:
    // Program IDs of the sphere and comet programs (base + variant).
    enum { SPHERE_PROGRAM_ID = 10010, COMET_PROGRAM_ID = 10030 };

    VTDisplayParticleTrace();
    ~VTDisplayParticleTrace() override;
    VTDisplayParticleTrace(const VTDisplayParticleTrace&) = delete;
    VTDisplayParticleTrace& operator=(const VTDisplayParticleTrace&) = delete;

    // Shrinks every array to its content.
    virtual void Compact();
    // Frees every array and deletes the optional arrays and the geometry.
    virtual void DeleteArrays();
    // Empties every array and resets the time range.
    virtual void FreeArrays();

    // The identity of the settings record the trace was traced from.
    int GetSettingsID() const { return m_iSettingsID; }
    int GetSettingsChangeCount() const { return m_iSettingsChangeCount; }
    void SetSettingsIdentity(int id, int changeCount) {
        m_iSettingsID = id;
        m_iSettingsChangeCount = changeCount;
    }
    // The copy takes the settings (and their identity); deep gives it its
    // own integration method.
    bool CopySettings(const VTParticleTraceSettings& settings, bool deep);
    const VTParticleTraceSettings& GetSettings() const { return m_settings; }
    // CopySettings, and the points dropped unless kept.
    void Reset(const VTParticleTraceSettings& settings, bool keepPoints);

    // Deletes the arrays, then creates the requested optional arrays. The
    // capacity (a setting read from files) is reserved in steps as points
    // arrive: at most a first block now. False for a negative capacity and
    // when memory runs out (allocation error recorded).
    bool Configure(bool withTimes, bool withScalars, bool withVectors, bool withOrientations, int capacity);
    // Appends a position with undefined optional values; the index or -1.
    int AddPoint(const VTVector& position);
    // Setters of point i (false outside the points or without the array).
    bool SetTime(int index, float time);
    bool SetScalar(int index, float value);
    bool SetVector(int index, const VTVector& vector);
    bool SetOrientation(int index, const VTVector& orientation);
    // The range of the point times again; false when it stays empty.
    bool UpdateTimeRange();

    int GetNumPoints() const { return m_positions.GetNumItems(); }
    const VTVector& GetPoint(int i) const { return m_positions[i]; }
    const VTVectorArray& GetPositions() const { return m_positions; }
    const VTFloatArray* GetTimes() const { return m_pTimes; }
    const VTFloatArray* GetScalars() const { return m_pScalars; }
    const VTVectorArray* GetVectors() const { return m_pVectors; }
    const VTVectorArray* GetOrientations() const { return m_pOrientations; }
    const VTUshortArray* GetColorIndices() const { return m_pColorIndices; }
    const VTDisplayParticleTraceGeometry* GetGeometry() const { return m_pGeometry; }
    // The range of the times; false when there is none.
    bool GetTimeRange(VTFloatRange* range) const;
    const VTIndexedFloatRange& GetTimeRange() const { return m_timeRange; }
    // The ranges of the scalars and vector lengths when result is the mapped
    // one; included into range.
    bool GetScalarRange(const VTResultID& result, VTIndexedFloatRange* range) const;
    bool GetVectorLengthRange(const VTResultID& result, VTIndexedFloatRange* range) const;

    float GetVectorScale() const { return m_fVectorScale; }
    void SetVectorScale(float scale) { m_fVectorScale = scale; }
    // The legend of the mapped scalar (not owned; null for none).
    void SetColorLegend(const VTColorLegend* legend) { m_pLegend = legend; }
    const VTColorLegend* GetColorLegend() const { return m_pLegend; }
    // Colour indices of the scalars by the legend; without scalars they are
    // deleted.
    bool UpdateColorIndices(const VTColorLegend* legend);

    // Replaces the path: none deletes an optional array. Times, scalars and
    // vectors must match the positions in count, else false with them
    // unchanged.
    bool Set(const VTVectorArray& positions, const VTFloatArray* times, const VTFloatArray* scalars,
             const VTVectorArray* vectors);

    // The tube radius for the attributes and the model extent.
    static float GetTubeRadius(const VTParticleTraceAttributes& attributes, float modelExtent);
    bool NeedsTessellation(const VTParticleTraceAttributes* attributes, float modelExtent) const;
    bool ComputeTessellatedGeometry(const VTParticleTraceAttributes* attributes, float modelExtent,
                                    const VTColorLegend* legend, const VTVector* startNormal);

    // The point whose time is the given one (fuzzily), else the last point
    // before it; -1 before the first or after the last time.
    int GetCurrentIndex(float time) const;

    // --- drawing -------------------------------------------------------

    void DrawTrace(VTDrawContext* dc, const VTParticleTraceAttributes& attributes,
                   const VTParticleTraceDrawInfo& info);
    // Ends every particle-trace program in use.
    static void EndShaderPrograms(VTDrawContext* dc);
    // Takes the sphere or comet program into use; false (id -1) otherwise.
    bool SetUpShaderProgram(VTDrawContext* dc, const VTParticleTraceAttributes& attributes,
                            const VTColorLegend* legend, int* programID) const;
    // The vector drawn at a point, or false when it is not drawn: undefined,
    // shorter than sqrt(5e-5) of the model radius, filtered, or clamped.
    static bool ComputeTraceVector(const VTVector& vector, float scale, float modelRadius,
                                   const VTVectorSettings* settings, VTVector* out);

private:
    void DrawMain(VTDrawContext* dc, const VTParticleTraceAttributes& a, const VTParticleTraceDrawInfo& info, int c);
    void DrawLineStrip(VTDrawContext* dc, int first, int last, bool fringes, const VTColorLegend* legend) const;
    void DrawPoints(VTDrawContext* dc, int first, int last, bool fringes, const VTColorLegend* legend) const;
    void DrawVectors(VTDrawContext* dc, int first, int last, const VTParticleTraceAttributes& a,
                     const VTVectorSettings* settings, const VTColorLegend* legend) const;
    void DrawEmitterPoints(VTDrawContext* dc, const VTParticleTraceAttributes& a, const VTParticleTraceDrawInfo& info);
    void DrawTail(VTDrawContext* dc, const VTParticleTraceAttributes& a, const VTParticleTraceDrawInfo& info, int c);
    void DrawSpheres(VTDrawContext* dc, const VTParticleTraceAttributes& a, const VTParticleTraceDrawInfo& info,
                     int c);
    void DrawComets(VTDrawContext* dc, const VTParticleTraceAttributes& a, const VTParticleTraceDrawInfo& info,
                    int c);
    // Takes the sphere or comet program into use (else draws the trace
    // without 3D primitives and returns false), gives the emission of the
    // billboards and the last point drawn, and sets the colour or the
    // fringe texture. False also when there is nothing to draw.
    bool BeginBillboards(VTDrawContext* dc, const VTParticleTraceAttributes& a, const VTParticleTraceDrawInfo& info,
                         int c, bool fringes, int* programID, VTParticleTraceEmission* emission, int* last);
    // The position at time t, searched onward from segment *segment; the
    // segment's first point in *segment. False beyond the path.
    bool Interpolate(float t, int* segment, VTVector* out) const;
    // The fringe colour or texture coordinate of point i.
    void SendFringe(int i, const VTColorLegend* legend, bool texture) const;

    int m_iSettingsID;
    int m_iSettingsChangeCount;
    VTParticleTraceSettings m_settings;
    VTVectorArray m_positions;
    VTFloatArray* m_pTimes;
    VTFloatArray* m_pScalars;
    VTVectorArray* m_pVectors;
    VTVectorArray* m_pOrientations;
    VTUshortArray* m_pColorIndices;
    VTIndexedFloatRange m_timeRange;
    VTDisplayParticleTraceGeometry* m_pGeometry;
    float m_fVectorScale;
    const VTColorLegend* m_pLegend;
};
