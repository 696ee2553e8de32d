// Detached user labels: their boxes as fractions of the viewport, hit tests
// and moves.
#include <gtest/gtest.h>

#include "KDS2DLabelList.h"
#include "KDSLabel.h"

TEST(KDS2DLabel, RectanglesAreFractionsOfTheViewport) {
    KDSLabel label;
    KDS2DLabel entry(&label);
    EXPECT_FALSE(entry.IsRectangleDefined());

    // A viewport without width or height changes nothing.
    entry.SetRectangle(10, 20, 50, 40, 0, 100);
    entry.UpdateRectangle(5, 5, 200, 0);
    EXPECT_FALSE(entry.IsRectangleDefined());

    entry.SetRectangle(10, 20, 50, 40, 200, 100);
    ASSERT_TRUE(entry.IsRectangleDefined());
    EXPECT_FLOAT_EQ(entry.GetRectangle().x0, 0.05f);
    EXPECT_FLOAT_EQ(entry.GetRectangle().y0, 0.2f);
    EXPECT_FLOAT_EQ(entry.GetRectangle().x1, 0.25f);
    EXPECT_FLOAT_EQ(entry.GetRectangle().y1, 0.4f);

    // After a resize the box keeps its fractions: twice the window, twice the pixels.
    int x = 0, y = 0;
    entry.GetWindowPosition(400, 200, x, y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 40);

    // Moving keeps the pixel size of the box.
    entry.UpdateRectangle(100, 50, 200, 100);
    EXPECT_FLOAT_EQ(entry.GetRectangle().x0, 0.5f);
    EXPECT_FLOAT_EQ(entry.GetRectangle().y0, 0.5f);
    EXPECT_FLOAT_EQ(entry.GetRectangle().x1, 0.7f);
    EXPECT_FLOAT_EQ(entry.GetRectangle().y1, 0.7f);
}

TEST(KDS2DLabel, ListKeepsOrderAndHitTestsTheLastDetached) {
    KDSLabel a, b, c;
    KDS2DLabelList list;
    EXPECT_FALSE(list.Contains(nullptr));
    EXPECT_TRUE(list.Add(&a));
    EXPECT_FALSE(list.Add(&a));
    EXPECT_TRUE(list.Add(&b));
    EXPECT_TRUE(list.Add(&c));
    EXPECT_EQ(list.GetNumItems(), 3);

    // a and b overlap; b was detached later.
    list.GetAt(0)->SetRectangle(0, 0, 50, 50, 100, 100);
    list.GetAt(1)->SetRectangle(25, 25, 75, 75, 100, 100);
    EXPECT_EQ(list.HitTest(30, 30, 100, 100), list.GetAt(1));
    EXPECT_EQ(list.HitTest(10, 10, 100, 100), list.GetAt(0));
    // Right and top edges are outside; c has no box yet.
    EXPECT_EQ(list.HitTest(75, 60, 100, 100), nullptr);
    EXPECT_EQ(list.HitTest(90, 90, 100, 100), nullptr);
    // A viewport without size finds nothing.
    EXPECT_EQ(list.HitTest(30, 30, 0, 100), nullptr);
    EXPECT_EQ(list.HitTest(30, 30, 100, 0), nullptr);

    list.Remove(&b);
    EXPECT_EQ(list.GetNumItems(), 2);
    EXPECT_EQ(list.GetAt(1)->GetLabel(), &c);
    list.Remove(&b);
    EXPECT_EQ(list.GetNumItems(), 2);
    EXPECT_EQ(list.HitTest(30, 30, 100, 100), list.GetAt(0));
}
