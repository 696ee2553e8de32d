/*
 * Fills both sides of a material with the OpenGL default colours, writes byte colours into them as
 * fractions of 255 and loads them with glMaterial; only Apply touches OpenGL, so edits reach
 * drawing only when it is called again.
 */
#include "VTOMaterial.h"

#include <GL/gl.h>

#include <initializer_list>

namespace {

void SetColor(float out[4], float r, float g, float b, float a) {
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
}

void SetDefaultSide(VTMaterial::Side& side) {
    SetColor(side.ambient, 0.2f, 0.2f, 0.2f, 1.0f);
    SetColor(side.diffuse, 0.8f, 0.8f, 0.8f, 1.0f);
    SetColor(side.specular, 0.0f, 0.0f, 0.0f, 1.0f);
    SetColor(side.emission, 0.0f, 0.0f, 0.0f, 1.0f);
    side.shininess = 0;
}

// Shininess goes to OpenGL as the byte value turned into a float, unscaled.
void ApplySide(GLenum face, const VTMaterial::Side& side) {
    glMaterialfv(face, GL_AMBIENT, side.ambient);
    glMaterialfv(face, GL_DIFFUSE, side.diffuse);
    glMaterialfv(face, GL_SPECULAR, side.specular);
    glMaterialfv(face, GL_EMISSION, side.emission);
    glMaterialf(face, GL_SHININESS, GLfloat(side.shininess));
}

// Alpha is left as it was; each byte maps to byte / 255, e.g. 51 gives 0.2.
void SetRgb(float out[4], VTubyte r, VTubyte g, VTubyte b) {
    out[0] = r / 255.0f;
    out[1] = g / 255.0f;
    out[2] = b / 255.0f;
}

}  // namespace

void VTMaterial::SetColor(VTubyte r, VTubyte g, VTubyte b) {
    for (Side* side : {&front, &back}) {
        SetRgb(side->ambient, r, g, b);
        SetRgb(side->diffuse, r, g, b);
    }
}

void VTMaterial::SetSpecularColor(VTubyte r, VTubyte g, VTubyte b) {
    for (Side* side : {&front, &back}) SetRgb(side->specular, r, g, b);
}

void VTMaterial::SetDefaults() {
    SetDefaultSide(front);
    SetDefaultSide(back);
    differentFrontAndBack = false;
}

void VTMaterial::Apply() const {
    if (differentFrontAndBack) {
        ApplySide(GL_FRONT, front);
        ApplySide(GL_BACK, back);
    } else {
        // In this case the back side's values are not loaded at all.
        ApplySide(GL_FRONT_AND_BACK, front);
    }
}
