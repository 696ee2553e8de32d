#include "KDSCommandModulePlot.h"

KDSCommandModulePlot::KDSCommandModulePlot() { SetClassTag("KDSCommandModulePlot"); }

KDSCommandModulePlot::~KDSCommandModulePlot() {}

int KDSCommandModulePlot::Execute(VTCommandItem* item, VTParamParser* parser) {
    (void)item;
    (void)parser;
    return VT_CMD_RESULT_NOT_MINE;
}
