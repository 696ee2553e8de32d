// The set command module: the built-in commands with IDs 83 to 87. Sets
// are the element groups of the document. On the whole model they are shown
// and hidden through the frame generator's visible-set list; on a clipped
// model (the generator shows the work set alone) through the document's work
// set and the frame set's element flags.
#pragma once

#include "KDSCommandModule.h"
#include "VTOArray.h"

class KDSCommandModuleSet : public KDSCommandModule {
public:
    enum { CMD_SET_COLORS = 83, CMD_SET_LIST = 84, CMD_SET_SHOW = 85, CMD_SET_HIDE = 86, CMD_SET_ENTIRE_MODEL = 87 };

    KDSCommandModuleSet();
    ~KDSCommandModuleSet() override;

    // "off" in any case switches set colours off, anything else on; 257 when
    // the state was already so.
    int Colors(const VTString& parameter);
    int List();
    // Set ID -1 means every group.
    int Show(int setId);
    int Hide(int setId);
    int EntireModel();

    // The groups and node-sets windows: a list of set IDs at once, without a
    // command ID of their own.
    int ShowSets(const VTIntArray& setIds);
    int HideSets(const VTIntArray& setIds);

private:
    // Shows (hides) the listed sets; `expandAll` lets -1 stand for every
    // group on the whole model.
    int ChangeSets(const VTIntArray& setIds, bool show, bool expandAll);

protected:
    Action Prepare(VTCommandItem* item, VTParamParser* parser) override;
};
