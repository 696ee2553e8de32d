/*
 * Records every Validated emission of wizard pages and supplies the steps of the page tests'
 * fixture. The constructor of ValidatedRecorder sets the one global recorder pointer and registers
 * ValidatedSpy with Qt's signal-spy hook, which runs for emissions that have no receivers as well.
 * ValidatedSpy keeps only KDSSetupPage objects sending Validated, unpacks step and validity from
 * the argument array, and appends them through RecordValidated. Take hands the record over and
 * leaves it empty. Because the hook and the pointer are global, one recorder at a time can work,
 * and its destructor unregisters both. The fixture makes a fresh WindowApp per test, writes wizard
 * help into it, and drives the "Delete line" context menu.
 */
#include "SetupPagesTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMetaMethod>
#include <QTimer>
#include <gtest/gtest.h>

#include "KDSSetupPage.h"
#include "TestSupport.h"

// Qt's signal-spy hook (exported by QtCore; the declaration is Qt's private
// one of Qt 5): called for every signal, connected or not.
struct QSignalSpyCallbackSet {
    typedef void (*BeginCallback)(QObject* caller, int signalOrMethodIndex, void** argv);
    typedef void (*EndCallback)(QObject* caller, int signalOrMethodIndex);
    // Qt reads this set through its own declaration, so the field order has to match it.
    BeginCallback signal_begin_callback, slot_begin_callback;
    EndCallback signal_end_callback, slot_end_callback;
};
void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet* callbackSet);

namespace setuppagestest {

namespace {

// The record that ValidatedSpy writes to; while it is null, the spy returns at once.
ValidatedRecorder* g_validatedRecorder = nullptr;

// Whether the index (Qt passes a signal index or a method index, depending
// on its version) names the page's Validated signal.
bool IsValidatedSignal(const QMetaObject* meta, int index) {
    // indexOfSignal counts every method, inherited ones included, whereas a signal index counts
    // signals only. For example, if Validated is method 5 and three of methods 0–4 are signals,
    // then the signal index is 3. Both 5 and 3 are accepted here.
    const int method = meta->indexOfSignal("Validated(KDSWizardStep,VTbool)");
    if (method < 0) return false;
    int signalIndex = 0;
    for (int i = 0; i < method; ++i)
        if (meta->method(i).methodType() == QMetaMethod::Signal) ++signalIndex;
    return index == method || index == signalIndex;
}

void ValidatedSpy(QObject* caller, int index, void** argv) {
    if (!g_validatedRecorder || !caller) return;
    KDSSetupPage* page = qobject_cast<KDSSetupPage*>(caller);
    if (!page || !IsValidatedSignal(page->metaObject(), index)) return;
    // In Qt's argument array, slot 0 is the return value, so the signal's two arguments are at 1
    // and 2, with the types of the signature that is looked up above.
    const KDSWizardStep step = *static_cast<KDSWizardStep*>(argv[1]);
    const VTbool valid = *static_cast<VTbool*>(argv[2]);
    RecordValidated(g_validatedRecorder, Emission(static_cast<int>(step), valid));
}

}  // namespace

// A friend of ValidatedRecorder, so the spy can append to the private list.
void RecordValidated(ValidatedRecorder* recorder, const Emission& emission) {
    recorder->m_emissions.push_back(emission);
}

ValidatedRecorder::ValidatedRecorder() {
    g_validatedRecorder = this;
    // Being static keeps the set alive for the whole program. Only the signal-begin callback is
    // set.
    static QSignalSpyCallbackSet callbacks = {ValidatedSpy, nullptr, nullptr, nullptr};
    qt_register_signal_spy_callbacks(&callbacks);
}

ValidatedRecorder::~ValidatedRecorder() {
    // Registering an all-null set stops the spying before the pointer is cleared.
    static QSignalSpyCallbackSet none = {nullptr, nullptr, nullptr, nullptr};
    qt_register_signal_spy_callbacks(&none);
    g_validatedRecorder = nullptr;
}

Emissions ValidatedRecorder::Take() {
    Emissions taken;
    // The swap leaves the record empty, so the next Take returns only later emissions.
    taken.swap(m_emissions);
    return taken;
}

void SetupPagesTest::SetUp() {
    ShellTest::SetUp();
    // The window application is created after the shell fixture is set up, and TearDown destroys
    // it before that fixture is torn down.
    app.reset(new shelltest::WindowApp());
}

void SetupPagesTest::TearDown() {
    app.reset();
    ShellTest::TearDown();
}

void SetupPagesTest::LoadHelp(const std::string& text) {
    // An ASSERT here returns only from LoadHelp; the calling test goes on unless it checks for a
    // fatal failure.
    ASSERT_TRUE(vorntest::WriteFile(app->dir.File("Vorn_Wizard.pfc"), text));
    ASSERT_TRUE(app->holder.App().LoadWizardHelp());
}

bool SetupPagesTest::RunDeleteLineMenu(QWidget* list, bool trigger) {
    bool enabled = false;
    bool seen = false;
    // The zero-delay timer can fire only while an event loop runs, that is, while the list's
    // context menu is open. It then inspects the open popup.
    QTimer::singleShot(0, [&]() {
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        const QList<QAction*> actions = menu->actions();
        // Counts as seen only when the menu holds exactly one action, with the text "Delete line".
        seen = actions.size() == 1 && actions[0]->text() == QStringLiteral("Delete line");
        enabled = seen && actions[0]->isEnabled();
        if (trigger && enabled) actions[0]->trigger();
        menu->close();
    });
    // Emits the list's context-menu signal directly with the position (5, 5), with no mouse event
    // involved.
    QMetaObject::invokeMethod(list, "customContextMenuRequested", Q_ARG(QPoint, QPoint(5, 5)));
    EXPECT_TRUE(seen) << "no \"Delete line\" menu";
    return enabled;
}

}  // namespace setuppagestest
