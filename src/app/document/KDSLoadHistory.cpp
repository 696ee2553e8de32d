/*
 * Defines the load-history pair's virtual destructor; it has nothing to free.
 */
#include "KDSLoadHistory.h"

KDSLoadHistory::~KDSLoadHistory() {}
