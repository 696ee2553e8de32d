// The small records passed between the document, the frame set and the
// windows: pick references, measurements, load-history pairs and curves.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KDSCurveData.h"
#include "KDSCurveList.h"
#include "KDSLoadHistory.h"
#include "KDSMeasurement.h"
#include "KDSPickReference.h"
#include "DocumentTestSupport.h"
#include "KDSProject.h"
#include "VornCompanionTest.h"

namespace {

using documenttest::kTwoElements;

TEST(KDSPickReferenceTest, NodeElementAndSurfaceForms) {
    // The reset runs before the fixture is opened and again at the very end, so this test starts
    // from, and leaves behind, the reset state of the companion library.
    VornTestReset();
    KDSProject project;
    ASSERT_TRUE(project.OpenRaf(kTwoElements.c_str(), nullptr));

    KDSPickReference empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.GetIndex(), -1);
    EXPECT_EQ(empty.GetNodeId(), -1);

    // The second element's surface vertex of end 2 is node 5 (index 4); the
    // shell's vertex of end 2 is node 2 (index 1).
    struct Case {
        int vertex, polygon;
        bool usable;
        int nodeIndex, elementIndex, nodeId, elementId;
    };
    // Each row is a vertex and polygon of the surface, whether the pair is usable, and the
    // expected node index, element index, node ID and element ID. For example, vertex 5 of polygon
    // 1 gives node index 4 (ID 5) in element index 1 (ID 20). A negative vertex or polygon, vertex
    // 99 or polygon 7 gives an invalid reference with -1 everywhere.
    const Case cases[] = {
        {1, 0, true, 1, 0, 2, 10},
        {5, 1, true, 4, 1, 5, 20},
        {-1, 0, false, -1, -1, -1, -1},
        {1, -1, false, -1, -1, -1, -1},
        {99, 0, false, -1, -1, -1, -1},
        {1, 7, false, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        const KDSPickReference surface(&project, c.vertex, c.polygon);
        const KDSPickReference reference = surface.GetElementReference();
        EXPECT_EQ(reference.IsValid(), c.usable) << c.vertex << "/" << c.polygon;
        EXPECT_EQ(reference.GetIndex(), c.nodeIndex) << c.vertex;
        EXPECT_EQ(reference.GetSecondIndex(), c.elementIndex) << c.vertex;
        EXPECT_EQ(reference.GetNodeId(), c.nodeId) << c.vertex;
        // Seeded with -7 so the check below proves that a failed GetElementId leaves its output
        // untouched.
        int elementId = -7;
        EXPECT_EQ(surface.GetElementId(elementId), c.usable) << c.vertex;
        EXPECT_EQ(elementId, c.usable ? c.elementId : -7) << c.vertex;
    }
    KDSPickReference copy;
    // Vertex 2 of polygon 0 lies on node 3, and Assign carries that node over into the empty
    // reference.
    copy.Assign(KDSPickReference(&project, 2, 0));
    EXPECT_EQ(copy.GetNodeId(), 3);
    // Without a project no element reference can be made, even for a pair that is usable above.
    EXPECT_FALSE(KDSPickReference(nullptr, 1, 0).GetElementReference().IsValid());

    // A document without node IDs.
    KDSProject bare;
    // The bare project opens no file, yet the reference still counts as valid; only its node ID
    // falls back to -1.
    const KDSPickReference noIds(&bare, 0, 0);
    EXPECT_TRUE(noIds.IsValid());
    EXPECT_EQ(noIds.GetNodeId(), -1);
    VornTestReset();
}

TEST(KDSDocumentRecordsTest, MeasurementsLoadHistoriesAndCurves) {
    KDSMeasurement measurement(3, 4);
    // A new measurement has empty text until SetText.
    EXPECT_STREQ(measurement.GetText().GetStr(), "");
    measurement.SetText("\n(node 7 to 8)");
    KDSMeasurementList list;
    EXPECT_EQ(list.GetFrameSet(), nullptr);
    list.Add(measurement);
    list.Add(KDSMeasurement(5, 6));
    ASSERT_EQ(list.GetCount(), 2);
    // The list keeps the node-index pair of each added measurement in the order of Add.
    EXPECT_EQ(list.At(0).m_secondNodeIndex, 4);
    EXPECT_STREQ(list.At(0).GetText().GetStr(), "\n(node 7 to 8)");
    EXPECT_EQ(list.At(1).m_firstNodeIndex, 5);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);

    std::unique_ptr<KDSLoadHistory> pair(new KDSLoadHistory());
    // A new load-history pair starts with -1 for both IDs.
    EXPECT_EQ(pair->m_timeHistoryId, -1);
    EXPECT_EQ(pair->m_loadCaseId, -1);

    KDSCurveList curves;
    // A null curve is refused and not counted.
    EXPECT_FALSE(curves.Add(nullptr));
    KDSCurveData* curve = new KDSCurveData();
    EXPECT_TRUE(curve->AddPoint(1.5, -2.0));
    EXPECT_TRUE(curve->AddPoint(3.0, 4.0));
    ASSERT_TRUE(curves.Add(curve));
    ASSERT_EQ(curves.GetNumItems(), 1);
    EXPECT_EQ(curves.GetAt(0)->GetNumPoints(), 2);
    // Points keep their order, so the first y is the -2.0 of the first AddPoint.
    EXPECT_EQ(curves.GetAt(0)->GetY()[0], -2.0);
    curves.RemoveAll();
    EXPECT_EQ(curves.GetNumItems(), 0);
}

}  // namespace
