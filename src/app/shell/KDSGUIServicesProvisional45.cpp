/*
 * Gives the animation-control, result-dialog, scale-displacement and parts-window refresh services
 * empty bodies that ignore the services record, so callers get back at once with no effect.
 */
#include "KDSGUIServices.h"

void KDSGUIServices::RefreshAnimationControl(KDSGUIServices*) {}
void KDSGUIServices::ShowAnimationControl(KDSGUIServices*) {}
void KDSGUIServices::RefreshDefaultControlPlot(KDSGUIServices*) {}
void KDSGUIServices::NotifyCurrentStep(KDSGUIServices*) {}
void KDSGUIServices::RefreshResultDialogs(KDSGUIServices*) {}
void KDSGUIServices::RefreshFringeRangeDialog(KDSGUIServices*) {}
void KDSGUIServices::RefreshScaleDisplacementDialog(KDSGUIServices*) {}
void KDSGUIServices::RefreshPartsWindow(KDSGUIServices*) {}
