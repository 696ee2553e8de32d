// The Qt application that owns the engine instance. It runs idle passes
// after user input, gives the engine's animation timer its Qt backend (a
// single-shot QTimer whose expiry posts the tick event to the registered
// widget) and turns that event into animation ticks. The program's
// application object derives from it and overrides its hooks: one animation
// tick (OnEngineTimer) and the idle passes that follow user input (OnIdle).
#pragma once

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

class QWidget;
class VTDArireAPIInstance;
class VTQTimerBackend;

// The event the animation timer posts to the registered widget; it carries
// the timer's message number (5290).
class VTQEngineTimerEvent : public QEvent {
public:
    explicit VTQEngineTimerEvent(unsigned int message) : QEvent(EventType()), m_uMessage(message) {}
    unsigned int GetMessage() const { return m_uMessage; }
    static QEvent::Type EventType();

private:
    unsigned int m_uMessage;
};

class VTQApplication : public QApplication {
    Q_OBJECT

public:
    VTQApplication(int& argc, char** argv);
    // Does not delete the engine instance: the program does that first.
    ~VTQApplication() override;

    // Creates and initialises the engine instance and installs the
    // input-pending query in its view manager; false when it cannot be had
    // (the engine reports the allocation failure).
    bool CreateAPIInstance();
    // Deletes the instance; the pointer becomes null.
    void DeleteAPIInstance();
    VTDArireAPIInstance* GetAPIInstance() const { return m_pAPIInstance; }

    // Idle passes are run after user input once this was called (before or
    // after the instance exists).
    void EnableIdleProcessing();
    bool IsIdleProcessingEnabled() const { return m_bIdleProcessing; }
    bool IsIdlePassPending() const { return m_bIdlePassPending; }

    // The widget that receives the animation timer's tick events; its
    // handle becomes the engine instance's timer window. Null is ignored.
    virtual void RegisterWidget(QWidget* widget);
    QWidget* GetRegisteredWidget() const { return m_pTimerWidget; }
    // One animation tick: the view manager's AnimationTick.
    virtual void OnEngineTimer();
    // One call of an idle pass (pass numbers count from 0); true to be
    // called again in the same pass. The base returns false.
    virtual bool OnIdle(int pass);
    // Whether an event starts an idle pass: a spontaneous event other than
    // timer, mouse move, enter, leave, paint and non-client mouse move.
    virtual bool IsIdleTriggerEvent(QEvent* event);

    // Schedules an idle pass after a qualifying event; handles the tick
    // events posted to the registered widget. Never filters other events.
    bool eventFilter(QObject* object, QEvent* event) override;

    // Whether mouse or key input waits in the window system's queue, without
    // taking it (the engine's input-pending query).
    static bool IsInputPending(void* argument);

public slots:
    void slotIdleTimerReceived();

private:
    void UpdateIdleFilter();

    bool m_bInstanceCreated;
    VTDArireAPIInstance* m_pAPIInstance;
    bool m_bFilterInstalled;
    bool m_bIdleProcessing;
    bool m_bIdlePassPending;
    QPointer<QWidget> m_pTimerWidget;
    VTQTimerBackend* m_pTimerBackend;
};
