// The application's view widget, the main window's central 3D view. It
// creates the application's view and replaces the engine widget's mouse and
// key handling with the application's interaction: navigation by button,
// Ctrl-click picking, the one-shot pick modes started from the main window
// (rotation point, rubber-band zoom and image copy, two-node distance), clip
// by a dragged line or removal of a picked element, dragging of labels shown
// in the 2D overlay, context menus, and a cursor that shows what the next
// click will do. The pick mode and the pending clip side live in the GUI
// services record.
#pragma once

#include <QCursor>
#include <QPointer>
#include <memory>

#include "KDSLabel.h"
#include "KDSPickReference.h"
#include "VTOView.h"
#include "VTQAPIViewWidget.h"

class QMenu;
class KDS2DLabel;
class KDSAPIViewWidget;
class KDSLabel;
class KDSView;
class VTRGBImage;

// Repaints the widget for its view; does nothing once the widget is gone.
class KDSInvalidateDelegate : public VTViewInvalidateDelegate {
public:
    explicit KDSInvalidateDelegate(QWidget* widget) : m_pWidget(widget) {}
    ~KDSInvalidateDelegate() override {}
    void Invalidate(bool immediate) override;

private:
    QPointer<QWidget> m_pWidget;
};

// The cursor table entry (0 to 9), built on first use.
QCursor KDSGetCursor(int index);

class KDSAPIViewWidget : public VTQAPIViewWidget {
    Q_OBJECT

public:
    // The cursor entries.
    enum { CURSOR_ARROW = 0, CURSOR_PAN = 1, CURSOR_ZOOM = 2, CURSOR_ROTATE = 3, CURSOR_RUBBERBAND = 4,
           CURSOR_CLIP = 5, CURSOR_PICK_DIALOG = 6, CURSOR_ROTATION_POINT = 7, CURSOR_MEASURE_FIRST = 8,
           CURSOR_MEASURE_SECOND = 9 };

    // Made without a render context; the main window makes it.
    explicit KDSAPIViewWidget(QWidget* parent);
    KDSAPIViewWidget(bool createRenderContext, QWidget* parent, Qt::WindowFlags flags);
    ~KDSAPIViewWidget() override;

    // Creates the application's view with the ID, gives it the cube's face
    // pictures and the repaint delegate, and hosts it; false when the view
    // manager refuses it or the widget cannot host it.
    bool CreateView(int viewID) override;
    int GetViewID() const { return m_viewID; }
    // A program resource picture as an engine image (null when unreadable).
    VTRGBImage* LoadEngineImage(const QString& path);

    // Sets the cursor from the navigation, pick mode, clip side and dialogs.
    void UpdateCursor();
    // The entry UpdateCursor chooses.
    int ChooseCursor() const;
    // Picks at the event position and makes the point the rotation point;
    // beeps and returns false on a miss.
    bool SetRotationPointAt(int x, int y);

    // The context menus, filled but not shown (null: no menu). Their
    // actions are connected to this widget's slots.
    QMenu* BuildViewMenu();
    QMenu* BuildLabelMenu();
    QMenu* Build2DLabelMenu(KDS2DLabel* label);
    void ShowViewMenu(const QPoint& globalPosition);
    void ShowLabelMenu(const QPoint& globalPosition);
    void Show2DLabelMenu(KDS2DLabel* label, const QPoint& globalPosition);

    const VTQMouseState& GetMouseState() const { return m_mouseState; }
    KDS2DLabel* GetDraggedLabel() const { return m_pDraggedLabel; }
    const KDSPickReference& GetFirstMeasurementPoint() const { return m_firstMeasurementPoint; }

    // How menus are shown; tests replace it so that nothing modal runs.
    static void SetMenuRunner(void (*runner)(QMenu* menu, const QPoint& position));

public slots:
    void SlotCopyVisibleElementsToClipboard();
    void SlotAddVisibleElementsToEditor();
    void slot_LabelMenuActivated();
    void SlotAttachAllLabelsTo2DView();
    void SlotReattachAllLabelsTo3DModel();
    void SlotVerifyNode();
    void SlotVerifyElement();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;

private:
    // The hosted view when it is the application's view.
    KDSView* GetKDSView() const;
    // A navigation mode from Qt button flags.
    static int NavigationModeFor(int buttons);
    void RunRubberBand(bool copyImage, int x, int y);
    void PickMeasurementNode(int x, int y);
    void RunClipLine(int x, int y);
    void RunMenu(QMenu* menu, const QPoint& globalPosition);
    void WarnNoVisibleElements();

    VTQMouseState m_mouseState;
    KDS2DLabel* m_pDraggedLabel;
    KDSPickReference m_firstMeasurementPoint;
    std::unique_ptr<KDSInvalidateDelegate> m_pInvalidateDelegate;
    int m_viewID;
};

Q_DECLARE_METATYPE(const KDSLabel*)
