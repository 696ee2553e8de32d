#include "KDSMainWindow.h"

namespace {
KDSMainWindow* g_pMainWindow = nullptr;
}

KDSMainWindow* KDSGetMainWindow() { return g_pMainWindow; }

KDSMainWindow::KDSMainWindow(QWidget* parent) : QMainWindow(parent), m_plotManager(this) {
    g_pMainWindow = this;
    resize(1024, 768);
}

KDSMainWindow::~KDSMainWindow() {
    if (g_pMainWindow == this) g_pMainWindow = nullptr;
}

void KDSMainWindow::RefreshAllToolbarActions() {}
