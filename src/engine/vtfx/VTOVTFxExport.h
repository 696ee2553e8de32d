// The VTFx exporter: writes what a view shows into a VTFx archive. Create
// makes the archive with "VTF.xml"; every AddCase writes one frame set of a
// view as a database folder (geometry, results, sets, state information,
// precomputed items, 2D plots) and a case folder (properties, snapshot,
// description, logo, navigation-cube and texture images); Close finishes the
// archive, with its DigitalSignature when asked for.
//
// The steps that fill a database live in VTOVTFxExportDatabase.cpp (and the
// files beside it); this file's own steps in VTOVTFxExport.cpp.
#pragma once

#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTypes.h"

class TiXmlElement;
class VTDatabase;
class VTDataFEMElements;
class VTDataFEMPart;
class VTDataPartDisplacements;
class VTDataPartScalarResult;
class VTDataPartVectorResult;
class VTDataPartVisibilityResult;
class VTElementExpansionManager;
class VTFrame;
class VTFrameSet;
class VTFxAccess;
class VTFxDatabase;
class VTFxGeometryBlock;
struct VTFxGeometryState;
struct VTMatrix4;
class VTNodes;
class VTPart;
class VTPartElementResult;
class VTPartIFS;
class VTProgress;
class VTPropertyGroup;
class VTPropertyGroupAPI;
class VTRGBImage;
class VTView;
class VTZipArchive;

// What an export writes and how; the caller may change any field between
// construction and Create or AddCase.
struct VTFxExportSettings {
    bool m_bPolygonModel = true;
    bool m_bVisiblePartsOnly = true;
    bool m_bStartAnimation = true;
    bool m_bFirstOrderNodesOnly = false;
    bool m_bExportAllSets = false;
    bool m_bExportOutlines = true;
    bool m_bExport2DPlots = true;
    bool m_bExportElementExpansions = false;
    bool m_bExportElementProperties = false;
    bool m_bWriteScaledDisplacements = false;
    bool m_bWriteSnapshot = false;
    int m_iSnapshotWidth = 640;
    int m_iSnapshotHeight = 400;
    bool m_bHideOverlaysInSnapshot = true;
    bool m_bRawTextureImages = true;
    int m_iCompressionLevel = 6;
    bool m_bUsePassword = false;
    VTString m_sPassword;
    bool m_bCreateDigitalSignature = false;
    bool m_bNormalizeResults = false;
    bool m_bTextDataFiles = false;
    VTString m_sVendorName;
    int m_iVendorID = -1;
    VTString m_sApplicationName;
    VTString m_sCaseName;
    VTString m_sDescription;
};

// Engine geometry ID -> index of the Geometry block entry that first used it.
struct VTFxGeometryMapping {
    VTIntArray geometryIDs;
    VTIntArray geometryIndices;

    // Appends every ID of the list that is not a key yet, with the index.
    bool Add(const VTIntArray& ids, int index);
    // The index of the geometry ID; -1 when absent.
    int Find(int geometryID) const;
};

class VTFxExport : public VTObject, public VTErrorBase {
public:
    VTFxExport();
    ~VTFxExport() override;
    VTFxExport(const VTFxExport&) = delete;
    VTFxExport& operator=(const VTFxExport&) = delete;

    VTFxExportSettings& GetSettings() { return m_settings; }
    const VTFxExportSettings& GetSettings() const { return m_settings; }
    VTFxAccess* GetArchive() const { return m_pArchive; }

    // --- archive and cases (VTOVTFxExport.cpp) --------------------------------

    // Creates the archive file (an open one is closed first) and "VTF.xml".
    bool Create(const VTString& fileName);
    // One case for the frame set (the current one for an index below 0):
    // the case ID; -1 without archive or frame set or when a step fails; 0
    // when the property groups cannot be had.
    int AddCase(VTView* view, VTProgress* progress, int frameSetIndex, bool reuseDatabase);
    // Closes the archive (writing the DigitalSignature when switched on).
    bool Close();
    // Renders the view off screen and stores the picture as the entry.
    virtual bool WriteSnapshot(VTView* view, const VTString& entryName);

    // Writes (database ID < 0) or extends one database; the ID on return.
    // The 2D plots are those plotView holds.
    bool WriteDatabase(VTFrameSet* frameSet, int* databaseID, VTPropertyGroupAPI& properties, int caseID,
                       VTFxGeometryMapping& mapping, int* firstPlotBlockID, const VTView* plotView,
                       VTProgress* progress);
    bool WriteCase(VTView* view, VTFrameSet* frameSet, VTPropertyGroupAPI& properties, int caseID, int databaseID,
                   const VTFxGeometryMapping& mapping, int firstPlotBlockID);
    // The ID of an archive database written from the same source with
    // compatible switches; -1 when none.
    int FindMatchingDatabase(VTFrameSet* frameSet);
    bool IsDatabaseCompatible(VTFxDatabase* database, VTFrameSet* frameSet);
    bool HasPartTransformations(VTFrameSet* frameSet) const;

    // Rewrites the property groups to describe the archive.
    bool ModifyProperiesForExport(VTPropertyGroupAPI& properties, VTView* view, VTFrameSet* frameSet,
                                  TiXmlElement* caseElement, const VTString& caseFolder,
                                  const VTFxGeometryMapping& mapping, int firstPlotBlockID);
    bool ConvertAnnotationAnchor(VTFrameSet* frameSet, VTPropertyGroup& group, const VTFxGeometryMapping& mapping,
                                 int anchorTypeID, int partItemID);
    // Stores the image a property holds under the case's "Textures" folder
    // and makes the property that entry name (empty without image).
    bool ExportRGBImageProperty(VTPropertyGroup& group, int propertyID, const VTString& caseFolder,
                                const VTString& fileName);
    bool ExportPartTextures(VTView* view, const VTString& caseFolder);
    VTString GetTextureEntryName(const VTRGBImage& image, const VTString& caseFolder) const;
    // One more than the highest ID of the type in the database; 1 when none.
    static int GetNextFreeBlockID(const VTFxDatabase& database, int type);

    // Writes the image as the entry: width, height (int32) and the pixels for
    // a ".raw" name, else a JPEG file. Errors are recorded on the archive.
    static bool WriteImage(VTZipArchive& archive, const VTString& name, const VTRGBImage& image);

    // --- geometry (VTOVTFxExportDatabase.cpp) ---------------------------------

    bool ExportGeometry(VTFxDatabase* database, VTFxGeometryBlock* geometry, VTFrameSet* frameSet,
                        VTFxGeometryMapping& mapping, VTProgress* progress);
    bool WriteNodes(VTFxDatabase* database, const VTNodes* nodes, int blockID, const VTIntArray* nodeMapping,
                    const VTMatrix4* transformation);
    bool WriteElements(VTFxDatabase* database, const VTDataFEMPart& part, int blockID);
    bool WriteCrossSections(VTFxDatabase* database, const VTElementExpansionManager& expansions, int blockID);
    bool WriteIndexedFaceSet(VTFxDatabase* database, const VTPartIFS* ifs, int blockID,
                             const VTIntArray* nodeMapping);
    bool WriteIndexedFaceSet(VTFxDatabase* database, const VTPart* part, const VTPartIFS& ifs, int blockID,
                             const VTIntArray* nodeMapping, bool outline);
    // The polygons of a surface in the order the Elements writer writes them:
    // other sizes, then triangles, then quadrilaterals (surface order when
    // all have one size), without the part's hidden polygons. Result lists
    // of written polygons follow this order.
    static bool GetWrittenPolygonOrder(const VTPartIFS& ifs, const VTPart* part, VTIntArray* order);
    // The polygon corner written at place k: 6- and 8-node polygons go
    // corners first, then their mid-side nodes.
    static int WrittenPolygonCorner(int size, int k);
    // The source indices of element (2), element-node (3) or element-face (4)
    // results for the polygons of a surface in written order.
    bool GetWrittenPolygonResultMapping(const VTPartIFS& ifs, const VTPart* part, const VTDataFEMElements& elements,
                                        int mapping, VTIntArray* indices);
    bool ExportFirstOrderPolys(VTFxDatabase* database, VTDatabase* engineDatabase, VTFrameSet* frameSet,
                               const VTPart& part, int blockID);
    bool GetFirstOrderResultMapping(const VTPart& part, int mapping, VTIntArray* indices);
    bool ExportSets(VTFxDatabase* database, VTFxGeometryBlock* geometry, VTFrameSet* frameSet,
                    VTProgress* progress);
    bool ExportStateInfo(VTFxDatabase* database, VTFrameSet* frameSet, VTProgress* progress);
    bool ExportPartTransformationMatrices(VTFxDatabase* database, VTFrameSet* frameSet, VTFxGeometryBlock* geometry,
                                          bool framesHaveOwnGeometry);
    bool IsOutlineExport(VTFrameSet* frameSet) const;
    VTFxGeometryState* FindGeometryEntryForFrame(VTFxGeometryBlock* geometry, VTFrame* frame) const;

    // --- results ----------------------------------------------------------------

    bool ExportResults(VTFxDatabase* database, VTFxGeometryBlock* geometry, VTFrameSet* frameSet,
                       VTProgress* progress);
    bool Write1DResults(VTFxDatabase* database, const VTDataPartScalarResult& result, int blockID, int mapToBlockID,
                        const VTFloatRange& legendRange, const VTIntArray* indices, int mapping);
    bool Write3DResults(VTFxDatabase* database, const VTDataPartVectorResult& result, int blockID, int mapToBlockID,
                        float maxLength, const VTIntArray* indices, int mapping);
    bool WriteDisplacementResults(VTFxDatabase* database, const VTDataPartDisplacements& displacements, int blockID,
                                  int mapToBlockID, const VTNodes* nodes, const VTIntArray* indices);
    bool WriteVisibilityResult(VTFxDatabase* database, const VTDataPartVisibilityResult& result, int blockID,
                               int mapToBlockID, const VTIntArray* indices);
    bool WriteElementResults(VTFxDatabase* database, const VTPartElementResult& result, int blockID,
                             int mapToBlockID, const VTPart& part);
    bool IsPolygonModelPartWithoutSurface(const VTPart& part) const;

    // --- precomputed items and 2D plots -------------------------------------------

    bool ExportPrecomputedItems(VTFxDatabase* database, VTFrameSet* frameSet, int caseID, VTProgress* progress);
    bool ExportCutplanes(VTFxDatabase* database, VTFrameSet* frameSet, int caseID, VTProgress* progress);
    bool ExportCutSurfaces(VTFxDatabase* database, VTFrameSet* frameSet, int caseID, VTProgress* progress);
    bool ExportIsoSurfaces(VTFxDatabase* database, VTFrameSet* frameSet, int caseID, VTProgress* progress);
    bool ExportIsoVolumes(VTFxDatabase* database, VTFrameSet* frameSet, int caseID, VTProgress* progress);
    bool ExportParticleTraces(VTFxDatabase* database, VTFrameSet* frameSet, int caseID, VTProgress* progress);
    // The plots are those the view holds (plotView may be null: no plots).
    bool Export2DPlotData(VTFxDatabase* database, int* firstPlotBlockID, const VTView* plotView);
    bool WritePlotDatabase(int* databaseID, int caseID, int* firstPlotBlockID, const VTView* plotView,
                           VTProgress* progress);

    // --- counters -----------------------------------------------------------------

    int GetNextNodeBlockID() const { return m_iNextNodeBlockID; }
    int GetNextResultBlockID() const { return m_iNextResultBlockID; }
    int GetNextResultValuesBlockID() const { return m_iNextResultValuesBlockID; }
    int GetNextPrecomputedItemBlockID() const { return m_iNextPrecomputedItemBlockID; }

protected:
    // The cut surfaces held by the case properties as blocks of the database.
    bool ExportCutSurfaceGeometry(VTFxDatabase* database, VTPropertyGroupAPI& properties);

    VTFxAccess* m_pArchive = nullptr;
    VTFxExportSettings m_settings;
    int m_iNextNodeBlockID = 1;
    int m_iNextResultBlockID = 1;
    int m_iNextResultValuesBlockID = 1;
    int m_iNextPrecomputedItemBlockID = 1;
};
