// The VTFx exporter: the archive, cases, the case folder and its images.
#include "VTOVTFxExport.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include <memory>

#include "VTOAPIPropertyIDs.h"
#include "VTOAnimationControl.h"
#include "VTOAnnotation.h"
#include "VTOColorLegend.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataManager.h"
#include "VTODataImageManager.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTOFile.h"
#include "VTOFrame.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOIFSGeometry.h"
#include "VTOImage.h"
#include "VTOImageExporter.h"
#include "VTOImageJPEG.h"
#include "VTONavigationCube.h"
#include "VTONodes.h"
#include "VTONumeric.h"
#include "VTOPart.h"
#include "VTOResultSettings.h"
#include "VTOProgress.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOVTFxAccess.h"
#include "VTOVTFxBlocks.h"
#include "VTOVTFxDatabase.h"
#include "VTOVTFxXml.h"
#include "VTOView.h"
#include "VTOViewSettings.h"
#include "VTOZipArchive.h"

namespace {

// Builds the location text that every error setter in this file receives: the module name, the
// given function name and the given source line.
VTString ExportLocation(const char* function, int line) {
    return VTErrorLocation("VTOVTFxExport", function, line);
}

// As a macro, __LINE__ expands at each call site, so a recorded error names the line where it was
// raised instead of a line inside ExportLocation.
#define VTFX_EXPORT_LOC(function) ExportLocation(function, __LINE__)

// The sub-group as the API group it is (every collection holds those).
VTPropertyGroupAPI* ApiGroup(VTPropertyGroup& collection, int index) {
    // The cast yields null for a sub-group that is not a VTPropertyGroupAPI; every caller here
    // skips a null group rather than failing.
    return dynamic_cast<VTPropertyGroupAPI*>(collection.GetSubGroup(index));
}

// A one-value int array property (an array has one value per item).
bool SetSingleInt(VTPropertyGroup& group, int propertyID, int value) {
    // The property is removed before SetInt, so no earlier value stored under this ID survives the
    // call; the result of SetInt becomes the caller's success flag.
    group.RemoveProperty(propertyID);
    return group.SetInt(propertyID, value, false);
}

}  // namespace

// Chooses the format from the entry name: a name ending in ".raw" (any case) gets an 8-byte header
// of width and height followed by the image's pixel bytes, and any other name gets a JPEG
// encoding. Errors are recorded on the archive passed in, not on the exporter, so callers chain
// from the archive.
bool VTFxExport::WriteImage(VTZipArchive& archive, const VTString& name, const VTRGBImage& image) {
    const VTString location = VTErrorLocation("VTOVTFxExport", "VTFxExport::WriteImage()", __LINE__);
    const int dot = name.FindChar('.', -1, false);
    // A name without any dot is written as JPEG.
    const bool raw = dot >= 0 && name.Mid(dot).CompareNoCase(VTString(".raw")) == 0;
    bool written = false;
    if (raw) {
        int size[2] = {0, 0};
        image.GetSize(size);
        const std::size_t pixels = image.GetDataSize();
        std::vector<unsigned char> buffer;
        try {
            // resize may throw; the allocation failure is reported on the archive instead of
            // escaping. For example, a GetDataSize of 921600 gives a 921608-byte entry.
            buffer.resize(8 + pixels);
        } catch (...) {
            return archive.SetAllocError(location);
        }
        // Copying the size into two fixed 32-bit integers keeps the header at exactly 8 bytes
        // whatever the width of int; the bytes go out in the machine's byte order.
        const std::int32_t header[2] = {size[0], size[1]};
        std::memcpy(buffer.data(), header, 8);
        // With no pixel data the entry keeps only the header followed by zero bytes from resize.
        if (pixels && image.GetData()) std::memcpy(buffer.data() + 8, image.GetData(), pixels);
        written = archive.WriteDataRaw(name, buffer.data(), buffer.size(), true);
    } else {
        int length = 0;
        // The encoder hands back a new[] buffer owned here; it is deleted both on the failure path
        // and after the write.
        VTubyte* jpeg = VTJPEGEncodeToMemory(&image, &length);
        if (!jpeg || length <= 0) {
            delete[] jpeg;
            return archive.SetError(location, 1001, "Error encoding JPEG image");
        }
        written = archive.WriteDataRaw(name, jpeg, static_cast<std::uint64_t>(length), true);
        delete[] jpeg;
    }
    // Wraps the archive's own error from WriteDataRaw under code 1106, for both the raw and the
    // JPEG path.
    if (!written) return archive.SetErrorChained(location, 1106, "Error writing snapshot image to VTFx");
    return true;
}

// ---------------------------------------------------------------------------
// Geometry mapping

bool VTFxGeometryMapping::Add(const VTIntArray& ids, int index) {
    // Each ID not yet mapped is appended together with this index, so geometryIDs and
    // geometryIndices stay parallel; an ID already present keeps the index it got first. Adding
    // {4,5} with index 0 and then {5,6} with index 1 maps 4 and 5 to 0 and 6 to 1.
    for (int i = 0; i < ids.GetNumItems(); ++i) {
        if (geometryIDs.Find(ids[i]) >= 0) continue;
        if (!geometryIDs.Add(ids[i])) return false;
        if (!geometryIndices.Add(index)) {
            // When the index cannot be stored, the ID just appended is taken back so both arrays
            // keep the same length; IDs added earlier in the same call stay mapped.
            geometryIDs.Remove(geometryIDs.GetNumItems() - 1);
            return false;
        }
    }
    return true;
}

int VTFxGeometryMapping::Find(int geometryID) const {
    // The position of the ID in geometryIDs selects the index from the parallel array; an unknown
    // ID gives -1.
    const int i = geometryIDs.Find(geometryID);
    return i >= 0 && i < geometryIndices.GetNumItems() ? geometryIndices[i] : -1;
}

// ---------------------------------------------------------------------------
// Exporter

VTFxExport::VTFxExport() { SetClassTag("VTFxExport"); }

// The exporter owns the archive object made by Create.
VTFxExport::~VTFxExport() { delete m_pArchive; }


// ---------------------------------------------------------------------------
// Archive

bool VTFxExport::Create(const VTString& fileName) {
    const char* function = "VTFxExport::Create()";
    // A second Create drops the archive already open, closing it before deleting it, so only one
    // archive is ever held.
    if (m_pArchive) {
        m_pArchive->Close();
        delete m_pArchive;
        m_pArchive = nullptr;
    }
    // The unique_ptr frees the new archive on every early return below; only a fully prepared
    // archive is handed to m_pArchive, which stays null after any failure.
    std::unique_ptr<VTFxAccess> archive(new (std::nothrow) VTFxAccess);
    if (!archive) return SetAllocError(VTFX_EXPORT_LOC(function));
    if (!archive->Open(fileName, VTZipArchive::MODE_CREATE)) {
        return SetErrorFromCode(VTFX_EXPORT_LOC(function), *archive, "Cannot create the VTFx file '%s'",
                                fileName.GetStr());
    }
    archive->SetCreateDigitalSignature(m_settings.m_bCreateDigitalSignature);
    // The password goes to the archive only: it is never part of a message.
    if (m_settings.m_bUsePassword && !archive->SetPassword(m_settings.m_sPassword)) {
        // The error is taken from the archive before Close runs on it.
        SetErrorFromCode(VTFX_EXPORT_LOC(function), *archive, "Cannot set the password of the VTFx file");
        archive->Close();
        return false;
    }
    archive->SetCompression(m_settings.m_iCompressionLevel, 7, 65536, 65536);
    // Create succeeds only after the main document VTF.xml has been built and written, with
    // overwrite, into the fresh archive.
    VTFxXmlDocument main(true);
    if (!main.CreateMainDocument(m_settings.m_sApplicationName, m_settings.m_sVendorName, m_settings.m_iVendorID)) {
        archive->Close();
        return SetError(VTFX_EXPORT_LOC(function), 1002, "Cannot build the main document");
    }
    if (!archive->WriteXmlFile("VTF.xml", &main, true)) {
        SetErrorFromCode(VTFX_EXPORT_LOC(function), *archive, "Cannot write the main document");
        archive->Close();
        return false;
    }
    m_pArchive = archive.release();
    return true;
}

bool VTFxExport::Close() {
    const char* function = "VTFxExport::Close()";
    // Needs an open archive (1006). The closed archive object is kept until the next Create or the
    // destructor deletes it.
    if (!m_pArchive) return SetError(VTFX_EXPORT_LOC(function), 1006, "No VTFx file is open");
    if (m_pArchive->Close()) return true;
    return SetErrorFromCode(VTFX_EXPORT_LOC(function), *m_pArchive, "Error closing the VTFx file");
}

// ---------------------------------------------------------------------------
// Cases

int VTFxExport::AddCase(VTView* view, VTProgress* progress, int frameSetIndex, bool reuseDatabase) {
    const char* function = "VTFxExport::AddCase()";
    // AddCase returns the new case ID or -1; the comma expression records the error and then
    // yields -1.
    if (!m_pArchive) return (SetError(VTFX_EXPORT_LOC(function), 1006, "No VTFx file is open"), -1);
    VTFrameSet* frameSet = nullptr;
    // A negative index takes the view's current frame set; an index past the view's frame sets
    // leaves frameSet null and fails with 1006.
    if (view && frameSetIndex < 0) frameSet = view->GetCurrentFrameSet();
    if (view && frameSetIndex >= 0 && frameSetIndex < view->GetNumFrameSets()) frameSet = view->GetFrameSet(frameSetIndex);
    if (!frameSet) return (SetError(VTFX_EXPORT_LOC(function), 1006, "No frame set to export"), -1);
    // The free case number from the archive's "Case" folders becomes the case ID; WriteCase then
    // names the folder from it, so case 3 lives in "Case003".
    const int caseID = m_pArchive->GetSubFolders(VTString(), "Case");
    if (caseID < 0) return (SetErrorFromCode(VTFX_EXPORT_LOC(function), *m_pArchive, "No free case number"), -1);
    // With reuseDatabase a database already in the archive that was built from the same source
    // file and passes the compatibility checks is extended; -1 tells WriteDatabase to create a new
    // one.
    int databaseID = reuseDatabase ? FindMatchingDatabase(frameSet) : -1;

    VTProgressSetPercent(progress, 0);
    VTFxGeometryMapping mapping;
    int firstPlotBlockID = -1;
    // One collection gathers the frame set's and then the view's property groups; WriteDatabase
    // rewrites the cut-surface groups in it and WriteCase edits and writes the rest.
    VTPropertyGroupAPI properties;
    if (!frameSet->GetAllPropertyGroups(properties)) {
        return (SetError(VTFX_EXPORT_LOC(function), 1007, "Error getting properties from frame set"), 0);
    }
    if (!view->GetAllPropertyGroups(properties)) {
        return (SetError(VTFX_EXPORT_LOC(function), 1007, "Error getting properties from view"), 0);
    }
    // The database must come first: it fills databaseID, the geometry mapping and
    // firstPlotBlockID, all of which WriteCase needs.
    if (!WriteDatabase(frameSet, &databaseID, properties, caseID, mapping, &firstPlotBlockID, view, progress)) {
        return -1;
    }
    // WriteDatabase reports its own 0 to 100 on the same progress object, so the bar restarts
    // before this sets 50.
    VTProgressSetPercent(progress, 50);
    if (!WriteCase(view, frameSet, properties, caseID, databaseID, mapping, firstPlotBlockID)) return -1;
    VTProgressSetPercent(progress, 100);
    return caseID;
}

// The registry keeps each type's list sorted by ascending ID, so its last block has the highest
// ID; nodes blocks 1, 2 and 5 give 6, and an empty list or no registry gives 1.
int VTFxExport::GetNextFreeBlockID(const VTFxDatabase& database, int type) {
    const VTFxBlockDB* registry = database.GetBlockDB();
    const int count = registry ? registry->GetNumBlocks(type) : 0;
    const VTFxBlock* last = count > 0 ? registry->GetBlockAt(type, count - 1) : nullptr;
    return last ? last->GetID() + 1 : 1;
}

// Either creates a new database folder or parses an existing one and appends to it, then writes
// geometry, results, sets, precomputed items, state info, 2D plots and cut surfaces, and the table
// of contents last. A frame set without a source database can still yield a plot-only database.
bool VTFxExport::WriteDatabase(VTFrameSet* frameSet, int* databaseID, VTPropertyGroupAPI& properties, int caseID,
                               VTFxGeometryMapping& mapping, int* firstPlotBlockID, const VTView* plotView,
                               VTProgress* progress) {
    const char* function = "VTFxExport::WriteDatabase()";
    VTDatabase* source = frameSet ? frameSet->GetDatabase() : nullptr;
    if (!source) {
        // Without a source database the only thing to export is the view's 2D plots, and only when
        // plot export is on.
        if (m_settings.m_bExport2DPlots && plotView && plotView->GetNumPlots() > 0) {
            return WritePlotDatabase(databaseID, caseID, firstPlotBlockID, plotView, progress);
        }
        return SetError(VTFX_EXPORT_LOC(function), 1007, "No database associated with the frameset");
    }
    VTProgressSetPercent(progress, 0);
    std::unique_ptr<VTFxDatabase> database(new (std::nothrow) VTFxDatabase(m_pArchive));
    if (!database) return SetAllocError(VTFX_EXPORT_LOC(function));
    // Data entries of this database are written in the text form or the binary form according to
    // the setting.
    database->SetWriteASCII(m_settings.m_bTextDataFiles);
    const VTDatabaseMetaData* metaData = source->GetMetaData();
    const VTString name = metaData ? metaData->m_sText1 : VTString();

    VTFxGeometryBlock* geometry = nullptr;
    // A new database takes the next free "Database" folder number, the source's first file name,
    // and restarts all four block ID counters at 1.
    if (*databaseID < 0) {
        const int id = m_pArchive->GetSubFolders(VTString(), "Database");
        if (id < 0) return SetErrorFromCode(VTFX_EXPORT_LOC(function), *m_pArchive, "No free database number");
        const VTStringArray& files = source->GetFileNames();
        const VTString sourceName = files.GetNumItems() > 0 ? files[0] : VTString();
        if (!database->Create(name, id, sourceName)) {
            return SetErrorFromCode(VTFX_EXPORT_LOC(function), *database, "Cannot create database %d", id);
        }
        *databaseID = id;
        m_iNextNodeBlockID = m_iNextResultBlockID = m_iNextResultValuesBlockID = m_iNextPrecomputedItemBlockID = 1;
    } else {
        VTFxDatabaseInfo info;
        // Reuse path: the existing descriptor is parsed and its geometry block (ID 1) is read so
        // the new parts join it; the ID counters then continue after the blocks already stored.
        if (!m_pArchive->GetDatabaseByID(*databaseID, &info)) {
            return SetErrorFrom(VTFX_EXPORT_LOC(function), *m_pArchive, 1007, "Cannot read database info");
        }
        if (!database->Parse(info.DocumentPath, nullptr)) {
            return SetErrorFrom(VTFX_EXPORT_LOC(function), *database, 1007, "Error parsing the database");
        }
        // The cast gives null when block 1 of the geometry type is missing or of another class;
        // both cases fail with 1007.
        geometry = dynamic_cast<VTFxGeometryBlock*>(database->GetBlock(VTFX_GEOMETRY, 1));
        if (!geometry || !geometry->ReadBlock()) {
            return geometry ? SetErrorFrom(VTFX_EXPORT_LOC(function), *geometry, 1007, "Cannot read geometry block")
                            : SetError(VTFX_EXPORT_LOC(function), 1007, "Cannot read geometry block");
        }
        m_iNextNodeBlockID = GetNextFreeBlockID(*database, VTFX_NODES);
        m_iNextPrecomputedItemBlockID = GetNextFreeBlockID(*database, VTFX_PRECOMPUTED_ITEM);
        m_iNextResultBlockID = GetNextFreeBlockID(*database, VTFX_RESULTS);
        m_iNextResultValuesBlockID = GetNextFreeBlockID(*database, VTFX_RESULT_VALUES);
    }
    // A parsed geometry block gets a reference held by this function beside the registry's own; a
    // new block instead gets its single reference right after creation below.
    VTRefCountClass::AddRef(geometry);
    VTProgressSetPercent(progress, 20);
    if (!geometry) {
        geometry = new (std::nothrow) VTFxGeometryBlock(database.get(), 1);
        if (!geometry) return SetAllocError(VTFX_EXPORT_LOC(function));
        VTRefCountClass::AddRef(geometry);
        geometry->SetName(name);
    }
    // The Geometry block is held until it is written.
    struct Holder {
        // The holder binds to the variable itself and releases whatever it points to when the
        // scope ends: the block on an early return, or null after the explicit release below, so
        // the block is never released twice.
        VTFxGeometryBlock*& block;
        ~Holder() { VTRefCountClass::Release(block); }
    } holder{geometry};

    // ExportResults and ExportSets also receive the geometry block, so it is written only after
    // all three exports; sets are not exported for the polygon model.
    if (!ExportGeometry(database.get(), geometry, frameSet, mapping, progress)) return false;
    VTProgressSetPercent(progress, 50);
    if (!ExportResults(database.get(), geometry, frameSet, progress)) return false;
    VTProgressSetPercent(progress, 65);
    if (!m_settings.m_bPolygonModel) {
        if (!ExportSets(database.get(), geometry, frameSet, progress)) return false;
        VTProgressSetPercent(progress, 80);
    }
    if (!geometry->WriteBlock()) {
        return SetErrorFrom(VTFX_EXPORT_LOC(function), *geometry, 1106, "Error writing the geometry block");
    }
    VTProgressSetPercent(progress, 90);
    VTRefCountClass::Release(geometry);
    geometry = nullptr;

    // After the geometry block come precomputed items (polygon model only), state info, 2D plots
    // and cut surfaces; the table of contents is written after every block of this call.
    if (m_settings.m_bPolygonModel && !ExportPrecomputedItems(database.get(), frameSet, caseID, progress)) return false;
    if (!ExportStateInfo(database.get(), frameSet, progress)) return false;
    if (m_settings.m_bExport2DPlots && plotView && plotView->GetNumPlots() > 0 &&
        !Export2DPlotData(database.get(), firstPlotBlockID, plotView)) {
        return false;
    }
    // Runs here because it rewrites the case properties, which WriteCase writes later.
    if (!ExportCutSurfaceGeometry(database.get(), properties)) return false;
    if (!database->WriteTOC()) {
        return SetErrorFromCode(VTFX_EXPORT_LOC(function), *database, "Error writing the table of contents");
    }
    VTProgressSetPercent(progress, 100);
    return true;
}

// The cut surfaces the case properties carry as objects become blocks of the
// database; the properties then name the block.
bool VTFxExport::ExportCutSurfaceGeometry(VTFxDatabase* database, VTPropertyGroupAPI& properties) {
    const char* function = "VTFxExport::WriteDatabase()";
    // Each cut-surface group holding both an IFS object and a nodes object gets one block ID used
    // for both its IFS and its Nodes block; with m_iNextNodeBlockID at 4 both blocks get ID 4 and
    // the counter moves to 5.
    for (int g = 0; g < properties.GetNumSubGroups(); ++g) {
        VTPropertyGroupAPI* group = ApiGroup(properties, g);
        if (!group || group->GetClassType() != VT_CT_CUT_SURFACE) continue;
        const VTPropertyValue* ifsValue = group->FindProperty(VT_PP_CU_PART_IFS_PTR);
        const VTPropertyValue* nodesValue = group->FindProperty(VT_PN_CU_NODES_PTR);
        const VTPartIFS* ifs = ifsValue ? dynamic_cast<const VTPartIFS*>(ifsValue->GetObject()) : nullptr;
        const VTNodes* nodes = nodesValue ? dynamic_cast<const VTNodes*>(nodesValue->GetObject()) : nullptr;
        if (!ifs || !nodes) {
            // A surface not computed yet has no blocks: its settings name none.
            group->RemoveProperty(VT_PP_CU_PART_IFS_PTR);
            group->RemoveProperty(VT_PN_CU_NODES_PTR);
            continue;
        }
        // The ID comes from the same node counter that WriteDatabase set, either restarted at 1 or
        // continued after the stored node blocks.
        const int blockID = m_iNextNodeBlockID++;
        if (!WriteIndexedFaceSet(database, ifs, blockID, nullptr)) {
            return SetErrorChained(VTFX_EXPORT_LOC(function), 1209, "Error writing IFS for cut surface");
        }
        if (!WriteNodes(database, nodes, blockID, nullptr, nullptr)) {
            return SetErrorChained(VTFX_EXPORT_LOC(function), 1209, "Error writing Nodes for cut surface");
        }
        // The object-valued properties are removed before integers are stored under the same IDs,
        // so the case properties name the block ID in place of the object.
        group->RemoveProperty(VT_PP_CU_PART_IFS_PTR);
        group->RemoveProperty(VT_PN_CU_NODES_PTR);
        if (!group->SetInt(VT_PP_CU_PART_IFS_PTR, blockID) || !group->SetInt(VT_PN_CU_NODES_PTR, blockID)) {
            return SetAllocError(VTFX_EXPORT_LOC(function));
        }
    }
    return true;
}

// Builds the Case element (name, database ID, folder, properties file), writes Properties.xml and
// the optional snapshot and description into the case folder, registers the case with the archive,
// and exports the part textures last.
bool VTFxExport::WriteCase(VTView* view, VTFrameSet* frameSet, VTPropertyGroupAPI& properties, int caseID,
                           int databaseID, const VTFxGeometryMapping& mapping, int firstPlotBlockID) {
    const char* function = "VTFxExport::WriteCase()";
    VTXmlDocument document(true);
    TiXmlElement* root = VTXmlElement::CreateChildElement(&document, "Case", caseID, VTFX_NAMESPACE_URI);
    if (!root) return SetAllocError(VTFX_EXPORT_LOC(function));
    // "%.3d" pads to at least three digits: case 7 gives "Case007", case 1234 gives "Case1234".
    const VTString folder = VTStringFormat("Case%.3d", caseID);
    const char separator = VTZipArchive::GetPathSeparator();
    // An empty case name in the settings becomes "Case" plus the number, such as "Case 7".
    VTXmlElement::SetAttribute(root, "Name", m_settings.m_sCaseName.IsEmpty() ? VTStringFormat("Case %d", caseID)
                                                                               : m_settings.m_sCaseName);
    VTXmlElement::SetAttribute(root, "DatabaseID", databaseID);
    VTXmlElement::SetAttribute(root, "Folder", folder);
    VTXmlElement::SetAttribute(root, "Properties", "Properties.xml");

    // The case goes on without rewritten or written properties; the error stays recorded.
    ModifyProperiesForExport(properties, view, frameSet, root, folder, mapping, firstPlotBlockID);
    // The properties as rewritten above go to the case folder with overwrite on.
    if (!m_pArchive->WriteDataProperties(folder + separator + "Properties.xml", properties, true)) {
        SetErrorFromCode(VTFX_EXPORT_LOC(function), *m_pArchive, "Error writing the case properties");
    }
    if (m_settings.m_bWriteSnapshot) {
        // A failed snapshot ends WriteCase before AddCase, so the case is then not registered.
        if (!WriteSnapshot(view, folder + separator + "Snapshot.jpeg")) return false;
        if (!VTXmlElement::AddChildElement(root, "Snapshot", "Snapshot.jpeg")) {
            return SetAllocError(VTFX_EXPORT_LOC(function));
        }
    }
    if (!m_settings.m_sDescription.IsEmpty()) {
        if (!VTXmlElement::AddChildElement(root, "Description", "Description.html")) {
            return SetAllocError(VTFX_EXPORT_LOC(function));
        }
        if (!m_pArchive->WriteDataString(folder + separator + "Description.html", m_settings.m_sDescription)) {
            return SetErrorFromCode(VTFX_EXPORT_LOC(function), *m_pArchive, "Error writing the case description");
        }
    }
    // The case is registered only after its folder entries are written; textures follow, and their
    // failure still returns false after the case has been added.
    if (!m_pArchive->AddCase(&document, false)) {
        return SetErrorFromCode(VTFX_EXPORT_LOC(function), *m_pArchive, "Error adding case %d", caseID);
    }
    return ExportPartTextures(view, folder);
}

// Hides the overlays if asked, renders the view off-screen at the configured size, and restores
// the overlay state before any error check, so the view is left as it was found; the image goes to
// the given entry.
bool VTFxExport::WriteSnapshot(VTView* view, const VTString& entryName) {
    const char* function = "VTFxExport::WriteSnapshot()";
    if (!view) return SetError(VTFX_EXPORT_LOC(function), 1006, "No view for the snapshot");
    VTNavigationCube* cube = view->GetNavigationCube();
    VTInfoBox* infoBox = view->GetSettings()->GetInfoBox();
    // The overlay state is saved before hiding so it can be put back afterwards.
    const bool cubeShown = cube && cube->IsEnabled();
    const bool infoShown = infoBox->GetShow();
    if (m_settings.m_bHideOverlaysInSnapshot) {
        if (cube) cube->SetEnabled(false);
        infoBox->SetShow(false);
    }
    VTImageExporter exporter;
    exporter.SetUsePBuffer(true);
    VTRGBImage image;
    bool rendered = exporter.SetImageSize(m_settings.m_iSnapshotWidth, m_settings.m_iSnapshotHeight) &&
                    exporter.AttachView(view);
    if (rendered) {
        rendered = exporter.RenderImage(&image);
        // DetachView runs only when the view was attached.
        exporter.DetachView();
    }
    // Restored whether rendering succeeded or not.
    if (cube) cube->SetEnabled(cubeShown);
    infoBox->SetShow(infoShown);
    if (!rendered) return SetErrorFrom(VTFX_EXPORT_LOC(function), exporter, 1209, "Error rendering snapshot image");
    if (!WriteImage(*m_pArchive, entryName, image)) {
        return SetErrorFrom(VTFX_EXPORT_LOC(function), *m_pArchive, 1209,
                            "Error writing the snapshot image to the VTFx file.");
    }
    return true;
}

// ---------------------------------------------------------------------------
// Images of the case

// The engine's images (textures, logos): those of the API instance behind the frame set.
static VTDataImageManager* ImageManagerOf(const VTFrameSet* frameSet) {
    // A null frame set or a frame set without data manager gives no image manager.
    VTDataManager* data = frameSet ? frameSet->GetDataManager() : nullptr;
    return data ? data->GetImageManager() : nullptr;
}

VTString VTFxExport::GetTextureEntryName(const VTRGBImage& image, const VTString& caseFolder) const {
    // The name joins the case folder, "Textures" and "IMG_" plus the image ID and "_" plus the
    // image's file name, with the archive's separator, ending in ".raw" or ".jpg" by setting; the
    // ID prefix keeps two images with the same file name apart, and the ending picks the format in
    // WriteImage.
    const char separator = VTZipArchive::GetPathSeparator();
    // Only the file name counts, whichever separator the name's folders use.
    return caseFolder + separator + "Textures" + separator + VTStringFormat("IMG_%d_", image.GetImageID()) +
           VTGetFileName(image.GetName(), false) + (m_settings.m_bRawTextureImages ? ".raw" : ".jpg");
}

// Collects the texture image IDs of the part attributes of every frame set in the view, then
// writes each image that the image manager finds to the case's Textures folder. The image manager
// is that of the first frame set that has one.
bool VTFxExport::ExportPartTextures(VTView* view, const VTString& caseFolder) {
    const char* function = "VTFxExport::ExportPartTextures()";
    if (!view) return true;
    VTIntArray ids;
    VTDataImageManager* images = nullptr;
    for (int f = 0; f < view->GetNumFrameSets(); ++f) {
        const VTFrameSet* frameSet = view->GetFrameSet(f);
        if (!frameSet) continue;
        if (!images) images = ImageManagerOf(frameSet);
        for (int p = 0; p < frameSet->GetNumPartAttributes(); ++p) {
            const VTFrameSetPartAttributes* attributes = frameSet->GetPartAttributes(p);
            // Parts whose attributes give a negative image ID are skipped; the others are inserted
            // into the sorted ID list.
            const int id = VTRGBImage::GetImageID(attributes ? attributes->GetTextureImage() : nullptr);
            if (id >= 0 && !ids.InsertSorted(id)) return SetAllocError(VTFX_EXPORT_LOC(function));
        }
    }
    // An ID whose image the manager does not find is skipped; without an image manager nothing is
    // written and the call still succeeds.
    for (int i = 0; images && i < ids.GetNumItems(); ++i) {
        const VTRGBImage* image = images->FindImageByID(ids[i]);
        if (!image) continue;
        const VTString name = GetTextureEntryName(*image, caseFolder);
        if (!WriteImage(*m_pArchive, name, *image)) {
            return SetErrorFrom(VTFX_EXPORT_LOC(function), *m_pArchive, 1209,
                                "Error writing texture: \"%s\" to the VTFx file.", name.GetStr());
        }
    }
    return true;
}

// An absent property is left alone; a value that is not an image becomes an empty string; an image
// is written to the case's Textures folder under fileName, and the property then holds that entry
// name as a string.
bool VTFxExport::ExportRGBImageProperty(VTPropertyGroup& group, int propertyID, const VTString& caseFolder,
                                        const VTString& fileName) {
    const char* function = "VTFxExport::ExportRGBImageProperty()";
    const VTPropertyValue* value = group.FindProperty(propertyID);
    const VTRGBImage* image = value ? dynamic_cast<const VTRGBImage*>(value->GetObject()) : nullptr;
    if (!value) return true;
    if (!image) {
        group.RemoveProperty(propertyID);
        // A successful SetString returns true; otherwise the allocation error is recorded and its
        // result returned.
        return group.SetString(propertyID, VTString()) || SetAllocError(VTFX_EXPORT_LOC(function));
    }
    const char separator = VTZipArchive::GetPathSeparator();
    const VTString name = caseFolder + separator + "Textures" + separator + fileName;
    if (!WriteImage(*m_pArchive, name, *image)) {
        return SetErrorFrom(VTFX_EXPORT_LOC(function), *m_pArchive, 1209, "Error writing the image to the VTFx file.");
    }
    group.RemoveProperty(propertyID);
    return group.SetString(propertyID, name) || SetAllocError(VTFX_EXPORT_LOC(function));
}

// ---------------------------------------------------------------------------
// Properties of the case

namespace {

// The largest value of the result over all frames; 0 when there is none.
float LargestResultValue(const VTFrameSet* frameSet, const VTResultID& id) {
    // The tolerance also accepts a range whose max equals its min, so a range of 2 to 2 gives 2; a
    // frame set without range for the result gives 0.
    VTFloatRange range;
    return frameSet && frameSet->GetScalarResultRange(range, id) && range.max > range.min - 1e-30f ? range.max : 0.0f;
}

}  // namespace

// Rewrites the case's property groups for the archive: model IDs become 1, image objects become
// archive entries, results are normalized when asked, annotation anchors are remapped and plot
// curves get block IDs; a second pass drops groups the case must not carry. Returns false at the
// first failure.
bool VTFxExport::ModifyProperiesForExport(VTPropertyGroupAPI& properties, VTView* view, VTFrameSet* frameSet,
                                          TiXmlElement* caseElement, const VTString& caseFolder,
                                          const VTFxGeometryMapping& mapping, int firstPlotBlockID) {
    const char* function = "VTFxExport::ModifyProperiesForExport()";
    const char separator = VTZipArchive::GetPathSeparator();
    const VTFrameGenerator* generator = frameSet ? frameSet->GetFrameGenerator() : nullptr;
    VTDataImageManager* images = ImageManagerOf(frameSet);
    const bool normalize = m_settings.m_bNormalizeResults;
    int plotBlockID = firstPlotBlockID;
    for (int g = 0; g < properties.GetNumSubGroups(); ++g) {
        VTPropertyGroupAPI* group = ApiGroup(properties, g);
        if (!group) continue;
        switch (group->GetClassType()) {
        case VT_CT_FRAME_GENERATOR_SETTINGS: {
            // The exported case always refers to model 1.
            if (!SetSingleInt(*group, VT_PI_FG_FEM_MODEL_IDS, 1)) return SetAllocError(VTFX_EXPORT_LOC(function));
            if (m_settings.m_bPolygonModel) {
                // The polygon model exports no sets, so set mode is reset to 0 and the visible set
                // IDs are dropped.
                group->SetInt(VT_PI_FG_SET_MODE, 0);
                group->RemoveProperty(VT_PI_FG_VISIBLE_SET_IDS);
            }
            VTIntArray transformations;
            if (generator) generator->GetTransformationResultIDs(transformations);
            // When the generator has no transformation results but some exported part carries a
            // transformation matrix, the case is given transformation result ID 1.
            if (transformations.GetNumItems() == 0 && HasPartTransformations(frameSet) &&
                !SetSingleInt(*group, VT_PI_FG_TRANSFORMATION_RESULT_IDS, 1)) {
                return SetAllocError(VTFX_EXPORT_LOC(function));
            }
            break;
        }
        case VT_CT_PART_ATTRIBUTES: {
            // The texture name is matched in the image manager by name and replaced with the same
            // entry name ExportPartTextures uses, so the property points at the image written into
            // the case.
            if (group->GetNumUserIDs() > 2) group->SetUserID(2, 1);
            const VTPropertyValue* texture = group->FindProperty(VT_PS_PA_TX_TEXTURE_IMAGE_NAME);
            const VTRGBImage* image = texture && images ? images->FindImageByName(texture->GetString()) : nullptr;
            if (image && !group->SetString(VT_PS_PA_TX_TEXTURE_IMAGE_NAME, GetTextureEntryName(*image, caseFolder))) {
                return SetAllocError(VTFX_EXPORT_LOC(function));
            }
            break;
        }
        case VT_CT_SCALAR_SETTINGS:
            if (m_settings.m_bPolygonModel) group->SetBool(VT_PB_SA_AUTO_FULL_RANGE, false);
            break;
        case VT_CT_COLOR_LEGEND_SETTINGS:
            // With normalization, legends whose user ID 1 is 0 get the fixed range 0 to 1.
            if (normalize && group->GetNumUserIDs() > 1 && group->GetUserID(1) == 0) {
                group->SetFloat(VT_PF_CL_RANGE_MIN, 0.0f);
                group->SetFloat(VT_PF_CL_RANGE_MAX, 1.0f);
            }
            break;
        case VT_CT_COLOR_LEGEND_LEVEL:
            // Level bounds are mapped into the legend's range: a legend range of 10 to 30 and a
            // level of 15 to 20 become 0.25 to 0.5, with size 0.25.
            if (normalize && group->GetNumUserIDs() > 3 && group->GetUserID(1) == 0 && frameSet) {
                VTResultID id(group->GetUserID(2), group->GetUserID(3));
                const VTColorLegend* legend = frameSet->GetColorLegend(0, id);
                if (!legend) break;
                const VTFloatRange& range = legend->GetRange();
                const float width = range.max - range.min;
                // A legend range of about zero width leaves the level as it is, so there is no
                // division by zero.
                if (width > -1e-30f && width < 1e-30f) break;
                const float low = (group->GetFloat(VT_PF_LL_RANGE_MIN, range.min) - range.min) / width;
                const float high = (group->GetFloat(VT_PF_LL_RANGE_MAX, range.max) - range.min) / width;
                group->SetFloat(VT_PF_LL_RANGE_MIN, low);
                group->SetFloat(VT_PF_LL_RANGE_MAX, high);
                group->SetFloat(VT_PF_LL_SIZE, high - low);
            }
            break;
        case VT_CT_VECTOR_SETTINGS: {
            if (group->GetNumUserIDs() < 3 || !frameSet) break;
            const VTResultID id(group->GetUserID(1), group->GetUserID(2));
            // Without normalization largest is 1, which keeps the scale factor as it is.
            const float largest = normalize ? LargestResultValue(frameSet, id) : 1.0f;
            const VTPropertyValue* autoScale = group->FindProperty(VT_PB_VA_AUTO_SCALE);
            // Auto scaling is turned off and replaced by a fixed factor: the auto factor times
            // largest, so 0.5 and a largest value of 40 give 20; otherwise, when normalizing, the
            // stored factor is multiplied by largest.
            if (autoScale && autoScale->GetBool()) {
                const VTVectorSettings* settings = frameSet->GetVectorSettings(id);
                group->SetBool(VT_PB_VA_AUTO_SCALE, false);
                if (settings) group->SetFloat(VT_PF_VA_VECTOR_SCALE_FACTOR, settings->GetAutoScaleFactor() * largest);
            } else if (normalize) {
                group->SetFloat(VT_PF_VA_VECTOR_SCALE_FACTOR, group->GetFloat(VT_PF_VA_VECTOR_SCALE_FACTOR, 1.0f) * largest);
            }
            // Only existing clamp and visible range properties are divided by largest, and not
            // when largest is about zero; a clamp max of 80 with largest 40 becomes 2.
            if (normalize && (largest > 1e-30f || largest < -1e-30f)) {
                for (int id2 : {VT_PF_VA_CLAMP_RANGE_MIN, VT_PF_VA_CLAMP_RANGE_MAX, VT_PF_VA_VISIBLE_RANGE_MIN,
                                VT_PF_VA_VISIBLE_RANGE_MAX}) {
                    if (group->FindProperty(id2)) group->SetFloat(id2, group->GetFloat(id2, 0.0f) / largest);
                }
            }
            break;
        }
        case VT_CT_ANIMATION_CONTROL:
            // The running flag is set only when the view has more than one animation frame.
            if (view && view->GetAnimationControl()->GetNumAnimationFrames() > 1) {
                group->SetBool(VT_PB_AC_ANIMATION_RUNNING, m_settings.m_bStartAnimation);
            }
            break;
        case VT_CT_VIEW_SETTINGS: {
            // A shown logo with an image object is written as Logo.jpeg (JPEG, since the name does
            // not end in ".raw"), and a Logo element under the Case carries its placement; every
            // property ID from the show flag to the Y offset is removed either way.
            const VTPropertyValue* show = group->FindProperty(VT_PB_VS_LO_LOGO_SHOW);
            const VTPropertyValue* logo = group->FindProperty(VT_PG_VS_LO_LOGO_IMAGE);
            const VTRGBImage* image = logo ? dynamic_cast<const VTRGBImage*>(logo->GetObject()) : nullptr;
            if (show && show->GetBool() && image) {
                const VTString name = caseFolder + separator + "Logo.jpeg";
                if (!WriteImage(*m_pArchive, name, *image)) {
                    return SetErrorFrom(VTFX_EXPORT_LOC(function), *m_pArchive, 1209,
                                        "Error writing the view logo to the VTFx file.");
                }
                TiXmlElement* element = VTXmlElement::AddChildElement(caseElement, "Logo", VTString());
                if (!element) return SetAllocError(VTFX_EXPORT_LOC(function));
                VTXmlElement::SetAttribute(element, "ImageFilename", name);
                VTXmlElement::SetAttribute(element, "Position", group->GetInt(VT_PI_VS_LO_LOGO_POSITION, 0));
                VTXmlElement::SetAttribute(element, "ScaleX", group->GetFloat(VT_PF_VS_LO_LOGO_XSCALE, 1.0f));
                VTXmlElement::SetAttribute(element, "ScaleY", group->GetFloat(VT_PF_VS_LO_LOGO_YSCALE, 1.0f));
                VTXmlElement::SetAttribute(element, "OffsetX", group->GetInt(VT_PI_VS_LO_LOGO_XOFFSET, 0));
                VTXmlElement::SetAttribute(element, "OffsetY", group->GetInt(VT_PI_VS_LO_LOGO_YOFFSET, 0));
            }
            for (int id = VT_PB_VS_LO_LOGO_SHOW; id <= VT_PI_VS_LO_LOGO_YOFFSET; ++id) group->RemoveProperty(id);
            break;
        }
        case VT_CT_NAVIGATION_CUBE: {
            // Each of the six cube faces is written to its own file in the case's Textures folder;
            // a non-image value becomes an empty name.
            static const struct {
                int id;
                const char* file;
            } kFaces[] = {{VT_PG_NC_POS_X_IMAGE, "NavCube_PosX.jpg"}, {VT_PG_NC_NEG_X_IMAGE, "NavCube_NegX.jpg"},
                          {VT_PG_NC_POS_Y_IMAGE, "NavCube_PosY.jpg"}, {VT_PG_NC_NEG_Y_IMAGE, "NavCube_NegY.jpg"},
                          {VT_PG_NC_POS_Z_IMAGE, "NavCube_PosZ.jpg"}, {VT_PG_NC_NEG_Z_IMAGE, "NavCube_NegZ.jpg"}};
            for (const auto& face : kFaces) {
                if (!ExportRGBImageProperty(*group, face.id, caseFolder, face.file)) return false;
            }
            break;
        }
        case VT_CT_ANNOTATION: {
            const VTAnnotationAnchorIDs* pairs = nullptr;
            // The annotation type, user ID 2 or -1 when there is none, selects the list of anchor
            // property pairs to convert.
            const int count = VTGetAnnotationAnchorIDs(group->GetNumUserIDs() > 2 ? group->GetUserID(2) : -1, &pairs);
            for (int a = 0; a < count; ++a) {
                if (!ConvertAnnotationAnchor(frameSet, *group, mapping, pairs[a].typeID, pairs[a].itemID)) {
                    return false;
                }
            }
            break;
        }
        case VT_CT_EMBEDDED_2D_PLOT_CURVE:
            if (m_settings.m_bExport2DPlots && firstPlotBlockID >= 0) {
                // Plot curves are numbered consecutively from firstPlotBlockID in group order, so
                // a first ID of 3 gives 3, 4 and 5; the X and Y variables are indices 0 and 1.
                group->SetInt(VT_PI_EC_2DPLOT_BLOCK_ID, plotBlockID++);
                group->SetInt(VT_PI_EC_2DPLOT_VARIABLE_IDX_X, 0);
                group->SetInt(VT_PI_EC_2DPLOT_VARIABLE_IDX_Y, 1);
            }
            break;
        default: break;
        }
    }
    // Walking backwards keeps the indices still to be visited valid as sub-groups are removed;
    // part legend levels (user ID 1 equal to 2) go, and so do plot groups when plots are not
    // exported.
    for (int g = properties.GetNumSubGroups() - 1; g >= 0; --g) {
        const VTPropertyGroupAPI* group = ApiGroup(properties, g);
        if (!group) continue;
        const int type = group->GetClassType();
        const bool partLegendLevel =
            type == VT_CT_COLOR_LEGEND_LEVEL && group->GetNumUserIDs() > 1 && group->GetUserID(1) == 2;
        const bool plot = type == VT_CT_EMBEDDED_2D_PLOT || type == VT_CT_EMBEDDED_2D_PLOT_CURVE;
        if (partLegendLevel || (plot && !m_settings.m_bExport2DPlots)) properties.RemoveSubGroup(g);
    }
    return true;
}

// Rewrites one anchor's part item key for the exported model. For the polygon model, node and
// element anchors are renumbered into the exported polygon data; every key then gets the model ID
// from the geometry mapping and part ID 1.
bool VTFxExport::ConvertAnnotationAnchor(VTFrameSet* frameSet, VTPropertyGroup& group,
                                         const VTFxGeometryMapping& mapping, int anchorTypeID, int partItemID) {
    const char* function = "VTFxExport::ConvertAnnotationAnchor()";
    const VTPropertyValue* value = group.FindProperty(partItemID);
    if (!value) return true;
    VTSelectItemKey key = value->GetPartItem();
    if (m_settings.m_bPolygonModel && frameSet) {
        const int anchorType = group.GetInt(anchorTypeID, -1);
        const VTPart* part = nullptr;
        // The part is taken from the first frame that has it.
        for (int f = 0; f < frameSet->GetNumFrames() && !part; ++f) {
            const VTFrame* frame = frameSet->GetFrame(f);
            part = frame ? frame->GetPartByKey(key.part) : nullptr;
        }
        // Only anchor types 1, 4 and 5 are renumbered; other types keep their item index. Type 5
        // is first turned into a type 1 anchor on the element's node.
        if (part && (anchorType == 1 || anchorType == 4 || anchorType == 5)) {
            // An element node is anchored at its node.
            if (anchorType == 5) {
                const VTDataFEMPart* fePart = part->GetFEMPart();
                const VTDataFEMElements* elements = fePart ? fePart->GetElements() : nullptr;
                const int element = key.itemIndex;
                const bool inside = elements && element >= 0 && element < elements->GetNumElements() &&
                                    key.subIndex < elements->GetNumElementNodes(element);
                if (!inside) {
                    return SetError(VTFX_EXPORT_LOC(function), 1007, "Cannot map the annotation anchor of part %d",
                                    key.part.partID);
                }
                // For element 7 with nodes {10, 11, 12, 13} and sub-index 2, the anchor moves to
                // part node 12 and its type becomes 1.
                key.itemIndex = elements->GetElementNodes(element)[key.subIndex];
                group.SetInt(anchorTypeID, 1);
            }
            VTIntArray itemMapping;
            const VTFrameSetPartAttributes* attributes = part->GetPartAttributes();
            // Draw style 3 counts as outline and selects which part-node-to-polygon-node mapping
            // is built.
            const bool outline = attributes && attributes->GetDrawStyle() == 3;
            const bool mapped = anchorType == 4 ? part->GetPolygonToElementMapping(&itemMapping, false, false)
                                                : part->GetPartNodeToPolygonNodeMapping(&itemMapping, outline);
            if (!mapped) {
                return SetError(VTFX_EXPORT_LOC(function), 1007, "Cannot map the annotation anchor of part %d",
                                key.part.partID);
            }
            if (anchorType == 4) {
                // The polygon-to-element mapping lists an element per polygon, so the new index is
                // the first polygon of the anchored element, or whatever Find returns when none.
                key.itemIndex = itemMapping.Find(key.itemIndex);
            } else {
                // The node mapping is indexed by part node; an index outside it becomes -1.
                key.itemIndex = key.itemIndex >= 0 && key.itemIndex < itemMapping.GetNumItems()
                                    ? itemMapping[key.itemIndex] : -1;
            }
        }
    }
    // The model ID comes from the geometry mapping, -1 when the part's geometry was not mapped;
    // the part ID is always 1.
    key.part.modelID = mapping.Find(key.part.geometryID);
    key.part.partID = 1;
    return group.SetPartItem(partItemID, key) || SetAllocError(VTFX_EXPORT_LOC(function));
}

// ---------------------------------------------------------------------------
// Reusing a database

namespace {

// The frames an export writes: only the first of mode-shape frames.
int ExportedFrameCount(const VTFrameSet* frameSet) {
    // A frame generator with mode-shape frames exports only the first frame; otherwise every frame
    // counts.
    const VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    const int count = frameSet->GetNumFrames();
    return generator && generator->GetNumModeShapeFrames() > 0 && count > 0 ? 1 : count;
}

}  // namespace

// True when any part in an exported frame has a transformation matrix; with visible-parts-only,
// hidden parts are not looked at.
bool VTFxExport::HasPartTransformations(VTFrameSet* frameSet) const {
    if (!frameSet) return false;
    for (int f = 0, n = ExportedFrameCount(frameSet); f < n; ++f) {
        const VTFrame* frame = frameSet->GetFrame(f);
        for (int p = 0; frame && p < frame->GetNumParts(); ++p) {
            const VTPart* part = frame->GetPart(p);
            if (!part) continue;
            const VTFrameSetPartAttributes* attributes = part->GetPartAttributes();
            if (m_settings.m_bVisiblePartsOnly && attributes && !attributes->GetVisible()) continue;
            VTMatrix4 matrix;
            if (part->GetTransformationMatrix(&matrix)) return true;
        }
    }
    return false;
}

// Scans the archive's databases in order and returns the first whose source name equals the frame
// set's first source file; when any of the three export switches is on, it must also pass
// IsDatabaseCompatible. Failing to read or parse any database ends the search with -1.
int VTFxExport::FindMatchingDatabase(VTFrameSet* frameSet) {
    const VTDatabase* source = frameSet ? frameSet->GetDatabase() : nullptr;
    const VTString sourceName =
        source && source->GetFileNames().GetNumItems() > 0 ? source->GetFileNames()[0] : VTString();
    const int count = m_pArchive->GetNumDatabases();
    for (int i = 0; i < count; ++i) {
        VTFxDatabaseInfo info;
        VTFxDatabase database(m_pArchive);
        if (!m_pArchive->GetDatabase(i, &info) || !database.Parse(info.DocumentPath, nullptr)) return -1;
        // Compare, not CompareNoCase, is used for the source names.
        if (database.GetSourceName().Compare(sourceName) != 0) continue;
        const bool anySwitch =
            m_settings.m_bPolygonModel || m_settings.m_bVisiblePartsOnly || m_settings.m_bFirstOrderNodesOnly;
        if (!anySwitch || IsDatabaseCompatible(&database, frameSet)) return database.GetID();
    }
    return -1;
}

// Uses the first state-info block; rejects a filtered fringe result for the polygon model, a
// different displacement scale factor, a frame without ID, and any stored state whose export
// switches, visible set IDs (same order) or per-part flags differ from the current ones.
bool VTFxExport::IsDatabaseCompatible(VTFxDatabase* database, VTFrameSet* frameSet) {
    VTFxStateInfoBlock* states = database ? database->GetFirstStateInfoBlock() : nullptr;
    if (!states || !frameSet || !states->ReadBlock()) return false;
    const VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    if (m_settings.m_bPolygonModel && generator && generator->GetFringeResultID().resultID >= 0) {
        VTResultID fringe = generator->GetFringeResultID();
        const VTScalarSettings* settings = frameSet->GetScalarSettings(fringe);
        if (settings && settings->GetFilter()) return false;
    }
    const int displacementID = generator ? generator->GetDisplacementResultID() : -1;
    const VTFxResultBlock* displacement =
        displacementID >= 0 ? database->FindResultBlock(2, VTResultID(displacementID, -1)) : nullptr;
    const VTDatabase* source = frameSet->GetDatabase();
    if (displacement && source &&
        !VTFuzzyEqual(displacement->GetDefaultScaleFactor(), source->GetDisplacementScaleFactor(displacementID))) {
        return false;
    }
    VTIntArray visibleSets;
    if (generator) generator->GetVisibleSetIDs(visibleSets);
    for (int f = 0; f < frameSet->GetNumFrames(); ++f) {
        const VTFrame* frame = frameSet->GetFrame(f);
        // A frame with a negative ID rejects the database; a frame whose ID has no stored state is
        // skipped.
        if (!frame || frame->GetFrameID() < 0) return false;
        const VTFxStateInfo* state = states->FindState(frame->GetFrameID());
        if (!state) continue;
        const VTFxExportInfo& info = state->ExportInfo;
        if (info.PolygonModel != m_settings.m_bPolygonModel || info.VisiblePartsOnly != m_settings.m_bVisiblePartsOnly ||
            info.FirstOrderNodesOnly != m_settings.m_bFirstOrderNodesOnly) {
            return false;
        }
        if (info.VisibleSetIDs.GetNumItems() != visibleSets.GetNumItems()) return false;
        for (int i = 0; i < visibleSets.GetNumItems(); ++i) {
            if (info.VisibleSetIDs[i] != visibleSets[i]) return false;
        }
        if (info.PartFlags.GetNumItems() != frameSet->GetNumPartAttributes()) return false;
        for (int p = 0; p < frameSet->GetNumPartAttributes(); ++p) {
            const VTFrameSetPartAttributes* attributes = frameSet->GetPartAttributes(p);
            // Bit 1 records visibility (checked only with visible-parts-only) and bit 2 outline
            // drawing; flags 3 match a visible outlined part, while flags 2 on a visible part fail
            // when visible-parts-only is on.
            const int flags = info.PartFlags[p];
            const bool visible = attributes && attributes->GetVisible();
            const bool outline = attributes && attributes->GetDrawStyle() == 3;
            if (m_settings.m_bVisiblePartsOnly && ((flags & 1) != 0) != visible) return false;
            if (((flags & 2) != 0) != outline) return false;
        }
    }
    return true;
}
