#include "KDSCommandWindow.h"

#include "KDSStandInLog.h"

KDSCommandWindow::KDSCommandWindow(KDSCommandHandler* commandHandler, QWidget* parent)
    : QWidget(parent), m_pCommandHandler(commandHandler) {
    KDSStandInLog::Record(std::string("KDSCommandWindow::KDSCommandWindow") + (commandHandler ? " handler" : " none"));
}

KDSCommandWindow::~KDSCommandWindow() {}
