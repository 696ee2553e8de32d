// The Qt application that owns the engine instance. The program's
// application object derives from it and overrides its hooks: one animation
// tick (OnEngineTimer) and the idle passes that follow user input (OnIdle).
//
// So far it owns the instance, keeps the registered timer window and the
// idle switch; the animation timer and the idle passes are driven once the
// engine's view manager and its timer are in place.
#pragma once

#include <QApplication>

class QEvent;
class QWidget;
class VTDArireAPIInstance;

class VTQApplication : public QApplication {
    Q_OBJECT

public:
    VTQApplication(int& argc, char** argv);
    // Does not delete the engine instance: the program does that first.
    ~VTQApplication() override;

    // Creates and initialises the engine instance; false when it cannot be
    // had (the engine reports the allocation failure).
    bool CreateAPIInstance();
    // Deletes the instance; the pointer becomes null.
    void DeleteAPIInstance();
    VTDArireAPIInstance* GetAPIInstance() const { return m_pAPIInstance; }

    // Idle passes are run after user input once this was called.
    void EnableIdleProcessing() { m_bIdleProcessing = true; }
    bool IsIdleProcessingEnabled() const { return m_bIdleProcessing; }

    // The widget whose native window receives the animation timer's
    // messages; null is ignored.
    virtual void RegisterWidget(QWidget* widget);
    QWidget* GetRegisteredWidget() const { return m_pTimerWidget; }
    // One animation tick.
    virtual void OnEngineTimer();
    // One call of an idle pass (pass numbers count from 0); true to be
    // called again in the same pass.
    virtual bool OnIdle(int pass);
    // Whether an event starts an idle pass: a spontaneous event other than
    // timer, mouse move, enter, leave, paint and non-client mouse move.
    virtual bool IsIdleTriggerEvent(QEvent* event);

private:
    VTDArireAPIInstance* m_pAPIInstance;
    QWidget* m_pTimerWidget;
    bool m_bIdleProcessing;
};
