// The display record of one part of the document: colour, transparency,
// visibility, fringes and shading, as the companion library's part rows give
// them. The frame set applies them when it creates a part's attributes.
#pragma once

#include <cstdint>

class KDSPartAttributes {
public:
    KDSPartAttributes() { SetDefault(); }
    KDSPartAttributes(const float colour[3], uint8_t alpha, bool fringes, bool visible, bool smooth);

    // Opaque, visible, fringed and smooth in (1.0, 0.843137, 0.0).
    void SetDefault();

    float m_red;
    float m_green;
    float m_blue;
    // 0: opaque; any other value makes the part transparent with that alpha.
    uint8_t m_alpha;
    bool m_visible;
    bool m_fringes;
    bool m_smooth;
};
