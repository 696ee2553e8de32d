/*
 * Checks the plain value types: float and int ranges with their undefined and invalid states,
 * indexed ranges, rectangles, colours in float and byte form, result IDs, item references with
 * wildcard matching, and selection keys checked by item type. The static asserts stop the build if
 * one of these types stops being trivially copyable or changes size.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <type_traits>

#include "VTOTypes.h"

static_assert(std::is_trivially_copyable<VTFloatRange>::value, "plain value type");
static_assert(std::is_trivially_copyable<VTResultID>::value, "plain value type");
static_assert(std::is_trivially_copyable<VTSelectItemKey>::value, "plain value type");
static_assert(sizeof(VTColorUbyte) == 3, "three bytes");
static_assert(sizeof(VTItemRef) == 16, "four int32");

TEST(VTFloatRange, EmptyRangeTakesFirstValueAndIgnoresUndefined) {
    VTFloatRange r;
    r.SetUndefined();
    EXPECT_TRUE(r.IsInvalid());
    EXPECT_FALSE(r.IsValid());
    EXPECT_TRUE(r.IsUndefined());

    // Include on an undefined range takes the value as both bounds. It returns true only when the
    // range changed, so including 5 a second time gives false.
    EXPECT_TRUE(r.Include(5.0f));
    EXPECT_EQ(r, VTFloatRange(5.0f, 5.0f));
    EXPECT_TRUE(r.IsValid());
    EXPECT_FALSE(r.IsUndefined());
    EXPECT_FALSE(r.Include(5.0f));

    // Values above the undefined limit are ignored, whether given alone or as a range bound.
    EXPECT_FALSE(r.Include(3.0e38f));
    EXPECT_FALSE(r.Include(VTFloatRange(0.0f, FLT_MAX)));
    EXPECT_EQ(r, VTFloatRange(5.0f, 5.0f));

    // Only the side that grows moves: min goes to -1 and max stays 5.
    EXPECT_TRUE(r.Include(VTFloatRange(-1.0f, 2.0f)));
    EXPECT_EQ(r, VTFloatRange(-1.0f, 5.0f));
    EXPECT_TRUE(r.Include(9.0f));
    EXPECT_FALSE(r.Include(VTFloatRange(0.0f, 1.0f)));
    EXPECT_EQ(r, VTFloatRange(-1.0f, 9.0f));

    // A bound above 2.99e38 makes a range undefined and invalid.
    VTFloatRange u(0.0f, 2.995e38f);
    EXPECT_TRUE(u.IsUndefined());
    EXPECT_TRUE(u.IsInvalid());
}

TEST(VTFloatRange, ContainsClampAndNormalize) {
    const VTFloatRange r(0.0f, 1.0f);
    struct {
        float v;
        bool in;
    } cases[] = {{0.5f, true},    {1.000001f, true}, {1.001f, false}, {-0.0000001f, false},
                 {-1e-31f, true}, {0.0f, true},      {1.0f, true}};
    for (const auto& c : cases) EXPECT_EQ(r.Contains(c.v), c.in) << c.v;

    float v = -2.0f;
    // Clamp returns true only when it had to change the value.
    EXPECT_TRUE(r.Clamp(v));
    EXPECT_EQ(v, 0.0f);
    v = 3.0f;
    EXPECT_TRUE(r.Clamp(v));
    EXPECT_EQ(v, 1.0f);
    v = 0.25f;
    EXPECT_FALSE(r.Clamp(v));
    EXPECT_EQ(v, 0.25f);

    // A zero-length range gives FLT_MAX instead of dividing by zero. For the other range, (3 -
    // 2)/(6 - 2) = 0.25.
    EXPECT_EQ(VTFloatRange(2.0f, 2.0f).NormalizeValue(7.0f), 3.4028235e38f);
    EXPECT_FLOAT_EQ(VTFloatRange(2.0f, 6.0f).NormalizeValue(3.0f), 0.25f);
    EXPECT_FLOAT_EQ(VTFloatRange(2.0f, 6.0f).GetLength(), 4.0f);
}

TEST(VTIndexedFloatRange, KeepsFirstIndexOfEqualValues) {
    VTIndexedFloatRange r;
    EXPECT_EQ(r.minIndex, -1);
    EXPECT_TRUE(r.Include(4.0f, 7));
    // An equal value does not change the range, so the first index, 7, is kept.
    EXPECT_FALSE(r.Include(4.0f, 8));
    EXPECT_EQ(r.minIndex, 7);
    EXPECT_EQ(r.maxIndex, 7);
    EXPECT_TRUE(r.Include(9.0f, 9));
    // FLT_MAX is ignored, as in VTFloatRange.
    EXPECT_FALSE(r.Include(FLT_MAX, 10));
    EXPECT_EQ(r.maxIndex, 9);

    VTIndexedFloatRange o;
    o.Include(-1.0f, 3);
    o.Include(2.0f, 4);
    // Merging takes o's lower min together with its index 3, and keeps this range's max 9 and
    // index 9.
    EXPECT_TRUE(r.Include(o));
    EXPECT_EQ(r.min, -1.0f);
    EXPECT_EQ(r.minIndex, 3);
    EXPECT_EQ(r.max, 9.0f);
    EXPECT_EQ(r.maxIndex, 9);
    r.SetUndefined();
    EXPECT_EQ(r.min, 1e30f);
    EXPECT_EQ(r.maxIndex, -1);
}

TEST(VTIntRange, UndefinedAndInvalid) {
    EXPECT_TRUE(VTIntRange(5, 3).IsInvalid());
    EXPECT_FALSE(VTIntRange(3, 3).IsInvalid());
    // An upper bound of INT_MAX marks the range invalid. The length is max minus min, so 4 - 1 =
    // 3.
    EXPECT_TRUE(VTIntRange(0, INT_MAX).IsInvalid());
    VTIntRange r(1, 4);
    EXPECT_EQ(r.GetLength(), 3);
    r.SetUndefined();
    EXPECT_TRUE(r.IsUndefined());
    EXPECT_TRUE(VTIntRange(0, 0).IsZero());
    EXPECT_NE(VTIntRange(0, 1), VTIntRange(0, 2));
}

TEST(VTRects, ContainsExcludesRightAndTopEdges) {
    // The rectangle is half-open: the left and bottom edges are inside, the right and top edges
    // are not.
    const VTFloatRect r(0, 0, 10, 10);
    EXPECT_TRUE(r.Contains(0, 0));
    EXPECT_FALSE(r.Contains(10, 5));
    EXPECT_FALSE(r.Contains(5, 10));
    EXPECT_TRUE(r.Contains(9.99f, 9.99f));

    VTFloatRect g = r;
    // Each side moves out by its amount, so the width is 10 + 2 = 12 and the height is 10 + 4 =
    // 14.
    g.Inflate(1, 2);
    EXPECT_EQ(g, VTFloatRect(-1, -2, 11, 12));
    EXPECT_EQ(g.GetWidth(), 12.0f);
    EXPECT_EQ(g.GetHeight(), 14.0f);
    EXPECT_FALSE(g.IsUndefined());
    g.SetUndefined();
    EXPECT_TRUE(g.IsUndefined());

    VTIntRect ir(0, 0, 9, 4);
    EXPECT_EQ(ir.GetWidth(), 9);
    EXPECT_EQ(ir.GetHeight(), 4);
}

TEST(VTColor, ConversionsLuminanceAndByteOperations) {
    VTColor c(VTColorUbyte(255, 0, 51));
    EXPECT_EQ(c.red, 1.0f);
    EXPECT_EQ(c.green, 0.0f);
    // 51/255 gives 0.2.
    EXPECT_FLOAT_EQ(c.blue, 0.2f);
    // The conversion truncates: 0.5*255 = 127.5 gives 127, and 0.999*255 = 254.7 gives 254.
    EXPECT_EQ(VTColor(0.5f, 0.999f, 1.0f).ToUbyte(), VTColorUbyte(127, 254, 255));
    // Channels outside 0..1 are clamped first; a NaN gives 0.
    EXPECT_EQ(VTColor(-0.5f, 1.5f, 1e30f).ToUbyte(), VTColorUbyte(0, 255, 255));
    EXPECT_EQ(VTColor(std::nanf(""), -1e30f, 0.25f).ToUbyte(), VTColorUbyte(0, 0, 63));

    EXPECT_NEAR(VTColor(1, 1, 1).GetLuminance(), 1.0f, 1e-6f);
    // White sums to 1. Green alone gives its weight, 0.7154.
    EXPECT_EQ(VTColor(0, 1, 0).GetLuminance(), 0.7154f);

    VTColorUbyte s(200, 100, 0);
    s.Scale(2.0f);
    // Scaling saturates: 200*2 = 400 becomes 255, and 100*2 = 200.
    EXPECT_EQ(s, VTColorUbyte(255, 200, 0));
    s.Scale(-1.0f);
    // A negative factor gives 0 in every channel.
    EXPECT_EQ(s, VTColorUbyte(0, 0, 0));
    VTColorUbyte h(201, 99, 3);
    h.Scale(0.5f);
    // Halving truncates: 100.5 gives 100, 49.5 gives 49, and 1.5 gives 1.
    EXPECT_EQ(h, VTColorUbyte(100, 49, 1));

    // The tolerance applies per channel and includes its bound: a difference of 2 passes at 2 and
    // fails at 1.
    EXPECT_TRUE(VTColorUbyte(10, 10, 10).IsEqual(VTColorUbyte(12, 8, 10), 2));
    EXPECT_FALSE(VTColorUbyte(10, 10, 10).IsEqual(VTColorUbyte(12, 8, 10), 1));
    EXPECT_FALSE(VTColorUbyte(10, 10, 10).IsEqual(VTColorUbyte(10, 10, 11), 0));

    VTColorUbyte inv(0, 55, 255);
    inv.Invert();
    // Each channel becomes 255 minus its value.
    EXPECT_EQ(inv, VTColorUbyte(255, 200, 0));
    EXPECT_EQ(VTColorUbyteWhite, VTColorUbyte(255, 255, 255));
    EXPECT_EQ(VTColorUbyteBlue, VTColorUbyte(0, 0, 255));
}

TEST(VTResultID, UnsetPairAndComparison) {
    VTResultID id;
    EXPECT_EQ(id, VTUndefinedResultID);
    EXPECT_EQ(id.resultID, -1);
    EXPECT_EQ(id.sectionID, -1);
    id = VTResultID(3, 0);
    // Both members are compared, so a different section alone counts as different.
    EXPECT_TRUE(id.IsDifferent(VTResultID(3, 1)));
    EXPECT_FALSE(id.IsDifferent(VTResultID(3, 0)));
    id.SetDefault();
    EXPECT_EQ(id, VTResultID(-1, -1));
}

TEST(VTItemRef, MatchesWithAndWithoutWildcards) {
    // Argument order of the constructor: state, model, geometry, part.
    const VTItemRef target(2, 1, 3, 7);
    EXPECT_EQ(target.geometryID, 3);
    EXPECT_EQ(target.partID, 7);
    EXPECT_EQ(target.stateID, 2);
    EXPECT_EQ(target.modelID, 1);

    // A default reference is all -1, and then only the part is set.
    VTItemRef wild;
    wild.partID = 7;  // (-1, 7, -1, -1)
    struct {
        VTItemRef a;
        bool cmpState, cmpModel, wildcard, expected;
    } cases[] = {
        {wild, true, true, true, true},
        {wild, true, true, false, false},
        {VTItemRef(9, 9, 3, 7), false, false, false, true},  // state, model not compared
        {VTItemRef(9, 1, 3, 7), true, false, false, false},  // state compared
        {VTItemRef(9, 1, 3, 7), false, true, false, true},   // model compared
        {VTItemRef(-1, 1, 3, 7), true, true, true, true},    // wildcard state
        {VTItemRef(2, 1, 3, 8), true, true, true, false},    // part always compared
        {VTItemRef(2, 1, 4, 7), false, false, true, false},  // geometry always compared
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.Matches(target, c.cmpState, c.cmpModel, c.wildcard), c.expected);
        // a negative value on either side counts as a wildcard
        EXPECT_EQ(target.Matches(c.a, c.cmpState, c.cmpModel, c.wildcard), c.expected);
    }

    VTItemRef r;
    const int pair[2] = {5, 6};
    // The pair gives geometry and part, and the next two arguments give state and model.
    r.Set(pair, 7, 8);
    EXPECT_EQ(r, VTItemRef(7, 8, 5, 6));
    EXPECT_TRUE(r.IsValid(true, true));
    r.stateID = -1;
    // A negative state fails only when the state is checked.
    EXPECT_TRUE(r.IsValid(false, true));
    EXPECT_FALSE(r.IsValid(true, false));
    r.SetUndefined();
    // An undefined reference is invalid even when neither state nor model is checked.
    EXPECT_FALSE(r.IsValid(false, false));
}

TEST(VTSelectItemKey, IsValidByItemType) {
    VTSelectItemKey none;
    EXPECT_EQ(none.itemIndex, -1);
    // A default key has item index -1 and sub index 255.
    EXPECT_EQ(none.subIndex, 255);

    VTSelectItemKey partOnly;
    partOnly.Set(VTItemRef(-1, -1, 0, 0), -1, 255);
    VTSelectItemKey item;
    item.Set(VTItemRef(-1, -1, 0, 0), 4, 255);
    VTSelectItemKey sub;
    sub.Set(VTItemRef(-1, -1, 0, 0), 4, 2);

    struct {
        int type;
        bool none, partOnly, item, sub;
    } cases[] = {
        {0, false, false, false, false}, {1, false, false, true, true},  {4, false, false, true, true},
        {5, false, false, false, true},  {8, false, false, false, true}, {9, false, true, true, true},
        {10, true, true, true, true},    {13, true, true, true, true},   {20, true, true, true, true},
        {-3, true, true, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(none.IsValid(c.type), c.none) << c.type;
        EXPECT_EQ(partOnly.IsValid(c.type), c.partOnly) << c.type;
        EXPECT_EQ(item.IsValid(c.type), c.item) << c.type;
        EXPECT_EQ(sub.IsValid(c.type), c.sub) << c.type;
    }
    // The sub index takes part in equality, so item and sub differ.
    EXPECT_FALSE(item == sub);
    VTSelectItemKey copy = sub;
    EXPECT_TRUE(copy == sub);
}
