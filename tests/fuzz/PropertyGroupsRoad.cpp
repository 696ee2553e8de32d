// The property-groups road of the fuzz targets (see PropertyGroupsRoad.h).
#include "PropertyGroupsRoad.h"

#include <algorithm>

#include "FuzzInput.h"
#include "VTOAPIPropertyIDs.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTODisplayNodes.h"
#include "VTODisplayTools.h"
#include "VTOElementTypeTable.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOParticleTraceSettings.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOToolManagers.h"

namespace vornfuzz {

namespace {

// Value kinds of the decoded properties.
enum Kind { INT, FLOAT, BOOL, VECTOR, RESULT, STRING, COLOR, PART_ITEM };

// One decodable property: the ID it is set under and the kind of value SetValue reads for it.
struct Property {
    int id;
    Kind kind;
};

// Each table below lists the properties of one class that the decoder picks from; an input byte
// picks an entry modulo the table's length, so reordering or resizing a table changes what every
// kept corpus input decodes to.
const Property kTraceProperties[] = {
    {VT_PS_PT_DESCRIPTION, STRING},        {VT_PI_PT_METHOD, INT},
    {VT_PV_PT_START_POSITION, VECTOR},     {VT_PV_PT_START_VELOCITY, VECTOR},
    {VT_PB_PT_FORWARD, BOOL},              {VT_PB_PT_BACKWARD, BOOL},
    {VT_PI_PT_MAX_NUM_POINTS, INT},        {VT_PR_PT_TRACE_VECTOR_ID, RESULT},
    {VT_PR_PT_MAP_SCALAR_RES_ID, RESULT},  {VT_PR_PT_MAP_VECTOR_ID, RESULT},
    {VT_PB_PT_TRANSIENT_TRACE, BOOL},      {VT_PF_PT_POINT_ON_SURF_THRESHOLD, FLOAT},
    {VT_PB_PT_EXTRAPOLATE_OOP, BOOL},      {VT_PI_PT_EXTRAPOLATE_NUM_INTER, INT},
    {VT_PF_PT_EXTRAPOLATE_RATIO, FLOAT},
};
const Property kAttributeProperties[] = {
    {VT_PB_TA_SHOW_TRACE, BOOL},          {VT_PI_TA_DRAW_STYLE, INT},         {VT_PC_TA_COLOR, COLOR},
    {VT_PI_TA_LINE_WIDTH, INT},           {VT_PF_TA_TAIL_TIME_SPAN, FLOAT},   {VT_PF_TA_FEATURE_SIZE, FLOAT},
    {VT_PF_TA_RIBBON_REL_WIDTH, FLOAT},   {VT_PI_TA_EMIT_FACTOR, INT},        {VT_PF_TA_HALO_SIZE, FLOAT},
    {VT_PF_TA_COMET_LENGTH, FLOAT},       {VT_PI_TA_ARROW_REPEAT_FACTOR, INT}, {VT_PB_TA_DRAW_3D_PRIMITIVES, BOOL},
};
const Property kMethodProperties[] = {
    {VT_PI_TM_B_INTERPOL_NORM, INT},       {VT_PB_TM_B_INTERPOL_ONLY_SURF_VERT, BOOL},
    {VT_PI_TM_E_NUM_POINTS_IN_ELT, INT},   {VT_PF_TM_M_TIME_STEP, FLOAT},
    {VT_PF_TM_M_PARTICLE_DENSITY, FLOAT},  {VT_PF_TM_M_PARTICLE_RADIUS, FLOAT},
    {VT_PR_TM_M_FLUID_DENS_RES_ID, RESULT}, {VT_PR_TM_M_FLUID_VISC_RES_ID, RESULT},
    {VT_PV_TM_M_GRAVITY, VECTOR},
};
const Property kFrameSetProperties[] = {
    {VT_PF_FS_OUTLINE_CREASE_ANGLE, FLOAT}, {VT_PB_FS_SHOW_BOUNDING_BOX, BOOL},
    {VT_PI_FS_MAX_NUM_LABELS_TO_DRAW, INT},
};
const Property kClipPlaneProperties[] = {
    {VT_PF_CS_PLANE_A, FLOAT}, {VT_PF_CS_PLANE_B, FLOAT}, {VT_PF_CS_PLANE_C, FLOAT},
    {VT_PF_CS_PLANE_D, FLOAT}, {VT_PB_CS_ENABLE_PLANE, BOOL},
};
const Property kSetProperties[] = {{VT_PC_SE_SET_COLOR, COLOR}};
const Property kMirrorProperties[] = {
    {VT_PB_MI_ENABLE_MIRRORING, BOOL}, {VT_PB_MI_REFLECTIVE_SYMMETRY, BOOL}, {VT_PI_MI_NUM_PASSES, INT},
    {16003, INT},                      {VT_PF_MI_PLANE_1_A, FLOAT},          {VT_PF_MI_PLANE_2_C, FLOAT},
    {16006, FLOAT},                    {VT_PF_MI_MASTER_PLANE_A, FLOAT},     {VT_PF_MI_MASTER_PLANE_D, FLOAT},
    {VT_PV_MI_ORIETATION_PLANE_1, VECTOR}, {VT_PF_MI_ARROW_SIZE, FLOAT},     {VT_PB_MI_SHOW_PLANE_1, BOOL},
};
const Property kAnnotationProperties[] = {
    {VT_PS_AN_NAME, STRING},              {VT_PI_AN_CATEGORY_ID, INT},          {VT_PS_AN_HYPERLINK, STRING},
    {VT_PC_AN_LABEL_TEXT_COLOR, COLOR},   {VT_PI_AN_NOTE_ANC_TYPE, INT},        {VT_PA_AN_NOTE_ANC_PART_ITEM, PART_ITEM},
    {VT_PV_AN_NOTE_ANC_POSITION, VECTOR}, {VT_PI_AN_NOTE_NOTE_TYPE, INT},       {VT_PS_AN_NOTE_TEXT, STRING},
    {VT_PI_AN_DIST_ANCSTART_TYPE, INT},   {VT_PV_AN_DIST_ANCEND_POSITION, VECTOR}, {VT_PB_AN_DIST_SHOW_DISTANCE, BOOL},
    {VT_PS_AN_DIST_PREFIX_STRING, STRING}, {VT_PI_AN_LINE_LINE_WIDTH, INT},     {VT_PI_AN_ANGLE_LINE_WIDTH, INT},
    {VT_PF_AN_ANGLE_ARC_POS, FLOAT},      {VT_PC_AN_ANGLE_ARC_COLOR, COLOR},    {VT_PV_AN_ANGLE_ANCCENTER_POSITION, VECTOR},
};
const Property kCutPlaneProperties[] = {
    {VT_PS_CP_DESCRIPTION, STRING},          {VT_PV_CP_POSITION, VECTOR},
    {VT_PV_CP_NORMAL, VECTOR},               {VT_PR_CP_MAP_SCALAR_RES_ID, RESULT},
    {VT_PR_CP_MAP_VECTOR_RES_ID, RESULT},    {VT_PB_CP_COMPUTE_GRID, BOOL},
    {VT_PF_CP_GRID_SPACING, FLOAT},          {VT_PB_CP_RELATIVE_GRID_SPACING, BOOL},
    {VT_PF_CP_GRID_OFFSET_I, FLOAT},         {VT_PF_CP_GRID_OFFSET_J, FLOAT},
    {VT_PF_CP_GRID_ROTATION, FLOAT},         {VT_PB_CP_SHOW_REG_GRID_LABELS, BOOL},
    {VT_PI_CP_ATTACH_TO_PART_INDEX, INT},    {VT_PR_CP_CONTOUR_LINES_RES_ID, RESULT},
};
// The surface and node references come as plain values, as files hold them.
const Property kCutSurfaceProperties[] = {
    {VT_PS_CU_DESCRIPTION, STRING},      {VT_PR_CU_MAP_SCALAR_RES_ID, RESULT}, {VT_PB_CU_VISIBLE_PARTS_ONLY, BOOL},
    {VT_PP_CU_PART_IFS_PTR, INT},        {VT_PN_CU_NODES_PTR, RESULT},         {VT_PP_CU_PART_IFS_PTR, VECTOR},
    {VT_PR_CU_CONTOUR_LINES_RES_ID, RESULT},
};
const Property kIsoSurfaceProperties[] = {
    {VT_PS_IS_DESCRIPTION, STRING}, {VT_PF_IS_ISO_SCALAR_VALUE, FLOAT},     {VT_PR_IS_ISO_SCALAR_RESULT_ID, RESULT},
    {VT_PR_IS_MAP_SCALAR_RESULT_ID, RESULT}, {VT_PB_IS_VISIBLE_PARTS_ONLY, BOOL},
};
const Property kIsoVolumeProperties[] = {
    {VT_PS_IV_DESCRIPTION, STRING},           {VT_PF_IV_ISO_SCALAR_MIN_VALUE, FLOAT},
    {VT_PF_IV_ISO_SCALAR_MAX_VALUE, FLOAT},   {VT_PR_IV_ISO_SCALAR_RESULT_ID, RESULT},
    {VT_PR_IV_MAP_VECTOR_RESULT_ID, RESULT},  {VT_PB_IV_VISIBLE_PARTS_ONLY, INT},
};

// Binds a class type to its table; count is the modulus of the property pick.
struct ClassTable {
    int classType;
    const Property* properties;
    int count;
};

// Twelve classes; a byte modulo 12 picks one, so changes here also shift how the kept corpus
// decodes.
const ClassTable kClasses[] = {
    {VT_CT_PARTICLE_TRACE, kTraceProperties, int(sizeof kTraceProperties / sizeof kTraceProperties[0])},
    {VT_CT_PARTICLE_TRACE_ATTRIBUTES, kAttributeProperties,
     int(sizeof kAttributeProperties / sizeof kAttributeProperties[0])},
    {VT_CT_PARTICLE_TRACE_METHOD, kMethodProperties, int(sizeof kMethodProperties / sizeof kMethodProperties[0])},
    {VT_CT_FRAME_SET_ATTRIBUTES, kFrameSetProperties, int(sizeof kFrameSetProperties / sizeof kFrameSetProperties[0])},
    {VT_CT_CLIPPING_SETTINGS, kClipPlaneProperties, int(sizeof kClipPlaneProperties / sizeof kClipPlaneProperties[0])},
    {VT_CT_SET_ATTRIBUTES, kSetProperties, int(sizeof kSetProperties / sizeof kSetProperties[0])},
    {VT_CT_MIRROR_SETTINGS, kMirrorProperties, int(sizeof kMirrorProperties / sizeof kMirrorProperties[0])},
    {VT_CT_ANNOTATION, kAnnotationProperties, int(sizeof kAnnotationProperties / sizeof kAnnotationProperties[0])},
    {VT_CT_CUTPLANE, kCutPlaneProperties, int(sizeof kCutPlaneProperties / sizeof kCutPlaneProperties[0])},
    {VT_CT_CUT_SURFACE, kCutSurfaceProperties, int(sizeof kCutSurfaceProperties / sizeof kCutSurfaceProperties[0])},
    {VT_CT_ISO_SURFACE, kIsoSurfaceProperties, int(sizeof kIsoSurfaceProperties / sizeof kIsoSurfaceProperties[0])},
    {VT_CT_ISO_VOLUME, kIsoVolumeProperties, int(sizeof kIsoVolumeProperties / sizeof kIsoVolumeProperties[0])},
};

// A byte modulo 17 gives 0 to 16 groups, and a byte modulo 13 gives 0 to 12 properties per group.
const int kMaxGroups = 16;
const int kMaxProperties = 12;
// Each trace of the road is cut to this many points so that a run stays
// short (huge budgets and their allocation are the unit tests' part).
const int kMaxRoadPoints = 4000;
// StepMethod stops after this many steps, whatever statuses come back.
const int kMaxMethodSteps = 200;
// AddChannel stores the velocity under this ID, and every trace is pointed at it, so tracing
// always has the channel's field to follow.
const VTResultID kChannelVelocity(1, -1);
// With two nodes across y and two along z, this gives 2 * 2 * (3 + 1) = 16 nodes and 3 hexahedra.
const int kChannelCells = 3;

// Named locals pin the reads to x, y, z order, because the order in which constructor arguments
// are evaluated is unspecified; a replay then decodes alike on every compiler.
VTVector Vector(FuzzInput& in) {
    const float x = in.Float(), y = in.Float(), z = in.Float();
    return VTVector(x, y, z);
}

// The number of bytes consumed depends on the kind, so a stray kind shifts everything that is
// decoded after it.
void SetValue(FuzzInput& in, VTPropertyGroup& group, const Property& p) {
    switch (p.kind) {
        case INT: group.SetInt(p.id, in.Int()); break;
        case FLOAT: group.SetFloat(p.id, in.Float()); break;
        // Only the lowest bit counts: an odd byte gives true.
        case BOOL: group.SetBool(p.id, (in.Byte() & 1) != 0); break;
        case VECTOR: group.SetVector(p.id, Vector(in)); break;
        case RESULT: {
            const int id = in.Int();
            group.SetResultID(p.id, VTResultID(id, in.Int()));
            break;
        }
        case STRING: {
            VTString text;
            // 0 to 7 characters in printable ASCII 32..126; a byte of 65 gives 32 + 65 = 97, which
            // is 'a'.
            const int n = in.Byte() % 8;
            for (int i = 0; i < n; i++) text += VTStringFormat("%c", char(32 + in.Byte() % 95));
            group.SetString(p.id, text);
            break;
        }
        case COLOR: {
            // Red and green are read first and blue in the call, keeping the input's r, g, b
            // order.
            const VTubyte r = in.Byte(), g = in.Byte();
            group.SetColor(p.id, VTColorUbyte(r, g, in.Byte()));
            break;
        }
        case PART_ITEM: {
            VTSelectItemKey key;
            key.part.modelID = in.Int();
            key.part.stateID = in.Int();
            key.part.geometryID = in.Int();
            key.part.partID = in.Int();
            key.itemIndex = in.Int();
            key.subIndex = in.Byte();
            group.SetPartItem(p.id, key);
            break;
        }
    }
}

// The groups of the input: class, trace ID, then properties, each an index
// into the class's table and a value of its kind (a stray ID now and then).
void DecodeGroups(FuzzInput& in, VTPropertyGroupAPI& collection) {
    // The loop also stops once the input is used up, so a short input yields fewer groups.
    const int numGroups = in.Byte() % (kMaxGroups + 1);
    for (int g = 0; g < numGroups && !in.AtEnd(); g++) {
        // For example, 30 % 12 = 6 picks the mirror settings.
        const ClassTable& table = kClasses[in.Byte() % (sizeof kClasses / sizeof kClasses[0])];
        VTPropertyGroupAPI* group = new VTPropertyGroupAPI();
        group->SetClassType(table.classType);
        // User ID 1 (trace, plane, set or annotation ID) and an annotation's
        // type come from the input.
        for (int u = 0; u < group->GetNumUserIDs(); u++)
            group->SetUserID(u, u == 1 || (u == 2 && table.classType == VT_CT_ANNOTATION) ? in.Int() : 0);
        const int numProperties = in.Byte() % (kMaxProperties + 1);
        for (int i = 0; i < numProperties; i++) {
            const uint8_t pick = in.Byte();
            // A pick of 250 to 255 keeps the entry's kind but replaces its ID with any int, so
            // groups also carry IDs their class does not know.
            Property p = table.properties[pick % table.count];
            if (pick >= 250) p.id = in.Int();
            SetValue(in, *group, p);
        }
        // A group the collection refuses is deleted here; this code does not delete an accepted
        // one.
        if (!collection.AddSubGroupAutoID(group)) delete group;
    }
}

// A channel of unit hexahedra along x with the velocity (1, 0, 0) at every
// node, as the frame's only part.
bool AddChannel(VTFrameSet& frameSet, VTFrame& frame) {
    VTPart* part = frameSet.CreatePart();
    if (!part) return false;
    part->SetPartRef(VTItemRef(0, 0, 0, 0));
    // The part is placed in the frame, and the frame set is given one part attribute, before any
    // data is attached; a failure in either ends the build.
    if (frame.AddPart(part) < 0 || !frameSet.SetNumPartAttributes(1)) return false;
    VTDataFEMPart* data = new VTDataFEMPart();
    VTDataFEMElements* elements = new VTDataFEMElements();
    VTNodes* nodes = new VTNodes();
    // Nodes are added with x varying fastest, then y, then z, so node (i, j, k) has index i + 4j +
    // 8k; for example, (1, 1, 0) is node 5.
    for (int k = 0; k < 2; k++)
        for (int j = 0; j < 2; j++)
            for (int i = 0; i <= kChannelCells; i++) nodes->AddNode(VTVector(float(i), float(j), float(k)));
    nodes->ComputeBoundingBox();
    const int row = kChannelCells + 1;
    // Sized for 3 elements of 8 nodes each, which matches the start offsets 8 * c set below.
    if (!elements->Allocate(kChannelCells, 8 * kChannelCells, true, false, false, 0, true)) return false;
    for (int c = 0; c < kChannelCells; c++) {
        // The bottom face (z = 0) and then the top face, each going round in x and then y; cell 0
        // gets 0, 1, 5, 4, 8, 9, 13, 12, the cube from (0, 0, 0) to (1, 1, 1).
        const int n[8] = {c, c + 1, c + 1 + row, c + row, c + 2 * row, c + 1 + 2 * row, c + 1 + 3 * row, c + 3 * row};
        if (!elements->SetElementNodeStart(c, 8 * c) || !elements->SetElementType(c, VT_ELEMENT_HEXAHEDRON) ||
            !elements->SetElementNodes(c, n))
            return false;
    }
    data->SetElements(elements);
    data->SetNodes(nodes);
    part->SetDataPart(data);
    // The same node object is handed to both the FEM data and the display nodes.
    VTDisplayNodes* display = new VTDisplayNodes();
    display->SetNodes(nodes);
    part->SetNodes(display);
    part->ComputeBoundingBoxes(true, true, true);
    VTDataPartVectorResult* values = new VTDataPartVectorResult();
    // One vector (1, 0, 0) per node, 16 in all, so the flow runs along +x everywhere.
    if (!values->SetNumVectors(nodes->GetNumNodes(), false)) return false;
    for (int i = 0; i < nodes->GetNumNodes(); i++) values->SetVector(i, VTVector(1.0f, 0.0f, 0.0f));
    values->SetMapping(1);
    VTPartVectorResult* result = new VTPartVectorResult();
    result->SetResultID(kChannelVelocity);
    result->SetDataResult(values);
    return part->AddVectorResult(result) >= 0;
}

// Steps the method from the start through the channel with the input's
// fluid values; a step must keep the state sound.
std::string StepMethod(FuzzInput& in, VTParticleTraceMethod& method, const VTPart& part, bool backward) {
    // Without elements or coordinates, no step can be taken, and this is reported as a finding.
    VTParticleTraceContext context;
    context.part = &part;
    context.nodes = part.GetCurrentNodes(nullptr);
    context.elements = part.GetFEMPart() ? part.GetFEMPart()->GetElements() : nullptr;
    context.coordinates = context.nodes ? context.nodes->GetNodeArray() : nullptr;
    if (!context.elements || !context.coordinates) return "the channel has no elements";
    // Neighbours are computed before any step; the const is cast away because the context holds
    // the elements as const.
    const_cast<VTDataFEMElements*>(context.elements)->ComputeNeighbourInformation();
    // 16 for the channel, and each node reads five floats: a velocity, a density and a viscosity.
    const int numNodes = context.coordinates->GetNumItems();
    VTVectorArray velocities;
    VTFloatArray densities, viscosities;
    for (int i = 0; i < numNodes; i++) {
        velocities.Set(i, Vector(in));
        densities.Set(i, in.Float());
        viscosities.Set(i, in.Float());
    }
    context.traceVectors = &velocities;
    context.fluidDensities = &densities;
    context.fluidViscosities = &viscosities;
    VTParticleState state;
    // The start position and velocity come from the input and may lie anywhere, even outside the
    // channel.
    state.position = Vector(in);
    state.velocity = Vector(in);
    state.time = 0.0f;
    // The element index runs from 0 to 3, one past the last cell included, and the third value
    // runs from -1 to 6.
    state.SetLocation(0, in.Byte() % (kChannelCells + 1), int(in.Byte() % 8) - 1);
    // The walk also ends when Step returns false or when a step leaves status 0.
    for (int i = 0; i < kMaxMethodSteps; i++) {
        VTParticleState next;
        if (!method.Step(context, backward, state, &next)) break;
        // Status 0 marks a running particle, which must then lie in element 0, 1 or 2.
        if (next.status < 0 || next.status > 4) return "a step gave an unknown status";
        if (next.status == 0 && (next.element < 0 || next.element >= kChannelCells))
            return "a running particle left the part's elements";
        state = next;
        if (state.status != 0) break;
    }
    return "";
}

}  // namespace

// The bytes left over after the groups are decoded feed every StepMethod call, in trace order.
std::string RunPropertyGroupsRoad(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    VTPropertyGroupAPI collection;
    DecodeGroups(in, collection);

    VTFrameSet* frameSet = new VTFrameSet();
    // Both frame sets are held by reference counts; the copy is released right after the round
    // trip.
    VTRefCountClass::AddRef(frameSet);
    frameSet->ApplyAllPropertyGroups(collection);
    // The error code is read and not judged, because the decoded values may be refused.
    frameSet->GetErrorCode(true);

    // What the frame set writes applies cleanly to a fresh one and is
    // written again alike.
    VTPropertyGroupAPI written, rewritten;
    std::string finding;
    VTFrameSet* copy = new VTFrameSet();
    VTRefCountClass::AddRef(copy);
    // Only the first failing stage is reported, and the round trip compares only the number of
    // sub-groups.
    if (!frameSet->GetAllPropertyGroups(written)) finding = "the groups could not be written";
    else if (!copy->ApplyAllPropertyGroups(written)) finding = "written groups did not apply";
    else if (!copy->GetAllPropertyGroups(rewritten)) finding = "the applied groups could not be written";
    else if (rewritten.GetNumSubGroups() != written.GetNumSubGroups()) finding = "a round trip changed the groups";
    VTRefCountClass::Release(copy);

    VTFrame* frame = new VTFrame();
    frame->SetFrameSet(frameSet);
    // This is skipped after an earlier finding, and every later stage checks finding.empty() too,
    // so the first finding stands.
    if (finding.empty() && (!frameSet->SetFrame(0, frame) || !AddChannel(*frameSet, *frame)))
        finding = "the channel could not be made";
    VTParticleTraceManager* traces = frameSet->GetParticleTraceManager();
    for (int i = 0; finding.empty() && traces && i < traces->GetNumItems(); i++) {
        // The clone is edited and then deleted at the end of the pass, leaving the manager's
        // settings as they were applied.
        VTParticleTraceSettings* trace = traces->GetSettings(i)->Clone(false);
        if (!trace) continue;
        trace->SetTraceVectorID(kChannelVelocity);
        // The budget is cut to at most 4000; a negative budget stays negative.
        trace->SetMaxNumPoints(std::min(trace->GetMaxNumPoints(), kMaxRoadPoints));
        VTDisplayParticleTrace shown;
        // The points are checked against twice the budget, forward plus backward: 4000 allows 8000
        // points, and a negative budget allows none because the bound is clamped at 0.
        frame->ComputeParticleTrace(*trace, nullptr, &shown, traces->GetAttributes(i));
        // Forward and backward each take at most the budget.
        if (shown.GetNumPoints() > std::max<long long>(2LL * trace->GetMaxNumPoints(), 0))
            finding = "a trace has more points than its budget";
        VTParticleTraceMethod* method = trace->GetMethod();
        if (finding.empty() && method && frame->GetPart(0))
            finding = StepMethod(in, *method, *frame->GetPart(0), trace->GetBackward() && !trace->GetForward());
        delete trace;
    }
    // The cut and iso tools over the channel; a grid stays within its cap.
    if (finding.empty()) {
        // Every cut plane, cut surface, iso surface and iso volume is built over the channel; only
        // the cut-plane grids are checked, and the other updates only have to complete.
        VTOArray<VTCutPlaneSettings*> planes;
        frameSet->GetCutPlaneManager()->GetSettingsList(planes);
        frame->UpdateCutPlanes(&planes, true, nullptr);
        for (int i = 0; i < frame->GetNumCutPlanes() && finding.empty(); i++) {
            const VTCutPlaneGrid* grid = frame->GetCutPlane(i) ? frame->GetCutPlane(i)->GetGrid() : nullptr;
            if (grid && grid->GetNumPoints() > VTDisplayCutPlane::MAX_GRID_POINTS) finding = "a grid above its cap";
        }
        VTOArray<VTCutSurfaceSettings*> surfaces;
        frameSet->GetCutSurfaceManager()->GetSettingsList(surfaces);
        frame->UpdateCutSurfaces(&surfaces, true, nullptr);
        VTOArray<VTIsoSurfaceSettings*> isoSurfaces;
        frameSet->GetIsoSurfaceManager()->GetSettingsList(isoSurfaces);
        frame->UpdateIsoSurfaces(&isoSurfaces, true, nullptr);
        VTOArray<VTIsoVolumeSettings*> isoVolumes;
        frameSet->GetIsoVolumeManager()->GetSettingsList(isoVolumes);
        frame->UpdateIsoVolumes(&isoVolumes, true, nullptr);
    }
    VTRefCountClass::Release(frameSet);
    return finding;
}

}  // namespace vornfuzz
