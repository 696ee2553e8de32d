// The live view widget on an X display: the mouse table with scripted picks,
// the cursor, the context menus and the rubber-band image copy. The widget
// needs the xcb platform, so the checks run in a child process that makes
// its own application there and reports what failed.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "KDSAPIViewWidget.h"
#include "KDSApplication.h"
#include "KDSFrameSet.h"
#include "KDSGUIServices.h"
#include "KDSLabelManager.h"
#include "KDSPickResult.h"
#include "KDSProject.h"
#include "KDSView.h"
#include "ChildChecks.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "VTOAPIInstance.h"
#include "VTONavigationHandler.h"
#include "VTOViewManager.h"

using shelltest::AppHolder;
using shelltest::ShellTest;

namespace {

// Picks answer from a script: the surface vertex and polygon to report, or
// a miss.
class ScriptedView : public KDSView {
public:
    // Counts every call, then misses while vertex is negative; otherwise reports the scripted
    // vertex and polygon with the coordinate (1, 2, 3), which the rotation-point check compares
    // against. The screen position is ignored.
    bool PickAt(int, int, KDSPickResult& result) override {
        ++picks;
        if (vertex < 0) return false;
        result.m_index = vertex;
        result.m_polygon = polygon;
        result.m_item.SetCoordinate(VTVector(1.0f, 2.0f, 3.0f));
        return true;
    }
    // Goes through PickAt so master-element picks follow the same script and are counted; only hit
    // or miss is returned.
    bool PickMasterElement(int x, int y) override {
        KDSPickResult result;
        return PickAt(x, y, result);
    }
    // -1 makes every pick miss until a check sets a vertex.
    int vertex = -1;
    int polygon = -1;
    int picks = 0;
};

// Failures are collected rather than aborting, so one failed check does not hide later ones; the
// child's lambda returns this list.
std::vector<std::string> g_failures;
// The do/while makes the macro a single statement, also after an unbraced if; __LINE__ tells which
// check failed.
#define CHECK(condition, what) \
    do {                       \
        if (!(condition)) g_failures.push_back(std::string(what) + " (line " + std::to_string(__LINE__) + ")"); \
    } while (0)

// Delivered synchronously with sendEvent, so state can be checked right after the call. button is
// the button that changed and buttons those held after the event, so a press passes the button in
// both and a release passes NoButton as held.
void Send(QWidget* widget, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPoint local(x, y);
    QMouseEvent event(type, local, local, widget->mapToGlobal(local), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// Press and release may be at different points; the distance decides click or drag, 3 pixels being
// a click and 4 not in the checks below.
void Click(QWidget* widget, int x0, int y0, int x1, int y1) {
    Send(widget, QEvent::MouseButtonPress, x0, y0, Qt::LeftButton, Qt::LeftButton);
    Send(widget, QEvent::MouseButtonRelease, x1, y1, Qt::LeftButton, Qt::NoButton);
}

// A rubber band from (x0, y0) to (x1, y1): the move and release are posted
// once the band runs its own event loop.
void Band(QWidget* widget, int x0, int y0, int x1, int y1) {
    // The press does not return while the band runs its own event loop, so the move and release
    // are posted beforehand to arrive 100 ms later inside that loop; the move holds LeftButton
    // with no changed button.
    QTimer::singleShot(100, [widget, x1, y1] {
        const QPoint local(x1, y1);
        QApplication::postEvent(widget, new QMouseEvent(QEvent::MouseMove, local, local, widget->mapToGlobal(local),
                                                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier));
        QApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, local, local,
                                                         widget->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                                                         Qt::NoModifier));
    });
    // Returns only after the band ends, so the caller can read the clipboard directly.
    Send(widget, QEvent::MouseButtonPress, x0, y0, Qt::LeftButton, Qt::LeftButton);
}

std::vector<QString> g_menuTexts;
// Installed as the menu runner, it records each action's text, a separator as "-"; the position is
// ignored.
void RecordMenu(QMenu* menu, const QPoint&) {
    for (QAction* action : menu->actions()) g_menuTexts.push_back(action->isSeparator() ? "-" : action->text());
}

// The sections share one widget, view, frame set and project, and each relies on the state the
// previous one leaves, such as pick mode 0, no 2D labels or no pending clip side.
void RunWidgetChecks(shelltest::FakeDialogService& dialogs) {
    AppHolder holder;
    KDSApplication& app = holder.App();
    CHECK(app.CreateAPIInstance(), "engine instance");
    CHECK(app.Init(), "application initialised");
    KDSGUIServices* services = app.GetGUIServices();
    KDSAPIViewWidget::SetMenuRunner(RecordMenu);

    KDSAPIViewWidget widget(true, nullptr, Qt::WindowFlags());
    widget.resize(200, 150);
    widget.show();
    // Up to 50 rounds of event processing until the window is visible.
    for (int i = 0; i < 50 && !widget.isVisible(); ++i) QApplication::processEvents();
    CHECK(widget.GetRenderContext() != nullptr, "render context on the X window");
    // Nothing below can run without a render context, so the checks stop after recording that
    // failure.
    if (!widget.GetRenderContext()) return;

    // The application's view with ID 20; replaced by a scripted one.
    CHECK(widget.CreateView(20), "view created");
    CHECK(dynamic_cast<KDSView*>(widget.GetView()) != nullptr, "the hosted view is the application's");
    // The manager is kept before DeleteView so the scripted view can take the same ID 20 and be
    // attached in its place.
    VTViewManager* manager = widget.GetViewManager();
    widget.DeleteView();
    ScriptedView* view = new ScriptedView();
    view->SetViewID(20);
    manager->AddView(view);
    CHECK(widget.AttachView(view), "scripted view hosted");
    widget.MakeViewActive();
    CHECK(KDSGetCurrentView() == view, "the view is current");
    view->Draw(false);
    VTNavigationHandler* navigation = view->GetNavigationHandler();

    // The document and frame set of the picks.
    // The two-element fixture: nodes 1 to 5, elements 10 and 20; surface
    // vertex k is node k + 1, polygon 0 element 10.
    KDSProject* project = new KDSProject();
    app.GetAPIInstance()->GetDataManager()->m_apDatabases.Add(project);
    VTErrorBase openErrors;
    CHECK(project->OpenRaf(VORN_COMPANION_FIXTURES "/two-elements.raf", &openErrors), "the fixture opens");
    KDSFrameSet* frameSet = new KDSFrameSet();
    // The test holds its own reference, released at the end only after the view has dropped its
    // frame sets.
    VTRefCountClass::AddRef(frameSet);
    app.GetAPIInstance()->GetDisplayManager()->GetFrameSetManager()->AddFrameSet(frameSet);
    frameSet->GetFrameGenerator()->SetDatabaseID(KDSProject::PROJECT_DATABASE_ID);
    view->AddFrameSet(frameSet);
    view->SetCurrentFramePosition(VTFramePosition(0, -1));
    CHECK(KDSGetCurrentFrameSet() == frameSet, "the frame set is current");

    // Ctrl+Shift+left pans; Ctrl alone never navigates.
    Send(&widget, QEvent::MouseButtonPress, 50, 50, Qt::LeftButton, Qt::LeftButton,
         Qt::ControlModifier | Qt::ShiftModifier);
    CHECK(navigation->IsNavigating() && navigation->GetMode() == PAN, "Ctrl+Shift+left pans");
    CHECK(widget.cursor().pixmap().cacheKey() == KDSGetCursor(KDSAPIViewWidget::CURSOR_PAN).pixmap().cacheKey(),
          "pan cursor");
    Send(&widget, QEvent::MouseButtonRelease, 50, 50, Qt::LeftButton, Qt::NoButton);
    CHECK(!navigation->IsNavigating(), "navigation ends");
    Send(&widget, QEvent::MouseButtonPress, 50, 50, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    // Ctrl without Shift must leave navigation off, as the release below assumes.
    CHECK(!navigation->IsNavigating(), "Ctrl alone picks without navigating");
    Send(&widget, QEvent::MouseButtonRelease, 50, 50, Qt::LeftButton, Qt::NoButton);

    // Ctrl + left on a 2D label drags it.
    KDSLabel label;
    view->Get2DLabels().Add(&label);
    KDS2DLabel* twoD = view->Get2DLabels().GetAt(0);
    // With the 150-pixel height, y is counted from the bottom: y 10..40 is window y 149-40 = 109
    // to 149-10 = 139, so the press at 130 is inside.
    twoD->SetRectangle(10, 10, 60, 40, 200, 150);  // window y 109..139
    Send(&widget, QEvent::MouseButtonPress, 20, 130, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    CHECK(widget.GetDraggedLabel() == twoD, "the label is dragged");
    Send(&widget, QEvent::MouseMove, 100, 100, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    // The move to (100, 100) sets x0 to 100/200 and y0 to (149 - 100)/150 = 49/150.
    CHECK(twoD->GetRectangle().x0 == 100.0f / 200 && twoD->GetRectangle().y0 == 49.0f / 150,
          "the label follows the pointer");
    Send(&widget, QEvent::MouseButtonRelease, 100, 100, Qt::LeftButton, Qt::NoButton);
    CHECK(widget.GetDraggedLabel() == nullptr, "the release drops the label");
    // Emptied so the menu check later starts with no 2D labels.
    view->Get2DLabels().Clear();

    // Pick mode 1: the press pans, a click release sets the rotation point.
    services->SetMousePickMode(KDSGUIServices::PICK_ROTATION_POINT);
    view->vertex = 0;
    view->polygon = 0;
    Send(&widget, QEvent::MouseButtonPress, 10, 10, Qt::LeftButton, Qt::LeftButton);
    CHECK(navigation->IsNavigating() && navigation->GetMode() == PAN, "mode 1 press pans");
    // A release 3 pixels right and 3 up is still a click, so mode 1 ends and the rotation point
    // becomes the scripted (1, 2, 3).
    Send(&widget, QEvent::MouseButtonRelease, 13, 7, Qt::LeftButton, Qt::NoButton);
    CHECK(services->GetMousePickMode() == 0, "a 3-pixel move is a click");
    CHECK(navigation->GetRotationPoint() == VTVector(1.0f, 2.0f, 3.0f), "rotation point set");
    services->SetMousePickMode(KDSGUIServices::PICK_ROTATION_POINT);
    // 4 pixels right is a drag, so mode 1 stays.
    Click(&widget, 10, 10, 14, 10);
    CHECK(services->GetMousePickMode() == KDSGUIServices::PICK_ROTATION_POINT, "a 4-pixel move is no click");
    view->vertex = -1;
    Click(&widget, 10, 10, 10, 10);
    // Even a missed pick ends mode 1.
    CHECK(services->GetMousePickMode() == 0, "a miss still clears mode 1");

    // Releasing right while left is held turns rotate into pan.
    Send(&widget, QEvent::MouseButtonPress, 30, 30, Qt::RightButton, Qt::RightButton);
    CHECK(navigation->GetMode() == ROTATE, "right rotates");
    Send(&widget, QEvent::MouseButtonPress, 30, 30, Qt::LeftButton, Qt::LeftButton | Qt::RightButton);
    CHECK(navigation->GetMode() == ZOOM, "left and right zoom");
    // Right is released while left stays held, so zoom turns into pan rather than ending
    // navigation.
    Send(&widget, QEvent::MouseButtonRelease, 30, 30, Qt::RightButton, Qt::LeftButton);
    CHECK(navigation->IsNavigating() && navigation->GetMode() == PAN, "left still held pans");
    Send(&widget, QEvent::MouseButtonRelease, 30, 30, Qt::LeftButton, Qt::NoButton);

    // Escape: the pick mode goes, a clip side stays while kept.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    services->SetMousePickMode(KDSGUIServices::PICK_MEASURE_FIRST);
    services->SetPendingClipSide(KDSGUIServices::CLIP_TOP);
    services->SetKeepClipSide(true);
    // SetKeepClipSide(true) lets the pending side survive Escape while the pick mode goes; with it
    // false, a second Escape clears the side.
    QApplication::sendEvent(&widget, &escape);
    CHECK(services->GetMousePickMode() == 0 && services->GetPendingClipSide() == KDSGUIServices::CLIP_TOP,
          "Escape keeps a kept clip side");
    CHECK(widget.ChooseCursor() == KDSAPIViewWidget::CURSOR_CLIP, "clip cursor");
    services->SetKeepClipSide(false);
    QApplication::sendEvent(&widget, &escape);
    CHECK(services->GetPendingClipSide() == 0, "Escape clears an unkept clip side");

    // Side 5 with a left press without Ctrl pans.
    services->SetPendingClipSide(KDSGUIServices::CLIP_REMOVE_ELEMENT);
    // A pending side 5 does not take a plain left press; it pans.
    Send(&widget, QEvent::MouseButtonPress, 30, 30, Qt::LeftButton, Qt::LeftButton);
    CHECK(navigation->IsNavigating() && navigation->GetMode() == PAN, "side 5 without Ctrl pans");
    Send(&widget, QEvent::MouseButtonRelease, 60, 60, Qt::LeftButton, Qt::NoButton);
    // Reset so later clicks are not taken as clip picks.
    services->SetPendingClipSide(0);

    // Distance between nodes 1 and 2.
    services->SetMousePickMode(KDSGUIServices::PICK_MEASURE_FIRST);
    CHECK(widget.ChooseCursor() == KDSAPIViewWidget::CURSOR_MEASURE_FIRST, "first-node cursor");
    view->vertex = -1;
    // A miss keeps the first-node mode so the user can try again.
    Click(&widget, 40, 40, 40, 40);
    CHECK(services->GetMousePickMode() == KDSGUIServices::PICK_MEASURE_FIRST, "a missed node keeps the mode");
    view->vertex = 0;
    view->polygon = 0;
    Click(&widget, 40, 40, 40, 40);
    CHECK(services->GetMousePickMode() == KDSGUIServices::PICK_MEASURE_SECOND, "first node taken");
    view->vertex = 1;
    Click(&widget, 40, 40, 40, 40);
    CHECK(services->GetMousePickMode() == 0, "second node ends the measurement");
    // Vertex k is node k + 1, so vertices 0 and 1 give "node 1 to 2".
    CHECK(frameSet->GetMeasurements()->GetCount() == 1 &&
              std::string(frameSet->GetMeasurements()->At(0).GetText().GetStr()) == "\n(node 1 to 2)",
          "measurement text");

    // Menus: nothing visible, no labels, no master item: no menu.
    g_menuTexts.clear();
    // With no visible element, label or master item, BuildViewMenu gives nothing and a right click
    // records no menu.
    CHECK(widget.BuildViewMenu() == nullptr, "no view menu");
    Send(&widget, QEvent::MouseButtonPress, 60, 60, Qt::RightButton, Qt::RightButton);
    Send(&widget, QEvent::MouseButtonRelease, 60, 60, Qt::RightButton, Qt::NoButton);
    CHECK(g_menuTexts.empty(), "no menu shown");
    widget.SlotCopyVisibleElementsToClipboard();
    CHECK(!dialogs.boxes.empty() && dialogs.boxes.back().text == "Couldn't find any visible elements.",
          "warning without visible elements");
    // Elements 0 and 1 of the fixture are 10 and 20; each ID is followed by a space.
    for (int i = 0; i < 2; ++i) frameSet->GetElementVisibility().Set(i, 1);
    widget.SlotCopyVisibleElementsToClipboard();
    CHECK(QApplication::clipboard()->text() == "10 20 ", "ids on the clipboard");
    // Visible elements, labels and a master item.
    KDSLabelManager* labels = new KDSLabelManager();
    KDSLabelGroup* group = new KDSLabelGroup();
    group->m_bVisible = true;
    KDSLabel* nodeLabel = new KDSLabel();
    nodeLabel->m_kind = KDSLabel::KIND_NODE;
    nodeLabel->m_id = 1;
    nodeLabel->m_text = "Support";
    group->AddLabel(nodeLabel);
    labels->AddGroup(group);
    project->SetLabelManager(labels);
    view->vertex = 0;
    view->polygon = 0;
    g_menuTexts.clear();
    QMenu* menu = widget.BuildViewMenu();
    if (menu) RecordMenu(menu, QPoint());
    // The test deletes the menu BuildViewMenu returns.
    delete menu;
    CHECK((g_menuTexts == std::vector<QString>{"Copy Visible Element IDs to Clipboard", "-",
                                               "Attach all labels to 2D view"}),
          "view menu entries");
    widget.SlotAttachAllLabelsTo2DView();
    CHECK(view->Has2DLabel(nodeLabel), "labels attached");
    widget.SlotReattachAllLabelsTo3DModel();
    CHECK(view->Get2DLabels().GetNumItems() == 0, "labels reattached");

    // Rubber band over the whole widget in pick mode 3, every direction.
    const int w = widget.width(), h = widget.height();
    // Each band runs between opposite corners, in all four directions, two of them ending outside
    // the widget at w + 20 or -5; every one must still copy a w x h image.
    const int corners[4][4] = {{0, 0, w + 20, h + 20}, {w - 1, h - 1, -5, -5}, {w - 1, 0, 0, h - 1},
                               {0, h - 1, w - 1, 0}};
    for (const auto& c : corners) {
        // Cleared so an image from the previous band cannot pass the check.
        QApplication::clipboard()->clear();
        services->SetMousePickMode(KDSGUIServices::PICK_RUBBERBAND_IMAGE);
        Band(&widget, c[0], c[1], c[2], c[3]);
        const QImage image = QApplication::clipboard()->image();
        CHECK(image.width() == w && image.height() == h,
              "full-size image for a band from corner " + std::to_string(c[0]) + "," + std::to_string(c[1]) +
                  " got " + std::to_string(image.width()) + "x" + std::to_string(image.height()));
        CHECK(services->GetMousePickMode() == 0, "mode 3 ends after the band");
    }

    // Reset so later code never calls RecordMenu; the frame sets leave the view before the test's
    // reference is released.
    KDSAPIViewWidget::SetMenuRunner(nullptr);
    view->RemoveFrameSets(0);
    VTRefCountClass::Release(frameSet);
}

#undef CHECK

}  // namespace

class KDSAPIViewWidgetOnDisplay : public ShellTest {};

TEST_F(KDSAPIViewWidgetOnDisplay, MouseTableMenusAndRubberBand) {
    const char* displayName = std::getenv("DISPLAY");
    // Skipped without an X display, since the widget needs the xcb platform.
    if (!displayName || !*displayName) GTEST_SKIP() << "no X display";
    EXPECT_EQ(vorntest::RunChecksInChild([this] {
                  // Set only in the child, so the parent's platform stays as it was; softpipe is
                  // Mesa's software Gallium driver.
                  setenv("QT_QPA_PLATFORM", "xcb", 1);
                  setenv("GALLIUM_DRIVER", "softpipe", 1);
                  RunWidgetChecks(dialogs);
                  return g_failures;
              }),
              "END\n");
}
