// The tool items of a frame: its cut planes, cut surfaces, iso surfaces and
// iso volumes kept in step with the settings lists of the frame set's tool
// managers. An item is recomputed only when forced or when its settings'
// change count moved; a database whose reader stores the items hands them
// over instead.
#include <cfloat>
#include <cmath>

#include "VTOCutIsoSettings.h"
#include "VTODataInterface.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTODataFEMGeometry.h"
#include "VTODisplayNodes.h"
#include "VTODisplayTools.h"
#include "VTOFrame.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOIFSGeometry.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOSystem.h"

namespace {

// Match, then compute what changed and renumber the rest.
template <class D, class S, class Compute>
bool UpdateItems(VTOArray<D*>* items, const VTOArray<S*>* settings, bool force, Compute compute) {
    // Without an item array there is nothing to update, so the call reports no recomputation.
    if (!items) return false;
    // A missing settings list deletes every item and empties the array, yet still returns false,
    // so callers cannot tell this removal from a no-op by the result.
    if (!settings) {
        for (int i = 0; i < items->GetNumItems(); ++i) delete (*items)[i];
        items->SetSize(0);
        return false;
    }
    // The loop below pairs item i with settings record i, so it relies on this call leaving both
    // arrays in matching order.
    VTMatchDisplayObjects(*items, *settings);
    bool recomputed = false;
    // Only the first min(items, settings) positions are visited, and a null item or record is
    // skipped rather than created.
    for (int i = 0; i < items->GetNumItems() && i < settings->GetNumItems(); ++i) {
        D* item = (*items)[i];
        const S* record = (*settings)[i];
        if (!item || !record) continue;
        // An item is rebuilt when forced or when its stored change count differs from the
        // record's, e.g. record count 7 against item count 6 recomputes, 7 against 7 does not.
        if (force || record->GetChangeCount() != item->GetSettingsChangeCount()) {
            compute(*record, i, item);
            recomputed = true;
        } else {
            // An unchanged item keeps its geometry but still takes position i as its index, since
            // matching may have moved it.
            item->SetPartIndex(i);
        }
    }
    // True when at least one item was rebuilt, so an update that only renumbered reports false.
    return recomputed;
}

}  // namespace

VTDataInterface* VTFrame::GetPrecomputedItemSource(int wantedSourceType) const {
    VTDatabase* database = m_pFrameSet ? m_pFrameSet->GetDatabase() : nullptr;
    VTDatabaseMetaData* metaData = database ? database->GetMetaData() : nullptr;
    VTDataInterface* reader = database ? database->GetDataInterface() : nullptr;
    // A database, its metadata and its data interface are all required; if any is missing, the
    // items are always computed locally.
    if (!reader || !metaData) return nullptr;
    const int type = metaData->m_iPrecomputedItems;
    // Traced: wanted 1 accepts only stored type 1; any other wanted value accepts type 1 or 2. So
    // with type 2, asking for 2 returns the reader and asking for 1 returns null.
    if (wantedSourceType == 1 ? type != 1 : (type != 1 && type != 2)) return nullptr;
    return reader;
}

bool VTFrame::IsToolPartConsidered(int slot, bool visiblePartsOnly) const {
    // An empty slot is never cut; when only visible parts count, a missing frame set or part
    // attributes also excludes the slot.
    if (!GetPart(slot)) return false;
    if (!visiblePartsOnly) return true;
    const VTFrameSetPartAttributes* attributes = m_pFrameSet ? m_pFrameSet->GetPartAttributes(slot) : nullptr;
    return attributes && attributes->GetVisible();
}

// The new tool part borrows the source's data part and part reference, but takes the tool item's
// index rather than the source slot.
void VTFrame::FinishToolPart(VTPart* part, const VTPart* source, int itemIndex, bool contourLines) {
    part->SetDataPart(source->GetFEMPart());
    part->SetFrame(this);
    part->SetPartRef(source->GetPartRef());
    part->SetIndex(itemIndex);

    // Mode-shape frames scale the item's scalars as the generator scales the
    // parts' scalars.
    const VTFrameGenerator* generator = m_pFrameSet ? m_pFrameSet->GetFrameGenerator() : nullptr;
    const int position = GetIndexInFrameSet();
    VTPartScalarResult* scalar = part->GetPartScalarResult();
    // Scaling applies only to frames of kind 2 whose generator has a non-zero interpolation mode,
    // a valid frame position and a scalar result on the part.
    if (m_iFrameKind == 2 && generator && generator->GetModeShapeScalarInterpolation() != 0 && position >= 0 &&
        scalar) {
        float factor = generator->GetModeShapeFactor(position);
        // Mode 1 keeps the signed factor; any other mode uses its magnitude, e.g. -0.4 becomes
        // 0.4.
        if (generator->GetModeShapeScalarInterpolation() != 1) factor = std::fabs(factor);
        VTPartScalarResult* scaled = VTNew<VTPartScalarResult>();
        if (scaled) {
            // The local reference keeps the new result alive through CreateModeShapeResult; the
            // Release below drops it, freeing the result if it was never handed to the part.
            VTRefCountClass::AddRef(scaled);
            if (scaled->CreateModeShapeResult(*scalar, factor)) part->SetPartScalarResult(scaled);
            VTRefCountClass::Release(scaled);
        }
    }

    part->UpdateFringeColors(false);
    if (part->GetPartIFS()) part->GetPartIFS()->SetUserData(false);
    part->ComputeOutlines();
    part->ComputeBoundingBoxes(true, true, true);
    // Contour lines are built last, after fringes, outlines and bounding boxes, and only when the
    // caller asks; iso volumes never do.
    if (contourLines) part->UpdateContourLines();
}

// ---------------------------------------------------------------------------
// Updates

bool VTFrame::UpdateCutPlanes(const VTOArray<VTCutPlaneSettings*>* settings, bool force, VTProgress* progress) {
    // Each Update wrapper binds its own Compute method and the progress object into the shared
    // matcher, returning whether any item was rebuilt.
    return UpdateItems(m_papCutPlanes, settings, force,
                       [&](const VTCutPlaneSettings& s, int i, VTDisplayCutPlane* item) {
                           ComputeCutPlane(s, i, item, progress);
                       });
}

bool VTFrame::UpdateCutSurfaces(const VTOArray<VTCutSurfaceSettings*>* settings, bool force, VTProgress* progress) {
    return UpdateItems(m_papCutSurfaces, settings, force,
                       [&](const VTCutSurfaceSettings& s, int i, VTDisplayCutSurface* item) {
                           ComputeCutSurface(s, i, item, progress);
                       });
}

bool VTFrame::UpdateIsoSurfaces(const VTOArray<VTIsoSurfaceSettings*>* settings, bool force, VTProgress* progress) {
    return UpdateItems(m_papIsoSurfaces, settings, force,
                       [&](const VTIsoSurfaceSettings& s, int i, VTDisplayIsoSurface* item) {
                           ComputeIsoSurface(s, i, item, progress);
                       });
}

bool VTFrame::UpdateIsoVolumes(const VTOArray<VTIsoVolumeSettings*>* settings, bool force, VTProgress* progress) {
    return UpdateItems(m_papIsoVolumes, settings, force,
                       [&](const VTIsoVolumeSettings& s, int i, VTDisplayIsoVolume* item) {
                           ComputeIsoVolume(s, i, item, progress);
                       });
}

// ---------------------------------------------------------------------------
// Computing one item

bool VTFrame::ComputeCutPlane(const VTCutPlaneSettings& settings, int itemIndex, VTDisplayCutPlane* item,
                              VTProgress* progress) {
    if (!item) return false;
    VTStopwatch stopwatch;
    // Reset before copying the settings, so a recompute never mixes old parts with new ones.
    item->Reset();
    item->CopySettings(settings);
    item->SetFrame(this);
    // A reader that succeeds supplies the whole item and local computation is skipped; if it
    // fails, the item is computed here as usual.
    if (VTDataInterface* reader = GetPrecomputedItemSource(2)) {
        if (reader->GetCutPlane(this, &settings, GetFrameID(), itemIndex, item, progress)) {
            DebugMessage("%s", "Pre-computed cutplane read from interface.");
            return true;
        }
    }

    // The plane follows the part it is attached to.
    VTCutPlaneSettings plane = settings;
    // The settings stay untouched: only the local copy is moved, the position as a point and the
    // normal as a direction, so the part's translation does not shift the normal.
    const VTMatrix4* attached = GetPart(settings.GetAttachToPartIndex()) ?
                                GetPart(settings.GetAttachToPartIndex())->GetOwnMatrix() : nullptr;
    if (attached) {
        VTVector position = settings.GetPosition();
        VTVector normal = settings.GetNormal();
        position.Transform(*attached);
        normal.TransformDirection(*attached);
        plane.SetPosition(position);
        plane.SetNormal(normal);
    }
    // A non-negative contour result ID turns on contour lines for every cut part.
    const bool contours = settings.GetContourLinesResultID().resultID >= 0;
    VTBoundingBox box;
    for (int k = 0; k < GetNumParts(); ++k) {
        if (!IsToolPartConsidered(k, settings.GetVisiblePartsOnly())) continue;
        const VTPart* source = GetPart(k);
        VTPart* cut = source->CreateCutPlanePart(plane);
        if (!cut) continue;
        FinishToolPart(cut, source, itemIndex, contours);
        VTBoundingBox own;
        // The box collects the cut parts' own boxes and serves as the grid extent when the frame's
        // box is stale.
        if (cut->GetBoundingBox(&own, 0, false, true)) box.Include(own);
        // A negative index means the item did not take the part, so it is deleted here to avoid
        // leaking it.
        if (item->AddPart(cut) < 0) delete cut;
    }
    item->SetPartIndex(itemIndex);
    if (settings.GetComputeGrid()) {
        // The frame's cached box is preferred; the cut parts' union replaces it only while it is
        // marked dirty.
        const VTBoundingBox& frameBox = m_boundingBox.dirty ? box : m_boundingBox;
        item->ComputeGrid(settings.GetGridSpacing(), settings.GetRelativeGridSpacing(), settings.GetGridOffsetI(),
                          settings.GetGridOffsetJ(), settings.GetGridRotation(), frameBox);
    }
    // The resultant needs both the option and a vector result ID of zero or more; the centroid is
    // computed first as its reference point.
    if (settings.GetShowResultant() && settings.GetMapVectorResultID().resultID >= 0) {
        item->ComputeCentroid();
        item->ComputeResultant(settings.GetMapVectorResultID());
    }
    // The message numbers items from one.
    DebugMessage("Cut plane (%d) computed. Time: %s", itemIndex + 1, stopwatch.GetElapsedText().GetStr());
    return true;
}

bool VTFrame::ComputeCutSurface(const VTCutSurfaceSettings& settings, int itemIndex, VTDisplayCutSurface* item,
                                VTProgress* progress) {
    if (!item) return false;
    VTStopwatch stopwatch;
    item->Reset();
    item->CopySettings(settings);
    if (VTDataInterface* reader = GetPrecomputedItemSource(2)) {
        if (reader->GetCutSurface(this, &settings, GetFrameID(), itemIndex, item, progress)) {
            DebugMessage("%s", "Pre-computed cut surface read from interface.");
            return true;
        }
    }
    // The record's surface and nodes become a part of kind 3 onto which the
    // considered parts resample their results.
    VTPart* part = VTNew<VTPart>(VTubyte(3));
    // On allocation failure both objects are deleted (deleting null is harmless) and the
    // allocation error's result is returned.
    VTDisplayNodes* display = VTNew<VTDisplayNodes>();
    if (!part || !display) {
        delete part;
        delete display;
        return VTAllocError("VTFrame::ComputeCutSurface()", "VTOFrameTools", __LINE__);
    }
    display->SetNodes(settings.GetNodes());
    part->SetNodes(display);
    part->SetPartIFS(settings.GetSurface());
    // Normals, like the resampling loop, need both surface and nodes; without them the part is
    // still finished and added, but holds no resampled results.
    if (settings.GetSurface() && settings.GetNodes())
        settings.GetSurface()->ComputeNormals(display, false, nullptr, FLT_MAX);
    for (int k = 0; k < GetNumParts() && settings.GetSurface() && settings.GetNodes(); ++k) {
        if (!IsToolPartConsidered(k, settings.GetVisiblePartsOnly())) continue;
        const VTPart* source = GetPart(k);
        VTDataFEMPart* fe = source->GetFEMPart();
        // A search tree is built on the finite-element part only when the source has no
        // displacements.
        if (fe && !source->GetPartDisplacements()) fe->CreateSearchTree(false);
        source->ResampleToCutSurface(settings, part);
    }
    part->SetFrame(this);
    part->SetIndex(itemIndex);
    part->UpdateFringeColors(false);
    if (part->GetPartIFS()) part->GetPartIFS()->SetUserData(false);
    part->ComputeOutlines();
    if (settings.GetContourLinesResultID().resultID >= 0) part->UpdateContourLines();
    // An identity transformation is not stored on the part.
    if (!settings.GetTransformation().IsIdentity()) part->SetTransformationMatrix(&settings.GetTransformation());
    if (item->AddPart(part) < 0) delete part;
    item->SetPartIndex(itemIndex);
    DebugMessage("cut surface (%d) computed. Time: %s", itemIndex + 1, stopwatch.GetElapsedText().GetStr());
    return true;
}

bool VTFrame::ComputeIsoSurface(const VTIsoSurfaceSettings& settings, int itemIndex, VTDisplayIsoSurface* item,
                                VTProgress* progress) {
    if (!item) return false;
    VTStopwatch stopwatch;
    item->Reset();
    item->CopySettings(settings);
    if (VTDataInterface* reader = GetPrecomputedItemSource(2)) {
        if (reader->GetIsoSurface(this, &settings, GetFrameID(), itemIndex, item, progress)) {
            DebugMessage("%s", "Pre-computed iso surface read from interface.");
            return true;
        }
    }
    // Contour lines are requested for every iso-surface part when the contour result ID is zero or
    // more.
    const bool contours = settings.GetContourLinesResultID().resultID >= 0;
    for (int k = 0; k < GetNumParts(); ++k) {
        if (!IsToolPartConsidered(k, settings.GetVisiblePartsOnly())) continue;
        const VTPart* source = GetPart(k);
        // A source that yields no iso-surface part contributes nothing to the item.
        VTPart* part = source->ComputeIsoSurfacePart(settings);
        if (!part) continue;
        FinishToolPart(part, source, itemIndex, contours);
        if (item->AddPart(part) < 0) delete part;
    }
    item->SetPartIndex(itemIndex);
    DebugMessage("Iso surface (%d) computed. Time: %s", itemIndex + 1, stopwatch.GetElapsedText().GetStr());
    return true;
}

bool VTFrame::ComputeIsoVolume(const VTIsoVolumeSettings& settings, int itemIndex, VTDisplayIsoVolume* item,
                               VTProgress* progress) {
    if (!item) return false;
    VTStopwatch stopwatch;
    item->Reset();
    item->CopySettings(settings);
    if (VTDataInterface* reader = GetPrecomputedItemSource(2)) {
        if (reader->GetIsoVolume(this, &settings, GetFrameID(), itemIndex, item, progress)) {
            DebugMessage("%s", "Pre-computed iso volume read from interface.");
            return true;
        }
    }
    for (int k = 0; k < GetNumParts(); ++k) {
        if (!IsToolPartConsidered(k, settings.GetVisiblePartsOnly())) continue;
        const VTPart* source = GetPart(k);
        VTPart* part = source->ComputeIsoVolumePart(settings);
        if (!part) continue;
        // Iso-volume parts are finished without contour lines.
        FinishToolPart(part, source, itemIndex, false);
        if (item->AddPart(part) < 0) delete part;
    }
    // The index is set even when no part was added, so an empty item still sits at its settings
    // position.
    item->SetPartIndex(itemIndex);
    DebugMessage("Iso Volume (%d) computed. Time: %s", itemIndex + 1, stopwatch.GetElapsedText().GetStr());
    return true;
}
