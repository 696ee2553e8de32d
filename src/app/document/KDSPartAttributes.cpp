/*
 * Fills a part display record from a colour triple and flags, or resets it to its defaults; the
 * constructor reads colour[0..2].
 */
#include "KDSPartAttributes.h"

KDSPartAttributes::KDSPartAttributes(const float colour[3], uint8_t alpha, bool fringes, bool visible, bool smooth)
    : m_red(colour[0]),
      m_green(colour[1]),
      m_blue(colour[2]),
      m_alpha(alpha),
      m_visible(visible),
      m_fringes(fringes),
      m_smooth(smooth) {}

void KDSPartAttributes::SetDefault() {
    m_red = 1.0f;
    m_green = 0.843137f;
    m_blue = 0.0f;
    m_alpha = 0;
    m_visible = true;
    m_fringes = true;
    m_smooth = true;
}
