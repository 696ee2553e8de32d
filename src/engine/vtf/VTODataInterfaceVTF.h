// The VTF reader: serves a VTF file to an engine database as data-interface
// type 1.
//
// Open parses the file once into the parser's block table (positions,
// headers and counts only) and builds the state table, either from the
// *DARIRESTATEINFO blocks or from the step numbers of the step blocks.
// FillMetaData then describes the file to the database through the
// information getters, and the database asks state by state for geometry,
// results, transformations, sets, plots, textures, properties and
// precomputed items. Block data is read for one request and freed again;
// the DArire step blocks stay loaded once read.
//
// The sources are split by topic:
//   VTODataInterfaceVTF.cpp             construction, opening, state table,
//                                        metadata and the information getters
//   VTODataInterfaceVTFGeometry.cpp     geometry and parts (element blocks,
//                                        face sets, beam cross sections),
//                                        element properties
//   VTODataInterfaceVTFResults.cpp      results, transformations, queries
//   VTODataInterfaceVTFSets.cpp         sets, 2D plots, textures, properties
//   VTODataInterfaceVTFPrecomputed.cpp  precomputed cut planes, cut and iso
//                                        surfaces and particle traces
#pragma once

#include <cfloat>
#include <vector>

#include "VTODataInterface.h"
#include "VTOTemplateArray.h"

class VTFParser;
class VTFBlock;
class VTFElementBlock;
class VTFIndexedFaceSetBlock;
class VTFResultBlock;
class VTFPositionResultBlock;
class VTFTransformationBlock;
class VTFDArireStepBlock;
class VTFDArireScalarBlock;
class VTFDArireVectorBlock;
class VTFDArirePositionResultBlock;
class VTFDArireTransformationBlock;
class VTF2DPlotDataBlock;
class VTF2DPlotSeriesBlock;
class VTDataFEMElements;
class VTDataFEMPart;

// Source name of the reader's error locations.
#define VTO_DATA_INTERFACE_VTF_FILE "VTODataInterfaceVTF"

// The largest state count the reader builds from step numbers: a step number
// above it is taken as a broken file (code 1007), not as a table to allocate.
const int VTF_MAX_STATE_COUNT = 1000000;

// The places of a part's file blocks (VTDataFEMPart::SetSourceBlock); the
// two further places stay -1.
enum { VTF_SOURCE_ELEMENT_BLOCK = 0, VTF_SOURCE_IFS_BLOCK = 1, VTF_SOURCE_NODE_BLOCK = 2 };

// One database state of a VTF file.
struct VTDataVTFStateEntry {
    int stateID = -1;
    int stepNumber = 0;  // the VTF step the state shows; steps count from 1
    VTString name;
    float refValue = FLT_MAX;  // -1 when a computed step has no value
    int refKind = 0;           // 0 time, 1 frequency, 2 load case, 3 other
    VTubyte group = 0;
    int parentID = -1;
};

// VTF result mapping code (0 per node ... 5 per element-face node) to the
// engine's mapping code (1 per node ...); 99 for a code without one. The
// reverse, VTFResultMappingFromEngine, is the exporter's (VTOVTFExport.h).
int VTFResultMappingToEngine(int vtfMapping);

class VTDataVTFInterface : public VTDataInterface {
public:
    explicit VTDataVTFInterface(VTDArireAPIInstance* owner);
    ~VTDataVTFInterface() override;
    VTDataVTFInterface(const VTDataVTFInterface&) = delete;
    VTDataVTFInterface& operator=(const VTDataVTFInterface&) = delete;

    // The creator that the engine instance installs for reader type 1.
    static VTDataInterface* CreateFactory(VTDArireAPIInstance* owner);

    // --- factory ----------------------------------------------------------
    VTDataInterfaceFileType GetFileFilter() override;
    bool IsReadable(const VTStringArray& fileNames) override;
    VTDataInterface* CreateInterface(VTDArireAPIInstance* owner) override;

    // --- opening and metadata ----------------------------------------------
    bool Open(const VTStringArray& fileNames, VTProgress* progress) override;
    bool Close() override;
    bool FillMetaData(VTDatabaseMetaData* metaData, void* updateArg) override;

    // --- data getters --------------------------------------------------------
    bool GetGeometry(const VTFEMGeometrySpec& wanted, VTDataFEMGeometry* target, VTProgress* progress) override;
    bool GetSet(const VTFEMSetSpec& wanted, VTDataSet* target, VTProgress* progress) override;
    bool GetScalar(const VTFEMResultSpec& wanted, VTDataScalarResult* target, VTProgress* progress) override;
    bool GetVector(const VTFEMResultSpec& wanted, VTDataVectorResult* target, VTProgress* progress) override;
    bool GetDisplacement(const VTFEMResultSpec& wanted, VTDataDisplacements* target, VTProgress* progress) override;
    bool GetVisibility(const VTFEMResultSpec& wanted, VTDataVisibilityResult* target, VTProgress* progress) override;
    bool GetElementResult(const VTFEMResultSpec& wanted, VTDataElementResult* target, VTProgress* progress) override;
    bool Query(const VTFEMQuerySpec& wanted, VTDataValueCollection* target, VTProgress* progress) override;
    bool GetTransformations(const VTFEMResultSpec& wanted, VTDataTransformations* target,
                            VTProgress* progress) override;
    bool GetProperties(VTPropertyGroupAPI* target) override;

    bool GetCutPlane(VTFrame* frame, const VTCutPlaneSettings* settings, int frameID, int item,
                     VTDisplayCutPlane* target, VTProgress* progress) override;
    bool GetCutSurface(VTFrame* frame, const VTCutSurfaceSettings* settings, int frameID, int item,
                       VTDisplayCutSurface* target, VTProgress* progress) override;
    bool GetIsoSurface(VTFrame* frame, const VTIsoSurfaceSettings* settings, int frameID, int item,
                       VTDisplayIsoSurface* target, VTProgress* progress) override;
    bool GetParticleTrace(VTFrame* frame, const VTParticleTraceSettings* settings, int frameID,
                          VTDisplayParticleTrace* target, VTProgress* progress) override;

    int GetNum2DPlots() override;
    VTString Get2DPlotName(int plotIndex) override;
    int Get2DPlotIndex(int plotID) override;
    int Get2DPlotNumXVariables(int plotIndex) override;
    int Get2DPlotNumYVariables(int plotIndex) override;
    VTStringArray Get2DPlotXVariableNames(int plotIndex) override;
    VTStringArray Get2DPlotYVariableNames(int plotIndex) override;
    VTStringArray Get2DPlotXVariableUnits(int plotIndex) override;
    VTStringArray Get2DPlotYVariableUnits(int plotIndex) override;
    bool GetPlotValues(int plotIndex, int xVariable, int yVariable, VTFloatArray* x, VTFloatArray* y) override;

    // --- information getters (FillMetaData calls them in this order) ---------
    virtual bool GetGeometryInfo(VTDataFEMGeometryInfoINPArray& infos);
    virtual bool GetScalarResultInfo(VTDataResultInfoINPArray& infos);
    virtual bool GetVectorResultInfo(VTDatabaseMetaData* metaData);
    virtual bool GetDisplacementInfo(VTDataResultInfoINPArray& infos);
    virtual bool GetElementResultInfo(VTDataResultInfoINPArray& infos);
    virtual bool GetVisibilityResultInfo(VTDataResultInfoINPArray& infos);
    virtual bool GetTransformationInfo(VTDataTransformationInfoINPArray& infos);
    virtual bool GetStateInfo(VTDataStateInfoINPArray& infos);
    // Appends a section info per section ID of the scalar, then the vector
    // infos that is not listed yet.
    virtual bool GetResultSectionInfo(VTDataResultSectionInfoINPArray& sections,
                                      const VTDataResultInfoINPArray& scalars,
                                      const VTDataResultInfoINPArray& vectors);
    virtual bool GetSetInfo(VTDataSetInfoINPArray& infos);

    // --- state table -----------------------------------------------------------
    bool ReadStateInfoBlocks();
    bool ComputeStepInfo();
    // The first entry with that state ID; null when none.
    const VTDataVTFStateEntry* FindStateEntry(int stateID) const;
    int GetNumStateEntries() const { return static_cast<int>(m_states.size()); }
    const VTDataVTFStateEntry& GetStateEntry(int i) const { return m_states[static_cast<size_t>(i)]; }
    const VTIntArray& GetGeometryStepNumbers() const { return m_geometrySteps; }
    const VTIntArray& GetGeometryIDs() const { return m_geometryIDs; }
    VTFParser* GetParser() const { return m_pParser; }

    // --- geometry and parts ------------------------------------------------------
    // A part of the block's items and the nodes they use. takeNodes: no
    // later part reads the node block, so the part may take its arrays
    // over instead of copying them (the block is then left not loaded).
    VTDataFEMPart* CreateFEMPart(VTFElementBlock* block, int partID, bool takeNodes = false);
    VTDataFEMPart* CreateFEMPart(VTFIndexedFaceSetBlock* block, int partID, bool takeNodes = false);
    bool CreateFEMElementExpansions(VTDataFEMElements* elements, VTFElementBlock* block);
    bool ReadElementProperties(VTDataFEMElements* elements, int elementBlockID);

    // --- results, transformations and queries -----------------------------------
    bool ApplyScalarResultBlock(VTDataFEMGeometry* geometry, VTFResultBlock* block, VTDataScalarResult* result);
    bool ApplyVectorResultBlock(VTDataFEMGeometry* geometry, VTFResultBlock* block, VTDataVectorResult* result);
    bool ApplyDisplacementResultBlock(VTDataFEMGeometry* geometry, VTFResultBlock* block,
                                      VTDataDisplacements* displacements, bool relative);
    bool ApplyElementResultBlock(VTDataFEMGeometry* geometry, VTFPositionResultBlock* block,
                                 VTDataElementResult* result);
    bool CreateDisplacementFromVector(const VTFEMResultSpec& wanted, VTDataDisplacements* displacements,
                                      VTProgress* progress);
    VTFDArireScalarBlock* FindDArireScalarBlock(int resultID, int sectionID) const;
    VTFDArireVectorBlock* FindDArireVectorBlock(int resultID, int sectionID) const;
    VTFDArirePositionResultBlock* FindDArirePositionResultBlock(int resultID) const;
    bool GetDArireTransformations(VTFDArireTransformationBlock* block, int stateID, int resultID,
                                  VTDataFEMGeometry* geometry, VTDataTransformations* transformations);
    bool ComputeIndices(VTFEMQuerySpec& wanted);
    bool QueryValues(const VTFEMQuerySpec& wanted, VTDataValueCollection* target, VTFResultBlock* block,
                     int stateID, int resultID);
    int GetPartBlockID(int partIndex, int mapping, int stateID);

    // --- sets, plots, textures and properties -------------------------------------
    bool LoadTexturesIntoImageManager();
    VTF2DPlotDataBlock* Get2DPlotDataBlock(int plotIndex);
    VTF2DPlotSeriesBlock* Get2DPlotSeriesBlock(int plotIndex);
    bool GetOldTransformations(VTFTransformationBlock* block, int stepNumber, int transformationID,
                               VTDataFEMGeometry* geometry, VTDataTransformations* transformations);

    // --- precomputed items ----------------------------------------------------------
    bool HasPrecomputedItems();

private:
    // Drops everything Open built (parser blocks, state table, caches); the
    // open flag is left to the caller.
    void ResetContent();
    // The *DARIREGEOMETRY block with ID 1 (null when the file has none).
    VTFBlock* FindGeometryBlock() const;
    // Records `other`'s error under this interface, taking over its code.
    bool TakeOverError(const char* function, int line, VTErrorBase& other, const char* message = "");

    VTFParser* m_pParser;
    std::vector<VTDataVTFStateEntry> m_states;
    VTIntArray m_geometrySteps;  // step numbers of *DARIREGEOMETRY 1, in block order
    VTIntArray m_geometryIDs;    // per step its geometry ID (else its step number)
    int m_iCachedGeometryID;     // the geometry whose part blocks the two arrays below hold
    VTIntArray m_partBlockIDs;   // face-set block IDs, then element block IDs
    VTIntArray m_partNodeBlockIDs;
    VTubyte m_bTexturesLoaded;
};
