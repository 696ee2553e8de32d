// The engine's message sink of the application: information, debug
// information and warnings from engine code go to the command window
// through the GUI services.
#pragma once

#include "VTOInfoHandler.h"

class KDSGUIServices;

class KDSInfoHandler : public VTInfoHandler {
public:
    explicit KDSInfoHandler(KDSGUIServices* services);
    ~KDSInfoHandler() override;

    // The text as a command-window line of its kind, without prefix.
    void Message(int kind, const VTString& text) override;

    KDSGUIServices* GetGUIServices() const { return m_pGUIServices; }

private:
    KDSGUIServices* m_pGUIServices;
};
