// The results command module: the built-in commands with IDs 54 to 65. The
// current step and step range, the fringe result and its range, vector
// results, displacements and their scaling, eigenperiods, the mode-shape
// animation and the animation over the step range. The results window, the
// result dialogs, the plots' step markers, the toolbar and the opening road
// call its methods directly.
#pragma once

#include "KDSCommandModule.h"
#include "VTOArray.h"

class KDSCommandModuleResults : public KDSCommandModule {
public:
    enum {
        CMD_RESULTS_STEP = 54,
        CMD_RESULTS_STEP_RANGE = 55,
        CMD_RESULTS_SHOW_FRINGES = 56,
        CMD_RESULTS_FRINGE = 57,
        CMD_RESULTS_FRINGE_RANGE = 58,
        CMD_RESULTS_VECTOR = 59,
        CMD_RESULTS_SHOW_VECTORS = 60,
        CMD_RESULTS_DISPLACEMENTS = 61,
        CMD_RESULTS_SCALE_DISPLACEMENTS = 62,
        CMD_RESULTS_LIST_EIGENPERIODS = 63,
        CMD_RESULTS_MODE_SHAPE = 64,
        CMD_RESULTS_ANIMATE = 65
    };

    // The most steps of a mode-shape animation (2 x steps + 1 frames).
    static constexpr int kMaxModeShapeSteps = 99;

    KDSCommandModuleResults();
    ~KDSCommandModuleResults() override;

    // A state ID of the database.
    int SetStep(int step);
    // 1-based positions in the list of states.
    int SetStepRange(int from, int to);
    int ShowFringes(int onOff);
    // The result named by category, location, menu entry and sub-result
    // (the last two may be empty); -1 when none (the document says why).
    int FindFringeResult(const VTString& category, const VTString& location, const VTString& entry,
                         const VTString& subResult, int* resultId);
    // A negative ID removes the fringe result.
    int SelectFringe(int resultId);
    int SetFringeRange(float from, float to);
    int SelectVector(int resultId, int onOff);
    int ShowVectors(int onOff);
    int Displacements(int onOff);
    int ScaleDisplacements(float factor);
    int ListEigenperiods();
    // 1-based eigenperiod index; 2 x steps + 1 frames.
    int ModeShape(int index, int steps);
    int Animate();

    // Deselects every shown vector result of the same menu entry as the ID.
    void DeselectVectorsOfKind(int resultId);
    // Fringes off on the parts whose display record in the document says so.
    void UpdatePartResultAttributes();
    // The position of the ID in the list; -1 when absent.
    static int FindIndexOfID(const VTIntArray& ids, int id);

protected:
    Action Prepare(VTCommandItem* item, VTParamParser* parser) override;
};
