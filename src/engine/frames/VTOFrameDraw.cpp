// Drawing of one frame: symmetry copies, culling and levels of detail, tool
// items, the parts by draw style with depth-only passes, transparent
// polygons sorted back to front, min/max labels and the bounding box.
#include <cfloat>

#include "VTOClipPlane.h"
#include "VTOCutIsoSettings.h"
#include "VTODisplayTools.h"
#include "VTODrawContext.h"
#include "VTOFrame.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOMirrorHandler.h"
#include "VTONavigationHandler.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOPartitionerPlanes.h"
#include "VTOResultSettings.h"
#include "VTOToolManagers.h"
#include "VTOView.h"
#include "VTOViewManager.h"
#include "VTOViewSettings.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTOIFSGeometry.h"

namespace {

// Short name for the part attribute class; its draw-style and fringe-type constants pick the lists
// and mappings below.
typedef VTFrameSetPartAttributes PA;

// Polygon centres fetched at a time for the transparent sort.
const int kCenterBlock = 1024;

// Fills a list with n copies of a value; false when memory runs out.
bool FillList(VTIntArray& list, int n, int value) {
    // The list is emptied first, so a count below one leaves it empty and still succeeds.
    list.Free();
    if (n < 1) return true;
    if (!list.Alloc(n, -1, true)) return false;
    for (int i = 0; i < n; ++i) list[i] = value;
    return true;
}

// Restores the clip planes and matrices of a frame drawing however it ends.
struct MatrixStack {
    // The context whose copy of the model-view matrix is refreshed after each change to the GL
    // matrix stack.
    VTDrawContext* dc;
    // Counts pushes not yet popped. Pop ignores calls beyond this count, so it never pops a matrix
    // it did not push.
    int pushed = 0;
    void Push(const VTMatrix4& m) {
        // Multiplies onto a copy of the current matrix, so the pushed transform applies on top of
        // the view and of any master matrix already pushed.
        glPushMatrix();
        glMultMatrixf(m.m);
        dc->UpdateModelViewMatrix();
        ++pushed;
    }
    void Pop() {
        if (pushed < 1) return;
        glPopMatrix();
        dc->UpdateModelViewMatrix();
        --pushed;
    }
    // A failing copy returns early and leaves its pushes behind; they are popped here, so the
    // caller's matrix stack comes back as it was.
    ~MatrixStack() {
        while (pushed > 0) Pop();
    }
};

}  // namespace

// Works from the pass's info, so a null info, or a pass with abort disabled, never asks the view
// manager.
bool VTFrame::IsAborted(const VTFrameDrawInfo* info) {
    return info && info->abortEnabled && info->viewManager && info->viewManager->IsDrawAborted(info->abortInfo);
}

// Returns false without a context or view. Otherwise it builds one draw info for the whole pass
// and shares it with every copy, tool item and part drawn below.
bool VTFrame::Draw(VTDrawContext* dc, VTView* view, const VTFramePosition* animationPosition, bool abortEnabled) {
    if (!dc || !view) return false;
    // This abort record lives on the stack for the pass and is reached by every abort check
    // through info.abortInfo.
    VTDrawAbortInfo abortInfo = {abortEnabled ? 1 : 0, nullptr, nullptr};
    VTFrameDrawInfo info;
    info.animationPosition = animationPosition;
    // The frame set's view manager is preferred; the view's own manager is the fallback.
    info.viewManager = m_pFrameSet ? m_pFrameSet->GetViewManager() : nullptr;
    if (!info.viewManager) info.viewManager = view->GetViewManager();
    info.view = view;
    info.viewSettings = view->GetSettings();
    const VTNavigationHandler* navigation = view->GetNavigationHandler();
    info.navigating = navigation && navigation->IsNavigating() ? 1 : 0;
    info.abortEnabled = abortEnabled ? 1 : 0;
    info.abortInfo = &abortInfo;
    // Stored because the sorted-transparency methods get no draw info. It is cleared again before
    // returning.
    m_pDrawViewManager = info.viewManager;

    VTMatrix4 master;
    bool hasMaster = false;
    int numCopies = 1;
    // For example, 2 passes and 3 copies give six DrawCopy calls: the model, copy 1 and copy 2,
    // then the same three under the master matrix.
    const int passes = GetMirrorRepetitions(&master, &hasMaster, &numCopies);
    const VTMirrorHandler* mirror = m_pFrameSet ? m_pFrameSet->GetMirrorHandler() : nullptr;
    VTClipPlaneManager* clip = m_pFrameSet ? m_pFrameSet->GetClipPlaneManager() : nullptr;

    bool ok = true;
    {
        MatrixStack stack{dc};
        for (int pass = 0; ok && pass < passes; ++pass) {
            // The master matrix mirrors the model, which reverses polygon winding, so clockwise
            // faces become front faces for the whole second pass.
            if (pass == 1) {
                stack.Push(master);
                dc->SetFrontFaceClockwise(true);
            }
            for (int copy = 0; ok && copy < numCopies; ++copy) {
                if (copy > 0) {
                    // Copies are counted from 1 here, while the mirror handler counts from 0. A
                    // mirrored copy reverses the winding once; under the master mirror it is
                    // reversed again, so pass 1 inverts the flag.
                    const bool mirrored = mirror && mirror->IsMirroredCopy(copy - 1);
                    dc->SetFrontFaceClockwise(pass == 1 ? !mirrored : mirrored);
                    VTMatrix4 rotation;
                    // A copy without a rotation matrix is drawn with the identity, so the push
                    // that the later pop expects still happens.
                    if (!mirror || !mirror->GetRotationCopyMatrix(copy - 1, &rotation)) rotation.SetIdentity();
                    stack.Push(rotation);
                }
                ok = DrawCopy(dc, view, &info, copy);
                // After a failure both loops end at once, and MatrixStack's destructor does the
                // pop instead.
                if (copy > 0 && ok) stack.Pop();
            }
            if (ok && pass == 1) stack.Pop();
        }
    }
    // Mirror planes are drawn only after a complete pass. After a failure the clip planes are
    // switched off, because DrawCopy may have returned while they were on.
    if (ok) {
        if (mirror) mirror->DrawMirrorPlanes(dc, this);
    } else if (clip) {
        clip->EnableClipPlanes(dc, false);
    }
    // Winding and matrix are reset whatever the outcome, so the next drawing starts with
    // counter-clockwise front faces.
    dc->SetFrontFaceClockwise(false);
    dc->UpdateModelViewMatrix();
    m_pDrawViewManager = nullptr;
    return ok;
}

// Sorts the parts into lists for one copy, then draws the tool items, parts, labels and box.
// Returns false on failure or abort, which may leave the clip planes on for Draw to switch off.
bool VTFrame::DrawCopy(VTDrawContext* dc, VTView* view, VTFrameDrawInfo* info, int copy) {
    const VTViewSettings* vs = info->viewSettings;
    const int n = GetNumParts();
    VTIntArray levels, normal, hiddenLines, none, hidden, transparent;
    if (n > 0) {
        // levels has one entry per part slot: -1 means culled, 0 the full part, above 0 a chosen
        // level of detail. Culling sets -1; the level-of-detail step raises the slots that are
        // kept.
        if (!FillList(levels, n, 0)) return false;
        if (vs->GetViewFrustumCulling() && !CullByViewFrustum(dc, levels)) return false;
        if ((vs->GetDistanceCulling() || vs->GetPartPixelSizeCulling()) &&
            !CullByDistanceAndPixelSize(dc, vs, levels))
            return false;
        if (vs->GetUsePartLOD() && !SelectLevelsOfDetail(dc, vs, levels)) return false;
        // While navigating with a move-as mode, every kept slot goes to the normal list whatever
        // its style or visibility, and the other lists stay empty.
        if (vs->GetMoveAsMode() != 0 && info->navigating) {
            for (int i = 0; i < n; ++i)
                if (levels[i] >= 0 && !normal.Add(i)) return false;
        } else {
            // Otherwise normal has one entry per slot, with -1 for slots drawn elsewhere or not at
            // all; DrawParts skips negatives in both layouts.
            if (!FillList(normal, n, 0)) return false;
            // The view's draw style is passed to each part, which resolves it against its own
            // attributes.
            const int override = vs->GetPartAttributes()->GetDrawStyle();
            for (int i = 0; i < n; ++i) {
                normal[i] = i;
                const VTPart* part = GetPart(i);
                const PA* a = part ? part->GetPartAttributes() : nullptr;
                if (levels[i] < 0 || !a || !a->GetVisible()) {
                    normal[i] = -1;
                    continue;
                }
                const int style = part->GetDrawStyle(override);
                VTIntArray* other = nullptr;
                if (style == PA::HIDDEN_LINES)
                    other = &hiddenLines;
                else if (style == PA::NONE)
                    other = &none;
                else if (style == PA::HIDDEN)
                    other = &hidden;
                else if (style == PA::SURFACE && a->GetTransparent() && !a->GetGeneral().shrunkenElements)
                    other = &transparent;
                if (!other) continue;
                if (!other->Add(i)) return false;
                normal[i] = -1;
            }
        }
    }
    VTClipPlaneManager* clip = m_pFrameSet ? m_pFrameSet->GetClipPlaneManager() : nullptr;
    // Clip planes apply to this copy's tool items and parts only; they are switched off again
    // after the labels.
    if (clip) clip->EnableClipPlanes(dc, true);

    // Tool items come before the parts in a fixed order: cut planes, cut surfaces, iso surfaces,
    // iso volumes, then the frame set's first particle-trace call. The abort question is asked
    // before each item.
    if (!DrawCutPlanes(dc, info)) return false;
    const bool navigating = info->navigating != 0;
    for (int i = 0; i < GetNumCutSurfaces(); ++i) {
        if (IsAborted(info)) return false;
        if (GetCutSurface(i) && !GetCutSurface(i)->Draw(dc, vs, navigating)) return false;
    }
    for (int i = 0; i < GetNumIsoSurfaces(); ++i) {
        if (IsAborted(info)) return false;
        if (GetIsoSurface(i) && !GetIsoSurface(i)->Draw(dc, vs, navigating)) return false;
    }
    for (int i = 0; i < GetNumIsoVolumes(); ++i) {
        if (IsAborted(info)) return false;
        if (GetIsoVolume(i) && !GetIsoVolume(i)->Draw(dc, vs, navigating)) return false;
    }
    if (m_pFrameSet && !m_pFrameSet->DrawParticleTraces(dc, *info, false)) return false;
    if (!DrawParts(dc, view, info, levels, normal, hiddenLines, none, transparent, hidden)) return false;

    // Min/max labels are queued only in copy 0 of each pass, so symmetry copies carry none. The
    // label queue is drawn and emptied for every copy.
    if (copy == 0) DrawMinMaxLabels(dc);
    dc->DrawQueuedLabels();
    dc->ClearQueuedLabels();
    if (clip) clip->EnableClipPlanes(dc, false);

    const VTFrameSetAttributes* fsa = m_pFrameSet ? m_pFrameSet->GetAttributes() : nullptr;
    const bool boxMode = vs->GetMoveAsMode() == 1 && info->navigating;
    if ((fsa && fsa->m_bShowBoundingBox) || boxMode) {
        VTBoundingBox box;
        // A current cached box is used as it is; otherwise the mode-0 box is requested with its
        // cache allowed.
        bool valid = !m_boundingBox.dirty && m_boundingBox.IsValid();
        if (valid)
            box = m_boundingBox;
        else
            valid = GetBoundingBox(&box, 0, false, true, false);
        if (valid) {
            // The box grows by a thousandth of its diagonal on each side, for example 0.2 for a
            // diagonal of 200, so its lines lie just outside the model's faces.
            const float grow = box.GetDiagonalLength() * 0.001f;
            box.min.x -= grow;
            box.min.y -= grow;
            box.min.z -= grow;
            box.max.x += grow;
            box.max.y += grow;
            box.max.z += grow;
            // Lighting is switched off so the box draws in flat colour: white unless the frame set
            // supplies a colour.
            dc->SetLighting(false);
            VTColorUbyte color(255, 255, 255);
            if (fsa) color = fsa->m_boundingBoxColor;
            box.Draw(*dc, false, fsa && fsa->m_bShowBoundingBoxAnnotations, &color);
            dc->DrawQueuedLabels();
            dc->ClearQueuedLabels();
        }
    }
    return true;
}

// Cut plane i is paired with the manager's settings record i, so the items must stay in the
// manager's order. A plane's draw result is ignored; only the abort question can fail this method.
bool VTFrame::DrawCutPlanes(VTDrawContext* dc, VTFrameDrawInfo* info) {
    VTCutPlaneManager* manager = m_pFrameSet ? m_pFrameSet->GetCutPlaneManager() : nullptr;
    VTClipPlaneManager* clip = m_pFrameSet ? m_pFrameSet->GetClipPlaneManager() : nullptr;
    for (int i = 0; i < GetNumCutPlanes(); ++i) {
        if (IsAborted(info)) return false;
        VTDisplayCutPlane* plane = GetCutPlane(i);
        if (!plane) continue;
        const VTCutPlaneSettings* settings = manager ? manager->GetSettings(i) : nullptr;
        const int clipID = settings ? settings->GetAssociatedClipPlaneID() : -1;
        // A cut plane tied to a clip plane is drawn with that clip plane off, so it is not clipped
        // away by it. The clip plane is turned back on before the next item.
        if (clipID >= 0 && clip) clip->EnableClipPlane(dc, clipID, false);
        plane->Draw(dc, info->viewSettings, info->navigating != 0, settings);
        if (clipID >= 0 && clip) clip->EnableClipPlane(dc, clipID, true);
    }
    return true;
}

// Draws the lists made by DrawCopy in this order: depth-only parts, normal parts, hidden-line and
// no-style parts, the second particle-trace call, and transparent parts last so they blend over
// everything opaque.
bool VTFrame::DrawParts(VTDrawContext* dc, VTView*, VTFrameDrawInfo* info, VTIntArray& levels, VTIntArray& normal,
                        VTIntArray& hiddenLines, VTIntArray& none, VTIntArray& transparent, VTIntArray& hidden) {
    const VTViewSettings* vs = info->viewSettings;
    const bool offset = vs->GetRenderSettings()->GetPolygonOffset();
    const bool obscure = vs->GetDrawSettings()->GetHiddenLinesObscure();
    const bool navigating = info->navigating != 0;

    // Hidden parts write only depth, so they hide what lies behind them without being seen
    // themselves.
    DrawDepthOnly(dc, hidden, offset);
    // With obscuring hidden lines, hidden-line and no-style parts write depth before any normal
    // part and so also hide normal parts behind them. Without it, each list writes its depth just
    // before it is drawn.
    if (obscure) {
        DrawDepthOnly(dc, hiddenLines, offset);
        DrawDepthOnly(dc, none, offset);
    }
    for (int i = 0; i < normal.GetNumItems(); ++i) {
        const int slot = normal[i];
        if (slot < 0) continue;
        VTPart* part = GetPart(slot);
        const int level = slot < levels.GetNumItems() ? levels[slot] : 0;
        // The level chosen by culling and level-of-detail selection picks the part's detail; a
        // slot beyond the levels list draws at level 0.
        if (part) part->Draw(dc, vs, navigating, true, level > 0 ? level : 0);
        if (IsAborted(info)) return false;
    }
    VTIntArray* lists[2] = {&hiddenLines, &none};
    for (VTIntArray* list : lists) {
        if (!obscure) DrawDepthOnly(dc, *list, offset);
        for (int i = 0; i < list->GetNumItems(); ++i) {
            VTPart* part = GetPart((*list)[i]);
            // These two lists always draw at level 0, the full part, whatever level was chosen for
            // them.
            if (part) part->Draw(dc, vs, navigating, true, 0);
            if (IsAborted(info)) return false;
        }
    }
    if (m_pFrameSet && !m_pFrameSet->DrawParticleTraces(dc, *info, true)) return false;
    if (transparent.GetNumItems() == 0) return true;
    // Sorted drawing reports whether it was interrupted, not whether it succeeded. An interruption
    // counts as failure only while abort is enabled.
    if (!vs->GetRenderSettings()->GetFastTransparency()) {
        const bool interrupted =
            SortAndDrawSortedPolygons(transparent, dc, vs, info->abortInfo, info->abortEnabled != 0);
        return !(info->abortEnabled && interrupted);
    }
    // Fast transparency blends parts in list order without sorting. Depth writes are off so no
    // transparent part hides another, and both states are restored even after an abort.
    dc->SetBlending(true);
    dc->SetDepthMask(false);
    bool ok = true;
    for (int i = 0; ok && i < transparent.GetNumItems(); ++i) {
        VTPart* part = GetPart(transparent[i]);
        if (part) part->Draw(dc, vs, navigating, true, 0);
        if (IsAborted(info)) ok = false;
    }
    dc->SetBlending(false);
    dc->SetDepthMask(true);
    return ok;
}

void VTFrame::DrawDepthOnly(VTDrawContext* dc, const VTIntArray& list, bool polygonOffset) {
    if (list.GetNumItems() == 0) return;
    // The polygon offset state is read from GL itself, so after drawing with colour writes off it
    // is restored exactly as it was, on or off.
    GLboolean wasOn = glIsEnabled(GL_POLYGON_OFFSET_FILL);
    const bool previous = wasOn == GL_TRUE;
    if (previous != polygonOffset) dc->SetPolygonOffset(polygonOffset);
    dc->SetColorMask(false);
    for (int i = 0; i < list.GetNumItems(); ++i) {
        VTPart* part = GetPart(list[i]);
        if (part) part->DrawDepthOnly(dc);
    }
    dc->SetColorMask(true);
    dc->SetPolygonOffset(previous);
}

// ---------------------------------------------------------------------------
// Culling and levels of detail

bool VTFrame::CullByViewFrustum(VTDrawContext* dc, VTIntArray& levels) {
    if (GetNumParts() < 1) return true;
    VTPartitionerPlanes planes;
    // Fails only when the context cannot supply its frustum planes. Parts without a valid box are
    // kept.
    if (!dc->GetFrustumPlanes(planes, false)) return false;
    for (int i = 0; i < GetNumParts() && i < levels.GetNumItems(); ++i) {
        const VTPart* part = GetPart(i);
        if (levels[i] < 0 || !part) continue;
        VTBoundingBox box;
        if (!part->GetBoundingBox(&box, 0, false, true) || !box.IsValid()) continue;
        // With a scale matrix set, the box is scaled like the drawing, so the test uses the drawn
        // size.
        if (dc->IsScaleMatrixSet()) box.Transform(dc->GetScaleMatrix());
        for (int k = 0; k < planes.GetNumPlanes(); ++k) {
            const VTPlane& p = planes.GetPlane(k)->GetPlane();
            // The corner farthest along the normal: outside when even it is.
            const VTVector corner(p.a >= 0.0f ? box.max.x : box.min.x, p.b >= 0.0f ? box.max.y : box.min.y,
                                  p.c >= 0.0f ? box.max.z : box.min.z);
            // For example, with normal (1,0,0) on the plane x = 0 and a box spanning x from -5 to
            // -2, the chosen corner has x = -2 and distance -2, so this one plane culls the part.
            if (p.DistanceTo(corner) < 0.0f) {
                levels[i] = -1;
                break;
            }
        }
    }
    return true;
}

bool VTFrame::CullByDistanceAndPixelSize(VTDrawContext* dc, const VTViewSettings* vs, VTIntArray& levels) {
    const VTFrameSetAttributes* fsa = m_pFrameSet ? m_pFrameSet->GetAttributes() : nullptr;
    // Without frame set attributes the pixel threshold is 20. A threshold below 1 turns pixel-size
    // culling off.
    const int threshold = fsa ? fsa->m_iMinNumPixelsPartCulling : 20;
    VTPlane nearPlane;
    // The near plane is needed only for the projected pixel count.
    if (vs->GetPartPixelSizeCulling() && !dc->GetNearFarPlanes(&nearPlane, nullptr)) return false;
    const VTVector& eye = dc->GetEyePosition();
    for (int i = 0; i < GetNumParts() && i < levels.GetNumItems(); ++i) {
        const VTPart* part = GetPart(i);
        // An empty slot is always culled here.
        if (!part) {
            levels[i] = -1;
            continue;
        }
        // Attributes are fetched from the frame set by slot, since the slot is the part index.
        // Invisible parts are left alone here; DrawCopy skips them later.
        const PA* a = m_pFrameSet ? m_pFrameSet->GetPartAttributes(i) : nullptr;
        if (!a || !a->GetVisible()) continue;
        const float minDist = a->GetGeneral().minVisibleDistance;
        const float maxDist = a->GetGeneral().maxVisibleDistance;
        // Values above 2.99e38, such as FLT_MAX, mean no limit on that side.
        const bool minDefined = minDist <= 2.99e38f;
        const bool maxDefined = maxDist <= 2.99e38f;
        if (threshold < 1 && !minDefined && !maxDefined) continue;
        VTBoundingBox box;
        if (!part->GetBoundingBox(&box, 0, false, true) || !box.IsValid()) continue;
        if (vs->GetDistanceCulling() && (minDefined || maxDefined)) {
            const float d = box.GetDistance(eye);
            // The fuzzy comparison keeps a part lying exactly at a limit. With a minimum of 10, a
            // distance of 9.5 culls the part and a distance of 10 keeps it.
            if ((minDefined && minDist > d && !VTFuzzyEqual(minDist, d)) ||
                (maxDefined && maxDist < d && !VTFuzzyEqual(maxDist, d))) {
                levels[i] = -1;
                continue;
            }
        }
        if (vs->GetPartPixelSizeCulling() && a->GetGeneral().pixelSizeCulling && threshold > 0) {
            int pixels = -1;
            // A failed count, or a count of -1, keeps the part. With a threshold of 20, a part
            // covering 12 pixels is culled.
            if (part->GetProjectedPixelCount(dc, nearPlane, &pixels) && pixels != -1 && pixels < threshold)
                levels[i] = -1;
        }
    }
    return true;
}

bool VTFrame::SelectLevelsOfDetail(VTDrawContext* dc, const VTViewSettings*, VTIntArray& levels) {
    const VTVector& eye = dc->GetEyePosition();
    for (int i = 0; i < GetNumParts() && i < levels.GetNumItems(); ++i) {
        const VTPart* part = GetPart(i);
        if (levels[i] < 0 || !part) continue;
        VTBoundingBox box;
        if (!part->GetBoundingBox(&box, 0, false, true) || !box.IsValid()) continue;
        const float d = box.GetDistance(eye);
        int level = 0;
        // The level is one past the last level with a surface whose switch distance the box is
        // beyond. With switch distances 10 and 50, a distance of 30 gives level 1, 60 gives level
        // 2, and 5 keeps the full part at 0.
        for (int j = 0; j < part->GetNumLODs(); ++j) {
            const VTPartLOD* lod = part->GetLOD(j);
            if (lod && lod->GetSurface() && d > lod->GetSwitchDistance()) level = j + 1;
        }
        levels[i] = level;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Sorted transparency

bool VTFrame::SortAndDrawSortedPolygons(const VTIntArray& transparent, VTDrawContext* dc, const VTViewSettings* vs,
                                        VTDrawAbortInfo* abortInfo, bool abortEnabled) {
    // Returns whether drawing was interrupted, not success; no polygons or a failed allocation
    // both return false.
    int count = 0;
    bool lines = false;
    for (int i = 0; i < transparent.GetNumItems(); ++i) {
        const VTPart* part = GetPart(transparent[i]);
        const PA* a = part ? part->GetPartAttributes() : nullptr;
        if (!a || !a->GetVisible()) continue;
        count += part->GetNumPolygons();
        // If any visible part shows mesh or outline-mesh lines, polygon offset is turned on for
        // the sorted pass.
        lines = lines || a->GetGeneral().mesh || a->GetGeneral().outlineMesh;
    }
    if (count < 1) return false;
    VTIntArray pairs, order;
    // pairs holds two ints per polygon, the part slot and the polygon index; order receives the
    // sorted permutation of those entries.
    if (!pairs.Alloc(2 * count, -1, true) || !order.Alloc(count, -1, true)) {
        VTAllocError("VTFrame::SortAndDrawSortedPolygons()", __FILE__, __LINE__);
        return false;
    }
    bool interrupted = false;
    if (ComputeSortedPolyDrawOrder(dc, transparent, count, pairs.GetData(), order.GetData())) {
        for (int i = 0; i < transparent.GetNumItems(); ++i) {
            VTPart* part = GetPart(transparent[i]);
            const PA* a = part ? part->GetPartAttributes() : nullptr;
            // Each visible transparent part is drawn once through its own Draw, with flags unlike
            // the other part passes, before its sorted polygons.
            if (a && a->GetVisible()) part->Draw(dc, vs, false, false, 0);
        }
        VTViewManager* manager = m_pDrawViewManager;
        if (!manager && m_pFrameSet) manager = m_pFrameSet->GetViewManager();
        // An abort between the two passes reports an interruption and skips the sorted polygons;
        // blending and the depth mask have not been touched yet.
        if (abortEnabled && manager && manager->IsDrawAborted(abortInfo)) return true;
        dc->SetBlending(true);
        dc->SetDepthMask(false);
        const bool offset = lines && vs->GetRenderSettings()->GetPolygonOffset();
        if (offset) dc->SetPolygonOffset(true);
        // With abort disabled, a null abort record is passed, which switches off the checks
        // inside.
        DrawSortedPolygons(dc, vs, pairs.GetData(), order.GetData(), count, abortEnabled ? abortInfo : nullptr,
                           &interrupted);
        if (offset) dc->SetPolygonOffset(false);
        dc->SetBlending(false);
        dc->SetDepthMask(true);
    }
    return interrupted;
}

bool VTFrame::ComputeSortedPolyDrawOrder(VTDrawContext* dc, const VTIntArray& transparent, int numPolygons,
                                         int* pairs, int* order) {
    const int* viewport = dc->GetViewport();
    // Returns false for no transparent parts, no polygons, or a zero-sized viewport; the caller
    // then draws nothing sorted.
    if (transparent.GetNumItems() == 0 || numPolygons < 1 || (viewport[2] == 0 && viewport[3] == 0)) return false;
    VTFloatArray distances;
    if (!distances.Alloc(numPolygons, -1, true)) {
        VTAllocError("VTFrame::ComputeSortedPolyDrawOrder()", __FILE__, __LINE__);
        return false;
    }
    const VTVector eye = dc->GetEyePosition();
    int k = 0;
    for (int i = 0; i < transparent.GetNumItems(); ++i) {
        const int slot = transparent[i];
        const VTPart* part = GetPart(slot);
        const PA* a = part ? part->GetPartAttributes() : nullptr;
        if (!a || !a->GetVisible()) continue;
        VTVector local = eye;
        VTMatrix4 matrix, inverse;
        // Distances are measured in the part's own coordinates: the eye is moved by the inverse
        // part matrix, so polygon centres need no transform. If the matrix cannot be inverted, the
        // eye is used unchanged.
        if (part->GetTransformationMatrix(&matrix) && matrix.Invert(inverse)) local.Transform(inverse);
        // The centres come in blocks, so that the part's arrays are looked up
        // once per block rather than once per polygon.
        const int numPartPolygons = part->GetNumPolygons();
        float* d = distances.GetData();
        for (int p = 0; p < numPartPolygons && k < numPolygons;) {
            VTVector centers[kCenterBlock];
            int block = numPartPolygons - p;
            // A block never exceeds the space left in the arrays or 1024 centres; 2500 polygons,
            // for example, are fetched as 1024, 1024 and 452.
            if (block > numPolygons - k) block = numPolygons - k;
            if (block > kCenterBlock) block = kCenterBlock;
            block = part->GetPolygonCenters(centers, p, block);
            // A part that yields no centres ends its own loop, and its remaining polygons get no
            // entries.
            if (block < 1) break;
            for (int j = 0; j < block; ++j, ++p, ++k) {
                const VTVector& c = centers[j];
                const float dx = c.x - local.x, dy = c.y - local.y, dz = c.z - local.z;
                // Squared distances sort in the same order as distances and avoid a square root.
                d[k] = dx * dx + dy * dy + dz * dz;
                pairs[2 * k] = slot;
                pairs[2 * k + 1] = p;
            }
        }
    }
    // Entries not filled (a count larger than the polygons) sort first and
    // are never reached by a part.
    for (int j = k; j < numPolygons; ++j) {
        distances[j] = -FLT_MAX;
        pairs[2 * j] = -1;
        pairs[2 * j + 1] = -1;
    }
    // The index is ascending by distance and belongs to this method, which frees it with VTMemFree
    // after copying.
    int* sorted = distances.GetSortIndex(true);
    if (!sorted) {
        VTAllocError("VTFrame::ComputeSortedPolyDrawOrder()", __FILE__, __LINE__);
        return false;
    }
    for (int i = 0; i < numPolygons; ++i) order[i] = sorted[i];
    VTMemFree(sorted);
    // Near-equal distances are ordered by ascending part slot: one insertion
    // pass moves each entry left past the near-equal neighbours of higher
    // slots, so no neighbouring pair closer than 1e-5 keeps the higher slot
    // first. It costs one step per entry plus one per move, where repeated
    // swap sweeps cost a sweep per place an entry travels.
    const float* d = distances.GetData();
    // DrawSortedPolygons walks the order from the end, so among near-equal polygons the higher
    // slot is drawn first. For example, slot 3 at 4.0 followed by slot 1 at 4.000001 is reordered
    // so slot 1 comes first, and slot 3 is then drawn first.
    for (int i = 1; i < numPolygons; ++i) {
        const int held = order[i];
        const float dh = d[held];
        const int slot = pairs[2 * held];
        int g = i;
        while (g > 0) {
            const int prev = order[g - 1];
            if (!(dh - d[prev] < 1e-5f && d[prev] - dh < 1e-5f) || pairs[2 * prev] <= slot) break;
            order[g] = prev;
            --g;
        }
        order[g] = held;
    }
    return true;
}

bool VTFrame::DrawSortedPolygons(VTDrawContext* dc, const VTViewSettings* vs, const int* pairs, const int* order,
                                 int count, VTDrawAbortInfo* abortInfo, bool* interrupted) {
    if (interrupted) *interrupted = false;
    if (count < 1 || !pairs || !order) return false;
    VTIntArray batch;
    if (!batch.Alloc(count)) {
        VTAllocError("VTFrame::DrawSortedPolygons()", __FILE__, __LINE__);
        return false;
    }
    VTViewManager* manager = m_pDrawViewManager;
    if (!manager && m_pFrameSet) manager = m_pFrameSet->GetViewManager();
    // Consecutive entries of one part are batched into a single DrawPolygonList call; slots 2, 2,
    // 5, 2 make three calls. The start value -1 means the first flush finds no part and draws
    // nothing.
    int current = -1;
    int walked = 0;
    // Walking from the last entry down draws the farthest polygons first, so nearer ones blend
    // over them. Unfilled entries sit at the front, come last, and are dropped because slot -1 has
    // no part.
    for (int i = count - 1; i >= 0; --i) {
        const int entry = order[i];
        const int slot = pairs[2 * entry];
        if (slot != current) {
            VTPart* part = GetPart(current);
            if (part && batch.GetNumItems() > 0) part->DrawPolygonList(dc, vs, batch);
            batch.Truncate(0);
            current = slot;
        }
        batch.Add(pairs[2 * entry + 1]);
        ++walked;
        // The abort question is asked only every 5000 polygons. An abort leaves the current batch
        // undrawn and returns true with interrupted set.
        if (abortInfo && walked % 5000 == 0 && manager && manager->IsDrawAborted(abortInfo)) {
            if (interrupted) *interrupted = true;
            return true;
        }
    }
    // Flushes the batch of the last part walked.
    VTPart* part = GetPart(current);
    if (part && batch.GetNumItems() > 0) part->DrawPolygonList(dc, vs, batch);
    return true;
}

// ---------------------------------------------------------------------------
// Min and max labels

void VTFrame::DrawMinMaxLabels(VTDrawContext* dc) {
    // Labels only the frame generator's fringe result, and only when its scalar settings ask for
    // min/max labels.
    if (!dc || !m_pFrameSet || !m_pFrameSet->GetFrameGenerator()) return;
    VTResultID id = m_pFrameSet->GetFrameGenerator()->GetFringeResultID();
    const VTScalarSettings* settings = m_pFrameSet->GetScalarSettings(id);
    if (!settings || !settings->GetShowMinMax()) return;
    // The result's mapping comes from its info in the database; without it
    // there is nothing to label.
    const VTDatabase* db = m_pFrameSet->GetDatabase();
    const VTDatabaseMetaData* meta = db ? db->GetMetaData() : nullptr;
    const VTDataResultInfo* info = meta ? meta->m_apScalarInfo.FindByID(id.resultID) : nullptr;
    if (!info) return;
    const int resultMapping = info->m_iMapping;
    VTIndexedFloatRange range;
    // Uses the frame's range of that result; an empty range, with min above max, gives no labels.
    if (!GetScalarResultRange(id, &range) || range.min > range.max) return;
    const VTFrameSetAttributes* fsa = m_pFrameSet->GetAttributes();
    const bool identity = fsa && fsa->m_bMinMaxLabelsWithItemIdentity;
    VTViewManager* manager = m_pFrameSet->GetViewManager();
    // Without a view manager the number format is "%g".
    const VTString format = manager ? manager->GetNumberFormat() : VTString("%g");

    // Each visible part with result data gets at most three min and three max labels, at the first
    // matching positions in polygon order. A value equal to both ends, as in a constant result,
    // gets both labels.
    for (int pi = 0; pi < GetNumParts(); ++pi) {
        VTPart* part = GetPart(pi);
        const PA* a = part ? part->GetPartAttributes() : nullptr;
        VTPartScalarResult* result = part ? part->GetPartScalarResult() : nullptr;
        const VTDataPartScalarResult* data = VTPartScalarResult::GetDataResult(result);
        if (!a || !a->GetVisible() || !data) continue;
        int mapping = resultMapping;
        // With node-averaged fringes and settings that take the range from node averages, node
        // values (mapping 1) are labelled instead.
        if (settings->GetNodeAveragedRange() && a->GetFringesType() == PA::FRINGES_NODE_AVERAGE) mapping = 1;
        const VTFloatArray* values = data->GetValues(mapping);
        const VTPartIFS* ifs = part->GetPartIFS();
        const VTVectorArray* nodes = part->GetCurrentNodeArray();
        if (!values || !ifs || !nodes) continue;
        const VTDataFEMPart* fem = part->GetFEMPart();
        const VTDataFEMElements* elements = fem ? fem->GetElements() : nullptr;
        const int numElements = elements ? elements->GetNumElements() : 0;
        VTMatrix4 matrix;
        const bool transformed = part->GetTransformationMatrix(&matrix);
        // The part matrix is applied so positions given in part coordinates land where the part is
        // drawn; it is popped again after the part.
        if (transformed) {
            glPushMatrix();
            glMultMatrixf(matrix.m);
            dc->SetPartMatrix(&matrix);
        }
        int numMin = 0, numMax = 0;
        // The label of one value: the item's identity names the element's
        // user ID for element-based kinds and the node's for nodes.
        auto consider = [&](long long valueIndex, const VTVector& position, int kind, int item, int sub,
                            int userID) {
            // A value index past the values gives no label.
            if (valueIndex < 0 || valueIndex >= values->GetNumItems()) return;
            // The value is looked up by the index the mapping supplies; kind, item and sub-item
            // only shape the label text.
            const float v = (*values)[int(valueIndex)];
            if (numMin < 3 && VTFuzzyEqual(v, range.min)) {
                AddMinMaxLabel(dc, format, false, v, position, part->GetIndex(), identity ? kind : 0, item, sub,
                               userID);
                ++numMin;
            }
            if (numMax < 3 && VTFuzzyEqual(v, range.max)) {
                AddMinMaxLabel(dc, format, true, v, position, part->GetIndex(), identity ? kind : 0, item, sub,
                               userID);
                ++numMax;
            }
        };
        const int* connects = ifs->GetConnects().GetData();
        const int numConnects = ifs->GetNumConnects();
        const int numNodes = nodes->GetNumItems();
        // The polygon walk stops once three labels of each kind are found.
        for (int p = 0; p < ifs->GetNumPolygons() && (numMin < 3 || numMax < 3); ++p) {
            const int start = ifs->GetPolygonStart(p);
            const int size = ifs->GetPolygonNumNodes(p);
            // Polygons whose connects run past the connect list are skipped.
            if (start < 0 || size < 1 || start + size > numConnects) continue;
            const int element = ifs->GetPolygonElement(p);
            const VTubyte face = ifs->GetPolygonElementFace(p);
            const bool hasElement = element >= 0 && element < numElements;
            const int elementID = hasElement ? part->GetElementID(element, false) : -1;
            // Mappings 2 and 6 give one value per polygon, labelled at the polygon centre. Mapping
            // 6 looks up by polygon index (kind Polygon), mapping 2 by element (kind Element);
            // under 2 a polygon without an element gets no label.
            if (mapping == 2 || mapping == 6) {
                VTVector c;
                part->GetPolygonCenter(&c, p, true);
                if (mapping == 6)
                    consider(p, c, 2, p, 0, -1);
                else if (hasElement)
                    consider(element, c, 4, element, 0, elementID);
                continue;
            }
            if (mapping == 4) {
                if (!hasElement || face == VT_NO_FACE || !elements->ElementNodesIn(element, numNodes)) continue;
                const int first = elements->GetElementFaceStartIndex(element);
                VTVector c;
                if (first < 0 || elements->GetElementSurfaceCentroid(element, face, *nodes, &c, nullptr) == 0)
                    continue;
                // Mapping 4 has one value per element face, at the element's first face index plus
                // the face, labelled at the face centroid. The sum is formed in 64 bits so it
                // cannot wrap before the range check.
                consider(static_cast<long long>(first) + face, c, 6, element, face, elementID);
                continue;
            }
            // The element's first element node and its first node of this
            // face among the face-node values.
            int elementStart = -1, faceStart = -1;
            // Each per-node mapping looks up differently: 1 by node, 3 by the element node matched
            // to the polygon node, 5 by the face offset plus the node's position k, 7 by the
            // position in the connect list.
            if (mapping == 3 && hasElement) elementStart = elements->GetElementNodeStart(element);
            if (mapping == 5 && hasElement && face != VT_NO_FACE)
                faceStart = elements->GetElementSurfaceNodeOffset(element, face);
            for (int k = 0; k < size; ++k) {
                const int node = connects[start + k];
                if (node < 0 || node >= numNodes) continue;
                const VTVector& pos = (*nodes)[node];
                switch (mapping) {
                    case 1: consider(node, pos, 1, node, 0, part->GetNodeID(node, false)); break;
                    case 3: {
                        const int index = elementStart >= 0 ? part->GetElementNodeOfPolygonNode(p, k) : -1;
                        // The sub-item is the node's position within its element. If the element's
                        // nodes start at 40 and the index is 42, the sub-item is 2, shown as .3.
                        if (index >= 0) consider(index, pos, 5, element, index - elementStart, elementID);
                        break;
                    }
                    case 5:
                        if (faceStart >= 0)
                            consider(static_cast<long long>(faceStart) + k, pos, 7, element, face, elementID);
                        break;
                    case 7:
                        consider(static_cast<long long>(start) + k, pos, 1, node, 0, part->GetNodeID(node, false));
                        break;
                    default: break;
                }
            }
        }
        if (transformed) {
            glPopMatrix();
            dc->SetPartMatrix(nullptr);
        }
    }
}

void VTFrame::AddMinMaxLabel(VTDrawContext* dc, const VTString& numberFormat, bool isMax, float value,
                             const VTVector& position, int partIndex, int itemKind, int item, int subItem,
                             int userID) {
    const VTString number = VTDrawContext::FormatNumber(numberFormat, double(value));
    VTString text;
    text.Format("%s: %s", isMax ? "Max" : "Min", number.GetStr());
    // Kind 0, used when item identity is not wanted, leaves only the value line, for example "Max:
    // 1.5".
    if (itemKind != 0) {
        const char* kindName = "";
        switch (itemKind) {
            case 1: kindName = "Node"; break;
            case 2: kindName = "Polygon"; break;
            case 4: kindName = "Element"; break;
            case 5: kindName = "Element Node"; break;
            case 6: kindName = "Element Face"; break;
            case 7: kindName = "Element Face Node"; break;
            default: break;
        }
        VTString identity;
        // Element-node, element-face and element-face-node labels add the sub-item, counted from
        // 1.
        if (itemKind == 5 || itemKind == 6 || itemKind == 7) {
            // Without a user ID, the part index and item are shown counted from 1: kind 5, part
            // index 2, item 9, sub-item 0 gives "Element Node 3:#10.1". With user ID 1042 it gives
            // "Element Node 1042.1".
            if (userID < 0)
                identity.Format("\n%s %d:#%d.%d", kindName, partIndex + 1, item + 1, subItem + 1);
            else
                identity.Format("\n%s %d.%d", kindName, userID, subItem + 1);
        } else {
            // For example, kind 1 with part index 0, item 7 and no user ID gives "Node 1:#8"; user
            // ID 55 gives "Node 55".
            if (userID < 0)
                identity.Format("\n%s %d:#%d", kindName, partIndex + 1, item + 1);
            else
                identity.Format("\n%s %d", kindName, userID);
        }
        text += identity;
    }
    const VTubyte red[3] = {255, 0, 0};
    const VTubyte blue[3] = {0, 0, 255};
    // Maximum labels are red and minimum labels blue.
    dc->AddTextLabel(position, text, isMax ? red : blue);
}
