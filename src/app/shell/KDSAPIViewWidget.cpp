/*
 * Hosts a KDSView in a render widget and turns mouse and key input into navigation, picking,
 * clipping, two-click measuring, rubber-band zoom or image copy, and 2D-label dragging. Which of
 * these runs depends on the modifiers, the buttons, and the pick mode and pending clip side held
 * by the GUI services. The input handlers do nothing until CreateView has attached a view. After
 * each input step the cursor is chosen again from the navigation state and the pick mode, out of a
 * table of ten cursors built on first use. Context menus are built on demand, shown through a
 * replaceable runner and then deleted; their actions call slots that act on the current project,
 * frame set and view.
 */
#include "KDSAPIViewWidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <climits>
#include <vector>

#include "KDS2DLabel.h"
#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSDialogService.h"
#include "KDSFrameSet.h"
#include "KDSGUIServices.h"
#include "KDSLabelManager.h"
#include "KDSLabel.h"
#include "KDSMainWindow.h"
#include "KDSPickResult.h"
#include "KDSProject.h"
#include "KDSTextEditor.h"
#include "KDSView.h"
#include "VTOImage.h"
#include "VTONavigationCube.h"
#include "VTONavigationHandler.h"
#include "VTOViewManager.h"
#include "VTQRGBImage.h"
#include "VTQRubberBand.h"

namespace {

// CreateView reads entry face - 1 for cube faces 1 to 6.
const char* const kFaceImages[6] = {":/NavCube/navcube_posx.png", ":/NavCube/navcube_negx.png",
                                    ":/NavCube/navcube_posy.png", ":/NavCube/navcube_negy.png",
                                    ":/NavCube/navcube_posz.png", ":/NavCube/navcube_negz.png"};

// The default runner shows the menu with QMenu::exec, which returns only after the menu closes.
void ExecMenu(QMenu* menu, const QPoint& position) { menu->exec(position); }
// RunMenu always calls through this pointer; SetMenuRunner replaces it, and a null runner restores
// ExecMenu.
void (*g_menuRunner)(QMenu*, const QPoint&) = ExecMenu;

KDSGUIServices* Services() { return KDSGetGUIServices(); }

class KDSCursorTable {
public:
    KDSCursorTable() {
        m_cursors[0] = QCursor(Qt::ArrowCursor);
        // A hot spot of -1, -1 makes QCursor use the center of the pixmap.
        m_cursors[1] = Make(":/Cursors/cur_pan.png", -1, -1);
        m_cursors[2] = Make(":/Cursors/cur_zoom.png", -1, -1);
        m_cursors[3] = Make(":/Cursors/cur_rotate.png", -1, -1);
        m_cursors[4] = Make(":/Cursors/cur_rubzoom.png", 2, 6);
        m_cursors[5] = Make(":/Cursors/cur_clip.png", 3, 4);
        m_cursors[6] = Make(":/Cursors/cur_pick.png", 16, 17);
        // Slots 6 and 7 use the same image and hot spot.
        m_cursors[7] = Make(":/Cursors/cur_pick.png", 16, 17);
        m_cursors[8] = Make(":/Cursors/cur_pickMeasurement1.png", 10, 10);
        m_cursors[9] = Make(":/Cursors/cur_pickMeasurement2.png", 10, 10);
    }
    QCursor m_cursors[10];

private:
    static QCursor Make(const char* path, int x, int y) { return QCursor(QPixmap(path), x, y); }
};

}  // namespace

QCursor KDSGetCursor(int index) {
    // Built on the first call rather than at static initialization, since a QPixmap can only be
    // made once the GUI application exists.
    static KDSCursorTable* table = new KDSCursorTable();  // kept until program exit
    // Any index outside 0 to 9, such as -1 or 10, falls back to the arrow cursor.
    return index >= 0 && index < 10 ? table->m_cursors[index] : table->m_cursors[0];
}

void KDSInvalidateDelegate::Invalidate(bool immediate) {
    if (!m_pWidget) return;
    // repaint paints at once; update only schedules a paint, which Qt may merge with others.
    if (immediate)
        m_pWidget->repaint();
    else
        m_pWidget->update();
}

// --- construction ---------------------------------------------------------------------

KDSAPIViewWidget::KDSAPIViewWidget(QWidget* parent) : KDSAPIViewWidget(false, parent, Qt::WindowFlags()) {}

KDSAPIViewWidget::KDSAPIViewWidget(bool createRenderContext, QWidget* parent, Qt::WindowFlags flags)
    : VTQAPIViewWidget(createRenderContext, parent, flags), m_pDraggedLabel(nullptr), m_viewID(-1) {
    VTQInitMouseState(&m_mouseState);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
}

KDSAPIViewWidget::~KDSAPIViewWidget() {
    if (!GetView()) return;
    // The delegate is detached before the view goes, so the view cannot call back into a widget
    // that is being destroyed.
    GetView()->SetInvalidateDelegate(nullptr);
    // The view goes with its widget, deleted through the view manager.
    DeleteView();
}

void KDSAPIViewWidget::SetMenuRunner(void (*runner)(QMenu*, const QPoint&)) {
    // A null runner restores ExecMenu, so g_menuRunner is never null.
    g_menuRunner = runner ? runner : ExecMenu;
}

KDSView* KDSAPIViewWidget::GetKDSView() const { return dynamic_cast<KDSView*>(GetView()); }

bool KDSAPIViewWidget::CreateView(int viewID) {
    // The ID is stored even when creating the view fails.
    m_viewID = viewID;
    VTViewManager* manager = GetViewManager();
    if (!manager) return false;
    KDSView* view = new KDSView();
    view->SetViewID(viewID);
    // A negative result means the manager did not take the view; it is still owned here and is
    // deleted.
    if (manager->AddView(view) < 0) {
        delete view;
        return false;
    }
    VTNavigationCube* cube = view->GetNavigationCube();
    for (int face = 1; face <= 6; ++face) {
        VTRGBImage* image = LoadEngineImage(kFaceImages[face - 1]);
        // A missing cube or a failed image load just leaves that face unset.
        if (cube && image) cube->SetFaceImage(face, image);
        // This gives back the reference that LoadEngineImage added.
        if (image) VTRefCountClass::Release(image);
    }
    // reset replaces any earlier delegate; the view keeps only the raw pointer, so the widget must
    // keep this object alive as long as the view uses it.
    m_pInvalidateDelegate.reset(new KDSInvalidateDelegate(this));
    view->SetInvalidateDelegate(m_pInvalidateDelegate.get());
    if (AttachView(view)) return true;
    // Not hosted (no render context): the widget shows no view.
    view->SetInvalidateDelegate(nullptr);
    // The view is already in the manager, so it is removed through the manager rather than deleted
    // here.
    manager->DeleteView(view);
    return false;
}

VTRGBImage* KDSAPIViewWidget::LoadEngineImage(const QString& path) {
    VTQRGBImage* image = VTNew<VTQRGBImage>();
    // VTNew may return null, and then no image is made.
    if (!image) return nullptr;
    // This reference goes to the caller, who must Release it; when the pixmap cannot be set it is
    // given back here instead.
    VTRefCountClass::AddRef(image);
    if (!image->SetFromPixmap(QPixmap(path))) {
        VTRefCountClass::Release(image);
        return nullptr;
    }
    return image;
}

// --- cursor ----------------------------------------------------------------------------

int KDSAPIViewWidget::ChooseCursor() const {
    VTView* view = GetView();
    VTNavigationHandler* navigation = view ? view->GetNavigationHandler() : nullptr;
    // Active navigation wins over any pick mode; navigation modes other than pan, rotate and zoom
    // fall through to the pick checks.
    if (navigation && navigation->IsNavigating()) {
        switch (navigation->GetMode()) {
            case PAN:
                return CURSOR_PAN;
            case ROTATE:
                return CURSOR_ROTATE;
            case ZOOM:
                return CURSOR_ZOOM;
            default:
                break;
        }
    }
    // The pick mode is checked first, then a pending clip side, then an open pick dialog; without
    // services the arrow is shown.
    KDSGUIServices* services = Services();
    if (services) {
        switch (services->GetMousePickMode()) {
            case KDSGUIServices::PICK_ROTATION_POINT:
                return CURSOR_ROTATION_POINT;
            case KDSGUIServices::PICK_RUBBERBAND_ZOOM:
            case KDSGUIServices::PICK_RUBBERBAND_IMAGE:
                return CURSOR_RUBBERBAND;
            case KDSGUIServices::PICK_MEASURE_FIRST:
                return CURSOR_MEASURE_FIRST;
            case KDSGUIServices::PICK_MEASURE_SECOND:
                return CURSOR_MEASURE_SECOND;
            default:
                break;
        }
        if (services->HasPendingClipSide()) return CURSOR_CLIP;
        if (KDSGUIServices::IsPickDialogActive(services)) return CURSOR_PICK_DIALOG;
    }
    return CURSOR_ARROW;
}

void KDSAPIViewWidget::UpdateCursor() {
    if (!GetView()) return;
    setCursor(KDSGetCursor(ChooseCursor()));
}

bool KDSAPIViewWidget::SetRotationPointAt(int x, int y) {
    KDSView* view = GetKDSView();
    KDSPickResult pick;
    // A hit moves the rotation point to the picked item's coordinate; a miss, no view or no
    // navigation handler beeps and returns false.
    if (view && view->PickAt(x, y, pick) && view->GetNavigationHandler()) {
        view->GetNavigationHandler()->SetRotationPoint(pick.m_item.GetCoordinate(), -1);
        return true;
    }
    QApplication::beep();
    return false;
}

// --- mouse and keys -------------------------------------------------------------------------

int KDSAPIViewWidget::NavigationModeFor(int buttons) {
    // Only the three main buttons count, so extra buttons do not change the mode; left and right
    // together zoom, left with middle gives NONE.
    const int held = buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton);
    if (held == Qt::LeftButton) return PAN;
    if (held == Qt::RightButton) return ROTATE;
    if (held == Qt::MiddleButton || held == (Qt::LeftButton | Qt::RightButton)) return ZOOM;
    return NONE;
}

void KDSAPIViewWidget::mousePressEvent(QMouseEvent* event) {
    KDSView* view = GetKDSView();
    if (!view) return;
    // m_mouseState is filled first because its buttons and modifiers are read below.
    VTQFillMouseState(&m_mouseState, event);
    MakeViewActive();
    const int buttons = m_mouseState.buttons;
    // Only these four modifiers are kept, so flags such as the keypad modifier do not spoil the
    // exact Control test below.
    const int modifiers = m_mouseState.modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                                    Qt::MetaModifier);
    const int x = event->x(), y = event->y();
    KDSGUIServices* services = Services();
    int vx = 0, vy = 0, vw = 0, vh = 0;
    // The viewport height turns Qt's top-down y into the bottom-up y that labels use: vh - 1 - y,
    // so y 0 in a 600-pixel viewport becomes 599.
    view->GetViewport(&vx, &vy, &vw, &vh);

    // A Control press is handled entirely in this branch and never starts navigation.
    if (modifiers == Qt::ControlModifier) {
        KDS2DLabel* label = view->Get2DLabels().HitTest(x, vh - 1 - y, vw, vh);
        if (label) {
            // A hit label starts a drag that mouseMoveEvent follows until release; a right click
            // cancels it and opens the label's menu, other buttons keep the drag.
            m_pDraggedLabel = label;
            if (buttons == Qt::RightButton) {
                m_pDraggedLabel = nullptr;
                Show2DLabelMenu(label, event->globalPos());
            } else if (buttons == Qt::LeftButton) {
                label->UpdateRectangle(x, vh - 1 - y, vw, vh);
                view->Redraw(false);
            }
            return;
        }
        const int side = services ? services->GetPendingClipSide() : 0;
        if (side == KDSGUIServices::CLIP_REMOVE_ELEMENT) {
            KDSPickResult pick;
            KDSProject* project = KDSGetCurrentProject();
            int elementId = -1;
            // The index and polygon must fit in int before they are cast.
            if (view->PickAt(x, y, pick) && project && pick.m_index >= 0 && pick.m_index <= 2147483647 &&
                pick.m_polygon <= 2147483647 &&
                project->GetSurfaceItemInfo(static_cast<int>(pick.m_index), static_cast<int>(pick.m_polygon),
                                            nullptr, nullptr, nullptr, &elementId))
                services->ForwardToClipModule(elementId);
        } else if (side == KDSGUIServices::CLIP_NONE) {
            // The pick is reported whether or not it hit; only a hit made with the right button
            // opens the label menu.
            const bool hit = view->PickMasterElement(x, y);
            KDSGUIServices::NotifyPick(services);
            if (hit && buttons == Qt::RightButton) ShowLabelMenu(event->globalPos());
        }
        return;
    }

    // A plain left press goes to the active pick mode or a pending clip side before it can start
    // navigation.
    if (buttons == Qt::LeftButton && services) {
        const int mode = services->GetMousePickMode();
        if (mode == KDSGUIServices::PICK_RUBBERBAND_ZOOM || mode == KDSGUIServices::PICK_RUBBERBAND_IMAGE) {
            RunRubberBand(mode == KDSGUIServices::PICK_RUBBERBAND_IMAGE, x, y);
            return;
        }
        if (mode == KDSGUIServices::PICK_MEASURE_FIRST || mode == KDSGUIServices::PICK_MEASURE_SECOND) {
            PickMeasurementNode(x, y);
            return;
        }
        const int side = services->GetPendingClipSide();
        // The clip sides from CLIP_LEFT to CLIP_BOTTOM are tested as one range, so their values
        // must stay contiguous.
        if (side >= KDSGUIServices::CLIP_LEFT && side <= KDSGUIServices::CLIP_BOTTOM) {
            RunClipLine(x, y);
            return;
        }
    }

    // Every other press starts navigation in the mode of the held buttons, and NONE is passed on
    // as well.
    if (view->GetNavigationHandler()) view->GetNavigationHandler()->StartNavigation(NavigationModeFor(buttons), x, y);
    UpdateCursor();
}

void KDSAPIViewWidget::RunRubberBand(bool copyImage, int x, int y) {
    KDSGUIServices* services = Services();
    KDSView* view = GetKDSView();
    UpdateCursor();
    VTQRubberBand band;
    if (band.Run(this, x, y, true)) {
        VTIntRect rect;
        band.GetRect(&rect);
        if (copyImage) {
            KDSApplication* application = KDSGetApplication();
            // QRect built from two points includes both corner pixels.
            const QRect area(QPoint(rect.x0, rect.y0), QPoint(rect.x1, rect.y1));
            if (application) application->CopyViewImageToClipboard(&area);
        } else if (view) {
            view->ZoomToRectangle(rect.x0, rect.y0, rect.x1, rect.y1);
            view->Redraw(false);
        }
    }
    // The pick mode ends whether the band finished or not, so each rubber band serves one zoom or
    // copy; the toolbar is then refreshed to show that.
    if (services) services->ClearPickMode();
    UpdateCursor();
    if (KDSGetMainWindow()) KDSGetMainWindow()->RefreshAllToolbarActions();
}

void KDSAPIViewWidget::PickMeasurementNode(int x, int y) {
    KDSGUIServices* services = Services();
    KDSView* view = GetKDSView();
    UpdateCursor();
    KDSPickResult pick;
    KDSPickReference reference;
    // The index and polygon must lie in 0 to INT_MAX before the casts; otherwise the reference
    // stays invalid and the click beeps.
    if (view && view->PickAt(x, y, pick) && pick.m_index >= 0 && pick.m_index <= INT_MAX && pick.m_polygon >= 0 &&
        pick.m_polygon <= INT_MAX)
        reference = KDSPickReference(KDSGetCurrentProject(), static_cast<int>(pick.m_index),
                                     static_cast<int>(pick.m_polygon))
                        .GetElementReference();
    if (!reference.IsValid()) {
        QApplication::beep();
        return;
    }
    // services must be non-null here; mousePressEvent calls this only when the services exist.
    if (services->GetMousePickMode() == KDSGUIServices::PICK_MEASURE_FIRST) {
        // The first click stores the node and waits for the second; the second makes the
        // measurement between the two and ends the mode.
        m_firstMeasurementPoint = reference;
        services->SetMousePickMode(KDSGUIServices::PICK_MEASURE_SECOND);
    } else {
        KDSMeasurement measurement(m_firstMeasurementPoint.GetIndex(), reference.GetIndex());
        VTString text;
        // With nodes 12 and 40 the text is a line break, then "(node 12 to 40)".
        text.Format("\n(node %d to %d)", m_firstMeasurementPoint.GetNodeId(), reference.GetNodeId());
        measurement.SetText(text);
        KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
        if (frameSet) frameSet->GetMeasurements()->Add(measurement);
        // The first point is cleared, so the next measurement starts fresh.
        m_firstMeasurementPoint.Reset();
        services->ClearPickMode();
    }
    UpdateCursor();
    if (KDSGetMainWindow()) KDSGetMainWindow()->RefreshAllToolbarActions();
    if (view) view->Redraw(false);
}

void KDSAPIViewWidget::RunClipLine(int x, int y) {
    KDSGUIServices* services = Services();
    UpdateCursor();
    VTQRubberBand band;
    if (band.Run(this, x, y, false)) {
        VTIntRect rect;
        band.GetRect(&rect);
        // The band stores start x, current y, current x, start y.
        const int p[2] = {rect.x0, rect.y1};
        const int q[2] = {rect.x1, rect.y0};
        // services must be non-null, as for PickMeasurementNode; unlike the pick mode, the pending
        // clip side is not cleared here.
        services->ApplyClipSide(p, q);
        if (GetView()) GetView()->Redraw(false);
    }
    UpdateCursor();
}

void KDSAPIViewWidget::mouseMoveEvent(QMouseEvent* event) {
    VTView* view = GetView();
    if (!view) return;
    VTQFillMouseState(&m_mouseState, event);
    const int x = event->x(), y = event->y();
    VTNavigationCube* cube = view->GetNavigationCube();
    // The cube is hovered only while no main button is held, so faces are not highlighted during a
    // drag.
    if ((m_mouseState.buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)) == 0 && cube &&
        cube->IsEnabled())
        cube->MouseHover(x, y);
    // While a label is dragged it takes every move, and the navigation handler does not see these
    // moves.
    if (m_pDraggedLabel) {
        int vx = 0, vy = 0, vw = 0, vh = 0;
        view->GetViewport(&vx, &vy, &vw, &vh);
        m_pDraggedLabel->UpdateRectangle(x, vh - 1 - y, vw, vh);
        view->Redraw(false);
        return;
    }
    if (view->GetNavigationHandler()) view->GetNavigationHandler()->MouseMove(x, y, true);
    UpdateCursor();
}

void KDSAPIViewWidget::mouseReleaseEvent(QMouseEvent* event) {
    // The drag ends before the view check, so it never lasts past a release, even without a view.
    m_pDraggedLabel = nullptr;
    KDSView* view = GetKDSView();
    if (!view) return;
    VTQFillMouseState(&m_mouseState, event);
    VTNavigationHandler* navigation = view->GetNavigationHandler();
    if (navigation) {
        // Buttons still held after a release restart navigation in their new mode, so releasing
        // the right button of left and right switches zoom to pan; with none held, navigation
        // ends.
        const int mode = NavigationModeFor(m_mouseState.buttons);
        if (mode != NONE)
            navigation->StartNavigation(mode, event->x(), event->y());
        else
            navigation->EndNavigation(true);
    }
    // A left click goes to the navigation cube first, then to a pending rotation-point pick; a
    // right click opens the view menu.
    if (m_mouseState.clickedButton == Qt::LeftButton) {
        VTNavigationCube* cube = view->GetNavigationCube();
        if (cube && cube->IsEnabled() && cube->OnClick(event->x(), event->y())) {
            UpdateCursor();
            return;
        }
        KDSGUIServices* services = Services();
        if (services && services->GetMousePickMode() == KDSGUIServices::PICK_ROTATION_POINT) {
            if (SetRotationPointAt(event->x(), event->y())) update();
            // The rotation-point pick ends even on a miss, after SetRotationPointAt has beeped.
            services->ClearPickMode();
            UpdateCursor();
            return;
        }
    } else if (m_mouseState.clickedButton == Qt::RightButton) {
        ShowViewMenu(event->globalPos());
    }
    UpdateCursor();
}

void KDSAPIViewWidget::keyPressEvent(QKeyEvent* event) {
    // Only Escape is handled; it ends the pick mode and drops the pending clip side unless the
    // services ask to keep it.
    if (event->key() != Qt::Key_Escape || !GetView()) return;
    KDSGUIServices* services = Services();
    if (services) {
        services->ClearPickMode();
        if (!services->GetKeepClipSide()) services->SetPendingClipSide(KDSGUIServices::CLIP_NONE);
    }
    UpdateCursor();
}

void KDSAPIViewWidget::enterEvent(QEvent* event) {
    (void)event;
    UpdateCursor();
}

// --- menus ------------------------------------------------------------------------------------

void KDSAPIViewWidget::RunMenu(QMenu* menu, const QPoint& globalPosition) {
    if (!menu) return;
    // A menu without actions is not shown; the runner must be done with the menu when it returns,
    // since it is deleted next.
    if (!menu->actions().isEmpty()) g_menuRunner(menu, globalPosition);
    delete menu;
}

QMenu* KDSAPIViewWidget::BuildViewMenu() {
    KDSView* view = GetKDSView();
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    // Without a view or frame set there is no menu, and RunMenu then does nothing.
    if (!view || !frameSet) return nullptr;
    KDSProject* project = KDSGetCurrentProject();
    QMenu* menu = new QMenu(this);
    const bool visible = frameSet->HasVisibleElements();
    if (visible) {
        menu->addAction("Copy Visible Element IDs to Clipboard", this, SLOT(SlotCopyVisibleElementsToClipboard()));
        // Adding to an editor needs an editor whose cursor line takes a list
        // of that many element IDs.
        KDSTextEditor* editor = KDSGUIServices::GetActiveEditor(Services());
        VTIntArray ids;
        // The editor test counts the IDs visible now; the slot fetches them again when the action
        // is chosen.
        if (editor && KDSGUIServices::GetVisibleElements(Services(), ids) && editor->CanAcceptIds(ids.GetNumItems()))
            menu->addAction("Add Visible Element IDs to Editor", this, SLOT(SlotAddVisibleElementsToEditor()));
    }
    KDSLabelManager* labels = project ? project->GetLabelManager() : nullptr;
    if (labels) {
        // The separator goes in only when visible-element actions come before it.
        if (visible) menu->addSeparator();
        if (labels->CountVisibleLabels() > 0)
            menu->addAction("Attach all labels to 2D view", this, SLOT(SlotAttachAllLabelsTo2DView()));
        if (view->Get2DLabels().GetNumItems() > 0)
            menu->addAction("Reattach all labels to 3D model", this, SLOT(SlotReattachAllLabelsTo3DModel()));
    }
    if (frameSet->HasMasterElement()) {
        // A separator is added only when earlier actions exist, so the menu never starts with one.
        if (!menu->actions().isEmpty()) menu->addSeparator();
        menu->addAction(QString("Verify node %1").arg(frameSet->GetMasterNodeId()), this, SLOT(SlotVerifyNode()));
        menu->addAction(QString("Verify element %1").arg(frameSet->GetMasterElementId()), this,
                        SLOT(SlotVerifyElement()));
    }
    // A menu left empty is deleted, and null is returned, as for the other builders.
    if (menu->actions().isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

QMenu* KDSAPIViewWidget::BuildLabelMenu() {
    KDSView* view = GetKDSView();
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    KDSProject* project = KDSGetCurrentProject();
    if (!view || !frameSet || !frameSet->HasMasterElement() || !project || !project->GetLabelManager())
        return nullptr;
    std::vector<const KDSLabel*> labels;
    project->GetLabelManager()->CollectLabelIds(labels, frameSet->GetMasterNodeId(),
                                                frameSet->GetMasterElementId(), true);
    std::vector<const KDSLabel*> in3D, in2D;
    // Labels already shown in 2D go to the reattach submenu, the rest to the attach submenu.
    for (const KDSLabel* label : labels) (view->Has2DLabel(label) ? in2D : in3D).push_back(label);
    if (in3D.empty() && in2D.empty()) return nullptr;
    QMenu* menu = new QMenu(this);
    const auto fill = [this](QMenu* sub, const std::vector<const KDSLabel*>& list) {
        for (const KDSLabel* label : list) {
            // The label text is read as Latin-1.
            QAction* action = sub->addAction(QString::fromLatin1(label->m_text.GetStr()), this,
                                             SLOT(slot_LabelMenuActivated()));
            // slot_LabelMenuActivated reads the pointer back under this property name and as const
            // KDSLabel*, so both sides must keep this name and type.
            action->setProperty("theLabelPointer", QVariant::fromValue(label));
        }
    };
    if (!in3D.empty()) fill(menu->addMenu("Attach label to 2D view"), in3D);
    if (!in2D.empty()) fill(menu->addMenu("Reattach label to 3D model"), in2D);
    return menu;
}

QMenu* KDSAPIViewWidget::Build2DLabelMenu(KDS2DLabel* label) {
    if (!label) return nullptr;
    QMenu* menu = new QMenu(this);
    QAction* action = menu->addAction("Reattach label to 3D model", this, SLOT(slot_LabelMenuActivated()));
    // Uses the same property as BuildLabelMenu, so one slot serves both menus.
    action->setProperty("theLabelPointer", QVariant::fromValue(label->GetLabel()));
    return menu;
}

void KDSAPIViewWidget::ShowViewMenu(const QPoint& globalPosition) { RunMenu(BuildViewMenu(), globalPosition); }

void KDSAPIViewWidget::ShowLabelMenu(const QPoint& globalPosition) { RunMenu(BuildLabelMenu(), globalPosition); }

void KDSAPIViewWidget::Show2DLabelMenu(KDS2DLabel* label, const QPoint& globalPosition) {
    RunMenu(Build2DLabelMenu(label), globalPosition);
}

// --- slots ----------------------------------------------------------------------------------

void KDSAPIViewWidget::WarnNoVisibleElements() {
    KDSGetDialogService()->ShowMessageBox(this, KDSDialogService::WARNING,
                                          QString::fromLatin1(KDSGetShortAppName().GetStr()),
                                          "Couldn't find any visible elements.", QStringList("OK"), 0);
}

void KDSAPIViewWidget::SlotCopyVisibleElementsToClipboard() {
    VTIntArray ids;
    QString text;
    if (KDSGUIServices::GetVisibleElements(Services(), ids))
        for (int i = 0; i < ids.GetNumItems(); ++i) text += QString("%1 ").arg(ids[i]);
    // Trimming makes a failed fetch and an empty list give the same warning.
    if (text.trimmed().isEmpty()) {
        WarnNoVisibleElements();
        return;
    }
    QApplication::clipboard()->setText(text);
}

void KDSAPIViewWidget::SlotAddVisibleElementsToEditor() {
    VTIntArray ids;
    // An empty list is warned about just like a failed fetch.
    if (KDSGUIServices::GetVisibleElements(Services(), ids) && ids.GetNumItems() > 0)
        KDSGUIServices::AddElementIdsToEditors(Services(), ids);
    else
        WarnNoVisibleElements();
}

void KDSAPIViewWidget::slot_LabelMenuActivated() {
    QAction* action = qobject_cast<QAction*>(sender());
    KDSView* view = GetKDSView();
    if (!action || !view) return;
    const QVariant value = action->property("theLabelPointer");
    // A property of any other type is ignored.
    if (!value.canConvert<const KDSLabel*>()) return;
    const KDSLabel* label = value.value<const KDSLabel*>();
    // Redraws only when Toggle2DLabel reports a change.
    if (label && view->Toggle2DLabel(label)) view->Redraw(false);
}

void KDSAPIViewWidget::SlotAttachAllLabelsTo2DView() {
    KDSView* view = GetKDSView();
    KDSProject* project = KDSGetCurrentProject();
    if (!view || !project || !project->GetLabelManager()) return;
    std::vector<const KDSLabel*> labels;
    project->GetLabelManager()->GetVisibleLabels(labels);
    // Every visible label is attached to the 2D view in one call.
    view->Attach2DLabels(labels);
    view->Redraw(false);
}

void KDSAPIViewWidget::SlotReattachAllLabelsTo3DModel() {
    KDSView* view = GetKDSView();
    if (!view) return;
    // Clearing the 2D list returns every 2D label to the 3D model at once.
    view->Get2DLabels().Clear();
    view->SetChanged();
    view->Redraw(false);
}

void KDSAPIViewWidget::SlotVerifyNode() {
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    KDSCommandHandler* handler = KDSGetCommandHandler();
    // The master element is checked again here, since it may have changed between building the
    // menu and choosing the action.
    if (frameSet && frameSet->HasMasterElement() && handler)
        handler->GetMiscModule()->VerifyNode(frameSet->GetMasterNodeId());
}

void KDSAPIViewWidget::SlotVerifyElement() {
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    KDSCommandHandler* handler = KDSGetCommandHandler();
    // The same recheck as in SlotVerifyNode, here for the element ID.
    if (frameSet && frameSet->HasMasterElement() && handler)
        handler->GetMiscModule()->VerifyElement(frameSet->GetMasterElementId());
}
