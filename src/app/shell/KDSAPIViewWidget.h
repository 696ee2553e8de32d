// The application's view widget, the main window's central view. So far the
// engine's widget with the view ID it was asked to show; the view itself
// comes with the engine's views.
#pragma once

#include "VTQAPIViewWidget.h"

class KDSAPIViewWidget : public VTQAPIViewWidget {
    Q_OBJECT

public:
    // Made without a render context; the main window makes it.
    explicit KDSAPIViewWidget(QWidget* parent);
    ~KDSAPIViewWidget() override;

    // Keeps the ID; false while the engine has no views.
    bool CreateView(int viewID) override;
    int GetViewID() const { return m_viewID; }

private:
    int m_viewID;
};
