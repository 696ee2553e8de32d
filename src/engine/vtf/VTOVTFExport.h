// The VTF exporter: writes one engine database into one VTF file, the data
// blocks (nodes, elements or face sets, results) first and the DArire step
// blocks that tie the data blocks of each state together last.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOString.h"

class VTDatabase;
class VTDataFEMElements;
class VTDataFEMModel;
class VTDatabaseMetaData;
class VTStateLoadRequest;
class VTDataFEMPart;
class VTDataFEMPartInfo;
class VTDataPartDisplacements;
class VTDataPartScalarResult;
class VTDataPartVectorResult;
class VTDataState;
class VTElementExpansionManager;
struct VTFElementGroup;
class VTFDArireDisplacementBlock;
class VTFDArireGeometryBlock;
class VTFDArireScalarBlock;
class VTFDArireStateInfoBlock;
class VTFDArireStepBlock;
class VTFDArireTransformationBlock;
class VTFDArireVectorBlock;
class VTFParser;
class VTFrame;
class VTFrameGenerator;
class VTFrameSet;
struct VTMatrix4;
class VTNodes;
class VTPartIFS;
class VTProgress;
class VTPropertyGroup;
class VTRGBImage;
class VTView;

// The VTF mapping code of an engine result mapping (1 per node, 2 per
// element, 6 per surface polygon, 3 per element node, 4 per element face,
// 5 per element-face node); -1 for any other.
int VTFResultMappingFromEngine(int engineMapping);

// What an export writes and how.
struct VTFExportSettings {
    VTFExportSettings() { Reset(); }
    void Reset();
    // Copies the selection of a frame generator: states, models, the scalars
    // of the fringes, contour lines and tools (cut planes and surfaces, iso
    // surfaces and volumes), vectors, the displacement (when set) and the
    // transformations.
    bool GetFromFrameSet(const VTFrameGenerator& generator);

    VTString fileName;
    VTubyte binary;
    VTubyte compressed;
    VTubyte textures;
    VTubyte animationRunning;
    VTubyte geometry;
    VTubyte results;
    VTubyte transformations;
    VTubyte sets;
    VTubyte setsFromDataInterface;
    VTubyte elementExpansions;
    VTubyte elementProperties;
    VTIntArray stateIDs;
    VTIntArray modelIDs;
    VTResultIDArray scalarResultIDs;
    VTResultIDArray vectorResultIDs;
    VTIntArray displacementResultIDs;
    VTIntArray transformationResultIDs;
    VTubyte loadOnDemand;
};

class VTFExport : public VTObject, public VTErrorBase {
public:
    VTFExport();
    ~VTFExport() override;
    VTFExport(const VTFExport&) = delete;
    VTFExport& operator=(const VTFExport&) = delete;

    VTFExportSettings& GetSettings() { return m_settings; }
    void SetFileName(const VTString& name) { m_settings.fileName = name; }
    void SetApplicationInfo(const VTString& info) { m_applicationInfo = info; }

    // The whole export; the file is closed also on failure.
    bool Export(VTDatabase& database, VTProgress* progress);

    virtual bool CreateVTFFile();
    virtual bool WriteEndOfBlockMarker();
    virtual void CloseFile();
    virtual bool ExportData(VTDatabase& database, VTProgress* progress);
    // Forgets everything written; the numbering starts again at 1.
    virtual bool Clear();
    virtual bool WriteDisplacementResults(const VTDataPartDisplacements& displacements, int blockID, int nodeBlockID,
                                          const VTNodes* nodes, const VTIntArray* items);
    virtual VTFDArireDisplacementBlock* CreateDisplacementBlock(const VTDatabase& database, int resultID, bool create,
                                                                int blockID);
    virtual bool WriteBytes(const void* bytes, int n);
    virtual bool WriteFloat(float value);
    virtual bool WriteInt(int value);

    bool WriteMetaBlocks();

    // Geometry.
    bool WriteGeometry(VTDatabase& database, VTProgress* progress);
    bool WriteNodes(const VTNodes* nodes, int blockID, const VTIntArray* filter, const VTMatrix4* matrix);
    bool WriteElements(const VTDataFEMPart& part, int blockID, const VTDataFEMPartInfo* info);
    bool WriteElementExpansions(const VTElementExpansionManager& table, VTFElementGroup& group, int first);
    bool WriteElementProperties(const VTDataFEMPart& part, int elementBlockID);
    bool WriteIndexedFaceSet(const VTPartIFS* ifs, int partID, int blockID, const VTDataFEMPartInfo* info,
                             const VTIntArray* renumbering);

    // Results.
    bool WriteResults(VTDatabase& database, VTProgress* progress);
    bool WriteScalarResults(VTDatabase& database);
    bool WriteVectorResults(VTDatabase& database);
    bool WriteDisplacementResults(VTDatabase& database);
    bool Write1DResults(const VTDataPartScalarResult& result, int blockID, int mapToBlockID, const VTIntArray* items,
                        int mapping, bool polygons);
    bool Write3DResults(const VTDataPartVectorResult& result, int blockID, int mapToBlockID, const VTIntArray* items,
                        bool polygons);
    VTFDArireScalarBlock* CreateScalarBlock(const VTResultID& key, bool create, int blockID);
    VTFDArireVectorBlock* CreateVectorBlock(const VTResultID& key, bool create, int blockID);

    // Transformation results: one *TRANSFORMATIONRESULT block per part and
    // state of each exported transformation result, tied together by its
    // *DARIRETRANSFORMATION step block.
    bool WriteTransformations(VTDatabase& database);
    bool WriteTransformationResult(const VTMatrix4& matrix, int blockID, int elementBlockID, int ifsBlockID);
    VTFDArireTransformationBlock* CreateTransformationBlock(int resultID, bool create, int blockID);

    // Element sets as *SET blocks; with a frame set only its visible sets.
    bool WriteSets(VTDatabase& database, const VTFrameSet* frameSet, VTProgress* progress);

    // State information.
    bool WriteStateInfo(VTDatabase& database);

    // Settings of a view, after ExportData while the file is open: the
    // property groups of the view and of each of its frame sets as
    // *PROPERTIES blocks, adjusted to refer to what the file holds (model
    // ID 1, block IDs, the exported states, fixed vector scales); cut
    // surfaces as face-set and node blocks; with the textures switch the
    // part textures as *TEXTURES blocks. With `singleState` the annotation
    // anchors are converted to the items of the frames' polygon parts. False
    // for a view without frame sets.
    bool ExportSettings(VTView* view, VTProgress* progress, bool singleState);
    virtual bool ExportFrameSetSettings(VTView* view, VTFrameSet* frameSet, VTFrameSet* firstFrameSet,
                                        bool singleState);
    // One *PROPERTIES block per sub-group of the group, in order.
    virtual bool ExportPropertyGroup(const VTPropertyGroup& groups);
    // One *TEXTURES block of the image: category 1 a snapshot, else a texture.
    bool ExportSnapshot(const VTRGBImage& image, int category);
    // The export steps of a view: a frame set of mode-shape frames counts
    // one step, any other one step per frame.
    int CountSteps(const VTView* view) const;
    // The frame of export step n; null when there is none.
    VTFrame* GetFrameOfStep(const VTView* view, int n) const;
    // Per export step of the view whose frame belongs to the frame set of
    // that ID: the state ID of that record of the written state information,
    // or -1 when there is none.
    bool CollectStateItemIDs(const VTView* view, int frameSetID, VTIntArray& ids) const;

    // The element block written for (geometry ID, part ID); -1 when none.
    int FindElementBlockID(int geometryID, int partID) const;
    const VTIntArray& GetGeometryIDs() const { return m_geometryIDs; }
    const VTIntArray& GetFirstPartBlockIDs() const { return m_firstPartBlockIDs; }
    // The first part block ID of the geometry; -1 when it was not written.
    int GetFirstPartBlockID(int geometryID) const;
    VTFParser* GetWriter() const { return m_pWriter; }

protected:
    // The exported states, in export order (their step number is the first
    // step number plus their position).
    void GetExportedStates(const VTDatabase& database, std::vector<VTDataState*>& states) const;
    bool WriteExportInfo();
    // Converts one annotation anchor (type property, part-item property) of
    // the group for the file: with `singleState` the item index is mapped to
    // the frames' polygon part (an anchor that cannot be mapped stays as it
    // was); the model ID becomes 1.
    bool ConvertAnchor(const VTFrameSet& frameSet, VTPropertyGroup& group, int typeID, int itemID, bool singleState);
    // Writes the surface and nodes of a cut-surface group as face-set and
    // node blocks of one new ID, which both pointer properties then hold.
    bool ExportCutSurface(VTPropertyGroup& group, int partID);

    // The loop the three result writers share: for each of the listed
    // results that `select` keeps (filling the load request), its step block
    // from `makeBlock`, then per exported state the blocks `writeModel`
    // writes for each selected model (running result block ID r) as the
    // state's step.
    using SelectResult = std::function<bool(int index, VTStateLoadRequest& request)>;
    using MakeStepBlock = std::function<VTFDArireStepBlock*(int index, const VTDatabaseMetaData& metaData)>;
    using WriteModelResult =
        std::function<bool(VTDataFEMModel& model, int index, int firstPartBlockID, int& r, VTIntArray& ids)>;
    // Adds (or merges) the step of the exported state at `stateIndex` to the
    // block, referring to the result blocks `ids`.
    bool AddResultStep(VTFDArireStepBlock& block, const VTDataState& state, size_t stateIndex,
                       const VTIntArray& ids, const VTDatabaseMetaData* metaData, const VTString& location);
    bool WriteResultList(VTDatabase& database, int numResults, const SelectResult& select,
                         const MakeStepBlock& makeBlock, const WriteModelResult& writeModel,
                         const VTString& location);

    struct ElementBlockRecord {
        int blockID;
        int geometryID;
        int partID;
    };

    VTFExportSettings m_settings;
    VTString m_applicationInfo;
    VTFParser* m_pWriter;
    int m_iPropertyBlockCounter;
    int m_iPartBlockCounter;
    int m_iResultBlockCounter;
    int m_iFirstStepNumber;
    int m_iCrossSectionCounter;
    int m_iDirectionCounter;
    int m_iElementPropertyCounter;
    int m_iTextureCounter;
    VTIntArray m_geometryIDs;
    VTIntArray m_firstPartBlockIDs;
    std::vector<ElementBlockRecord> m_elementBlocks;
    std::unique_ptr<VTFDArireGeometryBlock> m_pGeometryBlock;
    std::unique_ptr<VTFDArireStateInfoBlock> m_pStateInfoBlock;
    std::vector<std::unique_ptr<VTFDArireScalarBlock>> m_scalarBlocks;
    std::vector<std::unique_ptr<VTFDArireVectorBlock>> m_vectorBlocks;
    std::vector<std::unique_ptr<VTFDArireDisplacementBlock>> m_displacementBlocks;
    std::vector<std::unique_ptr<VTFDArireTransformationBlock>> m_transformationBlocks;
};
