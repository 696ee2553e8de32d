/*
 * Checks the per-part attribute record of a frame set. It covers the palette defaults, property
 * application and read-back with byte clamping, and property groups that round-trip through a
 * fresh record. It also covers copies that keep their own frame set and share the texture image by
 * reference, the cut plane subclass's extra switches, and loading the material into OpenGL. The
 * BoundRecord fixture binds one record to a frame set and measures each setter by how far three
 * values rise: the frame set's modified stamp, its display model count and the record's material
 * revision. Mark must therefore run before each measured step.
 */
#include <gtest/gtest.h>

#include <vector>

#include <GL/gl.h>

#include "FakeFrameSource.h"
#include "GLTestSupport.h"
#include "VTOAPIInstance.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOCutPlanePartAttributes.h"
#include "VTODataImageManager.h"
#include "VTODataManager.h"
#include "VTOFrameSetManager.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOImage.h"
#include "VTOMaterial.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"

namespace {

// Compares only the three colour channels, each within float tolerance; any alpha is not looked
// at.
void ExpectColor(const VTColor& c, float r, float g, float b) {
    EXPECT_FLOAT_EQ(c.red, r);
    EXPECT_FLOAT_EQ(c.green, g);
    EXPECT_FLOAT_EQ(c.blue, b);
}

// A frame set with one bound record; notifications are counted by the
// modified stamps they take.
class BoundRecord : public ::testing::Test {
protected:
    // The frame set owns the record it creates, so the test holds only the frame set; the AddRef
    // here is balanced by the Release in TearDown.
    void SetUp() override {
        frameSet = new VTFrameSet();
        VTRefCountClass::AddRef(frameSet);
        ASSERT_TRUE(frameSet->SetNumPartAttributes(1));
        record = frameSet->GetPartAttributes(0);
        ASSERT_NE(record, nullptr);
        // The baselines are taken after the record exists, so creating it counts as no
        // notification in any row.
        Mark();
    }
    void TearDown() override { VTRefCountClass::Release(frameSet); }

    // Snapshot of the three counters that every measured step is compared against; call it again
    // before each step so that rows do not add up.
    void Mark() {
        stamp = frameSet->GetModifiedStamp();
        count = frameSet->GetDisplayModelCount();
        revision = record->GetMaterialRevision();
    }
    // Each notification is expected to advance the stamp by one, so the difference is the number
    // of notifications since Mark.
    unsigned Notifications() const { return frameSet->GetModifiedStamp() - stamp; }

    VTFrameSet* frameSet = nullptr;
    VTFrameSetPartAttributes* record = nullptr;
    // Baselines written by Mark: the stamp, the display model count and the record's material
    // revision.
    unsigned stamp = 0;
    int count = 0;
    int revision = 0;
};

}  // namespace

// A negative index is expected to give the same red as index 0, index 17 gives pure green, and
// indices 7 and 15 share one blue; ambient and diffuse front always get the same colour.
TEST(PartAttributes, DefaultsByPaletteIndex) {
    struct Row {
        int index;
        float r, g, b;
    };
    const Row rows[] = {{17, 0, 1, 0}, {-5, 1, 0, 0}, {0, 1, 0, 0}, {7, 64 / 255.0f, 128 / 255.0f, 1}, {15, 64 / 255.0f, 128 / 255.0f, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        VTFrameSetPartAttributes record;
        record.SetDefaults(row.index);
        ExpectColor(record.GetMaterial().ambientFront, row.r, row.g, row.b);
        ExpectColor(record.GetMaterial().diffuseFront, row.r, row.g, row.b);
    }

    // A default-constructed record has no part or model (-1), shininess 10, alpha 127, fringes
    // type 3, repeat wrap, tile factor 4 and stipple 99.
    VTFrameSetPartAttributes fresh;
    ExpectColor(fresh.GetMaterial().ambientFront, 1, 0, 0);
    EXPECT_EQ(fresh.GetMaterial().shininessFront, 10);
    EXPECT_EQ(fresh.GetMaterial().alphaFront, 127);
    EXPECT_EQ(fresh.GetFringesType(), 3);
    EXPECT_EQ(fresh.GetPartID(), -1);
    EXPECT_EQ(fresh.GetModelID(), -1);
    EXPECT_EQ(fresh.GetTextureWrapMode(), VT_TEXTURE_WRAP_REPEAT);
    EXPECT_FLOAT_EQ(fresh.GetTileFactor(), 4.0f);
    EXPECT_EQ(fresh.GetGeneral().polygonStipple, 99);
}

// The part colour property writes only the front ambient and diffuse, so the blue back set just
// before survives; ApplyProperty clears notHandled when it handles the value.
TEST(PartAttributes, PartColorSetsFrontAndKeepsBack) {
    VTFrameSetPartAttributes record;
    record.SetDefaults(1);
    record.SetBackColor(VTColor(0.0f, 0.0f, 1.0f));
    VTPropertyValue value(VT_PC_PA_PART_COLOR);
    value.SetColor(VTColorUbyte(255, 0, 0));
    bool notHandled = true;
    // notHandled starts true so that the test can see ApplyProperty clear it.
    EXPECT_TRUE(record.ApplyProperty(value, &notHandled));
    EXPECT_FALSE(notHandled);
    ExpectColor(record.GetMaterial().ambientFront, 1, 0, 0);
    ExpectColor(record.GetMaterial().diffuseFront, 1, 0, 0);
    ExpectColor(record.GetMaterial().ambientBack, 0, 0, 1);
    ExpectColor(record.GetMaterial().diffuseBack, 0, 0, 1);
}

// The rows run in order on one record, so each row sees the state that the rows before it left.
// For example, the second SetColor returns true yet notifies nothing because the colour is already
// 0.5 grey, while the first raised four notifications and four revisions. Only smooth, fringes
// type and visibility raise the display model count. The coordinate box takes two notifications.
TEST_F(BoundRecord, SettersNotifyOnlyChanges) {
    struct Row {
        const char* what;
        bool (*change)(VTFrameSetPartAttributes&);
        bool result;
        unsigned notifications;
        // How far the material revision and the display model count are expected to rise for one
        // row alone.
        int revisionRise;
        int countRise;
    };
    // The negative tile factor row still reports one notification, yet the final check finds the
    // factor at 4, and 4.00001 counts as equal to 4 within the setter's tolerance.
    const Row rows[] = {
        {"visible again", [](VTFrameSetPartAttributes& r) { return r.SetVisible(true); }, false, 0, 0, 0},
        {"new colour", [](VTFrameSetPartAttributes& r) { return r.SetColor(VTColor(0.5f, 0.5f, 0.5f)); }, true, 4, 4, 0},
        {"same colour", [](VTFrameSetPartAttributes& r) { return r.SetColor(VTColor(0.5f, 0.5f, 0.5f)); }, true, 0, 0, 0},
        {"same alpha", [](VTFrameSetPartAttributes& r) { return r.SetAlpha(127, true); }, true, 0, 0, 0},
        {"negative tile factor", [](VTFrameSetPartAttributes& r) { return r.SetTileFactor(-2.0f); }, true, 1, 0, 0},
        {"tile factor within tolerance", [](VTFrameSetPartAttributes& r) { return r.SetTileFactor(4.00001f); }, false, 0, 0, 0},
        {"smooth", [](VTFrameSetPartAttributes& r) { return r.SetSmooth(true); }, true, 1, 0, 1},
        {"fringes type", [](VTFrameSetPartAttributes& r) { return r.SetFringesType(0); }, true, 1, 0, 1},
        {"mesh", [](VTFrameSetPartAttributes& r) { return r.SetMesh(true); }, true, 1, 0, 0},
        {"coordinate box", [](VTFrameSetPartAttributes& r) { return r.SetTextureCoordBox(VTBoundingBox(0, 0, 0, 2, 2, 2)); }, true, 2, 0, 0},
        {"invisible", [](VTFrameSetPartAttributes& r) { return r.SetVisible(false); }, true, 1, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Re-marking per row isolates each row's effect from the earlier rows.
        Mark();
        EXPECT_EQ(row.change(*record), row.result);
        EXPECT_EQ(Notifications(), row.notifications);
        EXPECT_EQ(record->GetMaterialRevision() - revision, row.revisionRise);
        EXPECT_EQ(frameSet->GetDisplayModelCount() - count, row.countRise);
    }
    // The tile factor is still 4 after both tile rows, and turning the record invisible has set
    // the frame set's visibility-changed flag.
    EXPECT_FLOAT_EQ(record->GetTileFactor(), 4.0f);
    EXPECT_TRUE(frameSet->GetPartVisibilityChanged());
}

// Integer properties outside a byte's range are expected to be clamped to that property's limits,
// not wrapped. For example, 300 becomes 255 for 16030 but 128 for 16029, and 129 also becomes 128
// for 16035, so each property has its own upper bound.
TEST(PartAttributes, BytesFromOutsideAreClampedNotWrapped) {
    struct Row {
        int id;
        int value;
        int stored;
    };
    const Row rows[] = {{16029, 300, 128}, {16029, 64, 64}, {16030, 300, 255}, {16030, -5, 0},
                        {16035, 129, 128}, {16036, 256, 255}, {16036, 44, 44}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        VTFrameSetPartAttributes record;
        VTPropertyValue value(row.id);
        value.SetInt(row.value);
        // A null notHandled pointer is accepted.
        EXPECT_TRUE(record.ApplyProperty(value, nullptr));
        // The value starts with ID -1; GetProperty is expected to fill it for row.id.
        VTPropertyValue read(-1);
        ASSERT_TRUE(record.GetProperty(row.id, &read));
        EXPECT_EQ(read.GetInt(), row.stored);
    }
}

// With clamp wrap mode, tiling reads back false. The part colour cannot be read through
// GetProperty, and an unknown ID reports failure.
TEST(PartAttributes, PropertyGroupsWithIdentityAndTextureBox) {
    VTFrameSetPartAttributes record;
    record.SetPartID(7, 1);
    record.SetTextureWrapMode(VT_TEXTURE_WRAP_CLAMP);
    VTPropertyValue read(-1);
    ASSERT_TRUE(record.GetProperty(VT_PB_PA_TX_TEXTURE_TILE, &read));
    EXPECT_FALSE(read.GetBool());
    EXPECT_FALSE(record.GetProperty(VT_PC_PA_PART_COLOR, &read));
    EXPECT_FALSE(record.GetProperty(4711, &read));

    VTPropertyGroupAPI group;
    // The group's user IDs are expected to be the two given IDs (11, 0), then the model ID 1 and
    // the part ID 7 from SetPartID(7, 1).
    ASSERT_TRUE(record.GetPropertyGroup(group, 11, 0));
    EXPECT_EQ(group.GetClassType(), VT_CT_PART_ATTRIBUTES);
    ASSERT_EQ(group.GetNumUserIDs(), 4);
    EXPECT_EQ(group.GetUserID(0), 11);
    EXPECT_EQ(group.GetUserID(1), 0);
    EXPECT_EQ(group.GetUserID(2), 1);
    EXPECT_EQ(group.GetUserID(3), 7);
    // IDs 16053 to 16058 are not written into the group, while the written IDs run from 16001 to
    // 16116.
    for (int id = 16053; id <= 16058; ++id) EXPECT_EQ(group.FindProperty(id), nullptr) << id;
    EXPECT_EQ(group.GetProperty(0)->GetID(), 16001);
    EXPECT_EQ(group.GetProperty(group.GetNumProperties() - 1)->GetID(), 16116);

    // 16111 alone is not handled; inside a group it is applied.
    VTFrameSetPartAttributes other;
    // The texture box minimum is refused when applied alone (false, notHandled set), but it is
    // taken when it arrives in a group.
    VTPropertyValue boxMin(VT_PV_PA_TX_TEXTURE_COORD_BOX_MIN);
    boxMin.SetVector(VTVector(0.5f, 0.5f, 0.5f));
    bool notHandled = false;
    EXPECT_FALSE(other.ApplyProperty(boxMin, &notHandled));
    EXPECT_TRUE(notHandled);
    VTPropertyGroupAPI boxGroup;
    boxGroup.SetClassType(VT_CT_PART_ATTRIBUTES);
    boxGroup.SetVector(VT_PV_PA_TX_TEXTURE_COORD_BOX_MIN, VTVector(0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(other.ApplyPropertyGroup(boxGroup));
    // Only the minimum moves; the maximum keeps its default of (1, 1, 1).
    EXPECT_EQ(other.GetTexture().coordBox.min, VTVector(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(other.GetTexture().coordBox.max, VTVector(1.0f, 1.0f, 1.0f));

    // A written group applied to a fresh record gives the same values.
    record.SetDrawStyle(VTFrameSetPartAttributes::HIDDEN_LINES);
    record.SetShrinkFactor(0.6f);
    record.SetColor(VTColor(0.2f, 0.4f, 0.6f));
    record.SetAlpha(40, false);
    record.SetTextureImageScale(2.0f, 3.0f);
    record.SetContourSingleColor(VTColorUbyte(1, 2, 3));
    VTPropertyGroupAPI written;
    record.GetPropertyGroup(written, 11, 0);
    VTFrameSetPartAttributes copy;
    copy.ApplyPropertyGroup(written);
    for (int i = 0; i < written.GetNumProperties(); ++i) {
        const int id = written.GetProperty(i)->GetID();
        VTPropertyValue a(id), b(id);
        // IDs that are written into the group but cannot be read singly, such as the part colour,
        // are skipped.
        if (!record.GetProperty(id, &a)) continue;
        ASSERT_TRUE(copy.GetProperty(id, &b)) << id;
        EXPECT_FALSE(a != b) << id;
    }
    // The J image scale is checked directly, giving the two-value texture scale a direct check
    // besides the round trip.
    EXPECT_FLOAT_EQ(copy.GetTexture().imageScaleJ, 3.0f);
}

// CopyFrom takes the part data, including a separately held matrix, but keeps the target's own
// frame set. It notifies nothing and raises the target's material revision by exactly one.
TEST(PartAttributes, CopyKeepsFrameSetAndRaisesRevision) {
    VTFrameSet* frameSet = new VTFrameSet();
    VTRefCountClass::AddRef(frameSet);
    VTFrameSetPartAttributes source;
    source.SetDefaults(2);
    source.SetPartID(4, 2);
    VTMatrix4 matrix;
    // A single non-zero matrix entry is enough to tell the copied matrix from a default one.
    matrix.m[12] = 5.0f;
    ASSERT_TRUE(source.SetPartMatrix(&matrix));
    VTFrameSetPartAttributes target;
    target.SetFrameSet(frameSet);
    const int revision = target.GetMaterialRevision();
    const unsigned stamp = frameSet->GetModifiedStamp();
    target.CopyFrom(source);
    EXPECT_EQ(frameSet->GetModifiedStamp(), stamp) << "a copy notifies nothing";
    EXPECT_EQ(target.GetFrameSet(), frameSet);
    EXPECT_EQ(target.GetPartID(), 4);
    EXPECT_EQ(target.GetMaterialRevision(), revision + 1);
    VTMatrix4 copied;
    ASSERT_TRUE(target.GetPartMatrix(&copied));
    EXPECT_FLOAT_EQ(copied.m[12], 5.0f);
    // Clearing the source's matrix must leave the target's copy in place.
    source.SetPartMatrix(nullptr);
    EXPECT_TRUE(target.GetPartMatrix(&copied)) << "the copy owns its own matrix";
    VTRefCountClass::Release(frameSet);
}

// The texture image is found by name among the engine's images (through the
// record's frame set), read back by name, shared by copies with a reference
// of their own and released by the defaults.
TEST(PartAttributes, TextureImageByNameFromTheEngineImages) {
    // AddFrameSet hands the frame set to the engine's manager, so the test takes no reference of
    // its own to it; the image, by contrast, gets an explicit AddRef and a final Release.
    VTDArireAPIInstance instance{1};
    ASSERT_TRUE(instance.Init());
    VTFrameSet* frameSet = new VTFrameSet();
    ASSERT_GE(instance.GetDisplayManager()->GetFrameSetManager()->AddFrameSet(frameSet), 0);
    ASSERT_TRUE(frameSet->SetNumPartAttributes(1));
    VTFrameSetPartAttributes* record = frameSet->GetPartAttributes(0);
    VTRGBImage* image = new VTRGBImage();
    VTRefCountClass::AddRef(image);
    image->SetName("wood.bmp");
    ASSERT_TRUE(image->Alloc(2, 2, true));
    ASSERT_GE(instance.GetDataManager()->GetImageManager()->AddImage(image), 0);
    // Reference count once both the test and the image manager hold the image; every later
    // expectation is relative to it.
    const int held = VTRefCountClass::GetRefCount(image);

    VTPropertyValue name(VT_PS_PA_TX_TEXTURE_IMAGE_NAME);
    bool notHandled = false;
    name.SetString("stone.bmp");
    // A name with no matching image fails, reports notHandled and leaves the record without an
    // image.
    EXPECT_FALSE(record->ApplyProperty(name, &notHandled));
    EXPECT_TRUE(notHandled) << "an image that is not there";
    VTFrameSetPartAttributes unbound;
    name.SetString("wood.bmp");
    EXPECT_FALSE(unbound.ApplyProperty(name, &notHandled));
    EXPECT_TRUE(notHandled) << "a record without frame set finds no images";

    const unsigned stamp = frameSet->GetModifiedStamp();
    // Finding the image notifies the frame set and adds one reference held by the record.
    EXPECT_TRUE(record->ApplyProperty(name, &notHandled));
    EXPECT_FALSE(notHandled);
    EXPECT_NE(frameSet->GetModifiedStamp(), stamp);
    EXPECT_EQ(record->GetTextureImage(), image);
    EXPECT_EQ(VTRefCountClass::GetRefCount(image), held + 1);
    // Applying the name of the image already held returns false.
    EXPECT_FALSE(record->ApplyProperty(name, &notHandled)) << "the image already held";
    VTPropertyValue read(-1);
    ASSERT_TRUE(record->GetProperty(VT_PS_PA_TX_TEXTURE_IMAGE_NAME, &read));
    EXPECT_STREQ(read.GetString().GetStr(), "wood.bmp");
    ASSERT_TRUE(unbound.GetProperty(VT_PS_PA_TX_TEXTURE_IMAGE_NAME, &read));
    // A record with no image reads back an empty name rather than failing.
    EXPECT_STREQ(read.GetString().GetStr(), "");
    VTPropertyGroupAPI group;
    ASSERT_TRUE(record->GetPropertyGroup(group, 1, 0));
    const VTPropertyValue* written = group.FindProperty(VT_PS_PA_TX_TEXTURE_IMAGE_NAME);
    ASSERT_NE(written, nullptr);
    EXPECT_STREQ(written->GetString().GetStr(), "wood.bmp");

    {
        VTFrameSetPartAttributes copy;
        copy.CopyFrom(*record);
        EXPECT_EQ(copy.GetTextureImage(), image);
        // A copy takes its own reference (held + 2), copying a record without an image drops it
        // again, and the copy ends holding one when it leaves the block.
        EXPECT_EQ(VTRefCountClass::GetRefCount(image), held + 2);
        copy.CopyFrom(unbound);
        EXPECT_EQ(copy.GetTextureImage(), nullptr);
        EXPECT_EQ(VTRefCountClass::GetRefCount(image), held + 1);
        copy.CopyFrom(*record);
    }
    EXPECT_EQ(VTRefCountClass::GetRefCount(image), held + 1) << "a copy releases its reference";
    // SetDefaults drops the texture image and its reference, bringing the count back to held
    // before the test releases its own.
    record->SetDefaults(0);
    EXPECT_EQ(record->GetTextureImage(), nullptr);
    EXPECT_EQ(VTRefCountClass::GetRefCount(image), held);
    VTRefCountClass::Release(image);
}

// Copying through the base-class reference copies only the base fields, so the grid switches keep
// their defaults. The cut plane overload copies them, and SetDefaults restores lines off and
// vectors on.
TEST(PartAttributes, CutPlaneRecordsCarryGridSwitches) {
    VTCutPlanePartAttributes source;
    source.SetShowGridLines(true);
    source.SetShowGridVectors(false);
    VTCutPlanePartAttributes copy;
    copy.CopyFrom(static_cast<const VTFrameSetPartAttributes&>(source));
    EXPECT_FALSE(copy.GetShowGridLines()) << "the inherited copy leaves the switches";
    copy.CopyFrom(source);
    EXPECT_TRUE(copy.GetShowGridLines());
    EXPECT_FALSE(copy.GetShowGridVectors());
    copy.SetDefaults(3);
    EXPECT_FALSE(copy.GetShowGridLines());
    EXPECT_TRUE(copy.GetShowGridVectors());
}

namespace {

// Compares four RGBA floats, as OpenGL returns them, within float tolerance.
void ExpectRGBA(const float* c, float r, float g, float b, float a) {
    EXPECT_FLOAT_EQ(c[0], r);
    EXPECT_FLOAT_EQ(c[1], g);
    EXPECT_FLOAT_EQ(c[2], b);
    EXPECT_FLOAT_EQ(c[3], a);
}

// One face's material as read back from OpenGL.
struct GLSide {
    GLfloat ambient[4], diffuse[4], specular[4], emission[4], shininess;
};

// Queries the material state of the current context for one face, so a current context must exist
// before the call.
GLSide ReadSide(GLenum face) {
    GLSide side{};
    glGetMaterialfv(face, GL_AMBIENT, side.ambient);
    glGetMaterialfv(face, GL_DIFFUSE, side.diffuse);
    glGetMaterialfv(face, GL_SPECULAR, side.specular);
    glGetMaterialfv(face, GL_EMISSION, side.emission);
    glGetMaterialfv(face, GL_SHININESS, &side.shininess);
    return side;
}

}  // namespace

// VTGetDefaultPartMaterial is expected to write only the front. Index 3 gives blue, the specular
// is 0.4 grey, the emission is black and shininess is 10, and every front colour carries alpha
// 127/255. The back's 0.25 and the cleared differentFrontAndBack flag survive.
TEST(PartAttributes, DefaultMaterialFillsTheFrontOnly) {
    VTMaterial material;
    material.back.diffuse[0] = 0.25f;
    VTGetDefaultPartMaterial(3, &material);
    ExpectRGBA(material.front.ambient, 0.0f, 0.0f, 1.0f, 127.0f / 255.0f);
    ExpectRGBA(material.front.diffuse, 0.0f, 0.0f, 1.0f, 127.0f / 255.0f);
    ExpectRGBA(material.front.specular, 0.4f, 0.4f, 0.4f, 127.0f / 255.0f);
    ExpectRGBA(material.front.emission, 0.0f, 0.0f, 0.0f, 127.0f / 255.0f);
    EXPECT_EQ(material.front.shininess, 10);
    EXPECT_FLOAT_EQ(material.back.diffuse[0], 0.25f);
    EXPECT_FALSE(material.differentFrontAndBack);

    // Index -1 (parts drawn with fringes) takes the first palette entry.
    VTGetDefaultPartMaterial(-1, &material);
    ExpectRGBA(material.front.diffuse, 1.0f, 0.0f, 0.0f, 127.0f / 255.0f);
    // A null material is expected to be accepted without faulting.
    VTGetDefaultPartMaterial(0, nullptr);
}

// Index 6 is expected to give the colour (1, 128/255, 0). Front alpha 255 shows up as 1.0, while
// back alpha 51 shows up as 51/255 = 0.2.
TEST(PartAttributes, ApplyMaterialLoadsTheSidesIntoOpenGL) {
    // ApplyMaterial and ReadSide both need the current context that this 8 by 8 off-screen surface
    // provides.
    vorntest::OffscreenGL gl(8, 8);
    ASSERT_TRUE(gl.IsValid());
    VTFrameSetPartAttributes record;
    record.SetDefaults(6);
    record.SetEmissive(VTColor(0.1f, 0.2f, 0.3f), true);
    record.SetAlpha(255, true);
    record.SetShininess(40, true);
    record.SetAmbient(VTColor(0.5f, 0.5f, 0.5f), false);
    record.SetDiffuse(VTColor(0.0f, 0.25f, 0.0f), false);
    record.SetShininess(90, false);
    record.SetAlpha(51, false);

    // Same sides: the front material on both faces.
    record.ApplyMaterial();
    // While the sides are not different, the back settings made above are not used: both faces
    // show the front values with shininess 40.
    for (GLenum face : {GL_FRONT, GL_BACK}) {
        const GLSide side = ReadSide(face);
        ExpectRGBA(side.ambient, 1.0f, 128.0f / 255.0f, 0.0f, 1.0f);
        ExpectRGBA(side.diffuse, 1.0f, 128.0f / 255.0f, 0.0f, 1.0f);
        ExpectRGBA(side.specular, 0.4f, 0.4f, 0.4f, 1.0f);
        ExpectRGBA(side.emission, 0.1f, 0.2f, 0.3f, 1.0f);
        EXPECT_EQ(side.shininess, 40.0f);
    }

    // Different sides: the back material of its own, with its alpha.
    record.SetDifferentFrontAndBack(true);
    // Once the sides differ, the back face takes its own ambient, diffuse, shininess 90 and alpha
    // 0.2, and the front is unchanged.
    record.ApplyMaterial();
    const GLSide front = ReadSide(GL_FRONT);
    const GLSide back = ReadSide(GL_BACK);
    ExpectRGBA(front.diffuse, 1.0f, 128.0f / 255.0f, 0.0f, 1.0f);
    EXPECT_EQ(front.shininess, 40.0f);
    ExpectRGBA(back.ambient, 0.5f, 0.5f, 0.5f, 0.2f);
    ExpectRGBA(back.diffuse, 0.0f, 0.25f, 0.0f, 0.2f);
    EXPECT_EQ(back.shininess, 90.0f);
}
