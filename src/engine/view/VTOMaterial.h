// An OpenGL material record: front and back colours and shininess, loaded
// into OpenGL with glMaterial.
#pragma once

#include "VTODefs.h"

class VTMaterial {
public:
    // One side of the material: RGBA colours and a shininess of 0 to 255.
    struct Side {
        float ambient[4];
        float diffuse[4];
        float specular[4];
        float emission[4];
        VTubyte shininess;
    };

    // The OpenGL default material on both sides.
    VTMaterial() { SetDefaults(); }

    // Ambient (0.2, 0.2, 0.2, 1), diffuse (0.8, 0.8, 0.8, 1), specular and
    // emission (0, 0, 0, 1), shininess 0, front and back alike.
    void SetDefaults();
    // Front and back ambient and diffuse RGB from bytes, alphas kept.
    void SetColor(VTubyte r, VTubyte g, VTubyte b);
    // Front and back specular RGB from bytes, alphas kept.
    void SetSpecularColor(VTubyte r, VTubyte g, VTubyte b);
    // Loads the front side for GL_FRONT and the back side for GL_BACK when
    // they differ, else the front side for GL_FRONT_AND_BACK.
    void Apply() const;

    Side front;
    Side back;
    bool differentFrontAndBack;
};
