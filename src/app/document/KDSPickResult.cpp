#include "KDSPickResult.h"

KDSPickResult::KDSPickResult() : m_index(-1) {}

KDSPickResult::~KDSPickResult() {}
