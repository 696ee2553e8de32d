// Display attributes of one part: visibility, draw style, mesh and outline,
// line widths and stipples, shrinking and expansion, culling, the front and
// back material, texture mapping, fringes, contour lines and vectors.
//
// The frame set keeps one record per part index, shared by all its frames;
// the tool managers keep one per tool item; the database metadata keeps the
// attributes that a file gives for a part. Every setter compares first, and a
// change is reported to the record's frame set (when it has one), which
// decides what must be recomputed.
#pragma once

#include "VTOArray.h"
#include "VTOBoundingBox.h"
#include "VTOObject.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTFrameSet;
class VTMaterial;
class VTPropertyGroupAPI;
class VTPropertyValue;
class VTRGBImage;

// The default part palette (16 entries, 8 to 15 repeating 0 to 7): the
// entry of index modulo 16; a negative index takes entry 0.
void VTGetDefaultPartColor(VTColorUbyte* color, int index);
// Fills the front side of the material with the default part material of the
// index: ambient and diffuse the palette entry, specular (0.4, 0.4, 0.4), no
// emission, alpha 127 of 255 and shininess 10. The back side is left alone.
void VTGetDefaultPartMaterial(int index, VTMaterial* material);

// OpenGL wrap modes stored by the texture attributes.
enum { VT_TEXTURE_WRAP_CLAMP = 10496, VT_TEXTURE_WRAP_REPEAT = 10497 };

class VTFrameSetPartAttributes : public VTObject {
public:
    // Draw styles (16002) and label types (16009, 16010).
    enum { SURFACE = 0, LINES = 1, POINTS = 2, OUTLINE = 3, HIDDEN_LINES = 4, HIDDEN = 5, NONE = 6 };
    // Fringes types (16039).
    enum { FRINGES_RESULT = 0, FRINGES_NODE_AVERAGE = 1, FRINGES_ITEM_COLORS = 2, FRINGES_AUTO = 3, FRINGES_NONE = 4 };

    // General display settings.
    struct General {
        bool visible;
        int drawStyle;
        bool displacements;
        bool transformations;
        bool smooth;
        bool mesh;
        bool drawNormals;
        bool showReferencedNodesOnly;
        int nodeLabelType;
        int elementLabelType;
        bool outlineMesh;
        bool outlineMeshPartColor;
        bool transparent;
        bool lighting;
        int pointSize;
        int lineWidth;
        int polygonLineWidth;
        int polygonPointSize;
        int polygonStipple;
        int lineStipple;
        int meshLineWidth;
        bool shrunkenElements;
        float shrinkFactor;
        bool shrunkenIncludeAll;
        bool expandElements;
        bool highlight;
        bool backfaceCulling;
        bool visualPriority;
        float minVisibleDistance;
        float maxVisibleDistance;
        bool pixelSizeCulling;
        float beamOffsetScale;
    };
    // Front and back material; colours in 0..1.
    struct Material {
        VTColor ambientFront;
        VTColor ambientBack;
        VTColor diffuseFront;
        VTColor diffuseBack;
        VTColor specularFront;
        VTColor specularBack;
        VTColor emissiveFront;
        VTColor emissiveBack;
        VTubyte shininessFront;
        VTubyte shininessBack;
        VTubyte alphaFront;
        VTubyte alphaBack;
        bool differentFrontAndBack;
        // Rises with every material change and every CopyFrom.
        int revision;
    };
    struct Texture {
        bool enabled;
        bool environmentMapping;
        bool decal;
        bool filterNearest;
        int wrapMode;
        float tileFactor;
        // The texture image, one counted reference held (may be null).
        VTRGBImage* image;
        int plane;
        bool keepAspect;
        VTVector modelScale;
        bool autoModelScale;
        VTBoundingBox coordBox;
        bool autoCoordBox;
        float imageScaleI;
        float imageScaleJ;
        bool autoImageScale;
    };
    struct Fringes {
        bool drawFringeColors;
        int fringesType;
        bool numericValues;
        bool numericFringeColors;
        bool mergeEqualElementNodeValues;
        bool contourLines;
        int contourMappingType;
        bool contourColorByScalar;
        int contourLineWidth;
        VTColorUbyte contourSingleColor;
        VTColorUbyte allUndefinedColor;
        // Level letters along the contour lines (no property of its own).
        bool contourLabels;
    };
    struct Vectors {
        bool drawVectors;
        bool drawArrowHeads;
        bool nodeAverage;
    };

    VTFrameSetPartAttributes();
    ~VTFrameSetPartAttributes() override;
    VTFrameSetPartAttributes(const VTFrameSetPartAttributes&) = delete;
    VTFrameSetPartAttributes& operator=(const VTFrameSetPartAttributes&) = delete;

    // Copies the identity and every sub-record of other (not the frame set
    // and not the numeric-value filter); the material revision rises, the
    // texture image is shared and the transformation matrix is duplicated.
    // Nothing is notified.
    virtual void CopyFrom(const VTFrameSetPartAttributes& other);
    // The defaults for a part index (palette entry index modulo 16); each
    // value that changes is notified. Back material and 16052 stay.
    virtual void SetDefaults(int index);

    // The record's frame set, the target of the change notification.
    void SetFrameSet(VTFrameSet* frameSet) { m_pFrameSet = frameSet; }
    VTFrameSet* GetFrameSet() const { return m_pFrameSet; }

    void GetPartID(int* partID, int* modelID) const {
        if (partID) *partID = m_iPartID;
        if (modelID) *modelID = m_iModelID;
    }
    int GetPartID() const { return m_iPartID; }
    int GetModelID() const { return m_iModelID; }
    void SetPartID(int partID, int modelID) {
        m_iPartID = partID;
        m_iModelID = modelID;
    }

    // The part's own transformation: copied into matrix (true), or the
    // identity (false) when the record has none. Null removes it.
    bool GetPartMatrix(VTMatrix4* matrix) const;
    bool SetPartMatrix(const VTMatrix4* matrix);

    // Applies one property value by its ID through the setters below;
    // notHandled (set false first) reports an ID the record cannot use.
    bool ApplyProperty(const VTPropertyValue& value, bool* notHandled);
    // Fills the value and its ID; false for IDs without a readable value.
    bool GetProperty(int propertyID, VTPropertyValue* value) const;
    bool ApplyPropertyGroup(const VTPropertyGroupAPI& group);
    bool GetPropertyGroup(VTPropertyGroupAPI& group, int frameSetID, int partType) const;

    // General setters: false when the value was already set.
    bool SetVisible(bool on) { return Change(m_general.visible, on, 16001); }
    bool SetDrawStyle(int style) { return Change(m_general.drawStyle, style, 16002); }
    bool SetDisplacements(bool on) { return Change(m_general.displacements, on, 16003); }
    bool SetTransformations(bool on) { return Change(m_general.transformations, on, 16004); }
    bool SetSmooth(bool on) { return Change(m_general.smooth, on, 16005); }
    bool SetMesh(bool on) { return Change(m_general.mesh, on, 16006); }
    bool SetDrawNormals(bool on) { return Change(m_general.drawNormals, on, 16007); }
    bool SetShowReferencedNodesOnly(bool on) { return Change(m_general.showReferencedNodesOnly, on, 16008); }
    bool SetNodeLabelType(int type) { return Change(m_general.nodeLabelType, type, 16009); }
    bool SetElementLabelType(int type) { return Change(m_general.elementLabelType, type, 16010); }
    bool SetOutlineMesh(bool on) { return Change(m_general.outlineMesh, on, 16011); }
    bool SetOutlineMeshPartColor(bool on) { return Change(m_general.outlineMeshPartColor, on, 16012); }
    bool SetTransparent(bool on) { return Change(m_general.transparent, on, 16013); }
    bool SetLighting(bool on) { return Change(m_general.lighting, on, 16014); }
    bool SetPointSize(int size) { return Change(m_general.pointSize, size, 16015); }
    bool SetLineWidth(int width) { return Change(m_general.lineWidth, width, 16016); }
    bool SetPolygonLineWidth(int width) { return Change(m_general.polygonLineWidth, width, 16017); }
    bool SetPolygonPointSize(int size) { return Change(m_general.polygonPointSize, size, 16018); }
    bool SetPolygonStipple(int stipple) { return Change(m_general.polygonStipple, stipple, 16057); }
    bool SetLineStipple(int stipple) { return Change(m_general.lineStipple, stipple, 16058); }
    bool SetMeshLineWidth(int width) { return Change(m_general.meshLineWidth, width, 16019); }
    bool SetShrunkenElements(bool on) { return Change(m_general.shrunkenElements, on, 16020); }
    bool SetShrinkFactor(float factor) { return Change(m_general.shrinkFactor, factor, 16021); }
    bool SetShrunkenIncludeAll(bool on) { return Change(m_general.shrunkenIncludeAll, on, 16022); }
    bool SetExpandElements(bool on) { return Change(m_general.expandElements, on, 16023); }
    bool SetHighlight(bool on) { return Change(m_general.highlight, on, 16024); }
    bool SetBackfaceCulling(bool on) { return Change(m_general.backfaceCulling, on, 16050); }
    bool SetVisualPriority(bool on) { return Change(m_general.visualPriority, on, 16051); }
    bool SetMinVisibleDistance(float distance) { return ChangeFuzzy(m_general.minVisibleDistance, distance, 16053); }
    bool SetMaxVisibleDistance(float distance) { return ChangeFuzzy(m_general.maxVisibleDistance, distance, 16054); }
    bool SetPixelSizeCulling(bool on) { return Change(m_general.pixelSizeCulling, on, 16055); }

    // Material setters: these return true also when nothing changed (then
    // without notifying); each change raises the material revision.
    bool SetAmbient(const VTColor& color, bool front);
    bool SetDiffuse(const VTColor& color, bool front);
    bool SetSpecular(const VTColor& color, bool front);
    bool SetEmissive(const VTColor& color, bool front);
    bool SetShininess(VTubyte shininess, bool front);
    bool SetAlpha(VTubyte alpha, bool front);
    bool SetFrontColor(const VTColor& color);
    bool SetBackColor(const VTColor& color);
    bool SetColor(const VTColor& color);
    bool SetDifferentFrontAndBack(bool on) { return Change(m_material.differentFrontAndBack, on, 16037, true); }

    bool SetDrawFringeColors(bool on) { return Change(m_fringes.drawFringeColors, on, 16038); }
    bool SetFringesType(int type) { return Change(m_fringes.fringesType, type, 16039); }
    bool SetDrawNumericValues(bool on) { return Change(m_fringes.numericValues, on, 16040); }
    bool SetNumericFringeColors(bool on) { return Change(m_fringes.numericFringeColors, on, 16041); }
    bool SetContourLines(bool on) { return Change(m_fringes.contourLines, on, 16042); }
    bool SetContourMappingType(int type) { return Change(m_fringes.contourMappingType, type, 16043); }
    bool SetContourColorByScalar(bool on) { return Change(m_fringes.contourColorByScalar, on, 16044); }
    bool SetContourLineWidth(int width) { return Change(m_fringes.contourLineWidth, width, 16045); }
    bool SetContourSingleColor(const VTColorUbyte& color) { return Change(m_fringes.contourSingleColor, color, 16046); }
    void SetContourLabels(bool on) { m_fringes.contourLabels = on; }
    bool SetAllUndefinedColor(const VTColorUbyte& color) { return Change(m_fringes.allUndefinedColor, color, 16047); }

    bool SetDrawVectors(bool on) { return Change(m_vectors.drawVectors, on, 16048); }
    bool SetDrawVectorArrowHeads(bool on) { return Change(m_vectors.drawArrowHeads, on, 16049); }
    bool SetVectorsNodeAverage(bool on) { return Change(m_vectors.nodeAverage, on, 16052); }

    bool SetTextureEnabled(bool on) { return Change(m_texture.enabled, on, 16100); }
    bool SetEnvironmentMapping(bool on) { return Change(m_texture.environmentMapping, on, 16101); }
    bool SetTextureDecal(bool on) { return Change(m_texture.decal, on, 16102); }
    bool SetTextureFilterNearest(bool on) { return Change(m_texture.filterNearest, on, 16103); }
    // GL_REPEAT when tiling, GL_CLAMP otherwise.
    bool SetTextureTile(bool on) { return SetTextureWrapMode(on ? VT_TEXTURE_WRAP_REPEAT : VT_TEXTURE_WRAP_CLAMP); }
    bool SetTextureWrapMode(int mode) { return Change(m_texture.wrapMode, mode, 16104); }
    // Only a positive factor is stored; a different non-positive one is
    // still reported as a change.
    bool SetTileFactor(float factor);
    // Takes a reference on the new image (may be null) and releases the old
    // one; false for the image already held.
    bool SetTextureImage(VTRGBImage* image);
    bool SetTexturePlane(int plane) { return Change(m_texture.plane, plane, 16107); }
    bool SetKeepTextureAspect(bool on) { return Change(m_texture.keepAspect, on, 16108); }
    bool SetTextureModelScale(const VTVector& scale) { return Change(m_texture.modelScale, scale, 16109); }
    bool SetAutoModelScale(bool on) { return Change(m_texture.autoModelScale, on, 16110); }
    bool SetTextureCoordBox(const VTBoundingBox& box);
    bool SetAutoCoordBox(bool on) { return Change(m_texture.autoCoordBox, on, 16113); }
    bool SetTextureImageScale(float scaleI, float scaleJ);
    bool SetAutoImageScale(bool on) { return Change(m_texture.autoImageScale, on, 16116); }

    // Sends the material to OpenGL: the front side, and the back side as a
    // material of its own when the sides differ. Alphas are bytes of 255.
    void ApplyMaterial() const;

    // Getters.
    const General& GetGeneral() const { return m_general; }
    const Material& GetMaterial() const { return m_material; }
    const Texture& GetTexture() const { return m_texture; }
    const Fringes& GetFringes() const { return m_fringes; }
    const Vectors& GetVectors() const { return m_vectors; }
    bool GetVisible() const { return m_general.visible; }
    int GetDrawStyle() const { return m_general.drawStyle; }
    bool GetDisplacements() const { return m_general.displacements; }
    bool GetTransformations() const { return m_general.transformations; }
    bool GetTransparent() const { return m_general.transparent; }
    bool GetExpandElements() const { return m_general.expandElements; }
    int GetNodeLabelType() const { return m_general.nodeLabelType; }
    int GetElementLabelType() const { return m_general.elementLabelType; }
    int GetMaterialRevision() const { return m_material.revision; }
    bool GetDrawFringeColors() const { return m_fringes.drawFringeColors; }
    int GetFringesType() const { return m_fringes.fringesType; }
    bool GetDrawVectors() const { return m_vectors.drawVectors; }
    int GetTextureWrapMode() const { return m_texture.wrapMode; }
    VTRGBImage* GetTextureImage() const { return m_texture.image; }
    float GetTileFactor() const { return m_texture.tileFactor; }
    float GetBeamOffsetScale() const { return m_general.beamOffsetScale; }

    // The numeric-value filter: mode, two ranges and an optional owned list
    // of item indices; only SetDefaults resets them.
    int GetNumericFilterMode() const { return m_iNumericFilterMode; }
    const VTFloatRange& GetNumericFilterRange(int i) const { return m_numericFilterRange[i ? 1 : 0]; }
    const VTIntArray* GetNumericFilterItems() const { return m_pNumericFilterItems; }

protected:
    // Reports a change to the frame set.
    void Notify(int propertyID);

private:
    template <class T>
    bool Change(T& field, const T& value, int propertyID, bool material = false) {
        if (field == value) return false;
        field = value;
        if (material) ++m_material.revision;
        Notify(propertyID);
        return true;
    }
    bool ChangeFuzzy(float& field, float value, int propertyID);
    // A material colour or byte: stores and notifies a change, true always.
    void ChangeMaterialColor(VTColor& field, const VTColor& value, int propertyID);
    void ChangeMaterialByte(VTubyte& field, VTubyte value, int propertyID);
    void ResetNumericFilter();

    General m_general;
    Material m_material;
    Texture m_texture;
    Fringes m_fringes;
    Vectors m_vectors;
    int m_iNumericFilterMode;
    VTFloatRange m_numericFilterRange[2];
    VTIntArray* m_pNumericFilterItems;
    int m_iPartID;
    int m_iModelID;
    VTMatrix4* m_pMatrix;
    VTFrameSet* m_pFrameSet;
};
