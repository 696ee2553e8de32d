#include "VTOLabels.h"

VTLabelDrawer::VTLabelDrawer(VTDrawContext* owner) : m_pOwner(owner) {}

VTLabelDrawer::~VTLabelDrawer() {}
