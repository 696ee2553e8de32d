// Small value types passed between all layers of the engine: colours, value
// ranges, rectangles, the result identifier pair and the keys that name a
// part and an item of a part.
//
// Two conventions hold throughout the engine:
//  - a float above 2.99e38 is undefined; 3.4028235e38 (FLT_MAX) marks a value
//    undefined;
//  - a float range without a value yet is (1e30, -1e30), so that the first
//    value included replaces both bounds.
//
// These are plain copyable structures: nothing here allocates, throws or
// records errors, and everything is inline because it runs in hot loops.
#pragma once

#include <cfloat>
#include <climits>
#include <cmath>

#include "VTODefs.h"
#include "VTONumeric.h"

// The undefined-value rule of the engine: a float above 2.99e38 is
// undefined, and FLT_MAX is written to mark a value undefined.
namespace VTValueRules {

constexpr float UNDEFINED_LIMIT = 2.99e38f;
constexpr float UNDEFINED_VALUE = 3.4028235e38f;

inline bool IsUndefined(float v) { return v > UNDEFINED_LIMIT; }

}  // namespace VTValueRules

// ---------------------------------------------------------------------------
// Colours

// Byte colour: red, green, blue in 0..255.
struct VTColorUbyte {
    VTubyte red;
    VTubyte green;
    VTubyte blue;

    constexpr VTColorUbyte() : red(0), green(0), blue(0) {}
    constexpr VTColorUbyte(VTubyte r, VTubyte g, VTubyte b) : red(r), green(g), blue(b) {}

    void Set(VTubyte r, VTubyte g, VTubyte b) {
        red = r;
        green = g;
        blue = b;
    }

    bool operator==(const VTColorUbyte& o) const { return red == o.red && green == o.green && blue == o.blue; }
    bool operator!=(const VTColorUbyte& o) const { return !(*this == o); }

    // Tolerance 0: exact; otherwise every channel differs by at most tolerance.
    bool IsEqual(const VTColorUbyte& o, int tolerance) const {
        if (tolerance == 0) return *this == o;
        return ChannelDiff(red, o.red) <= tolerance && ChannelDiff(green, o.green) <= tolerance &&
               ChannelDiff(blue, o.blue) <= tolerance;
    }

    void Invert() {
        red = static_cast<VTubyte>(255 - red);
        green = static_cast<VTubyte>(255 - green);
        blue = static_cast<VTubyte>(255 - blue);
    }

    // Each channel times factor (single precision), limited to 0..255, truncated.
    void Scale(float factor) {
        red = ScaleChannel(red, factor);
        green = ScaleChannel(green, factor);
        blue = ScaleChannel(blue, factor);
    }

private:
    static int ChannelDiff(VTubyte a, VTubyte b) { return a > b ? a - b : b - a; }
    static VTubyte ScaleChannel(VTubyte c, float factor) {
        float v = static_cast<float>(c) * factor;
        if (!(v > 0.0f)) return 0;  // also a NaN factor
        if (v > 255.0f) return 255;
        return static_cast<VTubyte>(v);
    }
};

// Program-wide byte colours.
inline constexpr VTColorUbyte VTColorUbyteRed(255, 0, 0);
inline constexpr VTColorUbyte VTColorUbyteGreen(0, 255, 0);
inline constexpr VTColorUbyte VTColorUbyteBlue(0, 0, 255);
inline constexpr VTColorUbyte VTColorUbyteWhite(255, 255, 255);

// Float colour: red, green, blue in 0..1.
struct VTColor {
    float red;
    float green;
    float blue;

    constexpr VTColor() : red(0.0f), green(0.0f), blue(0.0f) {}
    constexpr VTColor(float r, float g, float b) : red(r), green(g), blue(b) {}
    explicit VTColor(const VTColorUbyte& c)
        : red(static_cast<float>(c.red) / 255.0f),
          green(static_cast<float>(c.green) / 255.0f),
          blue(static_cast<float>(c.blue) / 255.0f) {}

    void Set(float r, float g, float b) {
        red = r;
        green = g;
        blue = b;
    }

    // Each channel trunc(c * 255), the channel clamped to 0..1 first (a NaN
    // gives 0), so that a colour from a file never wraps or overflows the byte.
    VTColorUbyte ToUbyte() const { return VTColorUbyte(ChannelByte(red), ChannelByte(green), ChannelByte(blue)); }

    float GetLuminance() const { return (0.7154f * green + 0.2125f * red) + 0.0721f * blue; }

    bool operator==(const VTColor& o) const { return red == o.red && green == o.green && blue == o.blue; }
    bool operator!=(const VTColor& o) const { return !(*this == o); }

private:
    static VTubyte ChannelByte(float c) {
        if (!(c > 0.0f)) return 0;
        if (c >= 1.0f) return 255;
        return static_cast<VTubyte>(c * 255.0f);
    }
};

// ---------------------------------------------------------------------------
// Ranges

struct VTFloatRange {
    static constexpr float EMPTY_MIN = 1e30f;
    static constexpr float EMPTY_MAX = -1e30f;

    float min;
    float max;

    constexpr VTFloatRange() : min(EMPTY_MIN), max(EMPTY_MAX) {}
    constexpr VTFloatRange(float mn, float mx) : min(mn), max(mx) {}

    void Set(float mn, float mx) {
        min = mn;
        max = mx;
    }
    void SetZero() { min = max = 0.0f; }
    // The empty range (1e30, -1e30).
    void SetUndefined() {
        min = EMPTY_MIN;
        max = EMPTY_MAX;
    }

    float GetLength() const { return max - min; }

    bool IsValid() const { return !VTValueRules::IsUndefined(min) && !VTValueRules::IsUndefined(max) && min <= max; }
    bool IsInvalid() const { return VTValueRules::IsUndefined(min) || VTValueRules::IsUndefined(max) || min > max; }
    bool IsUndefined() const {
        return VTValueRules::IsUndefined(min) || VTValueRules::IsUndefined(max) ||
               (min == EMPTY_MIN && max == EMPTY_MAX);
    }

    // Inside, or fuzzy-equal to the bound it lies beyond.
    bool Contains(float v) const {
        if (v < min) return VTFuzzyEqual(v, min);
        if (v > max) return VTFuzzyEqual(v, max);
        return true;
    }

    bool Clamp(float& v) const {
        if (min > v) {
            v = min;
            return true;
        }
        if (v > max) {
            v = max;
            return true;
        }
        return false;
    }

    // (v - min) / (max - min); FLT_MAX for a range of (near) zero length.
    float NormalizeValue(float v) const {
        float len = max - min;
        if (VTIsZero(len)) return VTValueRules::UNDEFINED_VALUE;
        return (v - min) / len;
    }

    // Widens the range to v; an undefined v is ignored. True when a bound changed.
    bool Include(float v) {
        if (VTValueRules::IsUndefined(v)) return false;
        bool changed = false;
        if (v < min) {
            min = v;
            changed = true;
        }
        if (v > max) {
            max = v;
            changed = true;
        }
        return changed;
    }

    bool Include(const VTFloatRange& o) {
        if (VTValueRules::IsUndefined(o.min) || VTValueRules::IsUndefined(o.max)) return false;
        bool changed = false;
        if (o.min < min) {
            min = o.min;
            changed = true;
        }
        if (o.max > max) {
            max = o.max;
            changed = true;
        }
        return changed;
    }

    bool operator==(const VTFloatRange& o) const { return min == o.min && max == o.max; }
    bool operator!=(const VTFloatRange& o) const { return !(*this == o); }
};

// A float range that also remembers the item indices of its bounds.
struct VTIndexedFloatRange {
    float min;
    float max;
    int minIndex;
    int maxIndex;

    constexpr VTIndexedFloatRange()
        : min(VTFloatRange::EMPTY_MIN), max(VTFloatRange::EMPTY_MAX), minIndex(-1), maxIndex(-1) {}

    void SetUndefined() {
        min = VTFloatRange::EMPTY_MIN;
        max = VTFloatRange::EMPTY_MAX;
        minIndex = maxIndex = -1;
    }

    // Both bounds defined and min <= max.
    bool IsValid() const { return !VTValueRules::IsUndefined(min) && !VTValueRules::IsUndefined(max) && min <= max; }

    // Equal values keep the earlier index.
    bool Include(float v, int index) {
        if (VTValueRules::IsUndefined(v)) return false;
        bool changed = false;
        if (v < min) {
            min = v;
            minIndex = index;
            changed = true;
        }
        if (v > max) {
            max = v;
            maxIndex = index;
            changed = true;
        }
        return changed;
    }

    bool Include(const VTIndexedFloatRange& o) {
        if (VTValueRules::IsUndefined(o.min) || VTValueRules::IsUndefined(o.max)) return false;
        bool changed = false;
        if (o.min < min) {
            min = o.min;
            minIndex = o.minIndex;
            changed = true;
        }
        if (o.max > max) {
            max = o.max;
            maxIndex = o.maxIndex;
            changed = true;
        }
        return changed;
    }
};

struct VTIntRange {
    static constexpr int UNDEFINED = INT_MAX;

    int min;
    int max;

    constexpr VTIntRange() : min(0), max(0) {}
    constexpr VTIntRange(int mn, int mx) : min(mn), max(mx) {}

    void Set(int mn, int mx) {
        min = mn;
        max = mx;
    }
    void SetUndefined() { min = max = UNDEFINED; }
    bool IsUndefined() const { return min == UNDEFINED || max == UNDEFINED; }
    bool IsInvalid() const { return IsUndefined() || min > max; }
    bool IsZero() const { return min == 0 && max == 0; }
    int GetLength() const { return max - min; }

    bool operator==(const VTIntRange& o) const { return min == o.min && max == o.max; }
    bool operator!=(const VTIntRange& o) const { return !(*this == o); }
};

// ---------------------------------------------------------------------------
// Rectangles

// x0 left, y0 bottom, x1 right, y1 top.
struct VTFloatRect {
    float x0;
    float y0;
    float x1;
    float y1;

    constexpr VTFloatRect() : x0(0.0f), y0(0.0f), x1(0.0f), y1(0.0f) {}
    constexpr VTFloatRect(float ax0, float ay0, float ax1, float ay1) : x0(ax0), y0(ay0), x1(ax1), y1(ay1) {}

    void Set(float ax0, float ay0, float ax1, float ay1) {
        x0 = ax0;
        y0 = ay0;
        x1 = ax1;
        y1 = ay1;
    }
    void SetZero() { x0 = y0 = x1 = y1 = 0.0f; }
    void SetUndefined() { x0 = y0 = x1 = y1 = VTValueRules::UNDEFINED_VALUE; }
    bool IsUndefined() const {
        return VTValueRules::IsUndefined(x0) || VTValueRules::IsUndefined(y0) || VTValueRules::IsUndefined(x1) ||
               VTValueRules::IsUndefined(y1);
    }

    float GetWidth() const { return x1 - x0; }
    float GetHeight() const { return y1 - y0; }

    // The right and top edges lie outside.
    bool Contains(float x, float y) const { return x0 <= x && x < x1 && y0 <= y && y < y1; }

    void Inflate(float dx, float dy) {
        x0 -= dx;
        x1 += dx;
        y0 -= dy;
        y1 += dy;
    }

    bool operator==(const VTFloatRect& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
    bool operator!=(const VTFloatRect& o) const { return !(*this == o); }
};

struct VTIntRect {
    int x0;
    int y0;
    int x1;
    int y1;

    constexpr VTIntRect() : x0(0), y0(0), x1(0), y1(0) {}
    constexpr VTIntRect(int ax0, int ay0, int ax1, int ay1) : x0(ax0), y0(ay0), x1(ax1), y1(ay1) {}

    void Set(int ax0, int ay0, int ax1, int ay1) {
        x0 = ax0;
        y0 = ay0;
        x1 = ax1;
        y1 = ay1;
    }
    // Plain differences: pixel columns 0..9 give a width of 9.
    int GetWidth() const { return x1 - x0; }
    int GetHeight() const { return y1 - y0; }
};

// ---------------------------------------------------------------------------
// Identifiers

// Names a result: result ID and section ID; unset is (-1, -1).
struct VTResultID {
    int resultID;
    int sectionID;

    constexpr VTResultID() : resultID(-1), sectionID(-1) {}
    constexpr VTResultID(int result, int section) : resultID(result), sectionID(section) {}

    void SetUndefined() { resultID = sectionID = -1; }
    inline void SetDefault();

    bool operator==(const VTResultID& o) const { return resultID == o.resultID && sectionID == o.sectionID; }
    bool operator!=(const VTResultID& o) const { return !(*this == o); }
    bool IsDifferent(const VTResultID& o) const { return !(*this == o); }
};

// The program-wide undefined result identifier.
inline constexpr VTResultID VTUndefinedResultID(-1, -1);

inline void VTResultID::SetDefault() { *this = VTUndefinedResultID; }

// Names a part of a finite-element model in a state. -1 is unset.
struct VTItemRef {
    int geometryID;
    int partID;
    int stateID;
    int modelID;

    constexpr VTItemRef() : geometryID(-1), partID(-1), stateID(-1), modelID(-1) {}
    // Note the argument order: state and model first.
    constexpr VTItemRef(int state, int model, int geometry, int part)
        : geometryID(geometry), partID(part), stateID(state), modelID(model) {}

    void SetUndefined() { geometryID = partID = stateID = modelID = -1; }

    // pair: geometry ID and part ID, as the data model reports a part's IDs.
    void Set(const int* pair, int state, int model) {
        geometryID = pair[0];
        partID = pair[1];
        stateID = state;
        modelID = model;
    }

    // Geometry and part IDs are always compared, the state and model IDs on
    // request. With wildcard set, a negative value on either side matches.
    bool Matches(const VTItemRef& o, bool compareStateID, bool compareModelID, bool wildcard) const {
        return FieldMatches(geometryID, o.geometryID, wildcard) && FieldMatches(partID, o.partID, wildcard) &&
               (!compareStateID || FieldMatches(stateID, o.stateID, wildcard)) &&
               (!compareModelID || FieldMatches(modelID, o.modelID, wildcard));
    }

    bool IsValid(bool needStateID, bool needModelID) const {
        return geometryID >= 0 && partID >= 0 && (!needStateID || stateID >= 0) && (!needModelID || modelID >= 0);
    }

    bool operator==(const VTItemRef& o) const {
        return geometryID == o.geometryID && partID == o.partID && stateID == o.stateID && modelID == o.modelID;
    }
    bool operator!=(const VTItemRef& o) const { return !(*this == o); }

private:
    static bool FieldMatches(int a, int b, bool wildcard) { return a == b || (wildcard && (a < 0 || b < 0)); }
};

// Names one item of a part: the part, the item index and, for item types that
// need one, a sub-item number (255 = none).
struct VTSelectItemKey {
    static constexpr VTubyte NO_SUB_INDEX = 255;

    VTItemRef part;
    int itemIndex;
    VTubyte subIndex;

    constexpr VTSelectItemKey() : part(), itemIndex(-1), subIndex(NO_SUB_INDEX) {}

    void Set(const VTItemRef& p, int index, VTubyte sub) {
        part = p;
        itemIndex = index;
        subIndex = sub;
    }

    bool operator==(const VTSelectItemKey& o) const {
        return part == o.part && itemIndex == o.itemIndex && subIndex == o.subIndex;
    }
    bool operator!=(const VTSelectItemKey& o) const { return !(*this == o); }

    // Validity by the item type numbers of selection and picking.
    bool IsValid(int itemType) const {
        switch (itemType) {
            case 0: return false;
            case 1:
            case 2:
            case 3:
            case 4: return part.geometryID >= 0 && part.partID >= 0 && itemIndex >= 0;
            case 5:
            case 6:
            case 7:
            case 8: return part.geometryID >= 0 && part.partID >= 0 && itemIndex >= 0 && subIndex != NO_SUB_INDEX;
            case 9: return part.geometryID >= 0 && part.partID >= 0;
            default: return true;
        }
    }
};
