// The GUI services: interaction state, error output, the signal and cursor
// guards, dialog positions, colour buttons and filter extensions.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <memory>
#include <string>
#include <vector>

#include "KDSAPIViewWidget.h"
#include "KDSCommandHandler.h"
#include "KDSGUIServices.h"
#include "KDSNewFileSettings.h"
#include "KDSProgress.h"
#include "KDSSignalBlocker.h"
#include "KDSWaitCursor.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "VTOObject.h"

using shelltest::AppHolder;
using shelltest::ShellTest;

namespace {

// Command-window lines; the error box is the default one of the dialog
// service.
struct Lines : KDSGUIServices::Output {
    // Each kind of line gets its own prefix, so one vector records both the text and which of the
    // four output calls printed it.
    void PrintMessage(const char* text) override { printed.push_back(std::string("info:") + text); }
    void PrintSecondaryMessage(const char* text) override { printed.push_back(std::string("debug:") + text); }
    void PrintWarning(const char* text) override { printed.push_back(std::string("warning:") + text); }
    void PrintError(const char* text) override { printed.push_back(std::string("error:") + text); }
    std::vector<std::string> printed;
};

// Brings up an application with an API instance and routes the GUI services' command-window output
// into lines for as long as this object lives.
struct ServicesApp {
    ServicesApp() {
        EXPECT_TRUE(holder.App().CreateAPIInstance());
        EXPECT_TRUE(holder.App().Init());
        holder.App().GetGUIServices()->SetOutput(&lines);
    }
    ~ServicesApp() {
        // The output is unset before the API instance is deleted; lines is declared before holder,
        // so it is also destroyed after holder.
        holder.App().GetGUIServices()->SetOutput(nullptr);
        holder.App().DeleteAPIInstance();
    }
    KDSGUIServices* Services() { return holder.App().GetGUIServices(); }
    Lines lines;
    AppHolder holder;
};

}  // namespace

// ReportError both prints an error line and raises a critical box with the program's error title,
// and the cursor it pushes for the box is popped before it returns.
TEST_F(ShellTest, GUIServicesReportErrorsInTheCommandWindowAndABox) {
    ServicesApp app;
    KDSGUIServices::ReportError(app.Services(), "Could not open file");
    EXPECT_EQ(app.lines.printed, std::vector<std::string>{"error:Could not open file"});
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, QString("Pelar GUI Error"));
    EXPECT_EQ(dialogs.boxes[0].text, QString("Could not open file"));
    EXPECT_EQ(dialogs.boxes[0].icon, KDSDialogService::CRITICAL);
    // The arrow cursor pushed for the box is gone again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Blank details add no line; an engine error appends its chained text.
    app.lines.printed.clear();
    // A two-level engine error: the outer one carries the inner as its chained error, so its full
    // text has to contain the inner message.
    VTError inner;
    inner.SetCode(1105);
    inner.SetMessage("inner problem");
    VTError outer;
    outer.SetCode(1801);
    outer.SetMessage("outer problem");
    outer.SetInnerError(inner);
    // Details made only of spaces count as blank, so the first call prints the bare message; the
    // second appends a newline and the engine error's full text.
    KDSGUIServices::LogError(app.Services(), "Saving failed", "   ", nullptr, nullptr);
    KDSGUIServices::LogError(app.Services(), "Saving failed", "", &outer, nullptr);
    ASSERT_EQ(app.lines.printed.size(), 2u);
    EXPECT_EQ(app.lines.printed[0], "error:Saving failed");
    // The reference text comes from the same GetText(true, -1) call, so the printed line must
    // match it exactly.
    EXPECT_EQ(app.lines.printed[1], std::string("error:Saving failed\n") + outer.GetText(true, -1).GetStr());
    EXPECT_NE(app.lines.printed[1].find("inner problem"), std::string::npos);

    // Information with a box.
    KDSGUIServices::PrintInfo(app.Services(), "Done", true);
    // PrintInfo with true prints an info line and also raises an information box, the second box
    // of this test.
    EXPECT_EQ(app.lines.printed.back(), "info:Done");
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[1].title, QString("Pelar GUI"));
    EXPECT_EQ(dialogs.boxes[1].icon, KDSDialogService::INFORMATION);
}

// The services hold the pick mode, the pending clip side and the keep and verify flags; the checks
// below show which calls change or reset them.
TEST_F(ShellTest, GUIServicesInteractionStateAndClipSides) {
    ServicesApp app;
    KDSGUIServices* services = app.Services();
    // Taken from the command handler so that the removal forwarded below can be compared with a
    // direct call on the same module.
    KDSCommandModuleClip* clip = KDSGetCommandHandler()->GetClipModule();
    // Two screen points for the clip calls; with no view they only have to be passed on.
    const int p[2] = {1, 2}, q[2] = {3, 4};

    // Side 2 without keep: clips the right side, nothing pending after.
    services->SetPendingClipSide(KDSGUIServices::CLIP_RIGHT);
    // ApplyClipSide reports true even without a view, and without keep the pending side is cleared
    // after the call.
    EXPECT_TRUE(services->ApplyClipSide(p, q));
    EXPECT_FALSE(services->HasPendingClipSide());
    // With keep, the side stays pending.
    services->SetPendingClipSide(KDSGUIServices::CLIP_LEFT);
    services->SetKeepClipSide(true);
    services->ApplyClipSide(p, q);
    EXPECT_EQ(services->GetPendingClipSide(), KDSGUIServices::CLIP_LEFT);
    // Side 5 clips nothing with a line.
    services->SetPendingClipSide(KDSGUIServices::CLIP_REMOVE_ELEMENT);
    // Side 5 needs no line and prints nothing here; the single printed line comes from the
    // forwarded removal of element 77.
    services->ApplyClipSide(p, q);
    services->ForwardToClipModule(77);
    // Without a view the sides clip nothing and say nothing; the removal
    // reaches the clip module, which has no document to clip.
    EXPECT_EQ(app.lines.printed, std::vector<std::string>{"info:No project."});
    EXPECT_EQ(clip->Remove(77), 256);

    services->SetMousePickMode(KDSGUIServices::PICK_RUBBERBAND_ZOOM);
    // ClearPickModeIf clears only when the current mode equals the one given, so a mismatch leaves
    // the zoom mode in place.
    services->ClearPickModeIf(KDSGUIServices::PICK_ROTATION_POINT);
    EXPECT_EQ(services->GetMousePickMode(), KDSGUIServices::PICK_RUBBERBAND_ZOOM);
    services->ClearPickModeIf(KDSGUIServices::PICK_RUBBERBAND_ZOOM);
    EXPECT_EQ(services->GetMousePickMode(), 0);

    // Every reset and refill ends pick modes and clip sides.
    void (*const refreshes[])(KDSGUIServices*) = {KDSGUIServices::ClearBeforeModelLoad,
                                                   KDSGUIServices::RefreshAfterModelLoad,
                                                   KDSGUIServices::RefreshAfterFailedLoad};
    // Each of the three functions starts from the same fully set state, so every one of them must
    // reset all four values by itself.
    for (auto refresh : refreshes) {
        services->SetMousePickMode(KDSGUIServices::PICK_MEASURE_SECOND);
        services->SetPendingClipSide(KDSGUIServices::CLIP_TOP);
        services->SetKeepClipSide(true);
        services->SetVerifyNodeOnPick(true);
        refresh(services);
        EXPECT_EQ(services->GetMousePickMode(), 0);
        EXPECT_EQ(services->GetPendingClipSide(), 0);
        EXPECT_FALSE(services->GetKeepClipSide());
        EXPECT_FALSE(services->GetVerifyNodeOnPick());
    }
    // Without a document there are no visible elements.
    VTIntArray ids(5);
    // ids is built with a size argument of 5; the failing call still leaves it with no items.
    EXPECT_FALSE(KDSGUIServices::GetVisibleElements(services, ids));
    EXPECT_EQ(ids.GetNumItems(), 0);
}

TEST_F(ShellTest, SignalBlockersNestAndSkipDeletedObjects) {
    AppHolder holder;
    QLineEdit edit;
    int changes = 0;
    QObject::connect(&edit, &QLineEdit::textChanged, [&changes](const QString&) { ++changes; });
    {
        KDSSignalBlocker outer(&edit);
        {
            KDSSignalBlocker inner(&edit);
            // The edit is already blocked by outer, so inner records nothing and therefore
            // restores nothing when it ends.
            EXPECT_EQ(inner.GetNumRecorded(), 0);
        }
        // The inner guard recorded nothing: still blocked.
        EXPECT_TRUE(edit.signalsBlocked());
        // Emitted while blocked, so changes is still 0 after outer restores the edit.
        edit.setText("quiet");
    }
    EXPECT_FALSE(edit.signalsBlocked());
    EXPECT_EQ(changes, 0);
    // Once both guards are gone, signals reach the lambda again.
    edit.setText("heard");
    EXPECT_EQ(changes, 1);

    // An object deleted while the guard lives is skipped.
    QObject* gone = new QObject();
    QObject kept;
    {
        KDSSignalBlocker guard(gone);
        guard.Add(&kept);
        // A null object is not recorded: the count of two is gone and kept.
        guard.Add(nullptr);
        EXPECT_EQ(guard.GetNumRecorded(), 2);
        // Deleted while still recorded; the guard's destructor has to pass over it and still
        // unblock kept.
        delete gone;
    }
    EXPECT_FALSE(kept.signalsBlocked());
}

// Restore pops the wait cursor early; the destructor must then leave the cursor stack alone, or it
// would pop the cross cursor pushed afterwards.
TEST_F(ShellTest, WaitCursorRestoresOnce) {
    AppHolder holder;
    {
        KDSWaitCursor wait;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        wait.Restore();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        QApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    }
    // The guard did not pop the cursor pushed after its restore.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    // Pops the cross cursor so that no override cursor outlives the test.
    QApplication::restoreOverrideCursor();
}

TEST_F(ShellTest, DialogPositionsStayOnTheDesktop) {
    AppHolder holder;
    struct Case {
        int x, y, expectedX, expectedY;
    };
    // On a 1920 by 1080 desktop at 0,0 with fallback 77,88, each axis is judged on its own: x of
    // -10 or 1870 falls back while 1869 stays, y of 1029 stays while 1030 falls back, and the int
    // limits fall back on both axes.
    const Case cases[] = {
        {-10, 300, 77, 300},  {100, 1029, 100, 1029}, {100, 1030, 100, 88},
        {1869, 5, 1869, 5},   {1870, 5, 77, 5},       {2147483647, -2147483647 - 1, 77, 88},
    };
    for (const Case& c : cases) {
        int x = 0, y = 0;
        // Arguments are the desktop origin and size, the wanted position, the fallback position
        // and the two outputs.
        KDSChooseWidgetPosition(0, 0, 1920, 1080, c.x, c.y, 77, 88, &x, &y);
        EXPECT_EQ(x, c.expectedX) << c.x;
        EXPECT_EQ(y, c.expectedY) << c.y;
    }

    // Saved and restored through the settings store.
    QWidget dialog;
    dialog.move(40, 50);
    // Saved under the key clipDialog; restoring another widget with that key moves it to the saved
    // point, and a key never saved uses the given 5,6.
    KDSSaveWidgetPosition(&dialog, "clipDialog");
    QWidget other;
    KDSRestoreWidgetPosition(&other, "clipDialog", 5, 6);
    EXPECT_EQ(other.pos(), QPoint(40, 50));
    KDSRestoreWidgetPosition(&other, "neverSaved", 5, 6);
    EXPECT_EQ(other.pos(), QPoint(5, 6));
}

TEST_F(ShellTest, SmallGUIFunctions) {
    AppHolder holder;
    struct Case {
        const char* filter;
        const char* extension;  // null: a null string
    };
    // The first pattern of the parenthesised list wins, so png comes before bmp and *.* gives *;
    // text without parentheses, or without a *. pattern, gives a null string rather than an empty
    // one.
    const Case cases[] = {
        {"Text Files (*.txt)", "txt"},
        {"Images (*.png *.bmp)", "png"},
        {"All Files (*.*);;FEM Files (*.fem)", "*"},
        {"No pattern here", nullptr},
        {"Broken (txt)", nullptr},
    };
    for (const Case& c : cases) {
        const QString extension = KDSExtractFilterExtension(c.filter);
        if (c.extension)
            EXPECT_EQ(extension, QString(c.extension)) << c.filter;
        else
            EXPECT_TRUE(extension.isNull()) << c.filter;
    }

    QPushButton button;
    // A button that never had a colour set gives an invalid colour.
    EXPECT_FALSE(KDSGetColorButtonColor(&button).isValid());
    KDSSetColorButton(&button, QColor(255, 0, 16));
    EXPECT_EQ(KDSGetColorButtonColor(&button), QColor(255, 0, 16));
    // The stylesheet writes the colour in hex: 255, 0 and 16 become ff, 00 and 10.
    EXPECT_EQ(button.styleSheet(), QString("border: 1px solid #8f8f91; background-color: #ff0010"));
    // The colour is read back from the theColor property, so a string there that is not a colour
    // gives an invalid colour.
    button.setProperty("theColor", QString("not a colour"));
    EXPECT_FALSE(KDSGetColorButtonColor(&button).isValid());

    // The boundary lies between 2.99e38 and 3.0e38: only the larger counts as undefined.
    EXPECT_FALSE(KDSIsUndefinedFloat(2.99e38f));
    EXPECT_TRUE(KDSIsUndefinedFloat(3.0e38f));
}

TEST_F(ShellTest, ProgressShowsTextsInTheStatusBar) {
    AppHolder holder;
    QStatusBar bar;
    {
        KDSProgress progress(&bar);
        // The message is formatted printf-style before it reaches the status bar: %d with 3 gives
        // Writing frame 3.
        VTProgressMessage(&progress, "Writing frame %d", 3);
        EXPECT_EQ(bar.currentMessage(), QString("Writing frame 3"));
    }
    // Destroying the progress clears the status bar's message.
    EXPECT_TRUE(bar.currentMessage().isEmpty());
    // A status bar that is gone is not touched.
    QStatusBar* gone = new QStatusBar();
    KDSProgress progress(gone);
    delete gone;
    // The bar was deleted before this call, so ShowMessage must not touch it.
    progress.ShowMessage("late");
}

TEST_F(ShellTest, ViewWidgetCursorFollowsTheInteractionState) {
    ServicesApp app;
    KDSGUIServices* services = app.Services();
    KDSAPIViewWidget widget(nullptr);
    struct Case {
        int pickMode, clipSide, cursor;
    };
    // The pick mode takes precedence: pick 3 with side 3 and pick 5 with side 1 give pick cursors,
    // modes 2 and 3 share the rubber-band cursor, and sides 1 and 5 give the clip cursor only
    // under pick mode 0.
    const Case cases[] = {
        {0, 0, KDSAPIViewWidget::CURSOR_ARROW},         {1, 0, KDSAPIViewWidget::CURSOR_ROTATION_POINT},
        {2, 0, KDSAPIViewWidget::CURSOR_RUBBERBAND},    {3, 3, KDSAPIViewWidget::CURSOR_RUBBERBAND},
        {4, 0, KDSAPIViewWidget::CURSOR_MEASURE_FIRST}, {5, 1, KDSAPIViewWidget::CURSOR_MEASURE_SECOND},
        {0, 1, KDSAPIViewWidget::CURSOR_CLIP},          {0, 5, KDSAPIViewWidget::CURSOR_CLIP},
    };
    for (const Case& c : cases) {
        services->SetMousePickMode(c.pickMode);
        services->SetPendingClipSide(c.clipSide);
        EXPECT_EQ(widget.ChooseCursor(), c.cursor) << c.pickMode << " " << c.clipSide;
    }
    // The table's entries are built once, with their hot spots.
    EXPECT_EQ(KDSGetCursor(KDSAPIViewWidget::CURSOR_RUBBERBAND).hotSpot(), QPoint(2, 6));
    EXPECT_EQ(KDSGetCursor(KDSAPIViewWidget::CURSOR_PICK_DIALOG).hotSpot(), QPoint(16, 17));
    EXPECT_FALSE(KDSGetCursor(KDSAPIViewWidget::CURSOR_MEASURE_SECOND).pixmap().isNull());
    EXPECT_EQ(KDSGetCursor(KDSAPIViewWidget::CURSOR_ARROW).shape(), Qt::ArrowCursor);
    // Offscreen the widget cannot host a view: creating it fails cleanly.
    EXPECT_FALSE(widget.CreateView(20));
    EXPECT_EQ(widget.GetView(), nullptr);
}

TEST_F(ShellTest, NewFileSettingsKeepACopyOfTheRetainedState) {
    KDSNewFileSettings settings;
    EXPECT_FALSE(settings.HasRetainedState());
    // With nothing retained, the returned state has none of its four parts set.
    KDSRetainedViewState empty = settings.GetRetainedState();
    EXPECT_FALSE(empty.HasId() || empty.HasPair() || empty.HasStep() || empty.HasCamera());

    KDSRetainedViewState state;
    state.SetId(11001001);
    state.SetPair(VTFloatRange(-1.0f, 2.0f));
    state.SetStep(3);
    const VTLookAtSpec camera(VTVector(0, 0, 10), VTVector(0, 0, 0), VTVector(0, 1, 0));
    state.SetCamera(true, 30.0, camera);
    // The settings store their own copy: clearing the camera and changing the step afterwards
    // leave the stored state as it was.
    settings.SetRetainedState(state);
    state.ClearCamera();
    state.SetStep(-1);

    const KDSRetainedViewState kept = settings.GetRetainedState();
    EXPECT_TRUE(kept.HasId() && kept.HasPair() && kept.HasStep() && kept.HasCamera());
    bool perspective = false;
    double zoom = 0.0;
    VTLookAtSpec got;
    // GetCamera fills its three outputs and returns true when a camera is held.
    ASSERT_TRUE(kept.GetCamera(perspective, zoom, got));
    EXPECT_TRUE(perspective);
    EXPECT_EQ(zoom, 30.0);
    EXPECT_TRUE(got.eye == camera.eye);
    // A zero zoom makes no usable camera.
    state.SetCamera(false, 0.0, camera);
    EXPECT_FALSE(state.HasCamera());
    settings.ClearRetainedState();
    EXPECT_FALSE(settings.HasRetainedState());
}
