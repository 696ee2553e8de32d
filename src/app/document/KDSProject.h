// The document: a database with ID 10 in the engine's data manager that
// holds the opened result or model file. It lends its work area to every
// companion-library call, keeps the model counts and arrays the library
// delivers (checked before anything indexes with them), builds the engine
// metadata once after opening and the states, model and surface geometry
// when the frame generator asks for them.
#pragma once

#include "KDSElementPolygons.h"
#include "KDSIdIndex.h"
#include "KDSPartAttributes.h"
#include "KDSWorkArea.h"
#include "VTOArray.h"
#include "VTODatabase.h"

#include <vector>

class KDSBoundaryConditionList;
class KDSCurveList;
class KDSLabelManager;
class KDSNodeSetList;
class VTDataFEMElements;
class VTDataFEMGeometry;
class VTDataFEMPart;
class VTDataSet;
class VTFEMSetSpec;
class VTDataDisplacements;
class VTDataScalarResult;
class VTDataVectorResult;

class KDSProject : public VTDatabase {
public:
    enum { PROJECT_DATABASE_ID = 10, PROJECT_FRAME_SET_ID = 11 };

    KDSProject();
    ~KDSProject() override;

    bool IsOpen() override;
    using VTDatabase::Open;
    // Frees the model arrays and the engine side.
    void Close() override;
    // The state with its model 1 and the shared surface geometry.
    bool AddState(int stateID, const VTStateLoadRequest& request, bool reload, VTProgress* progress) override;
    // Runs FreeModelArrays.
    void Clear() override;
    // Opens the first of the database's files as model or result file; on
    // failure the document is cleared and its error moved into `errorHolder`
    // when one is given.
    virtual bool Open(VTErrorBase* errorHolder, bool modelFile);

    bool OpenRaf(const VTString& path, VTErrorBase* errorHolder);
    bool OpenFem(const VTString& path, VTErrorBase* errorHolder);

    // Back to the empty document: the model arrays are not freed, the
    // caches made of them are dropped.
    void Reset();
    // Clears the engine side, frees the work area, the arrays and the lists,
    // then Reset.
    void FreeModelArrays();

    KDSWorkArea& GetWorkArea() { return m_workArea; }
    // The opened file's path (the first of the database's files); empty
    // when there is none.
    VTString GetFileName() const;

    int GetNodeCount() const { return m_nodeCount; }
    int GetElementCount() const { return m_elementCount; }
    int GetVertexCount() const { return m_vertexCount; }

    // Name `index` of a fixed-width names array, white space simplified.
    VTString GetName(const char* names, int index) const;
    VTString GetPartName(int partIndex) const { return GetName(m_partNames, partIndex); }

    // 1-based range within the state infos; -1 as first means 1, as last the
    // state count. False (nothing changed) when the range does not fit.
    bool SetStepRange(int first, int last);
    int GetFirstStep() const { return m_firstStep; }
    int GetLastStep() const { return m_lastStep; }
    // The ID of the state at a position of the state list (from 1); -1 for
    // a position outside the list.
    int GetStateIdAt(int position) const;
    // Whether the open file is a result file (not a model file).
    bool IsResultFile() const { return m_isResultFile; }
    // The format of a model file opened: 2 and 3 are read by the analysis
    // programs, 4 to 6 must be written as a model file first; 0 for a
    // result file, 1 unknown.
    int GetModelFormat() const { return m_modelFormat; }

    // Records the library's message of the failed status as error 1001 and
    // resets the status; false.
    bool ReportVornError(const VTString& location);

    KDSBoundaryConditionList* GetBoundaryConditions() const { return m_boundaryConditions; }
    KDSNodeSetList* GetNodeSets() const { return m_nodeSets; }
    int GetNumPartAttributes() const { return static_cast<int>(m_partAttributes.size()); }
    const KDSPartAttributes& GetPartAttributes(int part) const { return m_partAttributes[static_cast<size_t>(part)]; }
    // Warnings of the last open (also sent to the engine's information
    // handler as warnings).
    const VTStringArray& GetOpenWarnings() const { return m_openWarnings; }

    // Eigenperiods.
    bool BuildEigenPeriodsArray();
    int GetEigenPeriodCount() const { return m_eigenPeriods.GetNumItems(); }
    bool GetEigenPeriods(VTFloatArray& periods) const;
    bool GetEigenPeriod(float& period, int mode) const;
    static int ModeToDisplacementId(int mode) { return mode + 1000000; }
    static int DisplacementIdToMode(int id) { return id > 1000000 ? id - 1000000 : -1; }

    // Results on demand: the scalar, vector and displacement results the
    // frame generator asks for, fetched per state and spread over the parts.
    VTDataScalarResult* BuildScalar(int step, int resultId, VTDataFEMGeometry* geometry);
    VTDataVectorResult* BuildVector(int step, int resultId, VTDataFEMGeometry* geometry);
    VTDataVectorResult* CreatePartVectors(VTDataFEMGeometry* geometry, const double* values);
    VTDataDisplacements* BuildDisplacements(int step, VTDataFEMGeometry* geometry);
    VTDataDisplacements* BuildModeShapeDisplacements(int mode, VTDataFEMGeometry* geometry);
    VTDataDisplacements* CreatePartDisplacements(const double* values, VTDataFEMGeometry* geometry);
    // The library's value range of a result; undefined when it has none.
    VTFloatRange GetResultValuesRange(int resultId);
    // The ten integer and ten real query parameters of a result ID; false
    // (1007) when the result entry or sub-result holds no valid parameters.
    bool GetResultQueryParameters(int resultId, int* intParameters, int* intCount, double* realParameters,
                                  int* realCount);

    // Surface geometry.
    VTDataFEMGeometry* BuildGeometry();
    // Gives the part the analysis node of each of its nodes as the key its
    // surface edges pair by; false when the keys could not be allocated.
    bool SetEdgeNodeKeys(VTDataFEMPart* part) const;
    void RotateAlternateQuads(VTDataFEMElements* elements);
    bool GetSurfaceItemInfo(int vertex, int polygon, int* nodeIndex, int* nodeId, int* elementIndex, int* elementId,
                            int* elementEnd, int* endCount, int* tensDigit, int* pointCount, int* sectionCount,
                            int* point, int* section) const;
    // The node and element of a picked surface point (each output optional).
    bool GetSurfaceItemInfo(int vertex, int polygon, int* nodeIndex, int* nodeId, int* elementIndex,
                            int* elementId) const;
    int GetVertexNodeIndex(int vertex) const { return m_vertexItems[5 * vertex] - 1; }
    int GetVertexElementIndex(int vertex) const { return m_vertexItems[5 * vertex + 1] - 1; }
    // The index of a node or element ID (the first when the model gives an
    // ID twice); -1 when the model has none. Found through an order of the
    // IDs made on the first search in a model.
    int GetNodeIndex(int nodeId) const;
    int GetElementIndex(int elementId) const;
    // The user number of an element or node index; -1 out of range.
    int GetElementIdAt(int elementIndex) const;
    int GetNodeIdAt(int nodeIndex) const;
    // The element (node) ID array, in the document's order, and the number
    // of IDs it holds (0 when there is none); callers never read past it.
    const int* GetElementIds(int* length) const;
    const int* GetNodeIds(int* length) const;
    bool GetElementEndCount(int elementIndex, int* tensDigit, int* endCount) const;
    bool GetElementIntegrationInfo(int elementIndex, int* sectionCount, int* pointCount) const;
    void GetElementPolygons(int elementNumber, VTIntArray& polygons) const;
    void GetPolygonsOfSameElement(int polygon, VTIntArray& polygons) const;
    void GetPolygonsOfPartElements(int part, const VTIntArray& elements, VTIntArray& polygons) const;
    int GetPolygonPart(int polygon) const { return m_polygonPart[polygon]; }
    int GetPolygonPartElement(int polygon) const { return m_polygonPartElement[polygon]; }
    int GetElementPartId(int elementNumber) const;
    bool GetElementGroupNumbers(VTIntArray& groups) const;
    bool GetGroupElements(VTIntArray& elements, int group) const;
    int GetGroupPolygonCount(int group) const;
    // The digits of an element code.
    static void DecodeElementCode(int code, int* endCount, int* tensDigit, int* pointCount, int* sectionCount);

    // Result identifiers and metadata.
    static void DecodeResultId(int id, int* category, int* location, int* entry, int* subResult);
    bool GetResultNames(int id, VTString& categoryText, VTString& entryText) const;
    int GetResultKind(int id);
    int FindResultIdByNames(const VTString& category, const VTString& location, const VTString& entry,
                            const VTString& subResult);
    bool BuildMetaData();


    // The user labels; null until labels have been read.
    KDSLabelManager* GetLabelManager() const { return m_labelManager; }
    // Takes the manager, deleting the one before; the engine's views first
    // let go of the labels of that one they show detached in 2D.
    void SetLabelManager(KDSLabelManager* manager);

    // --- Sets and the work set --------------------------------------------
    // Element groups are element sets of the surface polygons: one item
    // (geometry 1, part ID, element index within the part) per polygon. The
    // work set (ID WORK_SET_ID) holds the elements kept in the display.
    enum { WORK_SET_ID = 2147483647 };
    // Loads the listed sets into the set manager: sets already there are
    // skipped, WORK_SET_ID makes the work set, IDs without a set info are
    // passed over.
    bool AddSets(const VTIntArray& setIDs) override;
    // A new element set of the group whose set ID is asked for; null (error
    // recorded) when no group has it or memory runs out.
    VTDataSet* GetSet(const VTFEMSetSpec& wanted);
    VTDataSet* CreateWorkSet();
    // Empties the work set and fills it with the listed sets, or with every
    // element when no list is given.
    bool FillWorkSet(const VTIntArray* setIDs);
    bool FillWorkSetWithAllElements(VTDataSet* set);
    bool FillWorkSetFromSets(VTDataSet* set, const VTIntArray& setIDs);
    bool AddSetsToWorkSet(const VTIntArray& setIDs);
    bool RemoveSetsFromWorkSet(const VTIntArray& setIDs);
    // Removes the given set's items from the work set.
    bool RemoveFromWorkSet(const VTDataSet& set);
    // Adds or removes every polygon of one element (index); removing makes it
    // the pending element.
    bool AddToWorkSet(int elementIndex);
    bool RemoveFromWorkSet(int elementIndex);
    bool HasPendingWorkSetItem() const { return m_pendingWorkSetElement >= 0; }
    void ClearPendingWorkSetItem() { m_pendingWorkSetElement = -1; }
    // Puts the pending element back: its index, or -1 when none was pending
    // or it could not be added.
    int AddPendingToWorkSet();
    // The group index of a set ID (first match), -1 when no group has it.
    int FindGroupOfSet(int setID) const;
    // The element indices of the listed groups, concatenated in order.
    bool GetSetElementLists(VTIntArray& elements, const VTIntArray& setIDs);
    // The polygons of those elements, element by element.
    bool GetSetPolygons(const VTIntArray& setIDs, VTIntArray& polygons);
    // Grows the selection to whole elements; the element indices, in order
    // of first appearance, go to `elements` when given.
    bool GetPickedElementIds(VTDataSet& selection, VTIntArray* elements);

    // --- Plot queries ---------------------------------------------------------
    // Plot item IDs are 1-based menu positions; the kind is the code's last
    // digit (1 node history, 2/3/7 element history, 4 verification, 5
    // dynamic, 6 material model). Counts are 0 for model files.
    int GetHistoryPlotItemCount() const;
    int GetDynamicPlotItemCount() const;
    int GetVerificationPlotItemCount() const;
    int GetMaterialPlotItemCount() const;
    bool GetHistoryPlotItems(VTStringArray& names, VTIntArray& ids, VTIntArray& kinds, VTIntArray& flags) const;
    bool GetPlotItemsOfKind(VTStringArray& names, VTIntArray& ids, int kind) const;
    bool GetDynamicPlotItems(VTStringArray& names, VTIntArray& ids) const;
    bool GetVerificationPlotItems(VTStringArray& names, VTIntArray& ids) const;
    bool GetMaterialPlotItems(VTStringArray& names, VTIntArray& ids) const;
    bool GetPlotItemName(VTString& name, int itemID);
    // Fills up to nine parameter slots from the caller's values by parameter
    // kind and appends their texts to the name.
    static void DescribePlotItemParameters(int itemKind, int parameterCount, const int* parameterKinds, int* slots,
                                           VTString& name, int id, int endOrSection, int dofOrPoint);
    bool GetHistoryPlotData(int xItem, int xId, int xEndOrSection, int xDofOrPoint, VTString& xName,
                            VTFloatArray& xValues, int yItem, int yId, int yEndOrSection, int yDofOrPoint,
                            VTString& yName, VTFloatArray& yValues);
    bool GetDefaultControlPlotData(VTString& xName, VTFloatArray& xValues, VTString& yName, VTFloatArray& yValues,
                                   int* xItem, int* yItem);
    bool GetDynamicPlotData(int item, VTString& xName, VTFloatArray& xValues, VTString& yName,
                            VTFloatArray& yValues, bool frequency);
    bool GetPlotData(KDSCurveList& curves, int itemType, int plotKind, int item, int step, int id, int a, int b,
                     int c);
    bool GetMaterialPlotData(KDSCurveList& curves, int item, int step, int elementId, int end, int xComponent,
                             int yComponent);
    bool GetVerificationPlotData(KDSCurveList& curves, int item, int step, int nodeId, int dof);
    bool GetPlotRanges(VTFloatRange& xRange, VTFloatRange& yRange, int itemType, int plotKind, int item, int id,
                       int a, int b, int c);
    bool GetMaterialPlotRanges(VTFloatRange& xRange, VTFloatRange& yRange, int item, int elementId, int end,
                               int xComponent, int yComponent);
    bool GetVerificationPlotRanges(VTFloatRange& xRange, VTFloatRange& yRange, int item, int nodeId, int xDof,
                                   int yDof);
    bool GetVerificationPlotAxisTitles(VTString& xTitle, VTString& yTitle, int item, int step, int nodeId, int dof);
    // Curves from delivered values: the curve count, count + 1 one-based
    // start positions in the same values, then (x, y) pairs.
    bool BuildCurves(KDSCurveList& curves, const double* values, int count);

    // --- Verification, master-item and other queries -----------------------
    bool GetAnalysisHeading(VTString& text);
    bool GetItemVerificationInfo(VTString& text, int code, int itemID);
    bool GetElementVerificationInfo(VTString& text, int elementId);
    bool GetNodeVerificationInfo(VTString& text, int nodeId);
    bool GetVerificationInfoItems(VTStringArray& names, VTIntArray* ids, VTIntArray* codes) const;
    bool GetVerificationTextInfo(VTString& text, int entryID, int step, int elementId, int elementEnd, int nodeId,
                                 int dof, int point);
    // Positions and label offsets of the items that both filters pass (a
    // filter passes item i when absent or non-zero at i); the others stay
    // undefined with offset 0.
    bool GetMasterPosAndOffs(const double* positions, const double* offsets, int count, VTVectorArray& vectors,
                             VTFloatArray& labelOffsets, const int* filterA, const int* filterB);
    bool GetMasterNodePositions(VTVectorArray& vectors, VTFloatArray& labelOffsets);
    bool GetMasterElementPositions(VTVectorArray& vectors, VTFloatArray& labelOffsets);
    // Displacements of the included items, three delivered values each.
    bool GetMasterDispl(int code, int count, int step, VTVectorArray& vectors, const int* filterA,
                        const int* filterB);
    bool GetMasterNodeDispl(int step, VTVectorArray& vectors);
    bool GetMasterElementDispl(int step, VTVectorArray& vectors);
    int GetLoadCaseCount() const { return m_loadCaseCount; }
    bool GetLoadCaseIds(VTIntArray& ids) const;
    bool GetLoadCaseNames(VTStringArray& names) const;
    // A copy of the part's display attributes; false for an index outside
    // the parts.
    bool GetPartAttributes(int partIndex, KDSPartAttributes& attributes) const;
    // Writes the open model to a model file through the library.
    bool WriteModelToFile(const VTString& fileName);
    // --- user labels -----------------------------------------------------------
    // Reads a label file into a new label manager that replaces the current
    // one; a failed read keeps the current one (false, `error` holding the
    // reason). IDs the model lacks do not fail the load: `error` then names
    // the file and `invalidIds` is set.
    bool LoadLabels(const VTString& fileName, VTString* error, bool* invalidIds);


    // Kind flags and step range (read directly by the frame set, the
    // dialogs and the commands).
    KDSWorkArea m_workArea;
    bool m_isOpen;
    int m_status;
    bool m_hasSteps;
    bool m_isResultFile;
    bool m_isStatic;
    int m_modelFormat;  // 0 result file, 1 unknown, 2..6 the library's formats 1..5
    int m_firstStep;
    int m_lastStep;
    int m_pendingWorkSetElement;
    VTFloatArray m_eigenPeriods;
    std::vector<KDSPartAttributes> m_partAttributes;
    VTIntArray m_groupSetIds;
    KDSLabelManager* m_labelManager;
    KDSBoundaryConditionList* m_boundaryConditions;
    KDSNodeSetList* m_nodeSets;

    // The model counts.
    int m_nodeCount, m_elementCount, m_groupCount, m_groupMemberCount, m_partCount, m_polygonCount, m_vertexCount,
        m_polygonVertexCount, m_plotItemCount, m_plotItemWidth, m_verifyItemCount, m_verifyItemWidth,
        m_resultEntryCount, m_resultEntryWidth, m_subResultCount, m_subResultWidth, m_stepCount, m_nameLength;
    int m_loadCaseCount, m_secondListCount, m_partAttributeWidth, m_extraCount;

    // The model arrays (owned; null when not allocated). Names are
    // m_nameLength characters each, blank-padded, not terminated.
    int* m_resultEntries;
    int* m_subResults;
    char* m_resultEntryNames;
    char* m_subResultNames;
    int* m_plotItems;
    char* m_plotItemNames;
    int* m_verifyItems;
    char* m_verifyItemNames;
    double* m_nodePositions;
    double* m_nodeLabelOffsets;
    double* m_elementPositions;
    double* m_elementLabelOffsets;
    int* m_elementLabelFlags;
    int* m_elementCodes;
    int* m_nodeIds;
    int* m_elementIds;
    int* m_partPolygons;
    int* m_partPolygonStart;
    int* m_polygonVertices;
    int* m_polygonVertexStart;
    int* m_polygonElements;
    int* m_polygonPart;
    int* m_polygonPartElement;
    double* m_vertexPositions;
    int* m_vertexItems;
    int* m_groupMembers;
    int* m_groupMemberStart;
    char* m_groupNames;
    int* m_stepNumbers;
    double* m_stepValues;
    char* m_stepNames;
    int* m_loadCaseIds;
    char* m_loadCaseNames;
    int* m_secondListIds;
    char* m_secondListNames;
    char* m_partNames;
    int* m_partAttributeRows;
    int* m_nodeExtras;
    int* m_extraList;
    int* m_elementExtras;

protected:
    bool InitRaf();
    bool InitFem();
    bool InitCommon();
    bool AllocateModelArrays();
    bool InitPartAttributes();
    bool DiscoverAndLoadModel4Data_BoundaryConditions_NodeSets();
    // The checks of what the library handed over; 1007 naming the array.
    bool CheckModelCounts();
    bool CheckModelArrays();
    // A warning of the open: kept and sent to the information handler.
    void Warn(const VTString& text);
    // The status after a call: false with the library error when negative.
    bool CheckStatus(const char* function, int line);
    // Removes the labels of the manager from the 2D labels of every view of
    // the engine instance the document belongs to.
    void Drop2DLabelsOf(const KDSLabelManager& labels);

    // Query helpers of the plot and verification queries.
    bool FindOrCreateWorkSet(VTDataSet*& workSet, const char* function);
    bool AddElementToSet(VTDataSet& set, int elementNumber, bool remove);
    bool CheckPlotItemID(int itemID, const char* function);
    bool ExecuteQuery(int code, int step, const int* ints, int intCount, const char* function);
    bool FetchReals(int code, int count, VTDoubleArray& values, const char* function);
    bool FetchCurveData(int step, const int* ints, VTDoubleArray& values, const char* function);
    bool FetchText(int code, int count, VTString& text, const char* function);

    VTStringArray m_openWarnings;

private:
    // The surface polygons of every element, made when first needed for the
    // surface geometry and dropped with it.
    const KDSElementPolygons* GetElementPolygonMap();

    // Caches of the model arrays, dropped with them (Reset).
    mutable KDSIdIndex m_nodeIdIndex;
    mutable KDSIdIndex m_elementIdIndex;
    mutable KDSIdIndex m_groupSetIdIndex;
    KDSElementPolygons m_elementPolygons;
};
