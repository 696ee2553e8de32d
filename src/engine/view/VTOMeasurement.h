// What the draw context's measurement drawing draws: the distance between
// two points and the angle at a vertex between two legs, each with end-point
// spheres, lines, an arc and a value label.
#pragma once

#include "VTOLabels.h"
#include "VTOString.h"
#include "VTOTypes.h"
#include "VTOVector.h"

struct VTDistanceAttributes {
    bool showEndPoints = true;
    bool showLine = true;
    bool showLabel = false;
    bool onTop = false;
    VTColorUbyte firstPointColor{192, 192, 192};
    VTColorUbyte secondPointColor{192, 192, 192};
    VTColorUbyte lineColor{255, 255, 255};
    int lineWidth = 1;
    VTString prefix;
    VTString suffix;
    // Shown between prefix and suffix instead of the distance when not blank.
    VTString text;
    VTLabelStyle labelStyle;
};

struct VTAngleAttributes {
    bool showPoints = true;
    bool showLines = true;
    bool showArc = true;
    bool showLabel = true;
    bool onTop = false;
    bool degrees = true;
    VTColorUbyte firstPointColor{192, 192, 192};
    VTColorUbyte vertexColor{192, 192, 192};
    VTColorUbyte thirdPointColor{192, 192, 192};
    VTColorUbyte lineColor{255, 255, 255};
    VTColorUbyte arcColor{255, 0, 255};
    int lineWidth = 1;
    int arcLineWidth = 1;
    // Percent of the shorter leg.
    float arcRadius = 33.33f;
    VTString prefix;
    VTString suffix;
    VTString text;  // not used by the angle drawing
    VTLabelStyle labelStyle;
};

// A point with a component above 2.99e38 is undefined.
inline bool VTIsDefinedPoint(const VTVector& p) { return p.x <= 2.99e38f && p.y <= 2.99e38f && p.z <= 2.99e38f; }
