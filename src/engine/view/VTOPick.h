// Picking records: the ray of one pick in a view (VTPickRay), what a face-set
// pick asks for (VTPickSpec), one picked item
// (VTPickItem on the selection record VTSelectItem) and the list of the
// nearest hits (VTPickResult).
#pragma once

#include <cfloat>

#include "VTOAlloc.h"
#include "VTODefs.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"
#include "VTOVector.h"

class VTView;

// The input of every pick: the ray through a view's pixel (origin on the
// near plane, unit direction towards the far plane) or the navigation cube's,
// the tolerance (divided by the view's zoom factor), the view and pixel it
// came from (2147483647 for none), and the kind of pick handed on to the
// frame-set picking.
struct VTPickRay {
    VTVector origin;
    // Unit length once set.
    VTVector direction;
    float tolerance;
    VTView* view;
    int windowPosition[2];
    int kind;

    VTPickRay() { Reset(); }
    void Reset() {
        origin = VTVector(0.0f, 0.0f, 0.0f);
        direction = VTVector(0.0f, 0.0f, 0.0f);
        tolerance = 0.005f;
        view = nullptr;
        windowPosition[0] = windowPosition[1] = 2147483647;
        kind = 2;
    }
};

// What a face-set pick looks for: the ray, the tolerances for points and
// lines, a polygon mask and a distance window along the ray.
struct VTPickSpec {
    VTVector origin;
    VTVector direction;
    // Radius growth per unit of distance along the ray (used when above 0).
    float fRadiusGrowth;
    // Polygons whose flag byte shares a bit with the mask are skipped.
    VTubyte mask;
    float fPointRadius;
    float fLineTolerance;
    // FLT_MAX: no limit.
    float fMinDistance;
    float fMaxDistance;

    VTPickSpec()
        : origin(),
          direction(0.0f, 0.0f, -1.0f),
          fRadiusGrowth(0.0f),
          mask(0),
          fPointRadius(0.0f),
          fLineTolerance(0.0f),
          fMinDistance(FLT_MAX),
          fMaxDistance(FLT_MAX) {}
};

// Item types of selections and of matching.
enum {
    VT_ITEM_NONE = 0,
    VT_ITEM_NODE = 1,
    VT_ITEM_POLYGON = 2,
    VT_ITEM_POLYGON_EDGE = 3,
    VT_ITEM_ELEMENT = 4,
    VT_ITEM_ELEMENT_NODE = 5,
    VT_ITEM_ELEMENT_FACE = 6,
    VT_ITEM_ELEMENT_FACE_NODE = 7,
    VT_ITEM_ELEMENT_EDGE = 8,
    VT_ITEM_PART = 9,
    VT_ITEM_INTERSECTION = 10,
    VT_ITEM_3D_COORDINATE = 11,
    VT_ITEM_2D_COORDINATE = 12
};

// The name of an item type ("Node", "Element Face", ...; "Unknown" for a
// code outside 0 to 12).
VTString VTSelectItemTypeName(int type);

// One selected item; -1 and 255 mean "not set".
class VTSelectItem : public VTObject {
public:
    VTSelectItem() { SetClassTag("VTSelectItem"); }
    // Copies every field (not the class tag).
    void Assign(const VTSelectItem& other) {
        m_iPartType = other.m_iPartType;
        m_aiPartTypeItem[0] = other.m_aiPartTypeItem[0];
        m_aiPartTypeItem[1] = other.m_aiPartTypeItem[1];
        m_iPartItemVersion = other.m_iPartItemVersion;
        m_iGeometryID = other.m_iGeometryID;
        m_iFEMModelID = other.m_iFEMModelID;
        m_aiPart[0] = other.m_aiPart[0];
        m_aiPart[1] = other.m_aiPart[1];
        m_aiFrame[0] = other.m_aiFrame[0];
        m_aiFrame[1] = other.m_aiFrame[1];
        m_aiElement[0] = other.m_aiElement[0];
        m_aiElement[1] = other.m_aiElement[1];
        m_aiNode[0] = other.m_aiNode[0];
        m_aiNode[1] = other.m_aiNode[1];
        m_iPolygon = other.m_iPolygon;
        m_iPolygonEdge = other.m_iPolygonEdge;
        m_iElementNode = other.m_iElementNode;
        m_iElementFace = other.m_iElementFace;
        m_iElementFaceNode = other.m_iElementFaceNode;
        m_coordinate = other.m_coordinate;
    }

    VTubyte GetPartType() const { return m_iPartType; }
    void SetPartType(VTubyte type) { m_iPartType = type; }
    int GetGeometryID() const { return m_iGeometryID; }
    void SetGeometryID(int id) { m_iGeometryID = id; }
    int GetFEMModelID() const { return m_iFEMModelID; }
    void SetFEMModelID(int id) { m_iFEMModelID = id; }
    int GetPartIndex() const { return m_aiPart[0]; }
    int GetPartID() const { return m_aiPart[1]; }
    void SetPart(int index, int id) {
        m_aiPart[0] = index;
        m_aiPart[1] = id;
    }
    // The tool key of an item on a tool part: the tool item's index and the
    // ID of its settings record, then the record's change count.
    int GetPartTypeItemIndex() const { return m_aiPartTypeItem[0]; }
    int GetPartTypeItemID() const { return m_aiPartTypeItem[1]; }
    void SetPartTypeItem(int index, int id) {
        m_aiPartTypeItem[0] = index;
        m_aiPartTypeItem[1] = id;
    }
    int GetPartItemVersion() const { return m_iPartItemVersion; }
    void SetPartItemVersion(int version) { m_iPartItemVersion = version; }
    int GetFrameIndex() const { return m_aiFrame[0]; }
    int GetFrameID() const { return m_aiFrame[1]; }
    void SetFrameIndex(int index) { m_aiFrame[0] = index; }
    void SetFrameID(int id) { m_aiFrame[1] = id; }
    int GetElementIndex() const { return m_aiElement[0]; }
    int GetElementID() const { return m_aiElement[1]; }
    void SetElement(int index, int id) {
        m_aiElement[0] = index;
        m_aiElement[1] = id;
    }
    int GetNodeIndex() const { return m_aiNode[0]; }
    int GetNodeID() const { return m_aiNode[1]; }
    void SetNode(int index, int id) {
        m_aiNode[0] = index;
        m_aiNode[1] = id;
    }
    int GetPolygon() const { return m_iPolygon; }
    void SetPolygon(int polygon) { m_iPolygon = polygon; }
    int GetPolygonEdge() const { return m_iPolygonEdge; }
    void SetPolygonEdge(int edge) { m_iPolygonEdge = edge; }
    VTubyte GetElementNode() const { return m_iElementNode; }
    void SetElementNode(VTubyte node) { m_iElementNode = node; }
    VTubyte GetElementFace() const { return m_iElementFace; }
    void SetElementFace(VTubyte face) { m_iElementFace = face; }
    VTubyte GetElementFaceNode() const { return m_iElementFaceNode; }
    void SetElementFaceNode(VTubyte node) { m_iElementFaceNode = node; }
    const VTVector& GetCoordinate() const { return m_coordinate; }
    void SetCoordinate(const VTVector& point) { m_coordinate = point; }

    // Every field equal, the coordinates under the fuzzy compare.
    bool IsEqual(const VTSelectItem& other) const;
    // The identifying index of the type: the node index (1), the polygon (2),
    // the polygon edge (3), the element index (4 to 7), the part index (9);
    // -1 for every other type.
    int GetIndex(int type) const;
    // Whether the fields that identify an item of the type are set (never
    // for the types 0, 8, 10, 12 and unknown types).
    bool IsValid(int type) const;
    // Type 0: IsEqual. Otherwise this item must be valid for the type.
    // Strict: the other item is valid too, and the part identity and the
    // type's fields are equal. Not strict: the other item is a pattern whose
    // unset fields (-1, 255) match anything; the part types must be equal,
    // the FE model ID is not compared.
    bool Matches(const VTSelectItem& other, int type, bool strict) const;
    void Dump() override;

private:
    VTubyte m_iPartType = 0;
    int m_aiPartTypeItem[2] = {-1, -1};
    int m_iPartItemVersion = -1;
    int m_iGeometryID = -1;
    int m_iFEMModelID = -1;
    int m_aiPart[2] = {-1, -1};
    int m_aiFrame[2] = {-1, -1};
    int m_aiElement[2] = {-1, -1};
    int m_aiNode[2] = {-1, -1};
    int m_iPolygon = -1;
    int m_iPolygonEdge = -1;
    VTubyte m_iElementNode = 255;
    VTubyte m_iElementFace = 255;
    VTubyte m_iElementFaceNode = 255;
    VTVector m_coordinate{FLT_MAX, FLT_MAX, FLT_MAX};
};

// A picked item with the ray parameter of its hit.
class VTPickItem : public VTSelectItem {
public:
    VTPickItem() { SetClassTag("PickItem"); }
    void Assign(const VTPickItem& other) {
        VTSelectItem::Assign(other);
        m_fDistance = other.m_fDistance;
        m_bSelectable = other.m_bSelectable;
    }

    float GetDistance() const { return m_fDistance; }
    void SetDistance(float distance) { m_fDistance = distance; }
    bool IsSelectable() const { return m_bSelectable; }
    void SetSelectable(bool selectable) { m_bSelectable = selectable; }

private:
    float m_fDistance = 1e30f;
    bool m_bSelectable = true;
};

// The picked items (owned copies). With keep all off the result holds at
// most one item.
class VTPickResult : public VTObject {
public:
    VTPickResult() { SetClassTag("VTPickResult"); }
    ~VTPickResult() override { Clear(); }
    VTPickResult(const VTPickResult&) = delete;
    VTPickResult& operator=(const VTPickResult&) = delete;

    void SetKeepAll(bool keepAll) { m_bKeepAll = keepAll; }
    bool GetKeepAll() const { return m_bKeepAll; }

    int GetNumItems() const { return m_items.GetNumItems(); }
    VTPickItem* GetFirstItem() const { return GetNumItems() > 0 ? m_items.GetAt(0) : nullptr; }
    VTPickItem* GetItem(int index) const {
        return index >= 0 && index < GetNumItems() ? m_items.GetAt(index) : nullptr;
    }
    VTPickItem* GetItemUnchecked(int index) const { return m_items.GetAt(index); }

    // Deletes every item.
    void Clear() { m_items.Clear(); }

    // Appends a copy of the item (or, with keep all off, overwrites the one
    // item held). False when the copy cannot be made; the list is unchanged.
    bool Add(const VTPickItem& item) {
        if (!m_bKeepAll && GetNumItems() > 0) {
            if (VTPickItem* first = m_items.GetAt(0)) {
                first->Assign(item);
                return true;
            }
        }
        VTPickItem* copy = VTNew<VTPickItem>();
        if (!copy) return VTAllocError("VTPickResult::Add()", "VTOPick", __LINE__);
        copy->Assign(item);
        if (m_items.Add(copy) < 0) {
            delete copy;
            return VTAllocError("VTPickResult::Add()", "VTOPick", __LINE__);
        }
        return true;
    }

    // Adds every item of the other result (only the first one with keep all off).
    bool AddAll(const VTPickResult& other) {
        for (int i = 0; i < other.GetNumItems(); ++i) {
            const VTPickItem* item = other.m_items.GetAt(i);
            if (!item) continue;
            if (!Add(*item)) return false;
            if (!m_bKeepAll) break;
        }
        return true;
    }

    // Keeps the nearest items: a nearer item replaces the list, one at the
    // same distance joins it, a farther (or unordered) one is ignored.
    bool AddIfNearest(const VTPickItem& item) {
        const VTPickItem* first = GetFirstItem();
        if (first) {
            const float distance = item.GetDistance();
            const float nearest = first->GetDistance();
            if (distance < nearest) {
                Clear();
            } else if (!(distance == nearest)) {
                return true;
            }
        }
        return Add(item);
    }

    // The other result's items when they are at least as near as ours.
    bool MergeNearest(const VTPickResult& other) {
        const VTPickItem* otherFirst = other.GetFirstItem();
        if (!otherFirst) return true;
        const VTPickItem* first = GetFirstItem();
        if (first) {
            if (otherFirst->GetDistance() < first->GetDistance()) {
                Clear();
            } else if (!(otherFirst->GetDistance() == first->GetDistance())) {
                return true;
            }
        }
        return AddAll(other);
    }

    // Setters applied to every item as the result passes up from the parts.
    void SetPart(int index, int id) {
        ForEachItem([&](VTPickItem* item) { item->SetPart(index, id); });
    }
    void SetFrameIndex(int index) {
        ForEachItem([&](VTPickItem* item) { item->SetFrameIndex(index); });
    }
    void SetFrameID(int id) {
        ForEachItem([&](VTPickItem* item) { item->SetFrameID(id); });
    }
    void SetGeometryID(int id) {
        ForEachItem([&](VTPickItem* item) { item->SetGeometryID(id); });
    }
    void SetFEMModelID(int id) {
        ForEachItem([&](VTPickItem* item) { item->SetFEMModelID(id); });
    }
    void SetPartTypeItem(int index, int id) {
        ForEachItem([&](VTPickItem* item) { item->SetPartTypeItem(index, id); });
    }
    void SetPartItemVersion(int version) {
        ForEachItem([&](VTPickItem* item) { item->SetPartItemVersion(version); });
    }

private:
    template <class F>
    void ForEachItem(F f) {
        for (int i = 0; i < GetNumItems(); ++i)
            if (VTPickItem* item = m_items.GetAt(i)) f(item);
    }

    VTAEX<VTPickItem*, VTANRC<VTPickItem*>, VTADP*, VTANP<VTPickItem*, VTADP*>> m_items;
    bool m_bKeepAll = true;
};

// The text of an item from its number: the number itself, or "%d:#%d" (part
// + 1, index + 1) when the number is negative (no number known).
VTString VTFormatItemLabel(int number, int index, int part);
