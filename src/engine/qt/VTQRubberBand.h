// A rubber-band rectangle (or a measuring line with a tick at each end)
// drawn with XOR into the front buffer of a view widget while a nested event
// loop runs, so moving it never redraws the scene. One object serves one
// drag; while it runs it sees every event of the application first.
#pragma once

#include <QObject>

#include "VTOTypes.h"

class VTQAPIViewWidget;

class VTQRubberBand : public QObject {
public:
    VTQRubberBand();
    ~VTQRubberBand() override;

    // Runs the band from (x, y) in widget pixels until the band's button is
    // released (true) or it is cancelled: another press, the release of
    // another button, a move without the button, Escape (false).
    bool Run(VTQAPIViewWidget* widget, int x, int y, bool rectangleMode);
    // Start x, current y, current x, start y.
    void GetRect(VTIntRect* out) const;
    bool IsActive() const { return m_bActive; }

    bool eventFilter(QObject* object, QEvent* event) override;

    // The band as it is drawn, between the start and the current point;
    // drawing it twice restores the picture.
    void Draw();

private:
    void Start(int x, int y);
    void Update(int x, int y);
    void Finish(bool cancelled);
    void Clamp(int* x, int* y) const;

    VTQAPIViewWidget* m_pWidget;
    bool m_bActive;
    VTIntRect m_rect;
    bool m_bCancelled;
    bool m_bRectangleMode;
    int m_iButton;
};
