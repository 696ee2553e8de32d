/*
 * Builds the Animation Control dialog's widgets and forwards the buttons, the frame slider and the
 * frame-rate spin box to the animation control of the attached view. Every slot fetches the
 * control again through Control(), so with no view, or a view without a control, the slots do
 * nothing. The slider numbers frames from 1 while the control counts them from 0, so values are
 * shifted by one in each direction. Slider and spin box values set from code are set inside a
 * KDSSignalBlocker scope on that widget.
 */
#include "KDSAnimationControlDialog.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>

#include "KDSSignalBlocker.h"
#include "VTOAnimationControl.h"
#include "VTOView.h"

namespace {

QString AnimTr(const char* text) { return QCoreApplication::translate("KDSAnimationControlDialog", text); }

// The ':' prefix of the icon names makes QIcon load them from the Qt resource system.
QToolButton* MakeAnimButton(QWidget* parent, const char* name, const char* icon) {
    QToolButton* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    return button;
}

}  // namespace

KDSAnimationControlDialog::KDSAnimationControlDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_pView(nullptr) {
    setObjectName(QStringLiteral("KDSAnimationControlDialog"));
    setWindowTitle(AnimTr("Animation Control"));
    resize(282, 126);
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    m_pSlider = new QSlider(Qt::Horizontal, this);
    m_pSlider->setObjectName(QStringLiteral("m_pSlider"));
    m_pSlider->setTickPosition(QSlider::TicksBelow);
    layout->addWidget(m_pSlider);
    QHBoxLayout* ends = new QHBoxLayout();
    // The '1' and 'N' texts are replaced by the SetFrameRange call at the end of the constructor.
    m_pFirstFrameLabel = new QLabel(QStringLiteral("1"), this);
    m_pFirstFrameLabel->setObjectName(QStringLiteral("m_pFirstFrameLabel"));
    m_pLastFrameLabel = new QLabel(QStringLiteral("N"), this);
    m_pLastFrameLabel->setObjectName(QStringLiteral("m_pLastFrameLabel"));
    ends->addWidget(m_pFirstFrameLabel);
    ends->addStretch();
    ends->addWidget(m_pLastFrameLabel);
    layout->addLayout(ends);

    QHBoxLayout* lower = new QHBoxLayout();
    // The buttons sit in grid rows 1 and 2, columns 1 to 3: step backward, pause and step forward
    // in the upper row; play backward, stop and play in the lower row.
    QGridLayout* buttons = new QGridLayout();
    buttons->setSpacing(2);
    m_pAnimStepBackwardButton = MakeAnimButton(this, "m_pAnimStepBackwardButton", ":/animstepbackward.png");
    m_pAnimPauseButton = MakeAnimButton(this, "m_pAnimPauseButton", ":/animpause.png");
    m_pAnimStepForwardButton = MakeAnimButton(this, "m_pAnimStepForwardButton", ":/animstepforward.png");
    m_pAnimPlayBackwardButton = MakeAnimButton(this, "m_pAnimPlayBackwardButton", ":/animplaybackward.png");
    m_pAnimStopButton = MakeAnimButton(this, "m_pAnimStopButton", ":/animstop.png");
    m_pAnimPlayButton = MakeAnimButton(this, "m_pAnimPlayButton", ":/animplay.png");
    buttons->addWidget(m_pAnimStepBackwardButton, 1, 1);
    buttons->addWidget(m_pAnimPauseButton, 1, 2);
    buttons->addWidget(m_pAnimStepForwardButton, 1, 3);
    buttons->addWidget(m_pAnimPlayBackwardButton, 2, 1);
    buttons->addWidget(m_pAnimStopButton, 2, 2);
    buttons->addWidget(m_pAnimPlayButton, 2, 3);
    lower->addLayout(buttons);

    QGridLayout* numbers = new QGridLayout();
    QLabel* currentText = new QLabel(AnimTr("Current frame:"), this);
    currentText->setObjectName(QStringLiteral("TextLabel2"));
    m_pCurrentFrameLabel = new QLabel(this);
    m_pCurrentFrameLabel->setObjectName(QStringLiteral("m_pCurrentFrameLabel"));
    m_pCurrentFrameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pMaxFPSLabel = new QLabel(AnimTr("Max FPS:"), this);
    m_pMaxFPSLabel->setObjectName(QStringLiteral("m_pMaxFPSLabel"));
    m_pMaxFPSSpinBox = new QSpinBox(this);
    m_pMaxFPSSpinBox->setObjectName(QStringLiteral("m_pMaxFPSSpinBox"));
    numbers->addWidget(currentText, 0, 0);
    numbers->addWidget(m_pCurrentFrameLabel, 0, 1);
    numbers->addWidget(m_pMaxFPSLabel, 1, 0);
    numbers->addWidget(m_pMaxFPSSpinBox, 1, 1);
    lower->addLayout(numbers);
    layout->addLayout(lower);

    // The Tab chain runs from the slider through the six buttons row by row to the spin box.
    setTabOrder(m_pSlider, m_pAnimStepBackwardButton);
    setTabOrder(m_pAnimStepBackwardButton, m_pAnimPauseButton);
    setTabOrder(m_pAnimPauseButton, m_pAnimStepForwardButton);
    setTabOrder(m_pAnimStepForwardButton, m_pAnimPlayBackwardButton);
    setTabOrder(m_pAnimPlayBackwardButton, m_pAnimStopButton);
    setTabOrder(m_pAnimStopButton, m_pAnimPlayButton);
    setTabOrder(m_pAnimPlayButton, m_pMaxFPSSpinBox);

    // This range also bounds any frame rate that UpdateFromView reads from the view.
    m_pMaxFPSSpinBox->setRange(1, 1000);
    connect(m_pSlider, SIGNAL(valueChanged(int)), this, SLOT(slot_FrameSliderChanged()));
    connect(m_pMaxFPSSpinBox, SIGNAL(valueChanged(int)), this, SLOT(slot_MaxFPSChanged()));
    connect(m_pAnimPlayButton, SIGNAL(clicked()), this, SLOT(slot_Play()));
    connect(m_pAnimPlayBackwardButton, SIGNAL(clicked()), this, SLOT(slot_PlayBackward()));
    connect(m_pAnimStopButton, SIGNAL(clicked()), this, SLOT(slot_Stop()));
    connect(m_pAnimPauseButton, SIGNAL(clicked()), this, SLOT(slot_Pause()));
    connect(m_pAnimStepForwardButton, SIGNAL(clicked()), this, SLOT(slot_StepForward()));
    connect(m_pAnimStepBackwardButton, SIGNAL(clicked()), this, SLOT(slot_StepBackward()));
    // With no view yet, the slider starts disabled with range 0..0, and both end labels read 0.
    SetFrameRange(0);
}

KDSAnimationControlDialog::~KDSAnimationControlDialog() {}

int KDSAnimationControlDialog::DelayOfFPS(int fps) {
    if (fps == 0) return 0;
    return static_cast<int>(1000.0f / static_cast<float>(std::abs(fps)));
}

// The delay is divided as unsigned, so 40 ms gives 25, 2000 ms gives 0 (0.5 truncated), and a
// negative delay becomes a divisor above four billion, which also gives 0.
int KDSAnimationControlDialog::FPSOfDelay(int delay) {
    if (delay == 0) return 0;
    return static_cast<int>(1000.0f / static_cast<float>(static_cast<unsigned>(delay)));
}

// The control is looked up on each call, so it always follows the control the view holds at that
// moment.
VTAnimationControl* KDSAnimationControlDialog::Control() const {
    return m_pView ? m_pView->GetAnimationControl() : nullptr;
}

void KDSAnimationControlDialog::SetView(VTView* view) {
    // Refreshes the whole dialog from the new view; a null view leaves the slider disabled.
    m_pView = view;
    UpdateFromView();
}

// For count 10 the slider runs 1..10 with a tick interval of 9, so ticks mark only the two ends.
// For count 0 or less it runs 0..0, is disabled, and the current-frame label is cleared.
void KDSAnimationControlDialog::SetFrameRange(int count) {
    const int first = count > 0 ? 1 : 0;
    const int last = count > 0 ? count : 0;
    {
        KDSSignalBlocker blocker(m_pSlider);
        m_pSlider->setRange(first, last);
        m_pSlider->setValue(first);
        m_pSlider->setTickInterval(last - first);
    }
    m_pSlider->setEnabled(count > 0);
    if (count <= 0) m_pCurrentFrameLabel->setText(QString());
    m_pFirstFrameLabel->setText(QString::number(first));
    m_pLastFrameLabel->setText(QString::number(last));
}

void KDSAnimationControlDialog::ShowFrameNumber(int number) {
    {
        KDSSignalBlocker blocker(m_pSlider);
        m_pSlider->setValue(number);
    }
    // "%4d" pads to four characters, so 7 shows as "   7". A negative number clears the label but
    // still reaches the slider, which clamps it to its range.
    m_pCurrentFrameLabel->setText(number >= 0 ? QString::asprintf("%4d", number) : QString());
}

void KDSAnimationControlDialog::UpdateFromView() {
    VTAnimationControl* control = Control();
    if (!control) {
        SetFrameRange(0);
        return;
    }
    // This also puts the slider back to the first frame while an animation runs; only
    // UpdateCurrentFrame shows the actual current frame.
    SetFrameRange(control->GetNumAnimationFrames());
    // A delay of 0, or of more than 1000 ms, gives 0 here, which the spin box then shows as 1.
    const int fps = FPSOfDelay(control->GetFrameChangeDelay());
    KDSSignalBlocker blocker(m_pMaxFPSSpinBox);
    m_pMaxFPSSpinBox->setValue(fps);  // the spin box clamps to 1..1000
}

void KDSAnimationControlDialog::UpdateCurrentFrame() {
    VTAnimationControl* control = Control();
    VTAnimationFrame* frame = control ? control->GetCurrentFrame() : nullptr;
    // Frame index 0 shows as 1. Without a current frame, the slider and the label stay as they
    // were.
    if (frame) ShowFrameNumber(frame->m_iFrameIndex + 1);
}

void KDSAnimationControlDialog::RedrawAndShowCurrentFrame() {
    // Only reached after Control() returned non-null, which requires m_pView to be set.
    m_pView->Redraw(false);
    UpdateCurrentFrame();
}

void KDSAnimationControlDialog::slot_FrameSliderChanged() {
    VTAnimationControl* control = Control();
    if (!control) return;
    const int value = m_pSlider->value();
    // Playback is stopped before the frame is set, and slider value 5 selects frame index 4.
    control->SetAnimationRunning(false);
    control->SetCurrentAnimationFrame(value - 1);
    m_pView->Redraw(false);
    // The slider value itself is shown; it is not read back from the control.
    ShowFrameNumber(value);
}

void KDSAnimationControlDialog::slot_MaxFPSChanged() {
    VTAnimationControl* control = Control();
    if (!control) return;
    // A spin-box value of 25 sets a delay of 40 ms.
    control->SetFrameChangeDelay(DelayOfFPS(m_pMaxFPSSpinBox->value()), true);
}

void KDSAnimationControlDialog::slot_Play() {
    VTAnimationControl* control = Control();
    if (!control) return;
    // Play and play backward only set the direction and start the control; the frame label is not
    // updated here.
    control->SetAnimationDirection(0);
    control->SetAnimationRunning(true);
}

void KDSAnimationControlDialog::slot_PlayBackward() {
    VTAnimationControl* control = Control();
    if (!control) return;
    control->SetAnimationDirection(1);
    control->SetAnimationRunning(true);
}

void KDSAnimationControlDialog::slot_Stop() {
    VTAnimationControl* control = Control();
    if (!control) return;
    control->SetAnimationRunning(false);
    // Stop rewinds to frame index 0, which the label shows as 1.
    control->SetCurrentAnimationFrame(0);
    RedrawAndShowCurrentFrame();
}

void KDSAnimationControlDialog::slot_Pause() {
    VTAnimationControl* control = Control();
    if (!control) return;
    control->SetAnimationRunning(false);
    RedrawAndShowCurrentFrame();
}

void KDSAnimationControlDialog::slot_StepForward() {
    VTAnimationControl* control = Control();
    if (!control) return;
    control->SetAnimationRunning(false);
    // Stepping first stops playback, then redraws and shows the frame the step reached.
    control->StepForward();
    RedrawAndShowCurrentFrame();
}

void KDSAnimationControlDialog::slot_StepBackward() {
    VTAnimationControl* control = Control();
    if (!control) return;
    control->SetAnimationRunning(false);
    control->StepBackward();
    RedrawAndShowCurrentFrame();
}
