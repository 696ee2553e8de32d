#include "VTOPrimitive.h"

VTPrimitiveINPArray::~VTPrimitiveINPArray() {}

VTPrimitiveManager::VTPrimitiveManager() { SetClassTag("VTPrimitiveManager"); }

VTPrimitiveManager::~VTPrimitiveManager() { m_apPrimitives.SetSize(0); }
