/*
 * Tests property values, property groups and groups with a class type. A VTPropertyValue holds an
 * ID, a data type and a byte buffer; each setter replaces both type and bytes, and getters give
 * defaults when the bytes are too short or of another type. Object values hold one reference each.
 * VTPropertyGroup keeps an ordered list of values, in which one ID may repeat, plus
 * reference-counted sub-groups, and Copy makes a deep, independent duplicate. VTPropertyGroupAPI
 * adds a class type that fixes the number of user IDs and decides validity, while the
 * allocation-failure tests check that failed setters and copies leave consistent state.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "FoundationTestSupport.h"
#include "VTOAPIProperties.h"
#include "VTOAlloc.h"
#include "VTOProperties.h"

namespace {

// A counted object whose count the tests read; it records its own deletion.
class Counted : public VTRefCountClass {
public:
    // pDeleted may be null. When it is given, the destructor sets it, so a test can see when the
    // last Release ran.
    explicit Counted(bool* pDeleted = nullptr) : m_pDeleted(pDeleted) {}
    ~Counted() override {
        if (m_pDeleted) *m_pDeleted = true;
    }

private:
    bool* m_pDeleted;
};

// Returns the text form as std::string so that EXPECT_EQ can compare it with literals.
std::string ValueText(const VTPropertyValue& v) { return v.GetText().GetStr(); }

// GetRawData overwrites the -1; an empty value writes 0.
int ByteCount(const VTPropertyValue& v) {
    int n = -1;
    v.GetRawData(&n);
    return n;
}

// Fills every field, so two keys built from the same arguments compare equal and give equal bytes.
// sub is narrowed to VTubyte, so only 0..255 keep their value.
VTSelectItemKey Key(int geometry, int part, int state, int model, int item, int sub) {
    VTSelectItemKey k;
    k.part.geometryID = geometry;
    k.part.partID = part;
    k.part.stateID = state;
    k.part.modelID = model;
    k.itemIndex = item;
    k.subIndex = static_cast<VTubyte>(sub);
    return k;
}

using foundationtest::AllocFailureGuard;

}  // namespace

// ---------------------------------------------------------------------------
// Property values
// ---------------------------------------------------------------------------

TEST(VTPropertyValue, NewValueIsUndefinedWithoutBytes) {
    // A fresh value has type 0, the text "Undefined", no buffer and a zero count. GetRawData also
    // accepts a null count pointer.
    VTPropertyValue v(17);
    EXPECT_EQ(v.GetID(), 17);
    EXPECT_EQ(v.GetDataType(), 0);
    EXPECT_EQ(ValueText(v), "Undefined");
    int n = -1;
    EXPECT_EQ(v.GetRawData(&n), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(v.GetRawData(nullptr), nullptr);
    EXPECT_STREQ(v.GetString().GetStr(), "");
}

TEST(VTPropertyValue, SettersChangeTypeAndByteCountFollowsTheNewValue) {
    VTPropertyValue v(1);
    ASSERT_TRUE(v.SetInt(5));
    EXPECT_EQ(v.GetDataType(), 1);
    // SetInt gives type 1 and 4 bytes, and SetString gives type 6.
    EXPECT_EQ(ByteCount(v), 4);
    ASSERT_TRUE(v.SetString("ab"));
    EXPECT_EQ(v.GetDataType(), 6);
    EXPECT_STREQ(v.GetString().GetStr(), "ab");
    // The bytes hold "ab" and its terminator, nothing of the int behind them.
    EXPECT_EQ(ByteCount(v), 3);

    // A matrix is 16 floats, 64 bytes. A bool then shrinks the buffer to 1 byte with type 3.
    ASSERT_TRUE(v.SetMatrix(VTMatrix4()));
    EXPECT_EQ(ByteCount(v), 64);
    ASSERT_TRUE(v.SetBool(true));
    EXPECT_EQ(v.GetDataType(), 3);
    EXPECT_EQ(ByteCount(v), 1);

    // An empty string still stores one byte, its terminator, so GetRawData returns a non-null
    // pointer to a 0.
    ASSERT_TRUE(v.SetString(""));
    EXPECT_EQ(v.GetDataType(), 6);
    int n = 0;
    const VTubyte* p = v.GetRawData(&n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(p[0], 0);
    EXPECT_STREQ(v.GetString().GetStr(), "");
}

TEST(VTPropertyValue, RawBytesKeepTheirCount) {
    VTPropertyValue v(1);
    ASSERT_TRUE(v.SetMatrix(VTMatrix4()));
    // The raw bytes replace the 64-byte matrix with exactly 3, and the text gives only the count.
    const VTubyte bytes[3] = {7, 8, 9};
    ASSERT_TRUE(v.SetRawData(bytes, 3));
    EXPECT_EQ(v.GetDataType(), VT_PROP_TYPE_RAW);
    int n = 0;
    const VTubyte* p = v.GetRawData(&n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(p[2], 9);
    EXPECT_STREQ(v.GetText().GetStr(), "Raw: 3 bytes");
    // A null pointer is accepted only with a count of 0, which leaves an empty buffer; null with a
    // count of 2 fails.
    ASSERT_TRUE(v.SetRawData(nullptr, 0));
    EXPECT_EQ(ByteCount(v), 0);
    EXPECT_FALSE(v.SetRawData(nullptr, 2));
}

TEST(VTPropertyValue, EqualContentsCompareEqualWhateverWasHeldBefore) {
    // Inequality looks at ID, type and bytes. The longer string held earlier by a leaves no trace
    // after SetInt, so a and b match.
    VTPropertyValue a(3), b(3);
    ASSERT_TRUE(a.SetString("a much longer text"));
    ASSERT_TRUE(a.SetInt(7));
    ASSERT_TRUE(b.SetInt(7));
    EXPECT_FALSE(a != b);
    EXPECT_EQ(ByteCount(a), 4);

    ASSERT_TRUE(a.SetString("xy"));
    ASSERT_TRUE(b.SetString("xy"));
    EXPECT_FALSE(a != b);

    b.SetID(4);
    EXPECT_TRUE(a != b);
    b.SetID(3);
    ASSERT_TRUE(b.SetString("xz"));
    EXPECT_TRUE(a != b);
    // Matching leading bytes are not enough; type and byte count must match as well.
    ASSERT_TRUE(b.SetInt(0x7978));  // same first bytes as "xy", other type and size
    EXPECT_TRUE(a != b);
}

TEST(VTPropertyValue, GettersReadBackWhatWasSet) {
    VTPropertyValue v(1);
    ASSERT_TRUE(v.SetFloat(-2.5f));
    EXPECT_EQ(v.GetFloat(), -2.5f);

    ASSERT_TRUE(v.SetVector(VTVector(1.5f, -2.0f, 3.25f)));
    VTVector vec = v.GetVector();
    EXPECT_EQ(vec.x, 1.5f);
    EXPECT_EQ(vec.y, -2.0f);
    EXPECT_EQ(vec.z, 3.25f);

    VTMatrix4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i) * 0.5f;
    ASSERT_TRUE(v.SetMatrix(m));
    VTMatrix4 back = v.GetMatrix();
    EXPECT_EQ(std::memcmp(back.m, m.m, sizeof(m.m)), 0);

    ASSERT_TRUE(v.SetColor(VTColorUbyte(1, 2, 3)));
    EXPECT_TRUE(v.GetColor() == VTColorUbyte(1, 2, 3));

    // SetResultID gives type 8, SetFloat4 gives type 11, and SetPartItem gives type 12 with
    // sizeof(VTSelectItemKey) bytes.
    ASSERT_TRUE(v.SetResultID(VTResultID(12, 3)));
    EXPECT_TRUE(v.GetResultID() == VTResultID(12, 3));
    EXPECT_EQ(v.GetDataType(), 8);

    ASSERT_TRUE(v.SetFloat4(VTVector4(0.1f, 0.2f, 0.3f, 0.4f)));
    EXPECT_TRUE(v.GetFloat4() == VTVector4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(v.GetDataType(), 11);

    VTSelectItemKey k = Key(1, 2, 3, 4, 5, 6);
    ASSERT_TRUE(v.SetPartItem(k));
    EXPECT_EQ(v.GetDataType(), 12);
    EXPECT_EQ(ByteCount(v), static_cast<int>(sizeof(VTSelectItemKey)));
    EXPECT_TRUE(v.GetPartItem() == k);

    // Equal keys give equal bytes.
    VTPropertyValue w(1);
    ASSERT_TRUE(w.SetPartItem(Key(1, 2, 3, 4, 5, 6)));
    EXPECT_FALSE(v != w);

    ASSERT_TRUE(v.SetBool(false));
    EXPECT_FALSE(v.GetBool());
    ASSERT_TRUE(v.SetBool(true));
    EXPECT_TRUE(v.GetBool());
}

TEST(VTPropertyValue, GettersOfAShorterValueGiveDefaults) {
    // With no bytes, GetInt gives 0 and GetObject null. After a 1-byte bool, a float, a key or a
    // result ID can't be read, so each getter gives its default: 0, a default key, and (-1, -1).
    VTPropertyValue v(1);
    EXPECT_EQ(v.GetInt(), 0);
    EXPECT_EQ(v.GetObject(), nullptr);
    ASSERT_TRUE(v.SetBool(true));
    EXPECT_EQ(v.GetFloat(), 0.0f);
    EXPECT_TRUE(v.GetPartItem() == VTSelectItemKey());
    EXPECT_TRUE(v.GetResultID() == VTResultID(-1, -1));
}

// Values of other types come from files with any ID: their bytes are never
// taken for an object's address.
TEST(VTPropertyValue, OnlyAnObjectValueGivesAnObject) {
    VTPropertyValue v(1);
    ASSERT_TRUE(v.SetVector(VTVector(1.0f, 2.0f, 3.0f)));
    // The string below has 20 bytes, so only the type check keeps it from being read as an object.
    EXPECT_EQ(v.GetObject(), nullptr);
    ASSERT_TRUE(v.SetResultID(VTResultID(12, 3)));
    EXPECT_EQ(v.GetObject(), nullptr);
    ASSERT_TRUE(v.SetString("eight or more bytes"));
    EXPECT_EQ(v.GetObject(), nullptr);
}

TEST(VTPropertyValue, TextForms) {
    // Each case pairs a setter with the exact text that GetText must produce for its value.
    struct Case {
        const char* name;
        bool (*set)(VTPropertyValue&);
        const char* text;
    };
    // Floats use a short exponent form with three exponent digits. Vectors give each component in
    // six-decimal exponent form, separated by blanks. Four floats have two blanks after the
    // second. A key prints partID before geometryID, so Key(1, 2, ...) gives "2 1 3 4 5 6", and a
    // default key is five -1 values and 255.
    const Case cases[] = {
        {"int", [](VTPropertyValue& v) { return v.SetInt(-42); }, "-42"},
        {"float", [](VTPropertyValue& v) { return v.SetFloat(0.5f); }, "0.5"},
        {"float big", [](VTPropertyValue& v) { return v.SetFloat(1e30f); }, "1e+030"},
        {"float small", [](VTPropertyValue& v) { return v.SetFloat(-1.5e-7f); }, "-1.5e-007"},
        {"bool true", [](VTPropertyValue& v) { return v.SetBool(true); }, "TRUE"},
        {"bool false", [](VTPropertyValue& v) { return v.SetBool(false); }, "FALSE"},
        {"vector", [](VTPropertyValue& v) { return v.SetVector(VTVector(1, 2, 3)); },
         "1.000000e+000 2.000000e+000 3.000000e+000"},
        {"vector signs", [](VTPropertyValue& v) { return v.SetVector(VTVector(-0.25f, 1e-12f, 3e38f)); },
         "-2.500000e-001 1.000000e-012 3.000000e+038"},
        {"string", [](VTPropertyValue& v) { return v.SetString("Title text"); }, "Title text"},
        {"empty string", [](VTPropertyValue& v) { return v.SetString(""); }, ""},
        {"colour", [](VTPropertyValue& v) { return v.SetColor(VTColorUbyte(255, 0, 128)); }, "255 0 128"},
        {"result ID", [](VTPropertyValue& v) { return v.SetResultID(VTResultID()); }, "-1 -1"},
        {"four floats", [](VTPropertyValue& v) { return v.SetFloat4(VTVector4(1, 0, 1, 1)); },
         "1.000000 0.000000  1.000000 1.000000"},
        {"default key", [](VTPropertyValue& v) { return v.SetPartItem(VTSelectItemKey()); }, "-1 -1 -1 -1 -1 255"},
        {"key", [](VTPropertyValue& v) { return v.SetPartItem(Key(1, 2, 3, 4, 5, 6)); }, "2 1 3 4 5 6"},
        {"null object", [](VTPropertyValue& v) { return v.SetObject(nullptr); }, "0"},
    };
    // A fresh value for each case, so no case sees bytes left by the one before.
    for (const Case& c : cases) {
        VTPropertyValue v(1);
        ASSERT_TRUE(c.set(v)) << c.name;
        EXPECT_EQ(ValueText(v), c.text) << c.name;
    }
}

TEST(VTPropertyValue, MatrixTextIsSixteenNumbersEachFollowedByABlank) {
    VTPropertyValue v(1);
    VTMatrix4 m;
    // Ones fall where i%5 == 0, on indices 0, 5, 10 and 15, and then index 12 is overwritten with
    // -120.5. Every number, the last one included, is followed by a blank.
    for (int i = 0; i < 16; ++i) m.m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    m.m[12] = -120.5f;
    ASSERT_TRUE(v.SetMatrix(m));
    std::string expected;
    for (int i = 0; i < 16; ++i) {
        if (i == 12) {
            expected += "-1.205000e+002 ";
        } else {
            expected += (i % 5 == 0) ? "1.000000e+000 " : "0.000000e+000 ";
        }
    }
    EXPECT_EQ(ValueText(v), expected);
}

TEST(VTPropertyValue, ObjectValuesHoldExactlyOneReference) {
    bool deletedA = false;
    bool deletedB = false;
    Counted* a = new Counted(&deletedA);
    Counted* b = new Counted(&deletedB);
    // After these calls each count is 1, so a value holding the object shows 2.
    VTRefCountClass::AddRef(a);  // the test's own references
    VTRefCountClass::AddRef(b);
    {
        VTPropertyValue v(9);
        ASSERT_TRUE(v.SetObject(a));
        EXPECT_EQ(v.GetDataType(), 9);
        EXPECT_EQ(v.GetObject(), a);
        EXPECT_EQ(VTRefCountClass::GetRefCount(a), 2);
        // Setting the same object again takes no second reference, and the count stays at 2.
        ASSERT_TRUE(v.SetObject(a));
        EXPECT_EQ(VTRefCountClass::GetRefCount(a), 2);

        // Switching to b releases a, back to 1, and takes one reference on b.
        ASSERT_TRUE(v.SetObject(b));
        EXPECT_EQ(VTRefCountClass::GetRefCount(a), 1);
        EXPECT_EQ(VTRefCountClass::GetRefCount(b), 2);

        // A non-null object is written as a fixed placeholder, never an address.
        EXPECT_EQ(ValueText(v), "1");

        {
            VTPropertyValue copy(0);
            // Assignment copies the ID 9 as well, and adds a reference on b, making 3.
            copy = v;
            EXPECT_EQ(copy.GetID(), 9);
            EXPECT_EQ(copy.GetObject(), b);
            EXPECT_EQ(VTRefCountClass::GetRefCount(b), 3);
            EXPECT_FALSE(copy != v);

            // Self-assignment leaves the count alone; b stays at 3.
            copy = copy;
            EXPECT_EQ(VTRefCountClass::GetRefCount(b), 3);

            // Copying over a value that holds another object releases that one.
            VTPropertyValue other(9);
            ASSERT_TRUE(other.SetObject(a));
            EXPECT_EQ(VTRefCountClass::GetRefCount(a), 2);
            // After this, b is held by copy, other, v and the test (4), and a only by the test
            // (1).
            other = copy;
            EXPECT_EQ(VTRefCountClass::GetRefCount(a), 1);
            EXPECT_EQ(VTRefCountClass::GetRefCount(b), 4);
        }
        // Leaving the scope destroyed copy and other, releasing two references on b.
        EXPECT_EQ(VTRefCountClass::GetRefCount(b), 2);

        // Replacing the object with an int releases b. The object form stores a pointer-sized
        // buffer.
        ASSERT_TRUE(v.SetInt(3));
        EXPECT_EQ(VTRefCountClass::GetRefCount(b), 1);
        ASSERT_TRUE(v.SetObject(a));
        EXPECT_EQ(VTRefCountClass::GetRefCount(a), 2);
        EXPECT_EQ(ByteCount(v), static_cast<int>(sizeof(void*)));
    }
    // Destroying the value released its object once.
    EXPECT_EQ(VTRefCountClass::GetRefCount(a), 1);
    EXPECT_FALSE(deletedA);
    // Both counts reach zero here, and each destructor sets its flag.
    VTRefCountClass::Release(a);
    VTRefCountClass::Release(b);
    EXPECT_TRUE(deletedA);
    EXPECT_TRUE(deletedB);
}

TEST(VTPropertyValue, LastReferenceHeldByAValueDeletesTheObject) {
    bool deleted = false;
    {
        VTPropertyValue v(1);
        // The value holds the only reference to the new object, so replacing it with a string
        // deletes it at once. The second object dies with the value at the end of the scope.
        ASSERT_TRUE(v.SetObject(new Counted(&deleted)));
        ASSERT_TRUE(v.SetString("text"));
        EXPECT_TRUE(deleted);
        deleted = false;
        ASSERT_TRUE(v.SetObject(new Counted(&deleted)));
        EXPECT_FALSE(deleted);
    }
    EXPECT_TRUE(deleted);
}

TEST(VTPropertyValue, NullObjectAndCopiesWithoutBytes) {
    VTPropertyValue v(2);
    // A null object still has type 9, and its text is "0".
    ASSERT_TRUE(v.SetObject(nullptr));
    EXPECT_EQ(v.GetDataType(), 9);
    EXPECT_EQ(v.GetObject(), nullptr);
    EXPECT_EQ(ValueText(v), "0");

    VTPropertyValue target(5);
    ASSERT_TRUE(target.SetString("old"));
    VTPropertyValue empty(6);
    // Assigning a value with no bytes takes its ID 6 and type 0 and drops the old string bytes.
    target = empty;
    EXPECT_EQ(target.GetID(), 6);
    EXPECT_EQ(target.GetDataType(), 0);
    EXPECT_EQ(ByteCount(target), 0);
    EXPECT_FALSE(target != empty);
}

TEST(VTPropertyValue, SetterWithoutMemoryLeavesTheValueUndefined) {
    // Each setter that fails for lack of memory returns false and leaves type 0, not the value
    // held before.
    AllocFailureGuard guard;
    VTPropertyValue v(1);
    VTTestSetAllocFailures(1);
    EXPECT_FALSE(v.SetInt(5));
    EXPECT_EQ(v.GetDataType(), 0);
    VTTestSetAllocFailures(0);

    ASSERT_TRUE(v.SetInt(5));
    // This string is longer than the int's 4 bytes, so the setter has to get new memory.
    VTString longer("a text longer than four bytes");
    VTTestSetAllocFailures(1);
    EXPECT_FALSE(v.SetString(longer));
    EXPECT_EQ(v.GetDataType(), 0);
    VTTestSetAllocFailures(0);

    bool deleted = false;
    // A failed SetObject takes no reference: the count stays at the test's 1, and the final
    // Release deletes the object.
    Counted* obj = new Counted(&deleted);
    VTRefCountClass::AddRef(obj);
    VTTestSetAllocFailures(1);
    EXPECT_FALSE(v.SetObject(obj));
    EXPECT_EQ(v.GetDataType(), 0);
    EXPECT_EQ(VTRefCountClass::GetRefCount(obj), 1);
    VTTestSetAllocFailures(0);
    VTRefCountClass::Release(obj);
    EXPECT_TRUE(deleted);
}

// ---------------------------------------------------------------------------
// Property groups
// ---------------------------------------------------------------------------

namespace {

// A group held by the test through one reference.
struct GroupRef {
    // Takes one reference for the life of the GroupRef. Tests that release the group themselves
    // set the pointer to null afterwards.
    explicit GroupRef(VTPropertyGroup* p) : group(p) { VTRefCountClass::AddRef(group); }
    ~GroupRef() { VTRefCountClass::Release(group); }
    VTPropertyGroup* operator->() const { return group; }
    VTPropertyGroup* group;
};

// IDs of the group's values, in list order.
std::vector<int> IDs(const VTPropertyGroup& g) {
    std::vector<int> ids;
    for (int i = 0; i < g.GetNumProperties(); ++i) ids.push_back(g.GetProperty(i)->GetID());
    return ids;
}

}  // namespace

TEST(VTPropertyGroup, TypedSettersCreateOrReuseValues) {
    GroupRef g(new VTPropertyGroup(3, 101));
    EXPECT_EQ(g->GetID(), 3);
    EXPECT_EQ(g->GetClassType(), 101);
    EXPECT_STREQ(g->GetClassTag(), "VTPropertyGroup");

    // The third argument chooses reuse. With false, a new value is appended even for an existing
    // ID; with true, the first value with ID 10 is overwritten, leaving 9 and then 2.
    ASSERT_TRUE(g->SetInt(10, 1, false));
    ASSERT_TRUE(g->SetInt(10, 2, false));
    ASSERT_TRUE(g->SetInt(10, 9, true));
    ASSERT_EQ(g->GetNumProperties(), 2);
    EXPECT_EQ(g->GetProperty(0)->GetInt(), 9);
    EXPECT_EQ(g->GetProperty(1)->GetInt(), 2);

    // A reused value takes the setter's type.
    ASSERT_TRUE(g->SetString(10, "x"));
    EXPECT_EQ(g->GetProperty(0)->GetDataType(), 6);
    EXPECT_EQ(g->FindProperty(10), g->GetProperty(0));
    EXPECT_EQ(g->FindProperty(11), nullptr);

    ASSERT_TRUE(g->SetFloat(20, 1.5f));
    ASSERT_TRUE(g->SetBool(21, true));
    ASSERT_TRUE(g->SetVector(22, VTVector(1, 2, 3)));
    ASSERT_TRUE(g->SetMatrix(23, VTMatrix4()));
    ASSERT_TRUE(g->SetColor(24, VTColorUbyte(9, 8, 7)));
    ASSERT_TRUE(g->SetResultID(25, VTResultID(4, 5)));
    ASSERT_TRUE(g->SetObject(26, nullptr));
    ASSERT_TRUE(g->SetFloat4(27, VTVector4(1, 1, 1, 1)));
    ASSERT_TRUE(g->SetPartItem(28, VTSelectItemKey()));
    // Data types expected for the setters used on IDs 20 to 28, in that order.
    const int types[] = {2, 3, 4, 5, 7, 8, 9, 11, 12};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(g->FindProperty(20 + i)->GetDataType(), types[i]) << 20 + i;

    EXPECT_EQ(g->GetFloat(20, 0.0f), 1.5f);
    // When an ID is absent, a getter returns the fallback it was given.
    EXPECT_EQ(g->GetFloat(99, -3.0f), -3.0f);
    EXPECT_EQ(g->GetInt(99, 77), 77);
    VTVector vec = g->GetVector(22, VTVector());
    EXPECT_EQ(vec.y, 2.0f);
    EXPECT_EQ(g->GetVector(99, VTVector(7, 7, 7)).x, 7.0f);
    EXPECT_TRUE(g->GetColor(24, VTColorUbyte()) == VTColorUbyte(9, 8, 7));
    EXPECT_TRUE(g->GetColor(99, VTColorUbyte(1, 1, 1)) == VTColorUbyte(1, 1, 1));
}

TEST(VTPropertyGroup, ArraySettersAddOneValuePerItemInOrder) {
    GroupRef g(new VTPropertyGroup(-1, -1));
    // Each item becomes its own value with ID 7, appended in order, and GetInt finds the first
    // one, 3.
    VTIntArray ints(3, 4, 5);
    ASSERT_TRUE(g->SetIntArray(7, &ints));
    ASSERT_EQ(g->GetNumProperties(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g->GetProperty(i)->GetID(), 7);
        EXPECT_EQ(g->GetProperty(i)->GetInt(), 3 + i);
    }
    EXPECT_EQ(g->GetInt(7, -1), 3);

    // Two strings and two result IDs add four more values, making 7, so index 4 holds "bc" and
    // index 6 holds the second result.
    VTStringArray texts;
    texts.Set(0, "a");
    texts.Set(1, "bc");
    ASSERT_TRUE(g->SetStringArray(8, &texts));
    VTResultIDArray results;
    results.Add(VTResultID(1, 2));
    results.Add(VTResultID(3, 4));
    ASSERT_TRUE(g->SetResultIDArray(9, &results));
    ASSERT_EQ(g->GetNumProperties(), 7);
    EXPECT_STREQ(g->GetProperty(4)->GetString().GetStr(), "bc");
    EXPECT_TRUE(g->GetProperty(6)->GetResultID() == VTResultID(3, 4));

    // A null array fails. An empty array succeeds and adds nothing.
    EXPECT_FALSE(g->SetIntArray(7, nullptr));
    EXPECT_FALSE(g->SetStringArray(7, nullptr));
    EXPECT_FALSE(g->SetResultIDArray(7, nullptr));
    VTIntArray none;
    EXPECT_TRUE(g->SetIntArray(7, &none));
    EXPECT_EQ(g->GetNumProperties(), 7);
}

TEST(VTPropertyGroup, RemovePropertyRemovesEveryValueWithTheID) {
    GroupRef g(new VTPropertyGroup(-1, -1));
    const int ids[] = {1, 2, 3, 2, 4};
    // The values are IDs 1, 2, 3, 2, 4 holding 0..4. Removing 2 takes both, so ID 3 with value 2
    // moves to index 1; a second removal finds nothing and returns false.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(g->SetInt(ids[i], i, false));
    EXPECT_TRUE(g->RemoveProperty(2));
    EXPECT_EQ(IDs(*g.group), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(g->GetProperty(1)->GetInt(), 2);
    EXPECT_FALSE(g->RemoveProperty(2));

    // Removes by position, not by ID.
    g->RemovePropertyAt(0);
    EXPECT_EQ(IDs(*g.group), (std::vector<int>{3, 4}));
    g->RemoveAllProperties();
    EXPECT_EQ(g->GetNumProperties(), 0);
}

// A settings group read from a file may hold millions of values under one
// ID, and its reader removes them: one value at a time, each removal moving
// the rest of the list, that took hours. The values now leave in one pass,
// the others keeping their order.
TEST(VTPropertyGroup, RemovingMillionsOfValuesTakesOnePass) {
    GroupRef g(new VTPropertyGroup(-1, -1));
    const int n = 2000000;
    ASSERT_TRUE(g->ReserveProperties(n));
    // Even indices get ID 7 and odd ones ID 8, each holding i, so after the removal index i holds
    // 2i+1.
    for (int i = 0; i < n; ++i) ASSERT_TRUE(g->SetInt(i % 2 == 0 ? 7 : 8, i, false));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(g->RemoveProperty(7));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(g->GetNumProperties(), n / 2);
    for (int i : {0, 1, n / 2 - 1}) {
        EXPECT_EQ(g->GetProperty(i)->GetID(), 8);
        EXPECT_EQ(g->GetProperty(i)->GetInt(), 2 * i + 1);
    }
    // A coarse bound: a one-pass removal ends far below it.
    EXPECT_LT(seconds, 30.0);
    EXPECT_TRUE(g->RemoveProperty(8));
    EXPECT_EQ(g->GetNumProperties(), 0);
}

TEST(VTPropertyGroup, AddCreatePropertyWithoutMemoryAddsNothing) {
    AllocFailureGuard guard;
    GroupRef g(new VTPropertyGroup(-1, -1));
    ASSERT_TRUE(g->SetInt(1, 1));
    // Called before the failure so that the true read afterwards comes from the failed
    // AddCreateProperty. A failed SetFloat adds no value either, and only ID 1 remains.
    VTCheckOutOfMemory(true);
    VTTestSetAllocFailures(1);
    EXPECT_EQ(g->AddCreateProperty(2, true), nullptr);
    EXPECT_TRUE(VTCheckOutOfMemory(true));
    VTTestSetAllocFailures(1);
    EXPECT_FALSE(g->SetFloat(3, 1.0f));
    VTTestSetAllocFailures(0);
    EXPECT_EQ(IDs(*g.group), (std::vector<int>{1}));
}

TEST(VTPropertyGroup, SubGroupsAreCountedAndNumberedFromTheLargestID) {
    GroupRef parent(new VTPropertyGroup(-1, 100));
    // A parent without sub-groups offers 0 as the next ID.
    EXPECT_EQ(parent->GetNextSubGroupID(), 0);

    bool deleted = false;
    class Tracked : public VTPropertyGroup {
    public:
        explicit Tracked(bool* p) : VTPropertyGroup(-1, 101), m_p(p) {}
        ~Tracked() override { *m_p = true; }
        bool* m_p;
    };
    VTPropertyGroup* first = new Tracked(&deleted);
    // An ID of -1 is replaced with the next automatic number, and the parent keeps the only
    // reference, the one from new.
    ASSERT_TRUE(parent->AddSubGroupAutoID(first));
    EXPECT_EQ(first->GetID(), 0);
    EXPECT_EQ(VTRefCountClass::GetRefCount(first), 1);

    VTPropertyGroup* five = new VTPropertyGroup(5, 102);
    ASSERT_TRUE(parent->AddSubGroup(five));
    VTPropertyGroup* next = new VTPropertyGroup(-1, 103);
    // After ID 5 was added, the next automatic ID is 6, one past the largest.
    ASSERT_TRUE(parent->AddSubGroupAutoID(next));
    EXPECT_EQ(next->GetID(), 6);

    // A group with an ID keeps it, even when a sub-group already has it.
    VTPropertyGroup* dup = new VTPropertyGroup(5, 104);
    ASSERT_TRUE(parent->AddSubGroupAutoID(dup));
    EXPECT_EQ(dup->GetID(), 5);
    ASSERT_EQ(parent->GetNumSubGroups(), 4);
    EXPECT_EQ(parent->GetSubGroup(1), five);

    // Removing index 0 drops the parent's only reference to the tracked group, which deletes it,
    // and later groups shift down.
    parent->RemoveSubGroup(0);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(parent->GetNumSubGroups(), 3);
    EXPECT_EQ(parent->GetSubGroup(0), five);

    // A sub-group held elsewhere outlives its parent.
    VTRefCountClass::AddRef(five);
    // Releasing the parent drops its reference to five, leaving the test's.
    VTRefCountClass::Release(parent.group);
    parent.group = nullptr;
    EXPECT_EQ(VTRefCountClass::GetRefCount(five), 1);
    VTRefCountClass::Release(five);
}

TEST(VTPropertyGroup, CopyIsDeepAndIndependent) {
    bool objectDeleted = false;
    Counted* obj = new Counted(&objectDeleted);
    GroupRef source(new VTPropertyGroup(4, 100));
    ASSERT_TRUE(source->SetInt(1, 11));
    // The value in the source holds obj, and a copy takes another reference on the same object
    // instead of a new one.
    ASSERT_TRUE(source->SetObject(2, obj));
    for (int s = 0; s < 2; ++s) {
        VTPropertyGroupAPI* sub = new VTPropertyGroupAPI();
        ASSERT_TRUE(sub->SetClassType(107));
        sub->SetUserID(0, 3);
        sub->SetID(s);
        ASSERT_TRUE(sub->SetString(100 + s, s == 0 ? "first" : "second"));
        ASSERT_TRUE(sub->SetFloat(200, 0.5f * s));
        ASSERT_TRUE(source->AddSubGroup(sub));
    }

    // Copy replaces the target's ID, class type, values and sub-groups, so ID 50 does not survive.
    GroupRef copy(new VTPropertyGroup(9, 9));
    ASSERT_TRUE(copy->SetInt(50, 1));
    ASSERT_TRUE(copy->Copy(*source.group));
    EXPECT_EQ(copy->GetID(), 4);
    EXPECT_EQ(copy->GetClassType(), 100);
    EXPECT_EQ(IDs(*copy.group), (std::vector<int>{1, 2}));
    EXPECT_EQ(copy->FindProperty(2)->GetObject(), obj);
    EXPECT_EQ(VTRefCountClass::GetRefCount(obj), 2);

    ASSERT_EQ(copy->GetNumSubGroups(), 2);
    for (int s = 0; s < 2; ++s) {
        VTPropertyGroup* a = source->GetSubGroup(s);
        VTPropertyGroup* b = copy->GetSubGroup(s);
        // Sub-groups are new objects with the same ID, class and values.
        EXPECT_NE(a, b);
        EXPECT_EQ(b->GetID(), s);
        EXPECT_EQ(b->GetClassType(), 107);
        ASSERT_EQ(b->GetNumProperties(), a->GetNumProperties());
        for (int i = 0; i < a->GetNumProperties(); ++i) EXPECT_FALSE(*a->GetProperty(i) != *b->GetProperty(i));
    }

    // Changes to the copy must not reach the source.
    ASSERT_TRUE(copy->GetSubGroup(1)->SetString(101, "changed"));
    ASSERT_TRUE(copy->SetInt(1, 12));
    EXPECT_STREQ(source->GetSubGroup(1)->FindProperty(101)->GetString().GetStr(), "second");
    EXPECT_EQ(source->GetInt(1, 0), 11);

    // Copying a group onto itself changes nothing.
    ASSERT_TRUE(source->Copy(*source.group));
    EXPECT_EQ(source->GetNumSubGroups(), 2);
    EXPECT_EQ(source->GetNumProperties(), 2);

    // Releasing the copy leaves obj held only by the source, and releasing the source deletes it.
    VTRefCountClass::Release(copy.group);
    copy.group = nullptr;
    EXPECT_EQ(VTRefCountClass::GetRefCount(obj), 1);
    VTRefCountClass::Release(source.group);
    source.group = nullptr;
    EXPECT_TRUE(objectDeleted);
}

TEST(VTPropertyGroup, CopyOfAGroupBelowTheTarget) {
    // The target holds the only reference to the source (two levels down).
    GroupRef parent(new VTPropertyGroup(1, 100));
    ASSERT_TRUE(parent->SetInt(1, 1));
    VTPropertyGroup* child = new VTPropertyGroup(2, 101);
    ASSERT_TRUE(parent->AddSubGroup(child));
    VTPropertyGroup* grandChild = new VTPropertyGroup(3, 102);
    ASSERT_TRUE(child->AddSubGroup(grandChild));
    ASSERT_TRUE(grandChild->SetString(7, "kept"));
    VTPropertyGroup* leaf = new VTPropertyGroup(4, 103);
    ASSERT_TRUE(grandChild->AddSubGroup(leaf));
    ASSERT_TRUE(leaf->SetInt(8, 88));

    // The grandchild is reachable only through parent, so Copy has to finish reading it before
    // parent's old sub-groups go. Afterwards parent has ID 3, class 102, value 7 and one
    // sub-group, the leaf.
    ASSERT_TRUE(parent->Copy(*grandChild));
    EXPECT_EQ(parent->GetID(), 3);
    EXPECT_EQ(parent->GetClassType(), 102);
    EXPECT_EQ(IDs(*parent.group), (std::vector<int>{7}));
    EXPECT_STREQ(parent->FindProperty(7)->GetString().GetStr(), "kept");
    ASSERT_EQ(parent->GetNumSubGroups(), 1);
    EXPECT_EQ(parent->GetSubGroup(0)->GetID(), 4);
    EXPECT_EQ(parent->GetSubGroup(0)->GetInt(8, 0), 88);
}

TEST(VTPropertyGroup, CopyWithoutMemoryFailsOrCopiesEverything) {
    AllocFailureGuard guard;
    GroupRef source(new VTPropertyGroup(1, 100));
    // Six strings and two sub-groups of three ints each give the copy many allocations to fail.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(source->SetString(i, "value"));
    for (int s = 0; s < 2; ++s) {
        VTPropertyGroup* sub = new VTPropertyGroup(s, 101);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(sub->SetInt(10 + i, i));
        ASSERT_TRUE(source->AddSubGroup(sub));
    }
    // Logging is switched off during the failing copies and restored afterwards.
    bool logging = VTGetErrorLogging();
    VTSetErrorLogging(false);
    int failures = 0;
    // skip shifts which allocation fails on each pass. Every pass must either fail or give a
    // complete copy, and more than five passes must fail.
    for (int skip = 0; skip < 60; ++skip) {
        GroupRef copy(new VTPropertyGroup(-1, -1));
        VTTestSetAllocFailures(1, skip);
        bool ok = copy->Copy(*source.group);
        VTTestSetAllocFailures(0);
        if (!ok) {
            ++failures;
            continue;
        }
        // A copy reported as done is complete.
        ASSERT_EQ(copy->GetNumProperties(), 6) << skip;
        ASSERT_EQ(copy->GetNumSubGroups(), 2) << skip;
        for (int s = 0; s < 2; ++s) {
            ASSERT_EQ(copy->GetSubGroup(s)->GetNumProperties(), 3) << skip;
            EXPECT_EQ(copy->GetSubGroup(s)->GetInt(12, -1), 2) << skip;
        }
        EXPECT_STREQ(copy->GetProperty(5)->GetString().GetStr(), "value") << skip;
    }
    VTSetErrorLogging(logging);
    EXPECT_GT(failures, 5);
}

// ---------------------------------------------------------------------------
// Groups with a property class
// ---------------------------------------------------------------------------

TEST(VTPropertyGroupAPI, ClassTypeMakesUnsetUserIDs) {
    GroupRef holder(new VTPropertyGroupAPI());
    VTPropertyGroupAPI* g = static_cast<VTPropertyGroupAPI*>(holder.group);
    // A new API group has ID -1, class -1 and no user IDs, and it is invalid.
    EXPECT_EQ(g->GetID(), -1);
    EXPECT_EQ(g->GetClassType(), -1);
    EXPECT_EQ(g->GetNumUserIDs(), 0);
    EXPECT_FALSE(g->IsValid());

    // Class 110 gives four user IDs, each starting at 2147483646, and the group stays invalid
    // until every one is set.
    ASSERT_TRUE(g->SetClassType(110));
    EXPECT_EQ(g->GetClassType(), 110);
    ASSERT_EQ(g->GetNumUserIDs(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g->GetUserID(i), 2147483646);
        EXPECT_FALSE(g->IsValid());
        g->SetUserID(i, i);
    }
    EXPECT_TRUE(g->IsValid());
    EXPECT_EQ(g->GetUserID(3), 3);

    // Classes 106 and 130 have no count (-1), so the user-ID list is emptied, and 106 is invalid.
    ASSERT_TRUE(g->SetClassType(106));
    EXPECT_EQ(g->GetNumUserIDs(), 0);
    EXPECT_FALSE(g->IsValid());
    ASSERT_TRUE(g->SetClassType(130));
    EXPECT_EQ(g->GetNumUserIDs(), 0);
}

TEST(VTPropertyGroupAPI, Validity) {
    struct Case {
        int classType;
        std::vector<int> userIDs;
        bool valid;
    };
    // Validity needs the class's exact count with no ID at 2147483646. 106, 300 and -5 are
    // invalid, while 600 accepts any count as long as no ID is 2147483646.
    const Case cases[] = {
        {101, {7}, true},
        {101, {7, 8}, false},
        {119, {0, 0, 1, 5}, true},
        {119, {0, 0, 1, 2147483646}, false},
        {106, {}, false},
        {300, {}, false},
        {-5, {}, false},
        {600, {}, true},
        {600, {1, 2, 3}, true},
        {600, {2147483646}, false},
    };
    for (const Case& c : cases) {
        GroupRef holder(new VTPropertyGroupAPI());
        VTPropertyGroupAPI* g = static_cast<VTPropertyGroupAPI*>(holder.group);
        ASSERT_TRUE(g->SetClassType(c.classType));
        VTIntArray ids;
        for (int id : c.userIDs) ids.Add(id);
        g->SetUserIDs(ids);
        EXPECT_EQ(g->GetNumUserIDs(), static_cast<int>(c.userIDs.size()));
        EXPECT_EQ(g->IsValid(), c.valid) << c.classType;
    }
}

TEST(VTPropertyGroupAPI, NumberOfUserIDsPerClass) {
    // Counts for classes 100 to 129, with -1 for 106. Outside that span, 600 included, the answer
    // is -1.
    const int expected[] = {
        1, 1, 1, 1, 2, 1, -1, 1, 3, 3,  // 100..109
        4, 5, 2, 2, 1, 2, 2, 2, 2, 4,   // 110..119
        1, 2, 2, 3, 3, 2, 3, 1, 1, 2,   // 120..129
    };
    for (int c = 100; c <= 129; ++c) EXPECT_EQ(VTPropertyGroupAPI::GetClassNumUserIDs(c), expected[c - 100]) << c;
    for (int c : {-1, 0, 99, 130, 499, 500, 600}) EXPECT_EQ(VTPropertyGroupAPI::GetClassNumUserIDs(c), -1) << c;
}

TEST(VTPropertyGroupAPI, CopyFromCarriesUserIDsAndValues) {
    GroupRef a(new VTPropertyGroupAPI());
    GroupRef b(new VTPropertyGroupAPI());
    VTPropertyGroupAPI* src = static_cast<VTPropertyGroupAPI*>(a.group);
    VTPropertyGroupAPI* dst = static_cast<VTPropertyGroupAPI*>(b.group);
    ASSERT_TRUE(src->SetClassType(108));
    for (int i = 0; i < 3; ++i) src->SetUserID(i, 10 + i);
    ASSERT_TRUE(src->SetBool(7001, true));
    // CopyFrom carries over the class type, the user IDs and the values.
    ASSERT_TRUE(dst->CopyFrom(*src));
    EXPECT_EQ(dst->GetClassType(), 108);
    ASSERT_EQ(dst->GetNumUserIDs(), 3);
    EXPECT_EQ(dst->GetUserID(2), 12);
    EXPECT_TRUE(dst->IsValid());
    EXPECT_TRUE(dst->FindProperty(7001)->GetBool());
}

TEST(VTAPIProperties, ClassNames) {
    // Classes with a name give it, and 106 and 100 give "N/A".
    EXPECT_STREQ(VTAPIProperties::GetClassName(119).GetStr(), "VT_CT_PART_ATTRIBUTES");
    EXPECT_STREQ(VTAPIProperties::GetClassName(101).GetStr(), "VT_CT_VIEW_SETTINGS");
    EXPECT_STREQ(VTAPIProperties::GetClassName(129).GetStr(), "VT_CT_ISO_VOLUME");
    EXPECT_STREQ(VTAPIProperties::GetClassName(106).GetStr(), "N/A");
    EXPECT_STREQ(VTAPIProperties::GetClassName(100).GetStr(), "N/A");
}
