// Particle traces of a frame: taken from the database's reader when it
// stores them, else traced from the start position through the frame's
// parts, forward and backward, from part to part, extrapolating across gaps
// between parts.
#include <cfloat>

#include "VTOBoundingBox.h"
#include "VTOColorLegend.h"
#include "VTODataFEMGeometry.h"
#include "VTODataInterface.h"
#include "VTODisplayTools.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOParticleTraceMethod.h"
#include "VTOParticleTraceSettings.h"
#include "VTOToolManagers.h"

namespace {

const char* const kFile = "VTOFrameParticles";

// Rounds in a row that only hand the particle to another part before the
// trace ends: two parts can hand it back and forth, either without a step or
// with flows that oppose each other, so that every other round leaves its
// part where the round before the last one did.
const int kMaxHandovers = 64;

// Points reserved before a trace starts; more room is taken as they come.
const int kInitialPoints = 1024;

int InitialRoom(int budget) { return budget < kInitialPoints ? budget : kInitialPoints; }

// The diagonal of the frame set's box as drawn, without mirror copies.
float ModelSize(VTFrameSet* frameSet) {
    VTBoundingBox box;
    if (!frameSet || !frameSet->GetBoundingBox(&box, 0, false, true, false) || !box.IsValid()) return 0.0f;
    return box.GetDiagonalLength();
}

const VTColorLegend* MappedScalarLegend(VTFrameSet* frameSet, const VTParticleTraceSettings& settings) {
    VTResultID id = settings.GetMapScalarResultID();
    if (!frameSet || id.resultID < 0) return nullptr;
    return frameSet->GetColorLegend(0, id);
}

// An allocation failure (1002) recorded in the frame set's error holder.
bool AllocFailed(VTFrameSet* frameSet, const char* function, int line) {
    if (frameSet) return frameSet->SetAllocError(VTErrorLocation(kFile, function, line));
    return VTAllocError(function, kFile, line);
}

}  // namespace

bool VTFrame::ReadPrecomputedParticleTraces(const VTOArray<VTParticleTraceSettings*>* settings,
                                            const VTOArray<VTParticleTraceAttributes*>* attributes, bool force,
                                            VTProgress* progress) {
    if (!settings || settings->GetNumItems() == 0) return true;
    VTDatabase* database = m_pFrameSet ? m_pFrameSet->GetDatabase() : nullptr;
    if (!database) return false;
    VTDataInterface* reader = GetPrecomputedItemSource(1);
    if (!reader) return false;
    const float modelSize = ModelSize(m_pFrameSet);
    int upToDate = 0, read = 0;
    const int n = settings->GetNumItems();
    for (int i = 0; i < n; ++i) {
        const VTParticleTraceSettings* record = (*settings)[i];
        VTDisplayParticleTrace* trace = GetParticleTrace(i);
        if (!record || !trace) continue;
        const VTParticleTraceAttributes* drawAttributes =
            attributes && i < attributes->GetNumItems() ? (*attributes)[i] : nullptr;
        if (!force && !trace->NeedsTessellation(drawAttributes, modelSize) &&
            trace->GetSettingsChangeCount() == record->GetChangeCount()) {
            ++upToDate;
            continue;
        }
        if (!reader->GetParticleTrace(this, record, GetFrameID(), trace, progress)) continue;
        const VTColorLegend* legend = MappedScalarLegend(m_pFrameSet, *record);
        trace->SetColorLegend(legend);
        trace->UpdateColorIndices(legend);
        trace->ComputeTessellatedGeometry(drawAttributes, modelSize, legend, nullptr);
        trace->Reset(*record, true);
        ++read;
    }
    if (upToDate == n) return true;
    if (upToDate + read == n) {
        DebugMessage("All pre-computed particle trace(s) read from interface.");
        return true;
    }
    DebugMessage("Some pre-computed particle trace(s) read from interface.");
    return false;
}

bool VTFrame::ComputeParticleTrace(const VTParticleTraceSettings& settings, VTProgress* /*progress*/,
                                   VTDisplayParticleTrace* trace, const VTParticleTraceAttributes* attributes) {
    if (!trace) return false;
    trace->Reset(settings, false);
    const bool mappedScalar = settings.GetMapScalarResultID().resultID >= 0;
    const bool mappedVector = settings.GetMapVectorResultID().resultID >= 0;
    // The point budget is a setting read from files: a negative one is
    // refused, and the trace reserves its room in steps as points arrive.
    if (settings.GetMaxNumPoints() < 0) return false;
    if (!trace->Configure(true, mappedScalar, mappedVector, true, settings.GetMaxNumPoints()))
        return AllocFailed(m_pFrameSet, "VTFrame::ComputeParticleTrace()", __LINE__);
    const VTParticleTraceManager* manager = m_pFrameSet ? m_pFrameSet->GetParticleTraceManager() : nullptr;
    const bool useTree = manager && manager->GetUseSearchTree();
    int partIndex = -1, element = -1;
    VTubyte face = 255;
    if (!FindPartElementAtPoint(settings.GetStartPosition(), &partIndex, &element, &face, nullptr,
                                settings.GetPointOnSurfaceThreshold(), useTree))
        return false;
    const int startFace = face == 255 ? -1 : int(face);
    if (settings.GetBackward() && !TraceParticle(settings, trace, partIndex, element, startFace, true)) {
        trace->FreeArrays();
        return false;
    }
    if (settings.GetForward() && !TraceParticle(settings, trace, partIndex, element, startFace, false)) {
        trace->FreeArrays();
        return false;
    }
    trace->Compact();
    const VTColorLegend* legend = mappedScalar ? MappedScalarLegend(m_pFrameSet, settings) : nullptr;
    trace->SetColorLegend(legend);
    trace->UpdateColorIndices(legend);
    trace->ComputeTessellatedGeometry(attributes, ModelSize(m_pFrameSet), legend, nullptr);
    return true;
}

bool VTFrame::TraceParticle(const VTParticleTraceSettings& settings, VTDisplayParticleTrace* trace, int partIndex,
                            int element, int face, bool backward, int* endStatus) {
    const char* function = "VTFrame::TraceParticle()";
    if (!trace || !GetPart(partIndex)) return false;
    VTParticleTraceMethod* method = settings.GetMethod();
    if (!method) return false;

    VTParticleState current, previous;
    const float reference = GetReferenceValue();
    current.SetFromSettings(settings);
    current.SetLocation(partIndex, element, face);
    current.SetTimeAndStatus(reference != FLT_MAX ? reference : 0.0f, 0);
    current.velocity = settings.GetStartVelocity();

    const bool mappedScalar = settings.GetMapScalarResultID().resultID >= 0;
    const bool mappedVector = settings.GetMapVectorResultID().resultID >= 0;
    const int budget = settings.GetMaxNumPoints();
    const int already = trace->GetNumPoints();
    const float endTime = settings.GetEndTime();
    // The budget is a setting read from files and may be huge: the arrays
    // start with a modest room (checked) and grow as points arrive.
    VTVectorArray positions, vectors, velocities;
    VTFloatArray times, scalars;
    const int room = InitialRoom(budget);
    if (room > 0 && (!positions.Alloc(room) || !times.Alloc(room) || !velocities.Alloc(room) ||
                     (mappedVector && !vectors.Alloc(room)) || (mappedScalar && !scalars.Alloc(room))))
        return AllocFailed(m_pFrameSet, function, __LINE__);
    float vectorScale = 1.0f;

    const bool extrapolate = settings.GetExtrapolateOutOfPart();
    const float threshold = extrapolate ? 0.0f : settings.GetPointOnSurfaceThreshold();
    const int iterations = settings.GetExtrapolateIterations();
    const float ratio = settings.GetExtrapolateRatio();
    int handovers = 0;
    // Where the last two rounds left their parts ([1] the latest).
    VTVector exits[2] = {VTUndefinedVector, VTUndefinedVector};
    VTIntArray excluded;
    // The other parts than the given one, for the search inside one part.
    auto allBut = [&](int keep, VTIntArray* out) {
        out->Free();
        for (int i = 0; i < GetNumParts(); ++i) {
            const VTPart* part = GetPart(i);
            if (part && part->GetIndex() != keep) out->Add(part->GetIndex());
        }
    };
    // Steps from the current position along (current - previous); the first
    // point found in a part is taken.
    auto extrapolateFrom = [&](const VTIntArray& skip, int rejectElement, int* foundPart, int* foundElement,
                               int* foundFace, VTVector* at) {
        if (iterations < 1) return false;
        const VTVector step = (current.position - previous.position) * (ratio / float(iterations));
        VTVector p = current.position;
        for (int k = 0; k < iterations; ++k) {
            p += step;
            int part = -1, e = -1;
            VTubyte f = 255;
            if (!FindPartElementAtPoint(p, &part, &e, &f, &skip, 0.0f, false)) continue;
            if (rejectElement >= 0 && e == rejectElement) continue;
            *foundPart = part;
            *foundElement = e;
            *foundFace = f == 255 ? -1 : int(f);
            *at = p;
            return true;
        }
        return false;
    };

    int points = already;
    for (;;) {
        if (times.GetNumItems() > 0 && times[times.GetNumItems() - 1] > endTime) break;
        if (budget - points < 1) break;
        previous = current;
        int exitElement = -1;
        VTPart* part = GetPart(current.partIndex);
        if (!part) break;
        const int before = positions.GetNumItems();
        const int added = part->TraceParticle(method, budget - points, endTime, backward, previous, &current,
                                              &positions, &times, mappedScalar ? &scalars : nullptr,
                                              mappedVector ? &vectors : nullptr, &velocities, &exitElement);
        if (added < 0) return false;
        if (mappedVector) {
            const VTPartVectorResult* result = part->GetVectorResult(settings.GetMapVectorResultID());
            if (result) vectorScale = result->GetScale();
        }
        points += added;
        if (current.status != 1) break;

        // A round that took no step only handed the particle on.
        const bool noStep = added == 0 || (added == 1 && positions[before] == current.position);
        const bool repeated = exits[0].IsEqual(current.position);
        handovers = noStep || repeated ? handovers + 1 : 0;
        exits[0] = exits[1];
        exits[1] = current.position;
        if (handovers >= kMaxHandovers) {
            current.status = 2;
            break;
        }

        // The particle left its part: look for the part it entered.
        const int left = current.partIndex;
        excluded.Free();
        excluded.Add(left);
        int found = -1, foundElement = -1, foundFace = -1;
        VTubyte f = 255;
        VTVector at = current.position;
        bool hit = FindPartElementAtPoint(current.position, &found, &foundElement, &f, &excluded, threshold, false);
        if (hit) foundFace = f == 255 ? -1 : int(f);
        if (!hit && extrapolate) hit = extrapolateFrom(excluded, -1, &found, &foundElement, &foundFace, &at);
        if (!hit) {
            // Re-entry into the same part through another element.
            allBut(left, &excluded);
            int e = -1;
            if (FindPartElementAtPoint(current.position, &found, &e, &f, &excluded, threshold, false) &&
                e != exitElement) {
                hit = true;
                foundElement = e;
                foundFace = f == 255 ? -1 : int(f);
            }
            if (!hit && extrapolate) hit = extrapolateFrom(excluded, exitElement, &found, &foundElement, &foundFace, &at);
        }
        if (!hit) {
            current.status = 2;
            break;
        }
        current.position = at;
        current.SetLocation(found, foundElement, foundFace);
        current.status = 0;
    }

    if (endStatus) *endStatus = current.status;
    // Stored in time order: a backward trace reversed.
    const int n = positions.GetNumItems();
    for (int k = 0; k < n; ++k) {
        const int i = backward ? n - 1 - k : k;
        const int index = trace->AddPoint(positions[i]);
        if (index < 0) return AllocFailed(m_pFrameSet, function, __LINE__);
        if (i < times.GetNumItems()) trace->SetTime(index, times[i]);
        if (i < velocities.GetNumItems()) trace->SetOrientation(index, velocities[i]);
        if (mappedScalar && i < scalars.GetNumItems()) trace->SetScalar(index, scalars[i]);
        if (mappedVector && i < vectors.GetNumItems()) trace->SetVector(index, vectors[i]);
    }
    trace->SetVectorScale(vectorScale);
    return true;
}
