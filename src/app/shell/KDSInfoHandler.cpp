/*
 * Forwards each engine message, with its kind, to KDSGUIServices::Print along with the services
 * pointer given at construction.
 */
#include "KDSInfoHandler.h"

#include "KDSGUIServices.h"

KDSInfoHandler::KDSInfoHandler(KDSGUIServices* services) : m_pGUIServices(services) {
    SetClassTag("KDSInfoHandler");
}

KDSInfoHandler::~KDSInfoHandler() {}

void KDSInfoHandler::Message(int kind, const VTString& text) { KDSGUIServices::Print(m_pGUIServices, kind, text); }
