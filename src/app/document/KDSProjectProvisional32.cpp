// Least bodies of the document's plot-item counts until the plot queries are
// in place: no plot items.
#include "KDSProject.h"

int KDSProject::GetHistoryPlotItemCount() const { return 0; }
int KDSProject::GetDynamicPlotItemCount() const { return 0; }
int KDSProject::GetVerificationPlotItemCount() const { return 0; }
int KDSProject::GetMaterialPlotItemCount() const { return 0; }
