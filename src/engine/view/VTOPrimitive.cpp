#include "VTOPrimitive.h"

VTPrimitiveINPArray::~VTPrimitiveINPArray() {}

VTPrimitiveManager::VTPrimitiveManager() { SetClassTag("VTPrimitiveManager"); }

VTPrimitiveManager::~VTPrimitiveManager() { m_apPrimitives.SetSize(0); }

void VTPrimitiveManager::Draw(VTDrawContext*, VTView*, VTFrameSet*) {}

void VTPrimitiveManager::SetCurrentFrame(VTFrameSet*) {}
