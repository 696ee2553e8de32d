// Pick records and the selection of a frame set: keeping the nearest hits,
// matching items strictly and as patterns, selecting with and without
// add-to-selection and toggle, and the highlights the selection puts on the
// frame set's parts.
#include <gtest/gtest.h>

#include <string>

#include "../frames/ElementParts.h"
#include "ConsoleCapture.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOPart.h"
#include "VTOPick.h"
#include "VTOSelectionManager.h"

namespace selectiontest {

// Tests VTPickResult, VTSelectItem and VTSelectionManager. Picks are gathered by distance, and
// items are compared per item type, either strictly or with unset fields acting as wildcards. The
// selection manager owned by a frame set adds, toggles and removes items and puts highlight
// records on the matching parts of every frame. PickedElement and Element build items on geometry
// 1 whose part IDs match the fixture's part references, so selections made with them reach the
// fixture's parts. The fixture reads results back as strings: Selected lists part:element pairs
// and Highlighted lists a part's highlighted element indices.
VTPickItem PickedElement(int element, float distance) {
    VTPickItem item;
    item.SetPart(0, 1);
    item.SetGeometryID(1);
    item.SetElement(element, 100 + element);
    item.SetDistance(distance);
    return item;
}

// Part index k gets part ID k + 1, the same reference the fixture gives part k, and element e gets
// ID 100 + e.
VTSelectItem Element(int part, int element) {
    VTSelectItem item;
    item.SetPart(part, part + 1);
    item.SetGeometryID(1);
    item.SetElement(element, 100 + element);
    return item;
}

// A frame set of two frames, each with two parts of two quads; part k of
// every frame has the reference (geometry 1, part k + 1).
class SelectionTest : public ::testing::Test {
protected:
    // The frame set comes from the member initialiser and takes its one reference here; TearDown
    // releases it.
    void SetUp() override {
        VTRefCountClass::AddRef(m_frameSet);
        ASSERT_TRUE(m_frameSet->SetNumPartAttributes(2));
        for (int f = 0; f < 2; ++f) {
            // Each frame gets parts 0 and 1 in that order, which AddPart checks through the index
            // it returns.
            VTFrame* frame = m_frameSet->CreateFrame();
            ASSERT_TRUE(m_frameSet->SetFrame(f, frame));
            for (int p = 0; p < 2; ++p) AddPart(frame, p);
        }
        // Every test starts with element selection; the tests that select whole parts change the
        // type.
        Selection()->SetItemType(VT_ITEM_ELEMENT);
    }
    void TearDown() override { VTRefCountClass::Release(m_frameSet); }

    void AddPart(VTFrame* frame, int index) {
        VTPart* part = m_frameSet->CreatePart();
        part->SetPartRef(VTItemRef(-1, 1, 1, index + 1));
        ASSERT_EQ(frame->AddPart(part), index);
        // Six nodes in a 3 × 2 grid at z = 0 carry two quads side by side, elements 0 and 1.
        elementparts::FillPart(part, {{VT_ELEMENT_QUAD, {0, 1, 4, 3}}, {VT_ELEMENT_QUAD, {1, 2, 5, 4}}},
                               {VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(2, 0, 0), VTVector(0, 1, 0),
                                VTVector(1, 1, 0), VTVector(2, 1, 0)});
    }

    VTSelectionManager* Selection() { return m_frameSet->GetSelectionManager(); }
    VTPart* Part(int frame, int part) { return m_frameSet->GetFrame(frame)->GetPart(part); }
    // The highlighted elements of a part, as "e e ...".
    std::string Highlighted(int frame, int part) {
        // A part with no highlight record gives an empty string.
        const VTPart::HighlightRecord* h = Part(frame, part)->GetHighlightRecord();
        std::string out;
        for (int i = 0; h && i < h->elements.GetNumItems(); ++i) out += (out.empty() ? "" : " ") + std::to_string(h->elements[i]);
        return out;
    }
    // The selected elements as "part:element ...".
    std::string Selected() {
        std::string out;
        for (int i = 0; i < Selection()->GetNumItems(); ++i) {
            const VTSelectItem* item = Selection()->GetItem(i);
            out += (out.empty() ? "" : " ") + std::to_string(item->GetPartIndex()) + ":" +
                   std::to_string(item->GetElementIndex());
        }
        return out;
    }

    VTFrameSet* m_frameSet = new VTFrameSet();
};

}  // namespace selectiontest

using namespace selectiontest;

TEST(VTOPick, NearestHitsAndKeepAll) {
    VTPickResult result;
    ASSERT_TRUE(result.AddIfNearest(PickedElement(0, 2.0f)));
    ASSERT_TRUE(result.AddIfNearest(PickedElement(1, 2.0f)));
    // Element 2 at 3.0 is further away than the hits held at 2.0, so it is dropped, yet
    // AddIfNearest still returns true.
    ASSERT_TRUE(result.AddIfNearest(PickedElement(2, 3.0f)));
    ASSERT_EQ(result.GetNumItems(), 2) << "two hits at the same distance stay, in arrival order";
    EXPECT_EQ(result.GetItem(1)->GetElementIndex(), 1);
    // A nearer hit at 1.0 throws out both earlier hits.
    ASSERT_TRUE(result.AddIfNearest(PickedElement(3, 1.0f)));
    ASSERT_EQ(result.GetNumItems(), 1);
    EXPECT_EQ(result.GetFirstItem()->GetElementIndex(), 3);
    // Reading past the end returns null.
    EXPECT_EQ(result.GetItem(1), nullptr);

    // With keep all off the result holds the last item added.
    VTPickResult one;
    one.SetKeepAll(false);
    // Distances 5, 4 and 3 are added in turn, and each Add replaces the held item, so element 2 at
    // 3.0 is what remains.
    for (int e = 0; e < 3; ++e) ASSERT_TRUE(one.Add(PickedElement(e, 5.0f - float(e))));
    ASSERT_EQ(one.GetNumItems(), 1);
    EXPECT_EQ(one.GetFirstItem()->GetElementIndex(), 2);
    EXPECT_FLOAT_EQ(one.GetFirstItem()->GetDistance(), 3.0f);
    // AddAll takes result, which holds only element 3, and that replaces element 2.
    ASSERT_TRUE(one.AddAll(result));
    EXPECT_EQ(one.GetFirstItem()->GetElementIndex(), 3);

    // The setters of the levels above the parts reach every item.
    result.AddIfNearest(PickedElement(4, 1.0f));
    result.SetFEMModelID(7);
    result.SetPartTypeItem(2, 9);
    result.SetPartItemVersion(4);
    for (int i = 0; i < result.GetNumItems(); ++i) {
        EXPECT_EQ(result.GetItem(i)->GetFEMModelID(), 7);
        EXPECT_EQ(result.GetItem(i)->GetPartTypeItemID(), 9);
        EXPECT_EQ(result.GetItem(i)->GetPartItemVersion(), 4);
    }
}

TEST(VTOPick, TypeNamesIndicesAndValidity) {
    VTSelectItem item;
    item.SetNode(3, 30);
    item.SetElement(5, 50);
    item.SetElementFace(2);
    item.SetPart(1, 11);
    const struct {
        int type;
        const char* name;
        int index;
        bool valid;
    } cases[] = {{0, "None", -1, false},           {1, "Node", 3, true},
                 {2, "Polygon", -1, false},        {3, "Polygon Edge", -1, false},
                 {4, "Element", 5, true},          {5, "Element Node", 5, false},
                 {6, "Element Face", 5, true},     {7, "Element Face Node", 5, false},
                 {8, "Element Edge", -1, false},   {9, "Part", 1, true},
                 {10, "Intersection", -1, false},  {11, "3D coordinate", -1, false},
                 {12, "A 2D coordinate", -1, false}, {13, "Unknown", -1, false},
                 {-1, "Unknown", -1, false}};
    // Each type number maps to a name, to the index it reads from the item and to whether the item
    // is valid for it. Type 1 reads node index 3, types 4 to 7 read element index 5 and type 9
    // reads part index 1; the polygon, edge, intersection and coordinate types give -1. Types 5
    // and 7 read 5 but are not valid, and types -1 and 13 are named "Unknown".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_STREQ(VTSelectItemTypeName(c.type).GetStr(), c.name);
        EXPECT_EQ(item.GetIndex(c.type), c.index);
        EXPECT_EQ(item.IsValid(c.type), c.valid);
    }
    // Type 11 becomes valid once a coordinate is set.
    item.SetCoordinate(VTVector(1, 2, 3));
    EXPECT_TRUE(item.IsValid(11));
}

TEST(VTOPick, StrictAndWildcardMatching) {
    VTSelectItem node;
    node.SetPart(0, 1);
    node.SetGeometryID(1);
    node.SetFEMModelID(3);
    node.SetNode(4, 40);
    // face is a copy of node with element 2 and face 1 added, so it still carries the node.
    VTSelectItem face = node;
    face.SetElement(2, 20);
    face.SetElementFace(1);

    // pattern builds a default item and applies one change to it, so every field left unset acts
    // as a wildcard in non-strict matching.
    auto pattern = [](auto change) {
        VTSelectItem p;
        change(p);
        return p;
    };
    const struct {
        const char* what;
        const VTSelectItem* stored;
        VTSelectItem other;
        int type;
        bool strict;
        bool matches;
    } cases[] = {
        {"node ID only", &node, pattern([](VTSelectItem& p) { p.SetNode(-1, 40); }), 1, false, true},
        {"another node ID", &node, pattern([](VTSelectItem& p) { p.SetNode(-1, 41); }), 1, false, false},
        {"node ID only, strict", &node, pattern([](VTSelectItem& p) { p.SetNode(-1, 40); }), 1, true, false},
        {"same node, other FE model", &node,
         pattern([](VTSelectItem& p) {
             p.SetNode(4, 40);
             p.SetFEMModelID(8);
         }),
         1, false, true},
        {"same node, other FE model, strict", &node,
         pattern([](VTSelectItem& p) {
             // Strict matching needs the part and the geometry set too. Here they are equal, and
             // the different FE model ID alone makes the match fail.
             p.SetPart(0, 1);
             p.SetGeometryID(1);
             p.SetNode(4, 40);
             p.SetFEMModelID(8);
         }),
         1, true, false},
        {"same node, strict", &node,
         pattern([&](VTSelectItem& p) { p.Assign(node); }), 1, true, true},
        {"node of another part", &node,
         pattern([](VTSelectItem& p) {
             // Part index 1 with ID -1 differs from the stored part 0, and that is enough to fail.
             p.SetNode(4, 40);
             p.SetPart(1, -1);
         }),
         1, false, false},
        {"node on a cut plane", &node,
         pattern([](VTSelectItem& p) {
             // Part type 2 marks a cut-plane item, which does not match the stored item's default
             // part type.
             p.SetNode(4, 40);
             p.SetPartType(2);
         }),
         1, false, false},
        {"any face of the element", &face, pattern([](VTSelectItem& p) { p.SetElement(2, 20); }), 6, false, true},
        {"that face", &face,
         pattern([](VTSelectItem& p) {
             p.SetElement(2, 20);
             p.SetElementFace(1);
         }),
         6, false, true},
        {"another face", &face,
         pattern([](VTSelectItem& p) {
             // Face 3 against the stored face 1 fails, while a pattern with no face set matches
             // any face.
             p.SetElement(2, 20);
             p.SetElementFace(3);
         }),
         6, false, false},
        {"face of another element", &face, pattern([](VTSelectItem& p) { p.SetElement(5, -1); }), 6, false, false},
        {"element edges never match", &face, pattern([](VTSelectItem& p) { p.SetElement(2, 20); }), 8, false,
         false},
        {"type 0 compares every field", &face, pattern([&](VTSelectItem& p) { p.Assign(face); }), 0, false, true},
        {"type 0, one field differs", &face,
         pattern([&](VTSelectItem& p) {
             // A copy that differs only in the frame index fails under type 0.
             p.Assign(face);
             p.SetFrameIndex(1);
         }),
         0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.stored->Matches(c.other, c.type, c.strict), c.matches);
    }
    // A stored item not valid for the type matches nothing.
    EXPECT_FALSE(node.Matches(node, 4, false));
}

TEST(VTOPick, DumpsTheItem) {
    VTSelectItem item;
    item.SetElement(2, 20);
    // The capture collects the console output that Dump writes.
    vorntest::ConsoleCapture capture;
    item.Dump();
    EXPECT_NE(capture.Text().find(">>>>VTSelectItem\n"), std::string::npos);
    EXPECT_NE(capture.Text().find("  element (idx,ID):  2,20\n"), std::string::npos);
    // An element with no face set prints its face as 255.
    EXPECT_NE(capture.Text().find("  element face:\t    255\n"), std::string::npos);
}

TEST_F(SelectionTest, AddToSelectionAndToggle) {
    // Off: a second element replaces the first, on the parts too.
    ASSERT_TRUE(Selection()->Add(Element(0, 0)));
    EXPECT_EQ(Highlighted(0, 0), "0");
    EXPECT_EQ(Highlighted(1, 0), "0") << "the part in every frame";
    ASSERT_TRUE(Selection()->Add(Element(0, 1)));
    EXPECT_EQ(Selected(), "0:1");
    EXPECT_EQ(Highlighted(0, 0), "1");

    // On: both stay; selecting one again keeps one copy.
    Selection()->SetAddToSelection(true);
    ASSERT_TRUE(Selection()->Add(Element(1, 0)));
    // The duplicate Add still returns true, but the list keeps two entries.
    ASSERT_TRUE(Selection()->Add(Element(1, 0)));
    EXPECT_EQ(Selected(), "0:1 1:0");
    EXPECT_EQ(Highlighted(0, 1), "0");

    // Toggle: selecting it again removes it and its highlight.
    Selection()->SetToggle(true);
    // With toggle on, adding 1:0 again removes it: part 1's highlight empties while part 0 keeps
    // element 1.
    ASSERT_TRUE(Selection()->Add(Element(1, 0)));
    EXPECT_EQ(Selected(), "0:1");
    EXPECT_EQ(Highlighted(0, 1), "");
    EXPECT_EQ(Highlighted(0, 0), "1");

    // Not valid for the item type: refused.
    VTSelectItem node;
    node.SetNode(1, 2);
    EXPECT_FALSE(Selection()->Add(node));
    // Find searches from the given start index. 0:1 is at index 0, so a search from 1 returns -1,
    // and the refused node is not found at all.
    EXPECT_EQ(Selection()->Find(Element(0, 1), VT_ITEM_ELEMENT, 0), 0);
    EXPECT_EQ(Selection()->Find(Element(0, 1), VT_ITEM_ELEMENT, 1), -1);
    EXPECT_EQ(Selection()->Find(node, VT_ITEM_ELEMENT, 0), -1);

    // Clear empties the list and removes the parts' highlights.
    Selection()->Clear();
    EXPECT_EQ(Selection()->GetNumItems(), 0);
    EXPECT_EQ(Highlighted(0, 0), "");
}

TEST_F(SelectionTest, PickResultsSelectTheirSelectableItems) {
    VTPickResult result;
    result.Add(PickedElement(0, 1.0f));
    VTPickItem hidden = PickedElement(1, 1.0f);
    // The second hit is marked not selectable, so only element 0 is taken.
    hidden.SetSelectable(false);
    result.Add(hidden);
    // The stamp is read before the call so the test can see that AddPickResult marks the frame set
    // as modified.
    const unsigned stamp = m_frameSet->GetModifiedStamp();
    Selection()->AddPickResult(result);
    EXPECT_EQ(Selected(), "0:0");
    EXPECT_NE(m_frameSet->GetModifiedStamp(), stamp);

    // An empty pick clears the selection unless it adds to it.
    VTPickResult empty;
    Selection()->SetAddToSelection(true);
    Selection()->AddPickResult(empty);
    EXPECT_EQ(Selected(), "0:0");
    Selection()->SetAddToSelection(false);
    // With add-to-selection off, the empty pick leaves nothing selected.
    Selection()->AddPickResult(empty);
    EXPECT_EQ(Selected(), "");
}

TEST_F(SelectionTest, CutPlaneItemsAreSelectedWithoutHighlight) {
    VTSelectItem cut = Element(0, 0);
    // Part type 2 makes this a cut-plane item. The manager accepts it and ApplyHighlight reports
    // success, yet no part in either frame gets a highlight.
    cut.SetPartType(2);
    ASSERT_TRUE(Selection()->Add(cut));
    EXPECT_EQ(Selection()->GetNumItems(), 1);
    EXPECT_TRUE(Selection()->ApplyHighlight(0, true));
    for (int f = 0; f < 2; ++f)
        for (int p = 0; p < 2; ++p) EXPECT_EQ(Highlighted(f, p), "") << f << " " << p;
}

TEST_F(SelectionTest, DeselectingAPartClearsItsHighlight) {
    Selection()->SetItemType(VT_ITEM_PART);
    Selection()->SetAddToSelection(true);
    Selection()->SetToggle(true);
    VTSelectItem part;
    // Part index 1 with ID 2 matches part 1 in both frames, so part 1 is highlighted in frames 0
    // and 1 and part 0 is not.
    part.SetPart(1, 2);
    part.SetGeometryID(1);
    ASSERT_TRUE(Selection()->Add(part));
    EXPECT_TRUE(Part(0, 1)->IsHighlighted());
    EXPECT_TRUE(Part(1, 1)->IsHighlighted());
    EXPECT_FALSE(Part(0, 0)->IsHighlighted());

    // Toggled off: the part's highlight goes with it.
    ASSERT_TRUE(Selection()->Add(part));
    EXPECT_EQ(Selection()->GetNumItems(), 0);
    EXPECT_FALSE(Part(0, 1)->IsHighlighted());
    EXPECT_FALSE(Part(1, 1)->IsHighlighted());

    // Removed by index, too.
    ASSERT_TRUE(Selection()->Add(part));
    ASSERT_TRUE(Selection()->Remove(0));
    EXPECT_FALSE(Part(0, 1)->IsHighlighted());
    // The list is empty after the first Remove, so a second Remove(0) fails.
    EXPECT_FALSE(Selection()->Remove(0));
}

TEST_F(SelectionTest, HighlightsAreAppliedAgainAndCleared) {
    Selection()->SetAddToSelection(true);
    ASSERT_TRUE(Selection()->Add(Element(0, 1)));
    ASSERT_TRUE(Selection()->Add(Element(1, 0)));
    // ClearHighlights removes the records from the parts only.
    Selection()->ClearHighlights();
    EXPECT_EQ(Highlighted(0, 0), "");
    EXPECT_EQ(Selection()->GetNumItems(), 2) << "the items stay";
    // ApplyAllHighlights rebuilds the records from the two items: in frame 1, part 0 shows element
    // 1 and part 1 shows element 0.
    Selection()->ApplyAllHighlights();
    EXPECT_EQ(Highlighted(1, 0), "1");
    EXPECT_EQ(Highlighted(1, 1), "0");

    // Without a frame set nothing can be highlighted.
    VTSelectionManager alone(nullptr);
    alone.SetAddToSelection(true);
    ASSERT_TRUE(alone.Add(Element(0, 1)));
    // ApplyHighlight fails even for a valid index when the manager has no frame set.
    EXPECT_FALSE(alone.ApplyHighlight(0, true));
    // Index 5 is past the two items, so ApplyHighlight fails.
    EXPECT_FALSE(Selection()->ApplyHighlight(5, true));

    vorntest::ConsoleCapture capture;
    Selection()->Dump();
    // The output must start with the manager's header; rfind from position 0 tests for that
    // prefix.
    EXPECT_EQ(capture.Text().rfind(">>>>VTSelectionManager----", 0), 0u);
    // Item type 4, the element type set in SetUp, is followed by the item count and the first
    // item's dump.
    EXPECT_NE(capture.Text().find("item type: 4\n#items:    2\n>>>>VTSelectItem\n"), std::string::npos);
}
