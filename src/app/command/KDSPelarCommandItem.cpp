/*
 * Command-table item that also stores its catalogue category index, -1 until set.
 */
#include "KDSPelarCommandItem.h"

KDSPelarCommandItem::KDSPelarCommandItem() : m_iCategoryIndex(-1) { SetClassTag("KDSPelarCommandItem"); }

KDSPelarCommandItem::~KDSPelarCommandItem() {}
