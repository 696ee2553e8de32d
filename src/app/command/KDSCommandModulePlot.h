// The plot command module: the built-in commands with IDs 73 to 82. It fills
// the plot manager's current history, dynamic, material-model and
// verification plots from the document, lists the plots the result file
// offers and saves the current plot as an image or as text. The plot dialogs
// and context menus call the same methods, so every plot made is logged as
// a command.
#pragma once

#include "KDSCommandModule.h"
#include "VTOArray.h"

class KDSProject;

class KDSCommandModulePlot : public KDSCommandModule {
public:
    enum {
        CMD_PLOT_HISTORY = 73,
        CMD_PLOT_DYNAMIC = 74,
        CMD_PLOT_MATERIAL_MODEL = 75,
        CMD_PLOT_VERIFICATION = 76,
        CMD_PLOT_LIST_HISTORY = 77,
        CMD_PLOT_LIST_DYNAMIC = 78,
        CMD_PLOT_LIST_MATERIAL_MODEL = 79,
        CMD_PLOT_LIST_VERIFICATION = 80,
        CMD_PLOT_SAVE = 81,
        CMD_PLOT_SAVE_DATA = 82
    };

    KDSCommandModulePlot();
    ~KDSCommandModulePlot() override;

    // By name or number of the entry.
    int PlotHistory(const VTString& xName, int xItem, int xEndOrSection, int xDofOrPoint, const VTString& yName,
                    int yItem, int yEndOrSection, int yDofOrPoint);
    // `domain` lower-cased beginning with "freq" selects the frequency domain.
    int PlotDynamic(const VTString& name, const VTString& domain);
    int PlotMaterialModel(const VTString& name, int elementId, int end, int xDof, int yDof);
    int PlotVerification(const VTString& name, int nodeId, int dof);
    int ListHistory();
    int ListDynamic();
    int ListMaterialModel();
    int ListVerification();
    int Save(const VTString& fileName, const VTString& type);
    int SaveData(const VTString& fileName);

    // By plot ID (the plot dialogs).
    int CreateHistoryPlot(int xPlotId, int xItem, int xEndOrSection, int xDofOrPoint, int yPlotId, int yItem,
                          int yEndOrSection, int yDofOrPoint);
    int CreateDynamicPlot(int plotId, bool frequency);
    int CreateMaterialModelPlot(int plotId, int elementId, int end, int xDof, int yDof);
    int CreateVerificationPlot(int plotId, int nodeId, int dof);

    // A number n with 1 <= n <= entries selects entry n - 1; otherwise the
    // first entry whose name contains the text without regard to case; -1
    // when none.
    static int FindPlotIndex(const VTString& text, const VTStringArray& names);
    // The item check of a history entry by its location kind; false with
    // the error printed.
    bool CheckHistoryItem(KDSProject* project, int kind, int item, int endOrSection, int dofOrPoint);

private:
    int ListPlots(int commandId, int kind);
    // The entry of a dynamic, material-model or verification plot named by
    // `name`: VT_CMD_RESULT_DONE with its ID and name, else the error printed.
    int FindNamedPlot(const VTString& name, bool (KDSProject::*list)(VTStringArray&, VTIntArray&) const,
                      const char* kind, KDSProject*& project, int& plotId, VTString& plotName);

protected:
    Action Prepare(VTCommandItem* item, VTParamParser* parser) override;
};
