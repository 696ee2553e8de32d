// What a frame set does when it is drawn, when the animation moves to another
// frame and when results or attributes change: drawing of the current frame
// between the application's hooks, the per-view caches of materials and
// textures, the choice, placement and drawing of the colour legends,
// picking, the tool updates and the ranges, fringes and vector scales.
#include <GL/gl.h>

#include <cfloat>

#include "VTOAnimationControl.h"
#include "VTOAnnotation.h"
#include "VTOColorLegend.h"
#include "VTODataFEMGeometry.h"
#include "VTODisplayTools.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTODataManager.h"
#include "VTODrawContext.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOImage.h"
#include "VTONavigationCube.h"
#include "VTOPart.h"
#include "VTOParticleTraceSettings.h"
#include "VTOPick.h"
#include "VTOPrimitive.h"
#include "VTOResultSettings.h"
#include "VTOSelectionManager.h"
#include "VTOSystem.h"
#include "VTOToolManagers.h"
#include "VTOView.h"
#include "VTOViewManager.h"
#include "VTOViewSettings.h"

namespace {

// Vertical gap between two stacked legends, in the same units as the viewport.
// ComputeLegendPlacement subtracts it (rows - 1) times from the usable height and adds it once per
// row step.
const float kLegendSpacing = 25.0f;
// Horizontal distance of a legend from the left or right edge of the viewport.
const float kLegendEdge = 15.0f;
// ComputeLegendPlacement returns false when a legend's computed height falls below this value, and
// DrawColorLegend then draws nothing for that legend.
const float kMinLegendHeight = 20.0f;

// The pair (-1, -1) means every result in SetScalarRange, UpdateFringesAndContours and
// UpdateVectorScaleFactors. In CollectLegendsToDraw it stands for the fringe result instead.
bool IsAllResults(const VTResultID& id) { return id.resultID == -1 && id.sectionID == -1; }

// The first legend of a kind in the handler (item-colour and part legends
// are not keyed by a result).
VTColorLegend* FirstLegendOfKind(VTColorLegendHandler* handler, int kind) {
    // A null handler gives null, null entries are skipped, and the legend with the lowest index
    // wins when several share the kind.
    if (!handler) return nullptr;
    for (int i = 0; i < handler->GetNumLegends(); ++i) {
        VTColorLegend* legend = handler->GetLegendAt(i);
        if (legend && legend->GetLegendKind() == kind) return legend;
    }
    return nullptr;
}

// Widens total to cover r and keeps, at each end, the index of the item that holds it. An invalid
// r leaves total unchanged. Example: total undefined and r = [2, 5] gives [2, 5]; then r = [1, 3]
// gives [1, 5]. Ties keep the earlier index because the comparisons are strict.
void IncludeRange(VTIndexedFloatRange* total, const VTIndexedFloatRange& r) {
    if (!r.IsValid()) return;
    // The min is also taken over when total is still undefined or inverted (min > max), so the
    // first valid range replaces it completely.
    if (r.min < total->min || VTValueRules::IsUndefined(total->min) || total->min > total->max) {
        total->min = r.min;
        total->minIndex = r.minIndex;
    }
    if (r.max > total->max || VTValueRules::IsUndefined(total->max)) {
        total->max = r.max;
        total->maxIndex = r.maxIndex;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Drawing

bool VTFrameSet::Draw(VTDrawContext* dc, VTView* view, const VTFramePosition& position, bool skipLegends,
                      bool abortEnabled) {
    // Without a draw context or view nothing is drawn, and neither hook runs.
    if (!dc || !view) return false;
    const int frameIndex = position.iFrameIndex;
    // The caller clamps the index; one outside the frames draws no frame.
    VTFrame* frame = (frameIndex >= 0 && frameIndex < GetNumFrames()) ? m_apFrames[frameIndex] : nullptr;

    // The flag is true when any part record is highlighted or the current frame's part at the same
    // index is. Record i and part i describe the same part index, and the loop stops at the first
    // hit.
    dc->SetHighlightInFrame(false);
    for (int i = 0; i < m_apPartAttributes.GetNumItems(); ++i) {
        const VTFrameSetPartAttributes* record = m_apPartAttributes[i];
        const VTPart* part = frame ? frame->GetPart(i) : nullptr;
        if ((record && record->GetGeneral().highlight) || (part && part->IsHighlighted())) {
            dc->SetHighlightInFrame(true);
            break;
        }
    }
    // Clears labels left from an earlier draw, so that only labels queued during this frame are
    // drawn at the end.
    dc->ClearQueuedLabels();

    const VTViewSettings* settings = view->GetSettings();
    // Each hook runs inside a pushed matrix, with the default state and white colour. Afterwards
    // the matrix is popped, the state is reset and two-sided lighting is restored from the view,
    // so changes a hook makes do not leak into the frame's drawing.
    auto hookPass = [&](bool before) {
        glPushMatrix();
        dc->SetDefaultState();
        glColor3ub(255, 255, 255);
        const bool ok = before ? DrawBeforeFrame(dc, view, frameIndex, abortEnabled)
                               : DrawAfterFrame(dc, view, frameIndex, abortEnabled);
        glPopMatrix();
        dc->SetDefaultState();
        dc->SetTwoSidedLighting(view->IsTwoSidedLighting());
        return ok;
    };
    // A hook's false stops drawing only when abort is enabled. Otherwise drawing goes on as if it
    // had returned true.
    if (!hookPass(true) && abortEnabled) return false;

    // The view's render settings are applied after the before-hook's state reset, so they hold for
    // the primitives and the frame.
    settings->GetRenderSettings()->Apply(dc);

    if (m_pPrimitiveManager) m_pPrimitiveManager->Draw(dc, view, this);

    // The context object made by UpdateContextObject, found by this frame set's ID. It is
    // deactivated first and reactivated only when it is used for this draw.
    VTFrameSetCtxObj* ctxObj = dc->FindFrameSetContextObject(m_iID);
    bool useCtxObj = false;
    if (ctxObj) {
        ctxObj->SetActive(false);
        VTAnimationControl* animation = view->GetAnimationControl();
        const bool buffers = settings->GetRenderSettings()->GetUseVertexBuffers() && frame;
        // Buffers are used only with vertex buffers on and a frame to draw, and only for a
        // single-frame set or while no animation runs. Example: 10 frames with a running animation
        // gives false; 1 frame gives true even while animating.
        useCtxObj = buffers && (GetNumFrames() == 1 || !(animation && animation->IsAnimationRunning()));
        // The parts' buffers are checked against the part drawn every time
        // (only what differs is uploaded), so they stay while an animation
        // changes the frame every draw; they go when buffers are off.
        if (!buffers) ctxObj->ReleaseAllParts(dc->GetRenderContext());
        if (useCtxObj) {
            ctxObj->SetActive(true);
            // A changed display-model count, which UpdateFringesAndContours and
            // UpdateFringeVisibility raise, or a different frame index resets every part state.
            // The buffers are then checked again against the parts drawn.
            if (ctxObj->GetModelStamp() != m_iDisplayModelCount || ctxObj->GetFrameIndex() != frameIndex)
                ctxObj->SetAllPartStates(0);
        } else if (ctxObj->GetModelStamp() >= 0 || ctxObj->GetFrameIndex() >= 0) {
            // Stamps of -1 mark the buffers as holding no model. Because of the >= 0 test the
            // reset happens once, not on every draw while buffers are unused.
            ctxObj->SetAllPartStates(0);
            ctxObj->SetModelStamp(-1);
            ctxObj->SetFrameIndex(-1);
        }
    }

    // A missing frame is skipped. When the frame reports an interruption with abort enabled, the
    // after-hook, annotations, labels and legends are skipped, and the stamps stay as they were.
    if (frame && !frame->Draw(dc, view, &position, abortEnabled) && abortEnabled) return false;

    if (useCtxObj) {
        // The stamps are recorded only after the frame's draw returned. The next draw with the
        // same model count and frame then keeps the part states.
        ctxObj->SetModelStamp(m_iDisplayModelCount);
        ctxObj->SetFrameIndex(frameIndex);
    }

    if (!hookPass(false) && abortEnabled) return false;

    // Annotations are drawn only with a frame, since they are drawn against it.
    if (frame && m_pAnnotationManager) m_pAnnotationManager->Draw(dc, view, frame);

    // Labels queued by the frame and the hooks are drawn once and then cleared.
    dc->DrawQueuedLabels();
    dc->ClearQueuedLabels();

    // Without legends the draw is complete; true here means nothing was interrupted.
    if (skipLegends || !settings->GetShowLegend()) return true;

    VTOArray<VTColorLegend*> legends;
    // The auto-placed legends, in drawing order; their positions in this array decide their places
    // in ComputeLegendPlacement.
    CollectLegendsToDraw(legends);
    const VTColorUbyte& text = settings->GetDrawSettings()->GetTextColor();
    const VTubyte textColor[3] = {text.red, text.green, text.blue};
    // Only result legends get scalar settings. The pair is copied because GetScalarSettings may
    // overwrite a (-1, -1) pair with the fringe pair.
    auto settingsOf = [&](const VTColorLegend* legend) -> const VTScalarSettings* {
        if (legend->GetLegendKind() != VTColorLegend::KIND_RESULT) return nullptr;
        VTResultID id = legend->GetResultID();
        return GetScalarSettings(id);
    };
    // Both legend passes run between Begin2D and End2D.
    dc->Begin2D();
    const int n = legends.GetNumItems();
    for (int j = 0; j < n; ++j)
        if (legends[j]) DrawColorLegend(dc, legends[j], j, n, textColor, settingsOf(legends[j]), view);
    // The second pass draws the non-empty legends that keep their own position, with each legend's
    // draw flag. Auto-placed ones were drawn by the first pass.
    for (int i = 0; m_pColorLegendHandler && i < m_pColorLegendHandler->GetNumLegends(); ++i) {
        VTColorLegend* legend = m_pColorLegendHandler->GetLegendAt(i);
        if (!legend || legend->IsEmpty() || legend->IsAutoPlaced()) continue;
        legend->DrawAtOwnPosition(dc, settingsOf(legend), textColor, legend->GetDrawFlag());
    }
    dc->End2D();
    return true;
}

bool VTFrameSet::UpdateDisplayLists(VTDrawContext* dc, bool force) {
    if (!dc) return false;
    // The entry for this frame set is selected, or added and selected again so that it becomes the
    // current one read on the next line.
    if (!dc->SelectFrameSetDisplayLists(m_iID)) {
        if (!dc->AddFrameSetDisplayLists(m_iID) || !dc->SelectFrameSetDisplayLists(m_iID)) return false;
    }
    VTFrameSetDisplayLists* lists = dc->GetCurrentFrameSetDisplayLists();
    if (!lists) return false;
    // The three results are not checked; the method returns true once the entry exists, whatever
    // each update reports.
    UpdateMaterialLists(dc, lists->GetMaterialLists(), force);
    UpdateLegendTextures(dc, lists->GetLegendTextures(), force);
    UpdateImageTextures(dc, lists->GetPartTextures(), force);
    return true;
}

namespace {

// The shared rule of the three caches: a different count rebuilds the array
// and every entry; otherwise only the entries whose key differs from the
// item's revision (or all, with force). rebuild(i) returns the item's
// revision after compiling it, or INT_MIN for an item that is skipped.
template <class Revision, class Rebuild>
bool UpdateListArray(VTDisplayListArray& lists, int count, bool recreate, bool force, Revision revision,
                     Rebuild rebuild) {
    // A changed count or recreate deletes the lists, resizes them, creates names only for a
    // non-zero count and forces every entry. Example: 3 stored lists and 4 part records rebuild
    // all 4.
    if (count != lists.GetNumLists() || recreate) {
        lists.Delete();
        if (!lists.SetNumLists(count)) return false;
        if (count > 0 && !lists.Create()) return false;
        force = true;
    }
    for (int i = 0; i < count; ++i) {
        // revision returns false to skip an item. A skipped entry keeps its old key and is
        // compiled on a later call once the item is present.
        int key = 0;
        if (!revision(i, &key)) continue;
        // Example: stored key 7 and item revision 7 skips the entry; revision 8 recompiles it and
        // stores 8.
        if (!force && lists.GetKey(i) == key) continue;
        rebuild(i);
        lists.SetKey(i, key);
    }
    return true;
}

}  // namespace

bool VTFrameSet::UpdateMaterialLists(VTDrawContext* dc, VTDisplayListArray& lists, bool force) {
    if (!dc) return false;
    // One list per part record; each compiled list holds the calls with which the record applies
    // its material, and null records are skipped.
    return UpdateListArray(
        lists, m_apPartAttributes.GetNumItems(), false, force,
        [&](int i, int* key) {
            const VTFrameSetPartAttributes* record = m_apPartAttributes[i];
            if (!record) return false;
            *key = record->GetMaterialRevision();
            return true;
        },
        [&](int i) {
            glNewList(lists.GetID(i), GL_COMPILE);
            m_apPartAttributes[i]->ApplyMaterial();
            glEndList();
        });
}

bool VTFrameSet::UpdateLegendTextures(VTDrawContext* dc, VTDisplayListArray& lists, bool force) {
    // Without a colour-legend handler there is nothing to upload, and the method reports false.
    if (!dc || !m_pColorLegendHandler) return false;
    VTColorLegendHandler* handler = m_pColorLegendHandler;
    return UpdateListArray(
        lists, handler->GetNumLegends(), false, force,
        [&](int i, int* key) {
            const VTColorLegend* legend = handler->GetLegendAt(i);
            // Empty legends are skipped and keep their previous key.
            if (!legend || legend->IsEmpty()) return false;
            *key = legend->GetTextureRevision();
            return true;
        },
        [&](int i) {
            VTColorLegend* legend = handler->GetLegendAt(i);
            // In display-list mode the upload is compiled into the list. Otherwise the entry's
            // texture name is bound and the texture is uploaded into it directly.
            if (lists.IsDisplayListMode()) {
                glNewList(lists.GetID(i), GL_COMPILE);
                legend->UploadTexture();
                glEndList();
            } else {
                glBindTexture(GL_TEXTURE_2D, lists.GetID(i));
                legend->UploadTexture();
            }
            dc->InvalidateTextureCache();
        });
}

bool VTFrameSet::UpdateImageTextures(VTDrawContext* dc, VTDisplayListArray& lists, bool force) {
    if (!dc) return false;
    VTDataManager* dataManager = GetDataManager();
    VTDataImageManager* images = dataManager ? dataManager->GetImageManager() : nullptr;
    // With no data manager or image manager there are no image textures, and that counts as
    // success.
    if (!images) return true;
    // 4 is the initial unpack alignment of OpenGL. The current value is read so that it can be
    // restored after the uploads set it to 1.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    bool rebuilt = false;
    // The whole array is rebuilt when the image manager's change counter differs from the stamp
    // stored with the lists, even if the image count is unchanged.
    const bool ok = UpdateListArray(
        lists, images->GetNumImages(), lists.GetSourceStamp() != images->GetChangeCounter(), force,
        [&](int i, int* key) {
            const VTRGBImage* image = images->GetImage(i);
            if (!image) return false;
            *key = image->GetChangeCount();
            return true;
        },
        [&](int i) {
            if (lists.IsDisplayListMode())
                glNewList(lists.GetID(i), GL_COMPILE);
            else
                glBindTexture(GL_TEXTURE_2D, lists.GetID(i));
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            images->GetImage(i)->BuildMipmaps();
            if (lists.IsDisplayListMode()) glEndList();
            dc->InvalidateTextureCache();
            // Records that at least one upload changed the unpack alignment, so it is restored
            // only then.
            rebuilt = true;
        });
    if (rebuilt) glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    // The stamp is stored after the update, so the next call rebuilds only when the image manager
    // changes again.
    lists.SetSourceStamp(images->GetChangeCounter());
    return ok;
}

bool VTFrameSet::UpdateContextObject(VTDrawContext* dc) {
    if (!dc) return false;
    // The object is found by frame-set ID and made here on the first call. When adding it to the
    // draw context fails, it is deleted here.
    VTFrameSetCtxObj* object = dc->FindFrameSetContextObject(m_iID);
    if (!object) {
        object = VTNew<VTFrameSetCtxObj>(m_iID);
        if (!object) return false;
        if (!dc->AddFrameSetContextObject(object)) {
            delete object;
            return false;
        }
    }
    const VTFrame* first = GetNumFrames() > 0 ? m_apFrames[0] : nullptr;
    // The part buffers follow the first frame's part count, zero without frames, like the part
    // records.
    return object->SetNumParts(dc->GetRenderContext(), first ? first->GetNumParts() : 0);
}

bool VTFrameSet::DrawParticleTraces(VTDrawContext* dc, const VTFrameDrawInfo& drawInfo, bool secondGroup) {
    VTParticleTraceManager* manager = m_pParticleTraceManager;
    const int m = manager ? manager->GetNumItems() : 0;
    // Without a draw context or particle traces there is nothing to draw, and that is not an
    // interruption.
    if (!dc || m == 0) return true;
    const VTFramePosition* position = drawInfo.animationPosition;
    // Without an animation position, drawn is -1. Non-transient traces then look up frame -1, get
    // null and draw nothing.
    const int drawn = position ? position->iFrameIndex : -1;
    // While navigating in a move-as mode, every trace is drawn in style 2.
    const bool moveAs = drawInfo.navigating && drawInfo.viewSettings && drawInfo.viewSettings->GetMoveAsMode() != 0;
    VTAnimationControl* animation = drawInfo.view ? drawInfo.view->GetAnimationControl() : nullptr;
    for (int j = 0; j < m; ++j) {
        const VTParticleTraceSettings* settings = manager->GetSettings(j);
        const VTParticleTraceAttributes* attributes = manager->GetAttributes(j);
        if (!settings || !attributes) continue;
        if (!attributes->GetShowTrace() && !attributes->GetShowTail() && !attributes->GetShowStartPosition()) continue;
        // Traces with draw style 4 belong to the second call (secondGroup true), after the opaque
        // parts; all others belong to the first.
        if ((attributes->GetDrawStyle() == 4) != secondGroup) continue;
        const bool transient = settings->GetTransient();
        // Transient traces are drawn from every frame, 0 to the last; others only from the drawn
        // frame. Example: 5 frames with the drawn frame at 2 gives k = 0..4 for transient traces
        // and k = 2 otherwise.
        const int first = transient ? 0 : drawn;
        const int last = transient ? GetNumFrames() - 1 : drawn;
        for (int k = first; k <= last; ++k) {
            // The abort is checked before each frame's trace. On abort the shader programs are
            // ended before returning false, as they are after a complete pass.
            if (drawInfo.abortEnabled && drawInfo.viewManager &&
                drawInfo.viewManager->IsDrawAborted(drawInfo.abortInfo)) {
                VTDisplayParticleTrace::EndShaderPrograms(dc);
                return false;
            }
            VTFrame* frame = GetFrame(k);
            VTDisplayParticleTrace* trace = frame ? frame->GetParticleTrace(j) : nullptr;
            if (!trace) continue;
            // A copy is used so that forcing style 2 does not change the manager's attributes.
            VTParticleTraceAttributes copy;
            copy.CopyFrom(*attributes);
            if (moveAs) copy.SetDrawStyle(2);
            VTParticleTraceDrawInfo info;
            // Without a position the time is FLT_MAX.
            info.time = position ? position->fParticleTime : FLT_MAX;
            info.isCurrentFrame = k == drawn;
            VTResultID scalar = settings->GetMapScalarResultID();
            // The legend is looked up only for a mapped scalar result with a non-negative result
            // ID. The pair is a local copy because GetColorLegend takes it by non-const reference.
            if (scalar.resultID >= 0) info.legend = GetColorLegend(VTColorLegend::KIND_RESULT, scalar);
            const VTResultID& vector = settings->GetMapVectorResultID();
            if (vector.resultID >= 0) info.vectorSettings = GetVectorSettings(vector);
            if (animation) {
                info.numSteps = animation->GetNumAnimationSteps();
                info.step = animation->GetCurrentAnimationStep();
                info.particleAnimation = animation->IsParticleAnimation();
                info.passCount = animation->GetPassCounter();
            }
            VTFloatRange range;
            frame->GetParticleTraceRange(&range);
            // The trace's time range is filled only when the frame gives a valid particle-trace
            // range.
            if (range.IsValid()) {
                info.timeRange[0] = range.min;
                info.timeRange[1] = range.max;
            }
            trace->DrawTrace(dc, copy, info);
        }
    }
    VTDisplayParticleTrace::EndShaderPrograms(dc);
    return true;
}

// ---------------------------------------------------------------------------
// Legends

bool VTFrameSet::UpdatePartLegend() {
    // Without a database the part legend is not built.
    if (!GetDatabase()) return false;
    VTColorLegend* legend = FirstLegendOfKind(m_pColorLegendHandler, VTColorLegend::KIND_PARTS);
    if (!legend) {
        // A new legend is made only when a handler exists. A legend the handler does not accept is
        // deleted here, and both failures are reported as allocation errors.
        legend = m_pColorLegendHandler ? CreateColorLegend() : nullptr;
        if (!legend) {
            VTAllocError("VTFrameSet::UpdatePartLegend()", "VTOFrameSet", __LINE__);
            return false;
        }
        legend->SetKind(VTColorLegend::KIND_PARTS);
        if (m_pColorLegendHandler->AddLegend(legend) < 0) {
            delete legend;
            VTAllocError("VTFrameSet::UpdatePartLegend()", "VTOFrameSet", __LINE__);
            return false;
        }
        legend->SetName("Parts");
        OnColorLegendCreated(legend);
    }
    // The legend is switched to levels with one level per part record; levels whose record or
    // level is null are left as they were.
    legend->SetLegendMode(VTColorLegend::MODE_LEVELS);
    const int n = m_apPartAttributes.GetNumItems();
    if (!legend->SetNumLevels(n, true)) return false;
    for (int j = 0; j < n; ++j) {
        const VTFrameSetPartAttributes* record = m_apPartAttributes[j];
        VTColorLegendLevel* level = legend->GetLevel(j);
        if (!record || !level) continue;
        level->levelID = record->GetPartID();
        level->name = GetPartName(j);
        // Both ends of the level get the record's front diffuse colour at full alpha, so each part
        // shows as one solid colour.
        const VTColorUbyte color = record->GetMaterial().diffuseFront.ToUbyte();
        level->topColor = color;
        level->bottomColor = color;
        level->topAlpha = 255;
        level->bottomAlpha = 255;
        level->colorSpecified = true;
        // A part without a name is listed as "Part model,part", e.g. "Part 1,42".
        if (level->name.IsEmpty())
            level->name = VTStringFormat("Part %d,%d", record->GetModelID(), record->GetPartID());
    }
    return true;
}

// The first record with fringes type 2 returns 1 at once, even if an earlier record asked for the
// result legend. Otherwise 0 when any record with fringe colours uses a scalar result, and 2 when
// none does.
int VTFrameSet::GetColoringLegendType() const {
    bool scalar = false;
    const VTFrameGenerator* generator = m_pFrameGenerator;
    for (int i = 0; i < m_apPartAttributes.GetNumItems(); ++i) {
        const VTFrameSetPartAttributes* record = m_apPartAttributes[i];
        if (!record) continue;
        const int type = record->GetFringesType();
        if (type == 2) return 1;
        if (!record->GetDrawFringeColors()) continue;
        // Type 3 needs the generator: an item-colour source other than 2 gives 1, and a fringe
        // result with a non-negative ID counts as scalar. Without a generator, type 3 counts for
        // neither.
        if (type == 3) {
            if (generator && generator->GetItemColorSource() != 2) return 1;
            if (generator && generator->GetFringeResultID().resultID >= 0) scalar = true;
        } else if (type == 0 || type == 1) {
            scalar = true;
        }
    }
    return scalar ? 0 : 2;
}

void VTFrameSet::CollectLegendsToDraw(VTOArray<VTColorLegend*>& legends) {
    const int c = GetColoringLegendType();
    // True when any part record shows contour lines; this decides below whether a contour result's
    // legend is shown.
    bool contourLines = false;
    for (int i = 0; i < m_apPartAttributes.GetNumItems(); ++i)
        if (m_apPartAttributes[i] && m_apPartAttributes[i]->GetFringes().contourLines) contourLines = true;
    VTResultIDArray all;
    VTResultIDArray tools;
    // all holds the results in use with the generator's; tools holds only those the tools use.
    GetResultIDsInUse(all, true);
    GetResultIDsInUse(tools, false);

    // Legends not keyed by a result, from KIND_PARTS down to KIND_ITEM_COLORS. Mode 2 hides a
    // legend, mode 1 always shows it, and any other mode shows it when the colouring legend type
    // equals its kind.
    for (int kind = VTColorLegend::KIND_PARTS; kind >= VTColorLegend::KIND_ITEM_COLORS; --kind) {
        VTColorLegend* legend = FirstLegendOfKind(m_pColorLegendHandler, kind);
        if (!legend || legend->IsEmpty()) continue;
        const int mode = legend->GetDisplayModeValue();
        if (mode == 2 || !legend->IsAutoPlaced()) continue;
        if (c == kind || mode == 1) legends.Add(legend);
    }

    all.Sort();
    const VTResultID fringe = m_pFrameGenerator ? m_pFrameGenerator->GetFringeResultID() : VTResultID();
    const VTResultID contour = m_pFrameGenerator ? m_pFrameGenerator->GetContourResultID() : VTResultID();
    for (int i = 0; i < all.GetNumItems(); ++i) {
        VTResultID r = all.Get(i);
        const bool isFringe = IsAllResults(r) || r == fringe;
        // The pair (-1, -1) in the list stands for the fringe result and is replaced by its pair
        // before the lookup.
        if (IsAllResults(r)) r = fringe;
        VTColorLegend* legend =
            m_pColorLegendHandler ? m_pColorLegendHandler->GetLegend(VTColorLegend::KIND_RESULT, r) : nullptr;
        if (!legend || legend->IsEmpty()) continue;
        const int mode = legend->GetDisplayModeValue();
        if (mode == 2) continue;
        if (mode != 1) {
            const bool usedByTool = tools.Find(r) >= 0;
            const bool isContour = r == contour;
            // Unless its mode is 1, the fringe legend is left out when parts are not coloured by
            // the result (c != 0). It stays when a tool uses the result, or when it is also the
            // contour result with contour lines shown. Example: c = 2 and no tool using the fringe
            // result hides its legend.
            if (isFringe && c != 0 && !usedByTool && (!isContour || !contourLines)) continue;
            // A result that is neither fringe nor contour is kept. A contour result without
            // contour lines is kept only when a tool uses it.
            if (!isFringe && isContour && !contourLines && !usedByTool) continue;
        }
        bool listed = false;
        for (int k = 0; k < legends.GetNumItems(); ++k) listed = listed || legends[k] == legend;
        // Each legend is listed once, and only when it is placed automatically.
        if (legend->IsAutoPlaced() && !listed) legends.Add(legend);
    }
}

bool VTFrameSet::ComputeLegendPlacement(VTDrawContext* dc, int index, int count, float position[2], float size[2],
                                        bool* leftSide, VTView* view) {
    if (!dc) return false;
    const bool leftOnly = m_attributes.m_bLegendsLeftSideOnly;
    const int minRows = m_attributes.m_iMinNumLegendRows;
    int n = count;
    // With both sides in use each side holds half the legends, rounded up. Example: 5 legends give
    // 3 per side.
    if (!leftOnly) n = (n + 1) / 2;
    const int rows = n > minRows ? n : minRows;
    // Fails only when both count and the minimum row count are below 1.
    if (rows < 1) return false;

    bool left;
    int row;
    if (leftOnly) {
        left = true;
        row = index;
    } else if (minRows <= 1) {
        left = index % 2 == 0;
        row = index / 2;
    } else {
        left = index < rows;
        row = index % rows;
    }

    float top = m_fLegendTopMargin;
    float bottom = m_fLegendBottomMargin;
    if (view) {
        const VTAxisCross* axis = view->GetSettings()->GetAxisCross();
        if (axis->GetShowFixedAxis()) {
            int sy = 0;
            axis->GetFixedAxisSize(nullptr, &sy);
            // A fixed axis replaces the bottom margin with its height plus 20.
            bottom = float(sy) + 20.0f;
        }
        const VTNavigationCube* cube = view->GetNavigationCube();
        if (cube && cube->IsEnabled()) {
            int offsetY = 0, sizeY = 0;
            cube->GetAnchorOffset(nullptr, &offsetY);
            cube->GetViewportSize(nullptr, &sizeY);
            // A navigation cube in a corner on the legend's side moves that side's top or bottom
            // margin to the cube's anchor offset plus its size plus 10.
            const float e = float(offsetY + sizeY + 10);
            const int anchor = cube->GetAnchor();
            if (left) {
                if (anchor == VTNavigationCube::ANCHOR_TOP_LEFT) top = e;
                if (anchor == VTNavigationCube::ANCHOR_BOTTOM_LEFT) bottom = e;
            } else {
                if (anchor == VTNavigationCube::ANCHOR_TOP_RIGHT) top = e;
                if (anchor == VTNavigationCube::ANCHOR_BOTTOM_RIGHT) bottom = e;
            }
        }
    }

    // Element 3 of the viewport is used as the height and element 2 as the width. The title's font
    // height is subtracted only when the view shows a non-empty title.
    float H = float(dc->GetViewport()[3]) - top - bottom;
    if (view && view->GetSettings()->GetShowTitle() && !view->GetTitle().IsEmpty()) {
        VTBitmapFont* font = dc->GetFont(5);
        if (font) H -= float(font->GetTextHeight(VTString("ViewTitle")));
    }
    H -= float(rows - 1) * kLegendSpacing;
    // Example: height 800, margins of 20 each, no title and 3 rows give H = 760 - 50 = 710. That
    // is a height of about 236.7 and a width of about 23.7; the width is always clamped to 12..25.
    const float height = H / float(rows);
    float width = height / 10.0f;
    if (width < 12.0f) width = 12.0f;
    if (width > 25.0f) width = 25.0f;
    // y counts from the bottom, so row 0 is the top one. In the example, row 0 gets y = 2 * 261.7
    // + 20, about 543.3.
    const float y = float(rows - row - 1) * (height + kLegendSpacing) + bottom;
    const float x = left ? kLegendEdge : float(dc->GetViewport()[2]) - kLegendEdge - width;
    if (position) {
        position[0] = x;
        position[1] = y;
    }
    if (size) {
        size[0] = width;
        size[1] = height;
    }
    if (leftSide) *leftSide = left;
    // The outputs are written even when the height is too small and false is returned.
    return !(height < kMinLegendHeight);
}

bool VTFrameSet::DrawColorLegend(VTDrawContext* dc, VTColorLegend* legend, int index, int count,
                                 const VTubyte* textColor, const VTScalarSettings* settings, VTView* view) {
    if (!dc || !legend) return false;
    // A legend with its own position is drawn there with the draw flag true, without any
    // placement.
    if (!legend->IsAutoPlaced()) return legend->DrawAtOwnPosition(dc, settings, textColor, true);
    float position[2] = {0.0f, 0.0f};
    float size[2] = {0.0f, 0.0f};
    bool left = true;
    // An auto-placed legend that would be lower than kMinLegendHeight is not drawn.
    if (!ComputeLegendPlacement(dc, index, count, position, size, &left, view)) return false;
    return legend->Draw(dc, position, size, settings, textColor, left);
}

// ---------------------------------------------------------------------------
// Picking

bool VTFrameSet::Pick(const VTPickRay& ray, int frameIndex, VTPickResult* result) {
    if (!result) return false;
    // The result is cleared before the frame is checked, so a failed pick always leaves it empty.
    result->Clear();
    // An index outside the frames picks nothing.
    VTFrame* frame = GetFrame(frameIndex);
    if (!frame) return false;
    const bool hit = frame->Pick(ray, result);
    // Each picked item is stamped with the frame index it was picked in.
    for (int i = 0; i < result->GetNumItems(); ++i)
        if (VTPickItem* item = result->GetItem(i)) item->SetFrameIndex(frameIndex);
    return hit;
}

bool VTFrameSet::PickAndSelect(const VTPickRay& ray, int frameIndex, VTPickResult* result, bool select) {
    VTPickResult local;
    // A local result is used when the caller passes none, so that the selection can still receive
    // the pick.
    VTPickResult* target = result ? result : &local;
    const bool hit = Pick(ray, frameIndex, target);
    // The result goes to the selection manager even when nothing was hit.
    if (select && m_pSelectionManager) m_pSelectionManager->AddPickResult(*target);
    return hit;
}

// ---------------------------------------------------------------------------
// Animation and tools

void VTFrameSet::SetCurrentFrame(const VTFramePosition& position) {
    // Legends marked for update are refreshed first; a change marks the frame set modified.
    if (m_pColorLegendHandler && m_pColorLegendHandler->UpdateMarkedLegends()) SetModified();
    // Tool items are updated for the new frame, then the filtered fringe visibility, the
    // primitives and the bounding boxes, the frame's box before the frame set's.
    UpdatePrecomputedItems(&position);
    UpdateFilteredFringeVisibility(&position);
    if (m_pPrimitiveManager) m_pPrimitiveManager->SetCurrentFrame(this);
    if (GetNumFrames() > 0) {
        if (VTFrame* frame = GetFrame(position.iFrameIndex)) frame->UpdateBoundingBox(false);
    }
    UpdateBoundingBoxes(false);

    if (m_bPartVisibilityChanged && m_pFrameGenerator) {
        VTResultID fringe = m_pFrameGenerator->GetFringeResultID();
        VTColorLegend* legend =
            m_pColorLegendHandler ? m_pColorLegendHandler->GetLegend(VTColorLegend::KIND_RESULT, fringe) : nullptr;
        const VTScalarSettings* settings = GetScalarSettings(fringe);
        // After a visibility change, the fringe legend's range is recomputed only when its
        // settings take min/max over visible items and keep the full range automatically.
        if (legend && settings && settings->GetComputeMinMaxVisibleItems() && settings->GetAutoFullRange()) {
            VTIndexedFloatRange range;
            if (GetScalarResultRange(fringe, &range)) {
                legend->SetRange(VTFloatRange(range.min, range.max), true);
                UpdateFringesAndContours(fringe, false);
            }
        }
    }
    // The flag is cleared even when nothing was recomputed, so the range is refreshed at most once
    // per change.
    m_bPartVisibilityChanged = false;
}

void VTFrameSet::UpdatePrecomputedItems(const VTFramePosition* position) {
    // Each later update is called before || is evaluated, so every tool kind is updated even after
    // an earlier one reported a change.
    bool changed = UpdateCutPlanes(position, false, nullptr);
    changed = UpdateCutSurfaces(position, false, nullptr) || changed;
    changed = UpdateIsoSurfaces(position, false, nullptr) || changed;
    changed = UpdateIsoVolumes(position, false, nullptr) || changed;
    changed = ComputeParticleTraces(position, false, nullptr) || changed;
    if (!changed) return;
    SetModified();

    VTDatabase* database = GetDatabase();
    if (!database || !database->GetDataInterface() || !database->GetMetaData()) return;
    // The full ranges are reset only when the database's metadata has m_iPrecomputedItems equal to
    // 1 and a generator exists.
    if (database->GetMetaData()->m_iPrecomputedItems != 1 || !m_pFrameGenerator) return;
    VTResultIDArray ids;
    m_pFrameGenerator->GetUsedScalarResultIDs(ids, false, false, true);
    for (int i = 0; i < ids.GetNumItems(); ++i) {
        VTResultID id = ids.Get(i);
        const VTScalarSettings* settings = GetScalarSettings(id);
        // Only results whose settings keep the full range automatically are reset.
        if (!settings || !settings->GetAutoFullRange()) continue;
        DebugMessage("Full range set for scalar result due to precomputed items");
        SetFullScalarRange(id);
    }
}

namespace {

// Runs update(frame) on the frame at the position's index, or on every
// frame without a position.
template <class Update>
bool ForToolFrames(const VTFrameSet& frameSet, const VTFramePosition* position, Update update) {
    const int n = frameSet.GetNumFrames();
    // No frames, or a negative frame index, update nothing and report no change.
    if (n <= 0) return false;
    int first = 0, last = n - 1;
    if (position) {
        if (position->iFrameIndex < 0) return false;
        first = last = position->iFrameIndex;
    }
    bool changed = false;
    for (int i = first; i <= last; ++i) {
        VTFrame* frame = frameSet.GetFrame(i);
        // Every frame in the span is updated; the results are combined by OR, not short-circuited.
        if (frame && update(frame)) changed = true;
    }
    return changed;
}

// Hands the manager's settings list to the frames' update of that tool.
template <class Settings, class Manager>
bool UpdateToolItems(const VTFrameSet& frameSet, const Manager* manager, const VTFramePosition* position,
                     bool (VTFrame::*update)(const VTOArray<Settings*>*, bool, VTProgress*), bool force,
                     VTProgress* progress) {
    // Without the tool's manager nothing is updated. The settings list is gathered once and the
    // same list is passed to every frame.
    if (!manager) return false;
    VTOArray<Settings*> list;
    manager->GetSettingsList(list);
    return ForToolFrames(frameSet, position, [&](VTFrame* f) { return (f->*update)(&list, force, progress); });
}

}  // namespace

bool VTFrameSet::UpdateCutPlanes(const VTFramePosition* position, bool force, VTProgress* progress) {
    // The other three tool kinds follow the same rule through UpdateToolItems; particle traces are
    // handled separately below.
    return UpdateToolItems(*this, m_pCutPlaneManager, position, &VTFrame::UpdateCutPlanes, force, progress);
}

bool VTFrameSet::UpdateCutSurfaces(const VTFramePosition* position, bool force, VTProgress* progress) {
    return UpdateToolItems(*this, m_pCutSurfaceManager, position, &VTFrame::UpdateCutSurfaces, force, progress);
}

bool VTFrameSet::UpdateIsoSurfaces(const VTFramePosition* position, bool force, VTProgress* progress) {
    return UpdateToolItems(*this, m_pIsoSurfaceManager, position, &VTFrame::UpdateIsoSurfaces, force, progress);
}

bool VTFrameSet::UpdateIsoVolumes(const VTFramePosition* position, bool force, VTProgress* progress) {
    return UpdateToolItems(*this, m_pIsoVolumeManager, position, &VTFrame::UpdateIsoVolumes, force, progress);
}

bool VTFrameSet::ComputeParticleTraces(const VTFramePosition* position, bool force, VTProgress* progress) {
    const int numFrames = GetNumFrames();
    // Without frames nothing is computed and false is returned.
    if (numFrames <= 0) return false;
    VTStopwatch watch;
    VTParticleTraceManager* manager = m_pParticleTraceManager;
    const int m = manager ? manager->GetNumItems() : 0;
    VTOArray<VTParticleTraceSettings*> list;
    VTOArray<VTParticleTraceAttributes*> attributes;
    VTVectorArray endPoints;
    if (m > 0) {
        manager->GetSettingsList(list);
        // One attributes entry per trace, matched to the settings list by index j.
        for (int j = 0; j < m; ++j) attributes.Add(manager->GetPartAttributes(j));
        if (!endPoints.Alloc(m, -1, true)) return MissingComponent("VTFrameSet::ComputeParticleTraces()", __LINE__);
        // One end point per trace, set to VTUndefinedVector until a frame has traced it. Transient
        // traces continue from it in the next frame.
        endPoints.SetAll(VTUndefinedVector);
    }
    const int p = position ? position->iFrameIndex : -1;
    bool result = false;
    VTOArray<VTParticleTraceSettings*> copies;
    VTIntArray traced;
    for (int k = 0; k < numFrames; ++k) {
        VTFrame* frame = m_apFrames[k];
        if (!frame) continue;
        if (m == 0) {
            // With no traces, each frame's particle traces are synchronised against a null list.
            frame->SyncParticleTraces(nullptr);
            continue;
        }
        const VTFrame* next = k + 1 < numFrames ? m_apFrames[k + 1] : nullptr;
        // A trace ends at the next frame's reference value; the last frame's trace gets FLT_MAX.
        const float nextTime = next ? next->GetReferenceValue() : FLT_MAX;
        frame->SyncParticleTraces(&list);
        // A frame whose traces are read from precomputed data is not traced here.
        if (frame->ReadPrecomputedParticleTraces(&list, &attributes, force, progress)) continue;
        if (manager->GetUseSearchTree()) {
            for (int i = 0; i < frame->GetNumParts(); ++i) {
                VTPart* part = frame->GetPart(i);
                VTDataFEMPart* data = part ? part->GetFEMPart() : nullptr;
                if (data) data->CreateSearchTree(false);
            }
        }
        copies.SetSize(0);
        traced.Free();
        for (int j = 0; j < m; ++j) {
            const VTParticleTraceSettings* settings = list[j];
            if (!settings) continue;
            const bool transient = settings->GetTransient();
            // Non-transient traces are traced only in the position's frame, or in every frame when
            // there is no position; transient ones in every frame.
            if (!transient && p != -1 && p != k) continue;
            VTDisplayParticleTrace* trace = frame->GetParticleTrace(j);
            if (!trace) continue;
            VTBoundingBox box;
            const float size =
                GetBoundingBox(&box, 0, false, true, false) && box.IsValid() ? box.GetDiagonalLength() : 0.0f;
            // Unless forced, a trace is traced again only when it needs tessellation for the
            // current box diagonal, or its settings changed since it was traced.
            if (!force && !trace->NeedsTessellation(attributes[j], size) &&
                trace->GetSettingsChangeCount() == settings->GetChangeCount())
                continue;
            VTParticleTraceSettings* copy = settings->Clone(false);
            if (!copy) return MissingComponent("VTFrameSet::ComputeParticleTraces()", __LINE__);
            if (transient) {
                const VTVector& end = endPoints[j];
                // The start position is moved to the stored end point only when every component of
                // that point is at most 2.99e38.
                if (end.x <= 2.99e38f && end.y <= 2.99e38f && end.z <= 2.99e38f) copy->SetStartPosition(end);
                // With more than one frame a transient trace runs forward from the previous
                // frame's end point to the next frame's reference value, chaining the frames.
                if (numFrames > 1) {
                    copy->SetBackward(false);
                    copy->SetEndTime(nextTime);
                }
            }
            // The method is reset only in the first frame, so later frames continue its state.
            if (k == 0 && copy->GetMethod()) copy->GetMethod()->ResetMethod();
            // When a copy cannot be stored, it and all earlier copies of this frame are deleted
            // before the error is reported.
            if (copies.Add(copy) < 0 || !traced.Add(j)) {
                delete copy;
                for (int i = 0; i < copies.GetNumItems(); ++i) delete copies[i];
                return MissingComponent("VTFrameSet::ComputeParticleTraces()", __LINE__);
            }
        }
        if (copies.GetNumItems() == 0) continue;
        for (int i = 0; i < copies.GetNumItems(); ++i) {
            const int j = traced[i];
            frame->ComputeParticleTrace(*copies[i], progress, frame->GetParticleTrace(j), attributes[j]);
            // Each copy is deleted right after its trace is computed; the frame keeps only the
            // results.
            delete copies[i];
        }
        copies.SetSize(0);
        for (int i = 0; i < traced.GetNumItems(); ++i) {
            const int j = traced[i];
            VTDisplayParticleTrace* trace = frame->GetParticleTrace(j);
            if (!trace || !list[j]) continue;
            // Each traced trace is reset with the manager's own settings. Its last point becomes
            // the start for the next frame.
            trace->Reset(*list[j], true);
            if (trace->GetNumPoints() > 0) endPoints[j] = trace->GetPoint(trace->GetNumPoints() - 1);
        }
        // True when at least one trace was computed in any frame; this triggers the hook and the
        // message below.
        result = true;
    }
    if (result) {
        OnParticleTracesComputed(numFrames);
        DebugMessage("Computed %d particle traces. Time: %s", m, watch.GetElapsedText().GetStr());
    }
    return result;
}

// ---------------------------------------------------------------------------
// Ranges, fringes and vectors

bool VTFrameSet::GetScalarResultRange(const VTResultID& id, VTIndexedFloatRange* range) const {
    if (!range) return false;
    // The range starts undefined. Each frame's valid range is merged, and false means no frame
    // gave one. Example: [0, 3] and [-1, 2] give [-1, 3], with the min index taken from the second
    // frame.
    range->SetUndefined();
    for (int i = 0; i < m_apFrames.GetNumItems(); ++i) {
        const VTFrame* frame = m_apFrames[i];
        VTIndexedFloatRange r;
        if (frame && frame->GetScalarResultRange(id, &r) && r.IsValid()) IncludeRange(range, r);
    }
    return range->IsValid();
}

bool VTFrameSet::GetVectorResultRange(VTIndexedFloatRange* range, const VTResultID& id) const {
    if (!range) return false;
    // Merged over all frames in the same way as the scalar range.
    range->SetUndefined();
    for (int i = 0; i < m_apFrames.GetNumItems(); ++i) {
        const VTFrame* frame = m_apFrames[i];
        VTIndexedFloatRange r;
        if (frame && frame->GetVectorResultRange(&r, id) && r.IsValid()) IncludeRange(range, r);
    }
    return range->IsValid();
}

bool VTFrameSet::SetScalarRange(float min, float max, const VTResultID& id) {
    // Without scalar settings there is nothing to set, and false is returned.
    if (m_apScalarSettings.GetNumItems() <= 0) return false;
    for (int i = 0; i < m_apScalarSettings.GetNumItems(); ++i) {
        const VTScalarSettings* settings = m_apScalarSettings[i];
        if (!settings) continue;
        const VTResultID pair = settings->GetResultID();
        if (!IsAllResults(id) && !(pair == id)) continue;
        VTColorLegend* legend =
            m_pColorLegendHandler ? m_pColorLegendHandler->GetLegend(VTColorLegend::KIND_RESULT, pair) : nullptr;
        if (!legend) continue;
        VTFloatRange range(min, max);
        // min > max asks for the legend's full range, e.g. SetScalarRange(1, 0, id). When no frame
        // gives that range the method returns false at once, and results handled earlier keep
        // their new ranges.
        if (min > max) {
            VTIndexedFloatRange full;
            if (!GetScalarResultRange(legend->GetResultID(), &full)) return false;
            range.Set(full.min, full.max);
        }
        legend->SetRange(range, true);
        // Colours are refreshed right after each legend's range changes.
        UpdateFringesAndContours(pair, false);
    }
    return true;
}

void VTFrameSet::SetFullScalarRange(const VTResultID& id) {
    VTIndexedFloatRange range;
    // Nothing changes when no frame gives a range for the result.
    if (GetScalarResultRange(id, &range)) SetScalarRange(range.min, range.max, id);
}

void VTFrameSet::UpdateFringesAndContours(const VTResultID& id, bool force) {
    // The parts' user data is off while the colours are updated and on again afterwards.
    SetPartsUserData(false);
    VTStopwatch stopwatch;
    for (int i = 0; i < m_apScalarSettings.GetNumItems(); ++i) {
        const VTScalarSettings* settings = m_apScalarSettings[i];
        if (!settings) continue;
        const VTResultID pair = settings->GetResultID();
        if (!IsAllResults(id) && !(pair == id)) continue;
        VTColorLegend* legend =
            m_pColorLegendHandler ? m_pColorLegendHandler->GetLegend(VTColorLegend::KIND_RESULT, pair) : nullptr;
        // Colours are recomputed in full when forced or when the result's legend changed. The
        // legend's changed flag is then cleared, so the next call without force does less work.
        const bool f = force || (legend && legend->IsChanged());
        for (int k = 0; k < m_apFrames.GetNumItems(); ++k)
            if (m_apFrames[k]) m_apFrames[k]->UpdateResultColors(pair, f);
        if (legend) legend->SetChanged(false);
    }
    DebugMessage("Fringes and contour lines updated, time used: %s", stopwatch.GetElapsedText().GetStr());
    SetPartsUserData(true);
    // The count rises, so Draw resets the part buffers of the draw context before the next frame.
    IncrementDisplayModelCount();
}

bool VTFrameSet::UpdateAllContourLines() {
    for (int k = 0; k < m_apFrames.GetNumItems(); ++k) {
        VTFrame* frame = m_apFrames[k];
        if (!frame) continue;
        // Every part of every frame; the method always returns true.
        for (int i = 0; i < frame->GetNumParts(); ++i)
            if (VTPart* part = frame->GetPart(i)) part->UpdateContourLines();
    }
    return true;
}

void VTFrameSet::UpdateFringeVisibility(bool force) {
    (void)force;
    // The argument is not used. Every frame updates its fringe visibility, and the display-model
    // count rises, as in UpdateFringesAndContours.
    for (int k = 0; k < m_apFrames.GetNumItems(); ++k)
        if (m_apFrames[k]) m_apFrames[k]->UpdateFringeVisibility();
    IncrementDisplayModelCount();
}

void VTFrameSet::UpdateFilteredFringeVisibility(const VTFramePosition* position) {
    VTResultID fringe = VTResultID();
    // A default-constructed pair is passed; GetScalarSettings may overwrite it. Nothing is done
    // unless those settings have a filter.
    const VTScalarSettings* settings = GetScalarSettings(fringe);
    if (!settings || !settings->GetFilter()) return;
    if (position) {
        // With a position only that frame is updated; an index outside the frames updates none.
        if (VTFrame* frame = GetFrame(position->iFrameIndex)) frame->UpdateFringeVisibility();
        return;
    }
    for (int k = 0; k < m_apFrames.GetNumItems(); ++k)
        if (m_apFrames[k]) m_apFrames[k]->UpdateFringeVisibility();
}

bool VTFrameSet::UpdateVectorScaleFactors(const VTResultID& id) {
    // Without vector settings no scale is computed, and false is returned.
    if (m_apVectorSettings.GetNumItems() <= 0) return false;
    VTBoundingBox box;
    // The undeformed box without part matrices (mode 1), cached. An invalid result is replaced by
    // an empty box before the user box is merged into it.
    const bool haveFrames = GetBoundingBox(&box, 1, true, true, false) && box.IsValid();
    if (!haveFrames) box = VTBoundingBox();
    if (m_userBox.IsValid()) {
        if (box.IsValid())
            box.Include(m_userBox);
        else
            box = m_userBox;
    }
    // With neither frames nor a user box, the unit cube from (0,0,0) to (1,1,1) is used, so a
    // scale can still be computed.
    if (!box.IsValid()) {
        box = VTBoundingBox();
        box.Include(VTVector(0.0f, 0.0f, 0.0f));
        box.Include(VTVector(1.0f, 1.0f, 1.0f));
    }
    for (int i = 0; i < m_apVectorSettings.GetNumItems(); ++i) {
        VTVectorSettings* settings = m_apVectorSettings[i];
        if (!settings) continue;
        const VTResultID pair = settings->GetResultID();
        if (!IsAllResults(id) && !(pair == id)) continue;
        VTIndexedFloatRange range;
        // Each matching vector result is scaled from the box and the largest magnitude over all
        // frames; a result without a range keeps its scale.
        if (GetVectorResultRange(&range, pair)) settings->ComputeAutoScaleFactor(box, range.max);
    }
    return true;
}

void VTFrameSet::SetPartsUserData(bool value) {
    // Passed to every frame that exists.
    for (int k = 0; k < m_apFrames.GetNumItems(); ++k)
        if (m_apFrames[k]) m_apFrames[k]->SetPartsUserData(value);
}

bool VTFrameSet::PrepareFrameSet(bool recomputeOutlines) {
    VTStopwatch stopwatch;
    // Fringe visibility is updated first and raises the display-model count.
    UpdateFringeVisibility(false);
    DebugMessage("PrepareFrameSet -> UpdateFringeVisibility(): Time used: %s", stopwatch.GetElapsedText().GetStr());
    if (recomputeOutlines) {
        SetPartsUserData(false);
        // Outlines and per-frame bounding boxes are recomputed with the parts' user data off.
        for (int k = 0; k < m_apFrames.GetNumItems(); ++k)
            if (m_apFrames[k]) m_apFrames[k]->ComputeOutlinesAndBoundingBox();
    }
    // The frame set's boxes are rebuilt from the frames before the vector scales, because
    // UpdateVectorScaleFactors reads the bounding box.
    UpdateBoundingBoxes(true);
    UpdateVectorScaleFactors(VTResultID());
    DebugMessage("PrepareFrameSet: Time used: %s", stopwatch.GetElapsedText().GetStr());
    return true;
}
