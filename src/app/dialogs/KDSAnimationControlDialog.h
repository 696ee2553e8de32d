// "Animation Control": plays, pauses, stops and steps the animation of a
// view, drags through its frames with a slider and sets the highest frame
// rate. Every button acts on the view's animation control directly; the
// application's animation timer and the animation commands keep the display
// in step with the animation.
#pragma once

#include <QDialog>

class QLabel;
class QSlider;
class QSpinBox;
class QToolButton;
class VTAnimationControl;
class VTView;

class KDSAnimationControlDialog : public QDialog {
    Q_OBJECT

public:
    KDSAnimationControlDialog(QWidget* parent, Qt::WindowFlags flags);
    ~KDSAnimationControlDialog() override;

    // The view whose animation is controlled (not owned; null for none).
    void SetView(VTView* view);
    VTView* GetView() const { return m_pView; }
    // Frame count and frame rate of the view's animation into the dialog;
    // the slider goes back to the first frame.
    void UpdateFromView();
    // The view's current animation frame into the slider and the label.
    void UpdateCurrentFrame();

    // Delay in milliseconds between frames for a rate in frames per second,
    // and back (truncated; a delay of 0 gives 0).
    static int DelayOfFPS(int fps);
    static int FPSOfDelay(int delay);

    QSlider* m_pSlider;
    QLabel* m_pFirstFrameLabel;
    QLabel* m_pLastFrameLabel;
    QToolButton* m_pAnimStepBackwardButton;
    QToolButton* m_pAnimPauseButton;
    QToolButton* m_pAnimStepForwardButton;
    QToolButton* m_pAnimPlayBackwardButton;
    QToolButton* m_pAnimStopButton;
    QToolButton* m_pAnimPlayButton;
    QLabel* m_pCurrentFrameLabel;
    QLabel* m_pMaxFPSLabel;
    QSpinBox* m_pMaxFPSSpinBox;

public slots:
    void slot_FrameSliderChanged();
    void slot_MaxFPSChanged();
    void slot_Play();
    void slot_PlayBackward();
    void slot_Stop();
    void slot_Pause();
    void slot_StepForward();
    void slot_StepBackward();

private:
    VTAnimationControl* Control() const;
    void SetFrameRange(int count);
    void ShowFrameNumber(int number);
    // Redraws the view and shows its current frame, when it has one.
    void RedrawAndShowCurrentFrame();

    VTView* m_pView;
};
