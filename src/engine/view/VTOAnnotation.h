// Annotations of a frame set (notes, distances, lines, angles) and the
// manager that owns them. Every end of an annotation is an anchor resolved
// against the frame being drawn, so an annotation on a node follows it
// through the animation. They come from and go to property groups of class
// 123.
#pragma once

#include <cfloat>

#include "VTOArray.h"
#include "VTOLabels.h"
#include "VTOMeasurement.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTDrawContext;
class VTFrame;
class VTFrameSet;
class VTPropertyGroupAPI;
class VTView;
class VTPartitionerPlanes;
struct VTPickRay;

// The (anchor type, anchor part item) property IDs of an annotation kind:
// 1 note, 2 distance (start, end), 3 line (start, end), 5 angle (start,
// centre, end). Gives the number of pairs (0 for any other kind).
struct VTAnnotationAnchorIDs {
    int typeID;
    int itemID;
};
int VTGetAnnotationAnchorIDs(int annotationKind, const VTAnnotationAnchorIDs** pairs);

// Where an end of an annotation sits.
struct VTAnnotationAnchor {
    enum {
        NONE = 0,
        NODE = 1,
        POLYGON = 2,
        ELEMENT = 4,
        ELEMENT_NODE = 5,
        PART = 9,
        POINT_3D = 11,
        POINT_2D = 12,
        POINT_IN_FRAME = 13  // a 3D point valid in the frame whose ID is the key's geometry ID
    };

    int type = NONE;
    VTSelectItemKey key;
    VTVector position{FLT_MAX, FLT_MAX, FLT_MAX};

    // The anchor's point in the frame; undefined (FLT_MAX) when it cannot be
    // resolved.
    VTVector GetPosition(VTFrame* frame, const VTVector& eye) const;
    // The simpler form the coordinate text of a note uses.
    VTVector GetCoordinatePosition(VTFrame* frame) const;
};

class VTAnnotationManager;

class VTAnnotation : public VTObject {
public:
    enum { TYPE_BASE = 0, TYPE_NOTE = 1, TYPE_DISTANCE = 2, TYPE_LINE = 3, TYPE_ANGLE = 5 };

    VTAnnotation();
    ~VTAnnotation() override;
    VTAnnotation(const VTAnnotation&) = delete;
    VTAnnotation& operator=(const VTAnnotation&) = delete;

    virtual void Draw(VTDrawContext* dc, VTView* view, VTFrame* frame) = 0;
    // Whether the ray hits the annotation in the frame: the item index is
    // -1, the hit point undefined and the distance 1e30 unless it does; the
    // distance counts in lengths of the ray direction. False for a ray
    // without a view or a view without a draw context.
    virtual bool Pick(const VTVector& eye, VTFrame* frame, const VTPickRay& ray, int* itemIndex, VTVector* hitPoint,
                      float* distance) = 0;
    // Every kind is drawn whatever the frustum.
    virtual bool IsInFrustum(const VTVector& eye, const VTVector& viewDirection, const VTPartitionerPlanes& planes,
                             VTView* view) const;
    virtual int GetType() const { return TYPE_BASE; }

    int GetID() const { return m_iID; }
    void SetID(int id) { m_iID = id; }
    const VTString& GetName() const { return m_name; }
    void SetName(const VTString& name);
    int GetCategoryID() const { return m_iCategoryID; }
    void SetCategoryID(int id) { m_iCategoryID = id; }
    bool IsVisible() const { return m_bVisible; }
    void SetVisible(bool on) { m_bVisible = on; }
    const VTString& GetComment() const { return m_comment; }
    const VTStringArray& GetHyperlinks() const { return m_hyperlinks; }
    const VTLabelStyle& GetLabelStyle() const { return m_labelStyle; }
    void SetLabelStyle(const VTLabelStyle& style);
    void SetOwner(VTAnnotationManager* owner) { m_pOwner = owner; }

    // One value in the number format of the engine's view manager ("%g"
    // when there is none).
    static VTString FormatNumber(VTFrame* frame, float value);
    static VTString GetNumberFormat(VTFrame* frame);

protected:
    // Marks the owning frame set modified.
    void MarkModified();
    // Applies the properties common to every kind; false for any other ID.
    bool ApplyCommonProperty(const class VTPropertyValue& value);
    void GetCommonProperties(VTPropertyGroupAPI& group) const;
    // Applies an anchor's type, key or position property.
    static bool ApplyAnchorProperty(const VTPropertyValue& value, int typeID, VTAnnotationAnchor* anchor);
    static void GetAnchorProperties(VTPropertyGroupAPI& group, int typeID, const VTAnnotationAnchor& anchor);
    void QueueLabel(VTDrawContext* dc, const VTVector& at, const VTString& text) const;
    // The pick outputs reset; the ray's draw context, null when the ray has
    // no view or the view no draw context.
    static VTDrawContext* BeginPick(const VTPickRay& ray, int* itemIndex, VTVector* hitPoint, float* distance);
    // The ray against the segment from start to end, within a hundredth of
    // the view's extent at its midpoint.
    static bool PickSegment(const VTPickRay& ray, const VTVector& start, const VTVector& end, int* itemIndex,
                            VTVector* hitPoint, float* distance);

    friend class VTAnnotationManager;
    // The kind's own properties; false for IDs that are not its own.
    virtual bool ApplyKindProperty(const VTPropertyValue& value) = 0;
    virtual void GetKindProperties(VTPropertyGroupAPI& group) const = 0;

private:
    int m_iID;
    VTString m_name;
    int m_iCategoryID;
    bool m_bVisible;
    VTString m_comment;
    VTStringArray m_hyperlinks;
    VTString m_creationTime;
    VTLabelStyle m_labelStyle;
    VTAnnotationManager* m_pOwner;
};

class VTAnnotationNote : public VTAnnotation {
public:
    enum { NOTE_TEXT = 0, NOTE_COORDINATES = 1, NOTE_SCALAR = 3 };
    VTAnnotationNote();
    int GetType() const override { return TYPE_NOTE; }
    void Draw(VTDrawContext* dc, VTView* view, VTFrame* frame) override;
    bool Pick(const VTVector& eye, VTFrame* frame, const VTPickRay& ray, int* itemIndex, VTVector* hitPoint,
              float* distance) override;
    // The shown text for the note type.
    VTString GetText(VTFrame* frame) const;

    VTAnnotationAnchor anchor;
    int noteType = NOTE_TEXT;
    VTString text;

protected:
    bool ApplyKindProperty(const VTPropertyValue& value) override;
    void GetKindProperties(VTPropertyGroupAPI& group) const override;
};

class VTAnnotationDistance : public VTAnnotation {
public:
    VTAnnotationDistance();
    int GetType() const override { return TYPE_DISTANCE; }
    void Draw(VTDrawContext* dc, VTView* view, VTFrame* frame) override;
    bool Pick(const VTVector& eye, VTFrame* frame, const VTPickRay& ray, int* itemIndex, VTVector* hitPoint,
              float* distance) override;
    // "distance <x: dx, y: dy, z: dz>" as the show flags say; empty for an
    // undefined point.
    VTString GetText(VTFrame* frame, const VTVector& start, const VTVector& end) const;

    void SetForceDisplay(bool on);
    void SetLineColor(VTubyte r, VTubyte g, VTubyte b);
    void SetStartPointColor(VTubyte r, VTubyte g, VTubyte b);
    void SetEndPointColor(VTubyte r, VTubyte g, VTubyte b);
    void SetPrefix(const VTString& text);
    void SetPostfix(const VTString& text);
    const VTDistanceAttributes& GetAttributes() const { return m_attributes; }

    VTAnnotationAnchor start;
    VTAnnotationAnchor end;
    bool showDistance = true;
    bool showComponents = true;

protected:
    bool ApplyKindProperty(const VTPropertyValue& value) override;
    void GetKindProperties(VTPropertyGroupAPI& group) const override;

private:
    VTDistanceAttributes m_attributes;
};

class VTAnnotationLine : public VTAnnotation {
public:
    VTAnnotationLine();
    int GetType() const override { return TYPE_LINE; }
    void Draw(VTDrawContext* dc, VTView* view, VTFrame* frame) override;
    bool Pick(const VTVector& eye, VTFrame* frame, const VTPickRay& ray, int* itemIndex, VTVector* hitPoint,
              float* distance) override;

    VTString text;
    VTAnnotationAnchor start;
    VTAnnotationAnchor end;
    int lineWidth = 2;

protected:
    bool ApplyKindProperty(const VTPropertyValue& value) override;
    void GetKindProperties(VTPropertyGroupAPI& group) const override;
};

class VTAnnotationAngle : public VTAnnotation {
public:
    VTAnnotationAngle();
    int GetType() const override { return TYPE_ANGLE; }
    void Draw(VTDrawContext* dc, VTView* view, VTFrame* frame) override;
    bool Pick(const VTVector& eye, VTFrame* frame, const VTPickRay& ray, int* itemIndex, VTVector* hitPoint,
              float* distance) override;

    // Clamped to 1..5; sets the line and the arc width.
    void SetLineWidth(int width);
    // Percent of the shorter leg, clamped to 0..100.
    void SetArcPosition(float percent);
    void SetLineColor(VTubyte r, VTubyte g, VTubyte b);
    void SetArcColor(VTubyte r, VTubyte g, VTubyte b);
    void SetStartPointColor(VTubyte r, VTubyte g, VTubyte b);
    void SetCenterPointColor(VTubyte r, VTubyte g, VTubyte b);
    void SetEndPointColor(VTubyte r, VTubyte g, VTubyte b);
    void SetPrefix(const VTString& text);
    void SetPostfix(const VTString& text);
    const VTAngleAttributes& GetAttributes() const { return m_attributes; }

    VTAnnotationAnchor start;
    VTAnnotationAnchor center;
    VTAnnotationAnchor end;

protected:
    bool ApplyKindProperty(const VTPropertyValue& value) override;
    void GetKindProperties(VTPropertyGroupAPI& group) const override;

private:
    VTAngleAttributes m_attributes;
};

class VTAnnotationManager : public VTObject {
public:
    explicit VTAnnotationManager(VTFrameSet* frameSet);
    ~VTAnnotationManager() override;
    VTAnnotationManager(const VTAnnotationManager&) = delete;
    VTAnnotationManager& operator=(const VTAnnotationManager&) = delete;

    VTFrameSet* GetFrameSet() const { return m_pFrameSet; }
    int GetNumAnnotations() const { return m_apAnnotations.GetNumItems(); }
    VTAnnotation* GetAnnotation(int index) const {
        return index >= 0 && index < m_apAnnotations.GetNumItems() ? m_apAnnotations[index] : nullptr;
    }
    VTAnnotation* GetAnnotationByID(int id) const { return m_apAnnotations.FindByID(id); }
    // Draws the visible annotations in the frustum for the frame.
    virtual void Draw(VTDrawContext* dc, VTView* view, VTFrame* frame);
    // Takes ownership; a negative ID becomes the lowest free one; the frame
    // set is marked modified. -1 when the list cannot grow.
    int AddAnnotation(VTAnnotation* annotation);
    // Deletes the annotations of the type (when > 0) and category (when
    // >= 0); (-1, -1) deletes all. The frame set is marked modified.
    void RemoveAnnotations(int type, int categoryID);
    // A class-123 group: the annotation of user ID 1 (made of the type of
    // user ID 2 when missing) takes the group's properties. False for an
    // unknown type of a new annotation.
    bool ApplyPropertyGroup(const VTPropertyGroupAPI& group);
    // One class-123 group per annotation added to the parent.
    bool GetAllPropertyGroups(VTPropertyGroupAPI& parent, int frameSetID) const;
    void MarkModified();

private:
    VTAnnotationINPArray m_apAnnotations;
    VTFrameSet* m_pFrameSet;
};
