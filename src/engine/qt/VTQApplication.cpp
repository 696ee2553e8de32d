#include "VTQApplication.h"

#include <QSurfaceFormat>

#include <QEvent>
#include <QWidget>

#include "VTOAPIInstance.h"
#include "VTOAlloc.h"

VTQApplication::VTQApplication(int& argc, char** argv)
    : QApplication(argc, argv), m_pAPIInstance(nullptr), m_pTimerWidget(nullptr), m_bIdleProcessing(false) {
    // An X window keeps the visual it was made with, and Qt makes windows
    // for the default surface format: the views need a depth buffer and
    // double buffering.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    QSurfaceFormat::setDefaultFormat(format);
}

VTQApplication::~VTQApplication() {}

bool VTQApplication::CreateAPIInstance() {
    if (m_pAPIInstance) return true;
    VTDArireAPIInstance* instance = VTNew<VTDArireAPIInstance>(1);
    if (!instance) return false;
    if (!instance->Init()) {
        delete instance;
        return false;
    }
    m_pAPIInstance = instance;
    return true;
}

void VTQApplication::DeleteAPIInstance() {
    delete m_pAPIInstance;
    m_pAPIInstance = nullptr;
}

void VTQApplication::RegisterWidget(QWidget* widget) {
    if (widget) m_pTimerWidget = widget;
}

void VTQApplication::OnEngineTimer() {}

bool VTQApplication::OnIdle(int pass) {
    (void)pass;
    return false;
}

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
