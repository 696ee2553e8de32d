#include "KDSCommandModule.h"

KDSCommandModule::KDSCommandModule() { SetClassTag("KDSCommandModule"); }

KDSCommandModule::~KDSCommandModule() {}
