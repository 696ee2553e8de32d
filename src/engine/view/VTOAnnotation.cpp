/*
 * Implements the notes, distances, lines and angles drawn over a view, together with their
 * manager. Anchors resolve to points by type: stored points directly, elements and element nodes
 * through their part, other items through the frame, and kUndefinedPoint when nothing can be
 * found. Drawing and picking resolve the anchors first and skip undefined points. The manager
 * finds or creates an annotation from a property group's user IDs, offers each value to the common
 * handler and then to the kind's own, and GetAllPropertyGroups writes groups back with the same
 * IDs. Setters notify the owning manager, which marks its frame set modified.
 */
#include "VTOAnnotation.h"

#include <GL/gl.h>

#include <cmath>

#include "VTOAPIPropertyIDs.h"
#include "VTOAlloc.h"
#include "VTODrawContext.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOGeometryMath.h"
#include "VTOPart.h"
#include "VTOPartitionerPlanes.h"
#include "VTOPick.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOView.h"
#include "VTOViewManager.h"

VTAnnotationINPArray::~VTAnnotationINPArray() {}

namespace {

// Returned wherever an anchor cannot be resolved, and drawing and picking check points with
// VTIsDefinedPoint before using them.
const VTVector kUndefinedPoint(FLT_MAX, FLT_MAX, FLT_MAX);

// Only red, green and blue go into the byte color; alpha is dropped.
VTColorUbyte ToBytes(const float* rgba) { return VTColor(rgba[0], rgba[1], rgba[2]).ToUbyte(); }

void FromBytes(const VTColorUbyte& c, float* rgba) {
    // Each channel maps from a byte to 0..1, so 128 gives about 0.502, and alpha is set to 1.
    rgba[0] = c.red / 255.0f;
    rgba[1] = c.green / 255.0f;
    rgba[2] = c.blue / 255.0f;
    rgba[3] = 1.0f;
}

VTColorUbyte Bytes(VTubyte r, VTubyte g, VTubyte b) { return VTColorUbyte(r, g, b); }

}  // namespace

// ---------------------------------------------------------------------------
// Anchors

VTVector VTAnnotationAnchor::GetPosition(VTFrame* frame, const VTVector& eye) const {
    switch (type) {
        case POINT_3D:
        // Stored points need no frame.
        case POINT_2D: return position;
        // A point in a frame holds only in the frame whose ID matches the key's geometry ID; in
        // any other frame it is undefined.
        case POINT_IN_FRAME: return frame && frame->GetFrameID() == key.part.geometryID ? position : kUndefinedPoint;
        default: break;
    }
    VTVector result = kUndefinedPoint;
    // Item anchors need a frame and a key that is valid for their type.
    if (!frame || !key.IsValid(type)) return result;
    if (type == ELEMENT || type == ELEMENT_NODE) {
        // An element: its centroid; an element node: the point a quarter of
        // the way from the node towards the centre of the element (or of its
        // face nearest the eye). Both as drawn, under the part's matrix.
        const VTPart* part = frame->GetPartByKey(key.part);
        if (!part) return result;
        VTVector point;
        if (type == ELEMENT) {
            if (part->GetElementCentroid(key.itemIndex, eye, &point, true)) result = point;
            return result;
        }
        VTMatrix4 matrix, inverse;
        // The marker is computed in part coordinates. The eye is moved into them through the
        // inverse matrix and the result is moved back; if the inversion fails, the world eye is
        // used as it is.
        const bool moved = part->GetTransformationMatrix(&matrix);
        VTVector localEye = eye;
        if (moved && matrix.Invert(inverse)) localEye.Transform(inverse);
        if (!part->GetElementNodeMarkerPosition(key.itemIndex, key.subIndex, localEye, &point)) return result;
        if (moved) point.Transform(matrix);
        return point;
    }
    // Other items: the frame's item lookup, the stored position as the hint.
    if (!frame->GetItemPosition(type, key, &position, &result)) result = kUndefinedPoint;
    return result;
}

VTVector VTAnnotationAnchor::GetCoordinatePosition(VTFrame* frame) const {
    if (type == POINT_3D || type == POINT_2D) return position;
    VTVector result = kUndefinedPoint;
    // Unlike GetPosition, every non-point type, elements included, goes through the frame's item
    // lookup, with the stored position passed along.
    if (frame && key.IsValid(type) && !frame->GetItemPosition(type, key, &position, &result)) result = kUndefinedPoint;
    return result;
}

// ---------------------------------------------------------------------------
// The base

VTAnnotation::VTAnnotation() : m_iID(-1), m_iCategoryID(0), m_bVisible(true), m_pOwner(nullptr) {
    SetClassTag("VTAnnotation");
}

VTAnnotation::~VTAnnotation() {}

bool VTAnnotation::IsInFrustum(const VTVector&, const VTVector&, const VTPartitionerPlanes&, VTView*) const {
    // The base treats every annotation as inside the frustum, so culling never skips it unless a
    // kind overrides this.
    return true;
}

void VTAnnotation::MarkModified() {
    // Without an owner the change goes nowhere.
    if (m_pOwner) m_pOwner->MarkModified();
}

void VTAnnotation::SetName(const VTString& name) {
    m_name = name;
    MarkModified();
}

void VTAnnotation::SetLabelStyle(const VTLabelStyle& style) {
    m_labelStyle = style;
    MarkModified();
}

VTString VTAnnotation::GetNumberFormat(VTFrame* frame) {
    VTFrameSet* frameSet = frame ? frame->GetFrameSet() : nullptr;
    VTViewManager* manager = frameSet ? frameSet->GetViewManager() : nullptr;
    // A missing manager or an empty format falls back to "%g".
    return manager && !manager->GetNumberFormat().IsEmpty() ? manager->GetNumberFormat() : VTString("%g");
}

VTString VTAnnotation::FormatNumber(VTFrame* frame, float value) {
    return VTDrawContext::FormatNumber(GetNumberFormat(frame), double(value));
}

bool VTAnnotation::ApplyCommonProperty(const VTPropertyValue& value) {
    // Label fields are edited on a copy and stored through SetLabelStyle, so they mark the owner
    // modified. The plain fields return early and do not.
    VTLabelStyle style = m_labelStyle;
    switch (value.GetID()) {
        case VT_PS_AN_NAME: m_name = value.GetString(); return true;
        case VT_PI_AN_CATEGORY_ID: m_iCategoryID = value.GetInt(); return true;
        case VT_PB_AN_VISIBLE: m_bVisible = value.GetBool(); return true;
        case VT_PS_AN_COMMENT: m_comment = value.GetString(); return true;
        // Each hyperlink value is appended at the next index instead of replacing earlier ones.
        case VT_PS_AN_HYPERLINK: m_hyperlinks.Set(m_hyperlinks.GetNumItems(), value.GetString()); return true;
        case VT_PS_AN_TIMESTR_CREATE: m_creationTime = value.GetString(); return true;
        case VT_PI_AN_LABEL_FONT: style.font = value.GetInt(); break;
        case VT_PB_AN_LABEL_DRAW_BACKGROUND: style.showBox = value.GetBool(); break;
        // colors holds text, background, border and marker in slots 0 to 3.
        case VT_PC_AN_LABEL_TEXT_COLOR: FromBytes(value.GetColor(), style.colors[0]); break;
        case VT_PC_AN_LABEL_BACKGROUND_COLOR: FromBytes(value.GetColor(), style.colors[1]); break;
        case VT_PC_AN_LABEL_BORDER_COLOR: FromBytes(value.GetColor(), style.colors[2]); break;
        case VT_PC_AN_LABEL_MARKER_COLOR: FromBytes(value.GetColor(), style.colors[3]); break;
        case VT_PB_AN_LABEL_ALWAYS_SHOW: style.alwaysVisible = value.GetBool(); break;
        // False lets the caller try the kind-specific handler.
        default: return false;
    }
    SetLabelStyle(style);
    return true;
}

void VTAnnotation::GetCommonProperties(VTPropertyGroupAPI& group) const {
    group.SetString(VT_PS_AN_NAME, m_name);
    group.SetInt(VT_PI_AN_CATEGORY_ID, m_iCategoryID);
    group.SetBool(VT_PB_AN_VISIBLE, m_bVisible);
    group.SetString(VT_PS_AN_COMMENT, m_comment);
    // Hyperlinks are written one value each, mirroring the way ApplyCommonProperty appends them.
    for (int i = 0; i < m_hyperlinks.GetNumItems(); ++i) group.SetString(VT_PS_AN_HYPERLINK, m_hyperlinks[i], false);
    group.SetString(VT_PS_AN_TIMESTR_CREATE, m_creationTime);
    group.SetInt(VT_PI_AN_LABEL_FONT, m_labelStyle.font);
    group.SetBool(VT_PB_AN_LABEL_DRAW_BACKGROUND, m_labelStyle.showBox);
    group.SetColor(VT_PC_AN_LABEL_TEXT_COLOR, ToBytes(m_labelStyle.colors[0]));
    group.SetColor(VT_PC_AN_LABEL_BACKGROUND_COLOR, ToBytes(m_labelStyle.colors[1]));
    group.SetColor(VT_PC_AN_LABEL_BORDER_COLOR, ToBytes(m_labelStyle.colors[2]));
    group.SetColor(VT_PC_AN_LABEL_MARKER_COLOR, ToBytes(m_labelStyle.colors[3]));
    group.SetBool(VT_PB_AN_LABEL_ALWAYS_SHOW, m_labelStyle.alwaysVisible);
}

// Points pairs at a static table and returns how many anchors the kind has. Only kinds 1, 2, 3 and
// 5 are listed; any other kind gives 0 and null.
int VTGetAnnotationAnchorIDs(int annotationKind, const VTAnnotationAnchorIDs** pairs) {
    static const VTAnnotationAnchorIDs kNote[] = {{VT_PI_AN_NOTE_ANC_TYPE, VT_PA_AN_NOTE_ANC_PART_ITEM}};
    static const VTAnnotationAnchorIDs kDistance[] = {
        {VT_PI_AN_DIST_ANCSTART_TYPE, VT_PA_AN_DIST_ANCSTART_PART_ITEM},
        {VT_PI_AN_DIST_ANCEND_TYPE, VT_PA_AN_DIST_ANCEND_PART_ITEM}};
    static const VTAnnotationAnchorIDs kLine[] = {{VT_PI_AN_LINE_ANCSTART_TYPE, VT_PA_AN_LINE_ANCSTART_PART_ITEM},
                                                  {VT_PI_AN_LINE_ANCEND_TYPE, VT_PA_AN_LINE_ANCEND_PART_ITEM}};
    static const VTAnnotationAnchorIDs kAngle[] = {
        {VT_PI_AN_ANGLE_ANCSTART_TYPE, VT_PA_AN_ANGLE_ANCSTART_PART_ITEM},
        {VT_PI_AN_ANGLE_ANCCENTER_TYPE, VT_PA_AN_ANGLE_ANCCENTER_PART_ITEM},
        {VT_PI_AN_ANGLE_ANCEND_TYPE, VT_PA_AN_ANGLE_ANCEND_PART_ITEM}};
    switch (annotationKind) {
        case 1: *pairs = kNote; return 1;
        case 2: *pairs = kDistance; return 2;
        case 3: *pairs = kLine; return 2;
        case 5: *pairs = kAngle; return 3;
        default: *pairs = nullptr; return 0;
    }
}

bool VTAnnotation::ApplyAnchorProperty(const VTPropertyValue& value, int typeID, VTAnnotationAnchor* anchor) {
    const int id = value.GetID();
    // An anchor's properties are laid out as the type at typeID, the key at typeID+1 and the
    // position at typeID+2, so one base ID covers all three.
    if (id == typeID) {
        anchor->type = value.GetInt();
    } else if (id == typeID + 1) {
        anchor->key = value.GetPartItem();
    } else if (id == typeID + 2) {
        anchor->position = value.GetVector();
    } else {
        return false;
    }
    return true;
}

void VTAnnotation::GetAnchorProperties(VTPropertyGroupAPI& group, int typeID, const VTAnnotationAnchor& anchor) {
    group.SetInt(typeID, anchor.type);
    group.SetPartItem(typeID + 1, anchor.key);
    group.SetVector(typeID + 2, anchor.position);
}

void VTAnnotation::QueueLabel(VTDrawContext* dc, const VTVector& at, const VTString& text) const {
    // An undefined point queues no label.
    if (!VTIsDefinedPoint(at)) return;
    VTLabel label(text);
    label.SetPosition(at);
    label.CopyAttributes(m_labelStyle);
    dc->AddLabel(label);
}

VTDrawContext* VTAnnotation::BeginPick(const VTPickRay& ray, int* itemIndex, VTVector* hitPoint, float* distance) {
    // The outputs are reset first, so a miss leaves -1, the undefined point and a distance of
    // 1e30.
    if (itemIndex) *itemIndex = -1;
    if (hitPoint) *hitPoint = kUndefinedPoint;
    if (distance) *distance = 1e30f;
    return ray.view ? ray.view->GetDrawContext() : nullptr;
}

bool VTAnnotation::PickSegment(const VTPickRay& ray, const VTVector& start, const VTVector& end, int* itemIndex,
                               VTVector* hitPoint, float* distance) {
    VTDrawContext* dc = BeginPick(ray, itemIndex, hitPoint, distance);
    if (!dc || !VTIsDefinedPoint(start) || !VTIsDefinedPoint(end)) return false;
    // The hit tolerance is taken from the draw context at the segment's midpoint with the factor
    // 0.01.
    const float tolerance = dc->GetWorldScaleAt((start + end) * 0.5f, 0.01f);
    VTVector hit;
    float t = 0.0f;
    if (!VTRayHitsLineSegment(start, end, tolerance, ray.origin, ray.direction, 0.0f, &hit, &t)) return false;
    // itemIndex keeps the -1 from BeginPick even on a hit.
    if (hitPoint) *hitPoint = hit;
    if (distance) *distance = t;
    return true;
}

// ---------------------------------------------------------------------------
// Notes

VTAnnotationNote::VTAnnotationNote() { SetClassTag("VTAnnotationNote"); }

VTString VTAnnotationNote::GetText(VTFrame* frame) const {
    switch (noteType) {
        case NOTE_TEXT: return text;
        // For a node at (1, 2.5, 0) under "%g" this gives "1 2.5 0"; element and element-node
        // anchors get a prefix.
        case NOTE_COORDINATES: {
            const VTVector p = anchor.GetCoordinatePosition(frame);
            const VTString coordinates =
                FormatNumber(frame, p.x) + " " + FormatNumber(frame, p.y) + " " + FormatNumber(frame, p.z);
            if (anchor.type == VTAnnotationAnchor::ELEMENT) return VTString("Elt. centroid: ") + coordinates;
            if (anchor.type == VTAnnotationAnchor::ELEMENT_NODE) return VTString("Node coord: ") + coordinates;
            return coordinates;
        }
        case NOTE_SCALAR: {
            float value = 0.0f;
            bool interpolated = true;
            // A free 3D point has no scalar, and a missing frame or a failed lookup also gives
            // "N/A".
            if (anchor.type == VTAnnotationAnchor::POINT_3D || !frame ||
                !frame->GetItemScalarValue(anchor.type, anchor.key, &value, &interpolated))
                return "N/A";
            VTString out = FormatNumber(frame, value);
            // interpolated starts as true and only the lookup can clear it, so the suffix shows
            // unless the frame reports an exact value.
            if (interpolated) out += " (interpolated)";
            return out;
        }
        default: return "N/A";
    }
}

void VTAnnotationNote::Draw(VTDrawContext* dc, VTView*, VTFrame* frame) {
    if (!dc) return;
    // The label sits where the anchor resolves for the current eye; an undefined point draws
    // nothing.
    QueueLabel(dc, anchor.GetPosition(frame, dc->GetEyePosition()), GetText(frame));
}

bool VTAnnotationNote::Pick(const VTVector& eye, VTFrame* frame, const VTPickRay& ray, int* itemIndex,
                            VTVector* hitPoint, float* distance) {
    VTDrawContext* dc = BeginPick(ray, itemIndex, hitPoint, distance);
    const VTVector at = anchor.GetPosition(frame, eye);
    if (!dc || !VTIsDefinedPoint(at)) return false;
    VTVector hit;
    float t = 0.0f;
    // A note is hit as a sphere around its anchor, sized by the draw context with the factor
    // 0.009.
    if (!VTRayHitsSphere(at, dc->GetWorldScaleAt(at, 0.009f), ray.origin, ray.direction, 0.0f, &hit, &t))
        return false;
    if (hitPoint) *hitPoint = hit;
    if (distance) *distance = t;
    return true;
}

bool VTAnnotationNote::ApplyKindProperty(const VTPropertyValue& value) {
    // Anchor properties are tried before the note's own.
    if (ApplyAnchorProperty(value, VT_PI_AN_NOTE_ANC_TYPE, &anchor)) return true;
    switch (value.GetID()) {
        case VT_PI_AN_NOTE_NOTE_TYPE: noteType = value.GetInt(); return true;
        case VT_PS_AN_NOTE_TEXT: text = value.GetString(); return true;
        default: return false;
    }
}

void VTAnnotationNote::GetKindProperties(VTPropertyGroupAPI& group) const {
    GetAnchorProperties(group, VT_PI_AN_NOTE_ANC_TYPE, anchor);
    group.SetInt(VT_PI_AN_NOTE_NOTE_TYPE, noteType);
    group.SetString(VT_PS_AN_NOTE_TEXT, text);
}

// ---------------------------------------------------------------------------
// Distances

VTAnnotationDistance::VTAnnotationDistance() {
    SetClassTag("VTAnnotationDistance");
    // Distance labels are shown by default.
    m_attributes.showLabel = true;
}

namespace {

// A node end measured where the node is under its true, unscaled
// displacement; any other end as given.
VTVector TrueEnd(const VTAnnotationAnchor& anchor, VTFrame* frame, const VTVector& drawn) {
    // Only a node anchor with a valid key has a true position; the part's unscaled node position
    // replaces the drawn one when it can be had.
    if (!frame || anchor.type != VTAnnotationAnchor::NODE || !anchor.key.IsValid(anchor.type)) return drawn;
    const VTPart* part = frame->GetPartByKey(anchor.key.part);
    VTVector position;
    return part && part->GetTrueNodePosition(anchor.key.itemIndex, &position) ? position : drawn;
}

}  // namespace

VTString VTAnnotationDistance::GetText(VTFrame* frame, const VTVector& drawnStart, const VTVector& drawnEnd) const {
    VTString out;
    if (!VTIsDefinedPoint(drawnStart) || !VTIsDefinedPoint(drawnEnd)) return out;
    // The value is physical while the drawing shows the scaled geometry.
    const VTVector s = TrueEnd(start, frame, drawnStart);
    const VTVector t = TrueEnd(end, frame, drawnEnd);
    // With both flags set and ends at (0,0,0) and (3,-4,0), under "%g" the text is "5 <x: 3, y: 4,
    // z: 0>".
    if (showDistance) {
        out = FormatNumber(frame, (t - s).GetLength());
        if (showComponents) out += " ";
    }
    if (showComponents) {
        out += VTString("<x: ") + FormatNumber(frame, std::fabs(t.x - s.x)) + ", y: " +
               FormatNumber(frame, std::fabs(t.y - s.y)) + ", z: " + FormatNumber(frame, std::fabs(t.z - s.z)) + ">";
    }
    return out;
}

namespace {

// An anchor's position refined by the frame's item lookup when that answers.
VTVector RefinedPosition(const VTAnnotationAnchor& anchor, VTFrame* frame, const VTVector& eye) {
    VTVector p = anchor.GetPosition(frame, eye);
    VTVector refined;
    // POINT_IN_FRAME keeps its GetPosition result. For other valid item keys a successful lookup
    // overrides it, elements and element nodes included.
    if (frame && anchor.type != VTAnnotationAnchor::POINT_IN_FRAME && anchor.key.IsValid(anchor.type) &&
        frame->GetItemPosition(anchor.type, anchor.key, &anchor.position, &refined))
        p = refined;
    return p;
}

}  // namespace

void VTAnnotationDistance::Draw(VTDrawContext* dc, VTView*, VTFrame* frame) {
    if (!dc) return;
    const VTVector eye = dc->GetEyePosition();
    // Drawing uses refined positions, while Pick uses plain GetPosition.
    const VTVector s = RefinedPosition(start, frame, eye);
    const VTVector t = RefinedPosition(end, frame, eye);
    VTDistanceAttributes attributes = m_attributes;
    // A copy gets this frame's text and the current label style, so m_attributes itself is not
    // changed.
    attributes.text = GetText(frame, s, t);
    attributes.labelStyle = GetLabelStyle();
    dc->DrawDistance(s, t, attributes);
}

bool VTAnnotationDistance::Pick(const VTVector& eye, VTFrame* frame, const VTPickRay& ray, int* itemIndex,
                                VTVector* hitPoint, float* distance) {
    return PickSegment(ray, start.GetPosition(frame, eye), end.GetPosition(frame, eye), itemIndex, hitPoint, distance);
}

void VTAnnotationDistance::SetForceDisplay(bool on) {
    // One switch drives both onTop and the label's alwaysVisible, and SetLabelStyle marks the
    // change.
    m_attributes.onTop = on;
    VTLabelStyle style = GetLabelStyle();
    style.alwaysVisible = on;
    SetLabelStyle(style);
}

void VTAnnotationDistance::SetLineColor(VTubyte r, VTubyte g, VTubyte b) {
    m_attributes.lineColor = Bytes(r, g, b);
    MarkModified();
}

void VTAnnotationDistance::SetStartPointColor(VTubyte r, VTubyte g, VTubyte b) {
    m_attributes.firstPointColor = Bytes(r, g, b);
    MarkModified();
}

void VTAnnotationDistance::SetEndPointColor(VTubyte r, VTubyte g, VTubyte b) {
    m_attributes.secondPointColor = Bytes(r, g, b);
    MarkModified();
}

void VTAnnotationDistance::SetPrefix(const VTString& text) {
    m_attributes.prefix = text;
    MarkModified();
}

void VTAnnotationDistance::SetPostfix(const VTString& text) {
    m_attributes.suffix = text;
    MarkModified();
}

bool VTAnnotationDistance::ApplyKindProperty(const VTPropertyValue& value) {
    if (ApplyAnchorProperty(value, VT_PI_AN_DIST_ANCSTART_TYPE, &start)) return true;
    if (ApplyAnchorProperty(value, VT_PI_AN_DIST_ANCEND_TYPE, &end)) return true;
    const int id = value.GetID();
    // The range test depends on the line, start-point and end-point color IDs being numbered in
    // that order with nothing between them.
    const bool isColor = id >= VT_PC_AN_DIST_LINE_COLOR && id <= VT_PC_AN_DIST_END_POINT_COLOR;
    const VTColorUbyte c = isColor ? value.GetColor() : VTColorUbyte();
    switch (id) {
        case VT_PB_AN_DIST_SHOW_DISTANCE: showDistance = value.GetBool(); return true;
        case VT_PB_AN_DIST_SHOW_DISTANCE_COMP: showComponents = value.GetBool(); return true;
        case VT_PB_AN_DIST_DRAW_LINE: m_attributes.showLine = value.GetBool(); return true;
        case VT_PB_AN_DIST_DRAW_START_AND_END: m_attributes.showEndPoints = value.GetBool(); return true;
        // Force display goes through SetForceDisplay so that the label style follows.
        case VT_PB_AN_DIST_FORCE_DISPLAY: SetForceDisplay(value.GetBool()); return true;
        case VT_PC_AN_DIST_LINE_COLOR: SetLineColor(c.red, c.green, c.blue); return true;
        case VT_PC_AN_DIST_START_POINT_COLOR: SetStartPointColor(c.red, c.green, c.blue); return true;
        case VT_PC_AN_DIST_END_POINT_COLOR: SetEndPointColor(c.red, c.green, c.blue); return true;
        case VT_PS_AN_DIST_PREFIX_STRING: SetPrefix(value.GetString()); return true;
        case VT_PS_AN_DIST_POSTFIX_STRING: SetPostfix(value.GetString()); return true;
        default: return false;
    }
}

void VTAnnotationDistance::GetKindProperties(VTPropertyGroupAPI& group) const {
    GetAnchorProperties(group, VT_PI_AN_DIST_ANCSTART_TYPE, start);
    GetAnchorProperties(group, VT_PI_AN_DIST_ANCEND_TYPE, end);
    group.SetBool(VT_PB_AN_DIST_SHOW_DISTANCE, showDistance);
    group.SetBool(VT_PB_AN_DIST_SHOW_DISTANCE_COMP, showComponents);
    group.SetBool(VT_PB_AN_DIST_DRAW_LINE, m_attributes.showLine);
    group.SetBool(VT_PB_AN_DIST_DRAW_START_AND_END, m_attributes.showEndPoints);
    // Force display is read back from onTop.
    group.SetBool(VT_PB_AN_DIST_FORCE_DISPLAY, m_attributes.onTop);
    group.SetColor(VT_PC_AN_DIST_LINE_COLOR, m_attributes.lineColor);
    group.SetColor(VT_PC_AN_DIST_START_POINT_COLOR, m_attributes.firstPointColor);
    group.SetColor(VT_PC_AN_DIST_END_POINT_COLOR, m_attributes.secondPointColor);
    group.SetString(VT_PS_AN_DIST_PREFIX_STRING, m_attributes.prefix);
    group.SetString(VT_PS_AN_DIST_POSTFIX_STRING, m_attributes.suffix);
}

// ---------------------------------------------------------------------------
// Lines

VTAnnotationLine::VTAnnotationLine() { SetClassTag("VTAnnotationLine"); }

void VTAnnotationLine::Draw(VTDrawContext* dc, VTView*, VTFrame* frame) {
    if (!dc) return;
    const VTVector eye = dc->GetEyePosition();
    const VTVector s = start.GetPosition(frame, eye);
    const VTVector t = end.GetPosition(frame, eye);
    if (!VTIsDefinedPoint(s) || !VTIsDefinedPoint(t)) return;
    // The line is drawn unlit in a fixed magenta with immediate-mode GL.
    dc->SetLighting(false);
    dc->SetLineWidth(lineWidth);
    const VTubyte magenta[3] = {255, 0, 255};
    dc->SetColor3ub(magenta);
    glBegin(GL_LINES);
    glVertex3f(s.x, s.y, s.z);
    glVertex3f(t.x, t.y, t.z);
    glEnd();
    // The text is queued at the segment's midpoint.
    QueueLabel(dc, (s + t) * 0.5f, text);
}

bool VTAnnotationLine::Pick(const VTVector& eye, VTFrame* frame, const VTPickRay& ray, int* itemIndex,
                            VTVector* hitPoint, float* distance) {
    return PickSegment(ray, start.GetPosition(frame, eye), end.GetPosition(frame, eye), itemIndex, hitPoint, distance);
}

bool VTAnnotationLine::ApplyKindProperty(const VTPropertyValue& value) {
    if (ApplyAnchorProperty(value, VT_PI_AN_LINE_ANCSTART_TYPE, &start)) return true;
    if (ApplyAnchorProperty(value, VT_PI_AN_LINE_ANCEND_TYPE, &end)) return true;
    switch (value.GetID()) {
        case VT_PS_AN_LINE_TEXT: text = value.GetString(); return true;
        case VT_PI_AN_LINE_LINE_WIDTH: lineWidth = value.GetInt(); return true;
        default: return false;
    }
}

void VTAnnotationLine::GetKindProperties(VTPropertyGroupAPI& group) const {
    group.SetString(VT_PS_AN_LINE_TEXT, text);
    group.SetInt(VT_PI_AN_LINE_LINE_WIDTH, lineWidth);
    GetAnchorProperties(group, VT_PI_AN_LINE_ANCSTART_TYPE, start);
    GetAnchorProperties(group, VT_PI_AN_LINE_ANCEND_TYPE, end);
}

// ---------------------------------------------------------------------------
// Angles

VTAnnotationAngle::VTAnnotationAngle() {
    SetClassTag("VTAnnotationAngle");
    // Angle text is not in degrees unless the property turns that on.
    m_attributes.degrees = false;
}

void VTAnnotationAngle::Draw(VTDrawContext* dc, VTView*, VTFrame* frame) {
    if (!dc) return;
    const VTVector eye = dc->GetEyePosition();
    VTAngleAttributes attributes = m_attributes;
    attributes.labelStyle = GetLabelStyle();
    // All three points are refined the way distances refine theirs.
    dc->DrawAngle(RefinedPosition(start, frame, eye), RefinedPosition(center, frame, eye),
                  RefinedPosition(end, frame, eye), attributes);
}

// An angle is picked along the segment from its start to its end point.
bool VTAnnotationAngle::Pick(const VTVector& eye, VTFrame* frame, const VTPickRay& ray, int* itemIndex,
                             VTVector* hitPoint, float* distance) {
    return PickSegment(ray, start.GetPosition(frame, eye), end.GetPosition(frame, eye), itemIndex, hitPoint, distance);
}

void VTAnnotationAngle::SetLineWidth(int width) {
    // Clamped to 1..5, so 8 becomes 5, and the arc takes the same width.
    width = width < 1 ? 1 : width > 5 ? 5 : width;
    m_attributes.lineWidth = m_attributes.arcLineWidth = width;
    MarkModified();
}

void VTAnnotationAngle::SetArcPosition(float percent) {
    // !(percent > 0) also catches NaN and gives 0, and values above 100 clamp to 100, so 150 gives
    // 100.
    m_attributes.arcRadius = !(percent > 0.0f) ? 0.0f : percent > 100.0f ? 100.0f : percent;
    MarkModified();
}

// Expands to a setter that stores the byte color in the named attribute field and marks the
// change.
#define VTO_ANGLE_COLOR_SETTER(Name, field)                          \
    void VTAnnotationAngle::Name(VTubyte r, VTubyte g, VTubyte b) { \
        m_attributes.field = Bytes(r, g, b);                         \
        MarkModified();                                              \
    }
VTO_ANGLE_COLOR_SETTER(SetLineColor, lineColor)
VTO_ANGLE_COLOR_SETTER(SetArcColor, arcColor)
VTO_ANGLE_COLOR_SETTER(SetStartPointColor, firstPointColor)
VTO_ANGLE_COLOR_SETTER(SetCenterPointColor, vertexColor)
VTO_ANGLE_COLOR_SETTER(SetEndPointColor, thirdPointColor)
#undef VTO_ANGLE_COLOR_SETTER

void VTAnnotationAngle::SetPrefix(const VTString& text) {
    m_attributes.prefix = text;
    MarkModified();
}

void VTAnnotationAngle::SetPostfix(const VTString& text) {
    m_attributes.suffix = text;
    MarkModified();
}

bool VTAnnotationAngle::ApplyKindProperty(const VTPropertyValue& value) {
    if (ApplyAnchorProperty(value, VT_PI_AN_ANGLE_ANCSTART_TYPE, &start)) return true;
    if (ApplyAnchorProperty(value, VT_PI_AN_ANGLE_ANCCENTER_TYPE, &center)) return true;
    if (ApplyAnchorProperty(value, VT_PI_AN_ANGLE_ANCEND_TYPE, &end)) return true;
    const int id = value.GetID();
    // As with distances, this depends on the color IDs running from the line color to the
    // end-point color with nothing between them.
    const bool isColor = id >= VT_PC_AN_ANGLE_LINE_COLOR && id <= VT_PC_AN_ANGLE_END_POINT_COLOR;
    const VTColorUbyte c = isColor ? value.GetColor() : VTColorUbyte();
    switch (id) {
        case VT_PB_AN_ANGLE_SHOW_IN_DEGREES: m_attributes.degrees = value.GetBool(); break;
        case VT_PB_AN_ANGLE_DRAW_LINE: m_attributes.showLines = value.GetBool(); break;
        case VT_PB_AN_ANGLE_DRAW_ARC: m_attributes.showArc = value.GetBool(); break;
        case VT_PB_AN_ANGLE_DRAW_MARKERS: m_attributes.showPoints = value.GetBool(); break;
        case VT_PB_AN_ANGLE_FORCE_DISPLAY: m_attributes.onTop = value.GetBool(); break;
        case VT_PI_AN_ANGLE_LINE_WIDTH: SetLineWidth(value.GetInt()); break;
        case VT_PF_AN_ANGLE_ARC_POS: SetArcPosition(value.GetFloat()); break;
        case VT_PC_AN_ANGLE_LINE_COLOR: SetLineColor(c.red, c.green, c.blue); break;
        case VT_PC_AN_ANGLE_ARC_COLOR: SetArcColor(c.red, c.green, c.blue); break;
        case VT_PC_AN_ANGLE_START_POINT_COLOR: SetStartPointColor(c.red, c.green, c.blue); break;
        case VT_PC_AN_ANGLE_CENTER_POINT_COLOR: SetCenterPointColor(c.red, c.green, c.blue); break;
        case VT_PC_AN_ANGLE_END_POINT_COLOR: SetEndPointColor(c.red, c.green, c.blue); break;
        case VT_PS_AN_ANGLE_PREFIX_STRING: SetPrefix(value.GetString()); break;
        case VT_PS_AN_ANGLE_POSTFIX_STRING: SetPostfix(value.GetString()); break;
        default: return false;
    }
    // Every recognised ID breaks out of the switch and reaches this return.
    return true;
}

void VTAnnotationAngle::GetKindProperties(VTPropertyGroupAPI& group) const {
    GetAnchorProperties(group, VT_PI_AN_ANGLE_ANCSTART_TYPE, start);
    GetAnchorProperties(group, VT_PI_AN_ANGLE_ANCCENTER_TYPE, center);
    GetAnchorProperties(group, VT_PI_AN_ANGLE_ANCEND_TYPE, end);
    group.SetBool(VT_PB_AN_ANGLE_SHOW_IN_DEGREES, m_attributes.degrees);
    group.SetBool(VT_PB_AN_ANGLE_DRAW_LINE, m_attributes.showLines);
    group.SetBool(VT_PB_AN_ANGLE_DRAW_ARC, m_attributes.showArc);
    group.SetBool(VT_PB_AN_ANGLE_DRAW_MARKERS, m_attributes.showPoints);
    group.SetBool(VT_PB_AN_ANGLE_FORCE_DISPLAY, m_attributes.onTop);
    group.SetInt(VT_PI_AN_ANGLE_LINE_WIDTH, m_attributes.lineWidth);
    group.SetFloat(VT_PF_AN_ANGLE_ARC_POS, m_attributes.arcRadius);
    group.SetColor(VT_PC_AN_ANGLE_LINE_COLOR, m_attributes.lineColor);
    group.SetColor(VT_PC_AN_ANGLE_ARC_COLOR, m_attributes.arcColor);
    group.SetColor(VT_PC_AN_ANGLE_START_POINT_COLOR, m_attributes.firstPointColor);
    group.SetColor(VT_PC_AN_ANGLE_CENTER_POINT_COLOR, m_attributes.vertexColor);
    group.SetColor(VT_PC_AN_ANGLE_END_POINT_COLOR, m_attributes.thirdPointColor);
    group.SetString(VT_PS_AN_ANGLE_PREFIX_STRING, m_attributes.prefix);
    group.SetString(VT_PS_AN_ANGLE_POSTFIX_STRING, m_attributes.suffix);
}

// ---------------------------------------------------------------------------
// The manager

VTAnnotationManager::VTAnnotationManager(VTFrameSet* frameSet) : m_pFrameSet(frameSet) {
    SetClassTag("VTAnnotationManager");
}

VTAnnotationManager::~VTAnnotationManager() { m_apAnnotations.SetSize(0); }

void VTAnnotationManager::MarkModified() {
    // Without a frame set the change goes nowhere.
    if (m_pFrameSet) m_pFrameSet->SetModified();
}

int VTAnnotationManager::AddAnnotation(VTAnnotation* annotation) {
    if (!annotation) return -1;
    // An annotation without an ID gets the array's next free one, and a preset ID is kept.
    if (annotation->GetID() < 0) annotation->SetID(m_apAnnotations.GetNextFreeID());
    const int index = m_apAnnotations.Add(annotation);
    if (index < 0) return -1;
    // The owner is set only after the add succeeds, so a rejected annotation notifies nobody.
    annotation->SetOwner(this);
    MarkModified();
    return index;
}

void VTAnnotationManager::RemoveAnnotations(int type, int categoryID) {
    // A type above 0 and a category of 0 or more each act as a filter, and both together must
    // match. With neither filter the whole list is emptied. The loop runs backwards so that
    // removals do not shift the items still to be visited.
    if (type > 0 || categoryID >= 0) {
        for (int i = m_apAnnotations.GetNumItems() - 1; i >= 0; --i) {
            VTAnnotation* annotation = m_apAnnotations[i];
            if (!annotation) continue;
            if (type > 0 && annotation->GetType() != type) continue;
            if (categoryID >= 0 && annotation->GetCategoryID() != categoryID) continue;
            m_apAnnotations.RemoveAt(i);
        }
    } else {
        m_apAnnotations.SetSize(0);
    }
    // The frame set is marked modified even when nothing matched.
    MarkModified();
}

void VTAnnotationManager::Draw(VTDrawContext* dc, VTView* view, VTFrame* frame) {
    if (!dc || m_apAnnotations.GetNumItems() == 0) return;
    const VTVector eye = dc->GetEyePosition();
    // Preset to -z before the context is asked for the view direction.
    VTVector direction(0.0f, 0.0f, -1.0f);
    dc->GetViewDirection(direction);
    VTPartitionerPlanes planes;
    // Without frustum planes culling is off, and every visible annotation is drawn.
    const bool culling = dc->GetFrustumPlanes(planes, false);
    for (int i = 0; i < m_apAnnotations.GetNumItems(); ++i) {
        VTAnnotation* annotation = m_apAnnotations[i];
        if (!annotation || !annotation->IsVisible()) continue;
        if (culling && !annotation->IsInFrustum(eye, direction, planes, view)) continue;
        annotation->Draw(dc, view, frame);
    }
}

namespace {

int UserIDOf(const VTPropertyGroupAPI& group, int i) {
    // A missing user ID reads as USER_ID_UNSET.
    return i < group.GetNumUserIDs() ? group.GetUserID(i) : int(VTPropertyGroupAPI::USER_ID_UNSET);
}

}  // namespace

bool VTAnnotationManager::ApplyPropertyGroup(const VTPropertyGroupAPI& group) {
    // User ID 1 holds the annotation ID and user ID 2 its type, matching the slots
    // GetAllPropertyGroups fills.
    const int id = UserIDOf(group, 1);
    const int type = UserIDOf(group, 2);
    VTAnnotation* annotation = m_apAnnotations.FindByID(id);
    if (!annotation) {
        switch (type) {
            case VTAnnotation::TYPE_NOTE: annotation = VTNew<VTAnnotationNote>(); break;
            case VTAnnotation::TYPE_DISTANCE: annotation = VTNew<VTAnnotationDistance>(); break;
            case VTAnnotation::TYPE_LINE: annotation = VTNew<VTAnnotationLine>(); break;
            case VTAnnotation::TYPE_ANGLE: annotation = VTNew<VTAnnotationAngle>(); break;
            default: return false;
        }
        if (!annotation) return false;
        // An ID at or above USER_ID_UNSET becomes -1, so AddAnnotation assigns a fresh one.
        annotation->SetID(id >= VTPropertyGroupAPI::USER_ID_UNSET ? -1 : id);
        if (AddAnnotation(annotation) < 0) {
            // The new annotation never entered the list, so it is deleted here.
            delete annotation;
            return false;
        }
    }
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* value = group.GetProperty(i);
        // The common handler goes first, and only values it rejects reach the kind's handler;
        // values neither knows are ignored.
        if (value && !annotation->ApplyCommonProperty(*value)) annotation->ApplyKindProperty(*value);
    }
    MarkModified();
    return true;
}

bool VTAnnotationManager::GetAllPropertyGroups(VTPropertyGroupAPI& parent, int frameSetID) const {
    for (int i = 0; i < m_apAnnotations.GetNumItems(); ++i) {
        const VTAnnotation* annotation = m_apAnnotations[i];
        if (!annotation) continue;
        const int type = annotation->GetType();
        // An unknown type stops the export with false, and groups already added for earlier
        // annotations stay in parent.
        if (type != VTAnnotation::TYPE_NOTE && type != VTAnnotation::TYPE_DISTANCE &&
            type != VTAnnotation::TYPE_LINE && type != VTAnnotation::TYPE_ANGLE)
            return false;
        VTPropertyGroupAPI* group = VTNew<VTPropertyGroupAPI>();
        if (!group) return false;
        group->SetClassType(VT_CT_ANNOTATION);
        // User IDs are written only when the group has at least three slots.
        if (group->GetNumUserIDs() >= 3) {
            group->SetUserID(0, frameSetID);
            group->SetUserID(1, annotation->GetID());
            group->SetUserID(2, type);
        }
        annotation->GetCommonProperties(*group);
        annotation->GetKindProperties(*group);
        // On success the group is left with parent; on failure it is deleted here.
        if (!parent.AddSubGroupAutoID(group)) {
            delete group;
            return false;
        }
    }
    return true;
}
