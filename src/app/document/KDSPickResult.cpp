/*
 * Starts a pick result empty, with vertex and polygon indices -1.
 */
#include "KDSPickResult.h"

KDSPickResult::KDSPickResult() : m_index(-1), m_polygon(-1) {}

KDSPickResult::~KDSPickResult() {}
