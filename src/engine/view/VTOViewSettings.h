// The settings record of a view and its sub-records.
#pragma once

#include "VTOObject.h"
#include "VTOTypes.h"

class VTView;

class VTBackground : public VTObject {
public:
    VTBackground() { SetClassTag("VTBackground"); }
};

class VTViewSettings : public VTObject {
public:
    VTViewSettings() : m_pView(nullptr) { SetClassTag("VTViewSettings"); }
    ~VTViewSettings() override {}
    VTViewSettings(const VTViewSettings&) = delete;
    VTViewSettings& operator=(const VTViewSettings&) = delete;

    VTView* GetView() const { return m_pView; }
    void SetView(VTView* view) { m_pView = view; }
    VTBackground* GetBackground() { return &m_background; }

private:
    VTView* m_pView;
    VTBackground m_background;
};
