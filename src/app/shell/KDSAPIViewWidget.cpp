#include "KDSAPIViewWidget.h"

KDSAPIViewWidget::KDSAPIViewWidget(QWidget* parent) : VTQAPIViewWidget(false, parent), m_viewID(-1) {}

KDSAPIViewWidget::~KDSAPIViewWidget() {}

bool KDSAPIViewWidget::CreateView(int viewID) {
    m_viewID = viewID;
    return VTQAPIViewWidget::CreateView(viewID);
}
