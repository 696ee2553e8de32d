/*
 * Hosts the engine inside a Qt application. The constructor sets the default surface format and
 * installs a QTimer-based backend for the engine's animation timer. CreateAPIInstance builds the
 * engine instance and gives it the input-pending query and any widget registered earlier. The
 * backend's PostMessage posts a VTQEngineTimerEvent to a target object; the application filters
 * the registered widget's events and turns an animation-tick event into OnEngineTimer. With idle
 * processing enabled, the application filters all events and, after qualifying input, schedules
 * one zero-delay idle pass that calls OnIdle until it returns false or events are waiting.
 */
#include "VTQApplication.h"

#include <QAbstractEventDispatcher>
#include <QMap>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWidget>

#include "VTOAPIInstance.h"
#include "VTOAlloc.h"
#include "VTOAnimationTimer.h"

// ---------------------------------------------------------------------------
// The animation timer's backend: single-shot (or repeating) QTimers on the
// GUI thread whose expiry runs the engine's timer callback, which posts the
// tick event to the registered widget.

class VTQTimerBackend : public VTTimerBackend {
public:
    // The backend owns its timers and deletes any that were never killed.
    ~VTQTimerBackend() override {
        for (QTimer* timer : m_timers) delete timer;
    }
    unsigned int GetMinPeriod() const override { return 1; }
    unsigned int SetEvent(unsigned int delay, unsigned int, VTTimerCallback callback, void* userData,
                          bool periodic) override {
        // IDs count up from 1, and 0 is skipped on wraparound, so 0 is never handed out.
        const unsigned int id = ++m_lastID == 0 ? ++m_lastID : m_lastID;
        // The timer has no parent; the backend owns it through m_timers.
        QTimer* timer = new QTimer();
        timer->setSingleShot(!periodic);
        timer->setInterval(static_cast<int>(delay));
        // The lambda copies the callback, id and user data. A single-shot timer stays in the map
        // after firing until KillEvent removes it.
        QObject::connect(timer, &QTimer::timeout, [callback, id, userData]() { callback(id, userData); });
        m_timers.insert(id, timer);
        timer->start();
        return id;
    }
    // Returns false for an unknown id or one already killed. deleteLater lets a timer be killed
    // from inside its own timeout handler without being destroyed while that handler runs.
    bool KillEvent(unsigned int id) override {
        QTimer* timer = m_timers.take(id);
        if (!timer) return false;
        timer->stop();
        timer->deleteLater();
        return true;
    }
    // Only the message number travels; the two parameter values are dropped. A null target posts
    // nothing, and Qt takes ownership of the posted event.
    void PostMessage(void* target, unsigned int message, uintptr_t, intptr_t) override {
        if (target) QCoreApplication::postEvent(static_cast<QObject*>(target), new VTQEngineTimerEvent(message));
    }

private:
    QMap<unsigned int, QTimer*> m_timers;
    unsigned int m_lastID = 0;
};

QEvent::Type VTQEngineTimerEvent::EventType() {
    // The function-local static registers the type number once, on the first call, and returns it
    // on every later call.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// ---------------------------------------------------------------------------

VTQApplication::VTQApplication(int& argc, char** argv)
    : QApplication(argc, argv),
      m_bInstanceCreated(false),
      m_pAPIInstance(nullptr),
      m_bFilterInstalled(false),
      m_bIdleProcessing(false),
      m_bIdlePassPending(false),
      m_pTimerBackend(new VTQTimerBackend()) {
    // An X window keeps the visual it was made with, and Qt makes windows
    // for the default surface format: the views need a depth buffer and
    // double buffering.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    QSurfaceFormat::setDefaultFormat(format);
    // From construction on, the engine's timers run through Qt.
    VTSetTimerBackend(m_pTimerBackend);
}

VTQApplication::~VTQApplication() {
    // The backend is unregistered only while the engine still uses it, so a backend installed
    // elsewhere later stays in place.
    if (VTGetTimerBackend() == m_pTimerBackend) VTSetTimerBackend(nullptr);
    delete m_pTimerBackend;
}

bool VTQApplication::CreateAPIInstance() {
    // A second call keeps the existing instance and succeeds.
    if (m_pAPIInstance) return true;
    // If Init fails, the instance is freed and m_pAPIInstance stays null.
    VTDArireAPIInstance* instance = VTNew<VTDArireAPIInstance>(1);
    if (!instance) return false;
    if (!instance->Init()) {
        delete instance;
        return false;
    }
    m_pAPIInstance = instance;
    m_bInstanceCreated = true;
    if (VTViewManager* views = instance->GetDisplayManager()->GetViewManager())
        views->SetInputPendingCallback(&VTQApplication::IsInputPending);
    // A widget registered before the instance existed is passed on now, so RegisterWidget and
    // CreateAPIInstance may be called in either order.
    if (m_pTimerWidget) m_pAPIInstance->SetTimerWindow(m_pTimerWidget.data());
    // The same holds for idle processing enabled before the instance existed.
    UpdateIdleFilter();
    return true;
}

void VTQApplication::DeleteAPIInstance() {
    delete m_pAPIInstance;
    m_pAPIInstance = nullptr;
    m_bInstanceCreated = false;
}

void VTQApplication::EnableIdleProcessing() {
    m_bIdleProcessing = true;
    // Without an instance, installing the filter waits for CreateAPIInstance.
    if (m_pAPIInstance) UpdateIdleFilter();
}

// Installs or removes the application-wide filter to match the idle flag; m_bFilterInstalled keeps
// it from being installed twice.
void VTQApplication::UpdateIdleFilter() {
    if (m_bIdleProcessing && !m_bFilterInstalled) {
        installEventFilter(this);
        m_bFilterInstalled = true;
    } else if (!m_bIdleProcessing && m_bFilterInstalled) {
        removeEventFilter(this);
        m_bFilterInstalled = false;
    }
}

void VTQApplication::RegisterWidget(QWidget* widget) {
    if (!widget) return;
    // The filter moves from the previous widget, so ticks are taken from one widget only. The
    // QPointer becomes null if the widget is destroyed.
    if (m_pTimerWidget) m_pTimerWidget->removeEventFilter(this);
    m_pTimerWidget = widget;
    widget->installEventFilter(this);
    if (m_pAPIInstance) m_pAPIInstance->SetTimerWindow(widget);
}

void VTQApplication::OnEngineTimer() {
    VTDisplayManager* display = m_pAPIInstance ? m_pAPIInstance->GetDisplayManager() : nullptr;
    VTViewManager* views = display ? display->GetViewManager() : nullptr;
    // Ticks that arrive before the instance exists do nothing.
    if (views) views->AnimationTick();
}

bool VTQApplication::OnIdle(int pass) {
    (void)pass;
    return false;
}

// Only spontaneous events, the ones that come from the window system, count, so events the program
// posts itself never start an idle pass.
bool VTQApplication::IsIdleTriggerEvent(QEvent* event) {
    if (!event || !event->spontaneous()) return false;
    switch (event->type()) {
        case QEvent::Timer:
        case QEvent::MouseMove:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::Paint:
        case QEvent::NonClientAreaMouseMove:
            return false;
        default:
            return true;
    }
}

// Tick events are handled first and never start an idle pass. A tick addressed to another object,
// or carrying another message, passes through unfiltered.
bool VTQApplication::eventFilter(QObject* object, QEvent* event) {
    if (event && event->type() == VTQEngineTimerEvent::EventType()) {
        if (object == m_pTimerWidget.data() &&
            static_cast<VTQEngineTimerEvent*>(event)->GetMessage() == VT_ANIMATION_TICK_MESSAGE) {
            OnEngineTimer();
            return true;
        }
        return false;
    }
    // m_bIdlePassPending reduces a burst of input to one scheduled pass.
    if (m_bIdleProcessing && !m_bIdlePassPending && IsIdleTriggerEvent(event)) {
        m_bIdlePassPending = true;
        QTimer::singleShot(0, this, &VTQApplication::slotIdleTimerReceived);
    }
    // All other events still reach their targets.
    return QApplication::eventFilter(object, event);
}

// The flag is cleared first, so input that arrives during the pass can schedule the next one. For
// example, if OnIdle returns true for passes 0 and 1 and false for pass 2, there are three calls,
// unless pending events stop the loop after an earlier call.
void VTQApplication::slotIdleTimerReceived() {
    m_bIdlePassPending = false;
    for (int pass = 0;; ++pass) {
        if (!OnIdle(pass)) break;
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        if (dispatcher && dispatcher->hasPendingEvents()) break;
    }
}

bool VTQApplication::IsInputPending(void*) {
    // Events (window-system input among them) that wait in the GUI thread's
    // queue; nothing is taken from it.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // Returns false when no event dispatcher exists yet.
    return dispatcher && dispatcher->hasPendingEvents();
}
