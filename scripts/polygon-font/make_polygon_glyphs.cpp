// Builds the polygon font's glyph table: the printable ASCII characters 33 to
// 126 of an outline font, flattened and triangulated into flat triangles in
// the z = 0 plane.
//
// Box conventions of the table: the baseline lies at y = 0; the outline is
// scaled so that the top of M lies at 0.715820 and, below the baseline, the
// bottom of g at -0.210449 (heights above and below the baseline are scaled
// separately, widths with the factor above the baseline); every glyph starts
// at x = 0, and its advance is its largest x.
//
// Usage: make_polygon_glyphs FONT.ttf TOLERANCE > table.cpp
// Curves are cut into straight pieces that stray at most TOLERANCE (in em
// units) from the curve. The triangles come from the GLU tessellator with
// the non-zero winding rule, each turned counter-clockwise (facing +z).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <GL/glu.h>

#ifndef CALLBACK
#define CALLBACK
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Point {
    double x, y;
};

typedef std::vector<Point> Contour;

struct Decomposer {
    std::vector<Contour> contours;
    double tolerance;
    double scale;  // font units to em
    Point last{0, 0};

    Point P(const FT_Vector* v) const { return Point{v->x * scale, v->y * scale}; }
    void Add(const Point& p) {
        contours.back().push_back(p);
        last = p;
    }
    int Steps(double curveLength) const {
        // A curve piece of length L with bend deviates about L^2 / 8R; take a
        // count that keeps the chord error near the tolerance.
        int n = static_cast<int>(std::ceil(std::sqrt(curveLength / (8.0 * tolerance))));
        return n < 1 ? 1 : (n > 64 ? 64 : n);
    }
};

double Dist(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

int MoveTo(const FT_Vector* to, void* user) {
    Decomposer* d = static_cast<Decomposer*>(user);
    d->contours.emplace_back();
    d->Add(d->P(to));
    return 0;
}

int LineTo(const FT_Vector* to, void* user) {
    Decomposer* d = static_cast<Decomposer*>(user);
    d->Add(d->P(to));
    return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    Decomposer* d = static_cast<Decomposer*>(user);
    const Point p0 = d->last, p1 = d->P(control), p2 = d->P(to);
    // Deviation of a quadratic from its chord is a quarter of the control's
    // distance from the chord's midpoint.
    const Point mid{(p0.x + p2.x) / 2, (p0.y + p2.y) / 2};
    const double bend = Dist(mid, p1) / 2.0;
    int n = bend <= d->tolerance ? 1 : static_cast<int>(std::ceil(std::sqrt(bend / d->tolerance)));
    if (n > 64) n = 64;
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, u = 1 - t;
        d->Add(Point{u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x, u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
    }
    return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    Decomposer* d = static_cast<Decomposer*>(user);
    const Point p0 = d->last, p1 = d->P(c1), p2 = d->P(c2), p3 = d->P(to);
    const double bend = std::fmax(Dist(p0, p1) + Dist(p1, p2) + Dist(p2, p3) - Dist(p0, p3), 0.0);
    int n = bend <= d->tolerance ? 1 : static_cast<int>(std::ceil(std::sqrt(bend / d->tolerance)));
    if (n > 64) n = 64;
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, u = 1 - t;
        d->Add(Point{u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                     u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
    }
    return 0;
}

// Tessellator output.
std::vector<Point> g_vertices;
std::vector<Point*> g_extra;

void CALLBACK OnVertex(void* data) { g_vertices.push_back(*static_cast<Point*>(data)); }
void CALLBACK OnEdgeFlag(GLboolean) {}  // forces plain triangles
void CALLBACK OnBegin(GLenum) {}
void CALLBACK OnEnd() {}
void CALLBACK OnCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out) {
    Point* p = new Point{coords[0], coords[1]};
    g_extra.push_back(p);
    *out = p;
}
void CALLBACK OnError(GLenum error) {
    fprintf(stderr, "tessellation error: %s\n", gluErrorString(error));
    exit(1);
}

struct GlyphOut {
    int code;
    std::vector<Point> triangles;  // 3 per triangle
    double x0, x1, y0, y1;
};

std::vector<Point> Triangulate(std::vector<Contour> contours) {
    g_vertices.clear();
    GLUtesselator* tess = gluNewTess();
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<void(CALLBACK*)()>(OnBegin));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<void(CALLBACK*)()>(OnEnd));
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<void(CALLBACK*)()>(OnVertex));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG, reinterpret_cast<void(CALLBACK*)()>(OnEdgeFlag));
    gluTessCallback(tess, GLU_TESS_COMBINE, reinterpret_cast<void(CALLBACK*)()>(OnCombine));
    gluTessCallback(tess, GLU_TESS_ERROR, reinterpret_cast<void(CALLBACK*)()>(OnError));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess, 0, 0, 1);
    std::vector<std::vector<GLdouble>> coords;
    gluTessBeginPolygon(tess, nullptr);
    for (Contour& c : contours) {
        // The closing point repeats the first.
        if (c.size() > 1 && Dist(c.front(), c.back()) < 1e-12) c.pop_back();
        if (c.size() < 3) continue;
        gluTessBeginContour(tess);
        for (Point& p : c) {
            coords.push_back({p.x, p.y, 0.0});
            gluTessVertex(tess, coords.back().data(), &p);
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);

    std::vector<Point> out;
    for (size_t i = 0; i + 2 < g_vertices.size(); i += 3) {
        Point a = g_vertices[i], b = g_vertices[i + 1], c = g_vertices[i + 2];
        const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (std::fabs(area) < 1e-12) continue;
        if (area < 0) std::swap(b, c);
        out.push_back(a);
        out.push_back(b);
        out.push_back(c);
    }
    for (Point* p : g_extra) delete p;
    g_extra.clear();
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s FONT.ttf TOLERANCE\n", argv[0]);
        return 2;
    }
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face)) {
        fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    const double tolerance = atof(argv[2]);

    auto load = [&](int code, std::vector<Contour>* contours, FT_BBox* box) {
        if (FT_Load_Char(face, code, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) return false;
        FT_Outline_Get_BBox(&face->glyph->outline, box);
        if (!contours) return true;
        Decomposer d;
        d.tolerance = tolerance;
        d.scale = 1.0 / face->units_per_EM;
        FT_Outline_Funcs funcs = {MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &d);
        *contours = d.contours;
        return true;
    };

    FT_BBox mBox, gBox;
    if (!load('M', nullptr, &mBox) || !load('g', nullptr, &gBox)) return 1;
    const double upem = face->units_per_EM;
    const double above = 0.715820 / (mBox.yMax / upem);
    const double below = 0.210449 / (-gBox.yMin / upem);

    std::vector<GlyphOut> glyphs;
    size_t total = 0;
    for (int code = 33; code <= 126; ++code) {
        std::vector<Contour> contours;
        FT_BBox box;
        if (!load(code, &contours, &box)) {
            fprintf(stderr, "no glyph for %d\n", code);
            return 1;
        }
        const double x0 = box.xMin / upem;
        for (Contour& c : contours)
            for (Point& p : c) {
                p.x = (p.x - x0) * above;
                p.y = p.y * (p.y < 0 ? below : above);
            }
        GlyphOut g;
        g.code = code;
        g.triangles = Triangulate(contours);
        g.x0 = 0;
        g.x1 = (box.xMax - box.xMin) / upem * above;
        g.y0 = box.yMin / upem * (box.yMin < 0 ? below : above);
        g.y1 = box.yMax / upem * (box.yMax < 0 ? below : above);
        total += g.triangles.size() / 3;
        glyphs.push_back(g);
    }
    fprintf(stderr, "triangles: %zu\n", total);

    printf("// Generated by scripts/polygon-font/make-table.sh; do not edit.\n");
    printf("//\n");
    printf("// Source: %s %s (%s), SIL Open Font License 1.1; outlines flattened\n", face->family_name,
           face->style_name, "fonts-liberation2");
    printf("// with a tolerance of %g em and triangulated. %zu triangles.\n", tolerance, total);
    printf("#include \"VTOFont.h\"\n\nnamespace {\n\n");
    printf("const float kTriangles[] = {\n");
    for (const GlyphOut& g : glyphs) {
        printf("    // %d '%c'\n", g.code, g.code);
        for (size_t i = 0; i < g.triangles.size(); i += 3) {
            printf("   ");
            for (int k = 0; k < 3; ++k) printf(" %.6ff, %.6ff, 0.0f,", g.triangles[i + k].x, g.triangles[i + k].y);
            printf("\n");
        }
    }
    printf("};\n\n");
    printf(
        "struct GlyphEntry {\n    int triangleCount;\n    int first;  // float index into kTriangles\n"
        "    float x0, x1, y0, y1;\n};\n\n");
    printf("const GlyphEntry kGlyphs[94] = {\n");
    size_t first = 0;
    for (const GlyphOut& g : glyphs) {
        printf("    {%zu, %zu, %.6ff, %.6ff, %.6ff, %.6ff},  // %d\n", g.triangles.size() / 3, first, g.x0, g.x1, g.y0,
               g.y1, g.code);
        first += g.triangles.size() * 3;
    }
    printf("};\n\n}  // namespace\n\n");
    printf(
        "bool VTGetPolygonGlyph(int code, int* triangleCount, const float** triangles, float xRange[2],\n"
        "                       float yRange[2], float zRange[2]) {\n"
        "    if (code < 33 || code > 126) return false;\n"
        "    const GlyphEntry& g = kGlyphs[code - 33];\n"
        "    if (triangleCount) *triangleCount = g.triangleCount;\n"
        "    if (triangles) *triangles = kTriangles + g.first;\n"
        "    if (xRange) xRange[0] = g.x0, xRange[1] = g.x1;\n"
        "    if (yRange) yRange[0] = g.y0, yRange[1] = g.y1;\n"
        "    if (zRange) zRange[0] = 0.0f, zRange[1] = 0.0f;\n"
        "    return true;\n"
        "}\n\n"
        "void VTGetPolygonGlyphCodeRange(int* first, int* last) {\n"
        "    if (first) *first = 33;\n"
        "    if (last) *last = 126;\n"
        "}\n");
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
