// A VTF file shown by an engine view: opened through the engine instance's
// data manager (reader type 1), its frame set generated with a scalar
// fringe and drawn into an off-screen context with an orthographic camera
// and lighting off; the pixels are read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GLTestSupport.h"
#include "TestSupport.h"
#include "VTOAPIInstance.h"
#include "VTOColorLegend.h"
#include "VTODataManager.h"
#include "VTODatabase.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetManager.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOView.h"

namespace vtfviewtest {

// A 2 x 2 plate of quads in x, y from 0 to 2; the left column's elements
// have the value 0, the right column's 1 (the state spans the legend).
const char* const kPlate =
    "*VTF-1.00\n"
    "*NODES 1\n0 0 0\n1 0 0\n2 0 0\n0 1 0\n1 1 0\n2 1 0\n0 2 0\n1 2 0\n2 2 0\n"
    "*ELEMENTS 2\n%NODES #1\n%MAP_NODE_INDICES\n%QUADS\n1 2 5 4\n2 3 6 5\n4 5 8 7\n5 6 9 8\n"
    "*RESULTS 10\n%DIMENSION 1\n%PER_ELEMENT #2\n0\n1\n0\n1\n"
    "*DARIREGEOMETRY 1\n%STEP 1\n%ELEMENTS\n2\n"
    "*DARIRESCALAR 20\n%NAME \"Value\"\n%STEP 1\n10\n"
    "*DARIRESTATEINFO 1\n%STATE_ID 1\n%STEP 1\n%STATE_NAME \"First\"\n";

const int kDatabaseID = 3;

// A database of the instance's data manager over the file.
VTDatabase* AddDatabase(VTDArireAPIInstance& instance, const std::string& path) {
    VTDatabase* database = instance.GetDataManager()->CreateDatabase();
    database->SetID(kDatabaseID);
    instance.GetDataManager()->m_apDatabases.Add(database);
    VTStringArray names;
    names.Set(0, VTString(path.c_str()));
    database->SetFileNames(names);
    return database;
}

bool Near(const vorntest::RGB& a, const VTColorUbyte& b) {
    return std::abs(int(a.r) - int(b.red)) <= 2 && std::abs(int(a.g) - int(b.green)) <= 2 && std::abs(int(a.b) - int(b.blue)) <= 2;
}

}  // namespace vtfviewtest

using namespace vtfviewtest;

TEST(VTFReaderView, AFringedStateFillsTheFittedView) {
    vorntest::TempDir folder;
    const std::string path = folder.File("plate.vtf");
    vorntest::WriteFile(path, kPlate);
    VTDArireAPIInstance instance(1);
    ASSERT_TRUE(instance.Init());
    VTDatabase* database = AddDatabase(instance, path);
    ASSERT_TRUE(database->Open(nullptr)) << database->GetErrorCode();
    EXPECT_EQ(database->GetDataInterface()->GetType(), 1);

    VTFrameSet* frameSet = new VTFrameSet();
    frameSet->SetID(11);
    ASSERT_GE(instance.GetDisplayManager()->GetFrameSetManager()->AddFrameSet(frameSet), 0);
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    ASSERT_TRUE(generator->SetDatabaseID(kDatabaseID));
    generator->SetFEMModelID(1);
    VTIntArray states;
    states.Add(1);
    ASSERT_TRUE(generator->SetStateIDs(states));
    generator->SetFringeResultID(VTResultID(20, -1));
    ASSERT_TRUE(generator->GenerateDisplayModel(nullptr, -1, false, false)) << generator->GetErrorCode();
    ASSERT_GT(frameSet->GetNumPartAttributes(), 0);
    for (int i = 0; i < frameSet->GetNumPartAttributes(); ++i) {
        frameSet->GetPartAttributes(i)->SetLighting(false);
        frameSet->GetPartAttributes(i)->SetDrawFringeColors(true);
    }
    ASSERT_TRUE(generator->GenerateDisplayModel(nullptr, -1, false, false)) << generator->GetErrorCode();
    VTResultID fringe(20, -1);
    VTColorLegend* legend = frameSet->GetColorLegend(0, fringe);
    ASSERT_NE(legend, nullptr);
    legend->SetTexturedFringes(false);
    VTColorUbyte top, bottom;
    legend->GetColoringEndColors(legend->GetColoring(), &top, &bottom);

    const int width = 200, height = 150;
    vorntest::OffscreenGL gl(width, height);
    ASSERT_TRUE(gl.IsValid());
    VTView view(1);
    view.SetRenderContext(&gl.Context());
    view.SetViewport(0, 0, width, height);
    view.SetPerspectiveProjection(false, false);
    ASSERT_GE(view.AddFrameSet(frameSet), 0);
    ASSERT_TRUE(view.SetCurrentFramePosition(VTFramePosition(0, 0)));
    view.ResetView(false);
    ASSERT_TRUE(view.Draw(true));
    // The plate's pixels: the two end colours of the legend, one per half.
    int low = 0, high = 0;
    int x0 = width, x1 = -1, y0 = height, y1 = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const vorntest::RGB p = gl.Pixel(x, y);
            const bool isLow = Near(p, bottom), isHigh = Near(p, top);
            low += isLow;
            high += isHigh;
            if (!isLow && !isHigh) continue;
            if (x < x0) x0 = x;
            if (x > x1) x1 = x;
            if (y < y0) y0 = y;
            if (y > y1) y1 = y;
        }
    EXPECT_NE(gl.Pixel(0, 0), (vorntest::RGB{bottom.red, bottom.green, bottom.blue}));
    // The square plate fills most of the height of the fitted view.
    EXPECT_GT(y1 - y0 + 1, height * 6 / 10);
    EXPECT_NEAR(x1 - x0, y1 - y0, 3);
    EXPECT_GT(low, (x1 - x0) * (y1 - y0) * 4 / 10);
    EXPECT_GT(high, (x1 - x0) * (y1 - y0) * 4 / 10);
    EXPECT_TRUE(Near(gl.Pixel(x0 + 2, (y0 + y1) / 2), bottom));
    EXPECT_TRUE(Near(gl.Pixel(x1 - 2, (y0 + y1) / 2), top));
    view.RemoveFrameSets(0);
    view.DetachRenderContext();
}

// A broken file gives the reader's error and leaves the database closed.
TEST(VTFReaderView, ABrokenFileOpensNoDatabase) {
    vorntest::TempDir folder;
    const std::string path = folder.File("broken.vtf");
    vorntest::WriteFile(path, "*VTF-1.00\n*NODES 1\n%WITH_ID\n1 0 0 0\n*RESULTS 2\n%DIMENSION 2\n");
    VTDArireAPIInstance instance(1);
    ASSERT_TRUE(instance.Init());
    VTDatabase* database = AddDatabase(instance, path);
    EXPECT_FALSE(database->Open(nullptr));
    VTError error;
    database->GetError(error);
    EXPECT_EQ(error.GetCode(), 1200);
    EXPECT_NE(std::string(error.GetText(false, -1).GetStr()).find("Error parsing VTF file"), std::string::npos)
        << error.GetText(false, -1).GetStr();
    EXPECT_FALSE(database->IsOpen());
    EXPECT_EQ(database->GetMetaData()->m_apStateInfo.GetNumItems(), 0);
}
