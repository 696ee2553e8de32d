// The particle-trace manager and its records: adding, removing, method
// types through groups, change counts, used results and the frame set's
// exchange of classes 117, 118 and 124.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "VTOAPIPropertyIDs.h"
#include "VTOFrameSet.h"
#include "VTOParticleTraceSettings.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOToolManagers.h"

namespace particletracemanagertest {

// Builds a heap group of the given class whose user ID 0 is 0 and user ID 1 is the trace ID; the
// tests give it to AddSubGroupAutoID, and a trace ID of -1 gives a group that names no trace.
VTPropertyGroupAPI* NewGroup(int classType, int traceID) {
    VTPropertyGroupAPI* group = new VTPropertyGroupAPI();
    group->SetClassType(classType);
    group->SetUserID(0, 0);
    group->SetUserID(1, traceID);
    return group;
}

// Every property of a group as "id=text", in order.
std::vector<std::string> Texts(const VTPropertyGroup& group) {
    std::vector<std::string> texts;
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* value = group.GetProperty(i);
        // Each entry joins the property ID and its text, so two groups compare equal only when
        // they hold the same IDs with the same texts in the same order.
        texts.push_back(std::to_string(value->GetID()) + "=" + value->GetText().GetStr());
    }
    return texts;
}

// Add returns the index of the new trace, or -1 when it is refused; here indices and IDs coincide
// because every free ID is taken in order 0, 1, 2, 3.
TEST(ParticleTraceManager, AddGivesFreeIDsAndRefusesDuplicates) {
    VTParticleTraceManager manager(nullptr);
    EXPECT_EQ(manager.GetFreeTraceID(), 0);
    ASSERT_EQ(manager.Add(-1, false, false), 0);
    EXPECT_EQ(manager.GetSettings(0)->GetID(), 0);
    ASSERT_EQ(manager.Add(-1, false, false), 1);
    ASSERT_EQ(manager.Add(-1, false, false), 2);
    EXPECT_EQ(manager.GetFreeTraceID(), 3);
    EXPECT_EQ(manager.GetSettings(manager.Add(-1, false, false))->GetID(), 3);
    // ID 2 already exists, so with the third argument false the add is refused; with it true the
    // duplicate is appended at index 4.
    EXPECT_EQ(manager.Add(2, false, false), -1);
    EXPECT_EQ(manager.Add(2, false, true), 4) << "duplicates when allowed";
    EXPECT_EQ(manager.GetCurrentIndex(), manager.FindIndexByID(2));

    // New traces start from the template: its description and a method of
    // their own.
    const VTParticleTraceSettings* first = manager.GetSettings(0);
    // These values come from the manager's template, while each trace gets its own method object
    // of type 0, which is why the two method pointers differ.
    EXPECT_EQ(first->GetDescription().Compare("Particle trace"), 0);
    EXPECT_EQ(first->GetMaxNumPoints(), 5000);
    EXPECT_FLOAT_EQ(first->GetExtrapolateRatio(), 0.2f);
    ASSERT_NE(first->GetMethod(), nullptr);
    EXPECT_EQ(first->GetMethod()->GetMethodType(), 0);
    EXPECT_NE(first->GetMethod(), manager.GetSettings(1)->GetMethod());
    EXPECT_NE(manager.GetAttributes(0), nullptr);
}

// Indices follow the order of adding, not the IDs, so the free ID must be found over the whole
// list: with 1, 0 and 3 taken the lowest unused ID is 2, and once 2 is taken it becomes 4.
TEST(ParticleTraceManager, TheFreeIDIsTheLowestWhateverTheOrderOfTheTraces) {
    // As a file may add them: IDs 1, 0, 3.
    VTParticleTraceManager manager(nullptr);
    for (int id : {1, 0, 3}) ASSERT_GE(manager.Add(id, false, false), 0) << id;
    EXPECT_EQ(manager.GetFreeTraceID(), 2);
    // The second argument true makes the new trace a copy of the current one; it still gets the
    // free ID 2 and is appended at index 3.
    const int index = manager.Add(-1, true, false);
    ASSERT_GE(index, 0);
    EXPECT_EQ(manager.GetItemID(index), 2);
    EXPECT_EQ(manager.GetFreeTraceID(), 4);
    std::vector<int> ids;
    for (int i = 0; i < manager.GetNumItems(); ++i) ids.push_back(manager.GetItemID(i));
    EXPECT_EQ(ids, std::vector<int>({1, 0, 3, 2}));
}

// Only types 0, 1 and 2 give a method; -1 and 3 give null, and each result is held by AddRef for
// the loop body and dropped by Release.
TEST(ParticleTraceManager, CreateMethodKnowsThreeTypes) {
    VTParticleTraceManager manager(nullptr);
    for (int type = -1; type <= 3; ++type) {
        VTParticleTraceMethod* method = manager.CreateMethod(type);
        VTRefCountClass::AddRef(method);
        if (type < 0 || type > 2) {
            EXPECT_EQ(method, nullptr) << type;
        } else {
            ASSERT_NE(method, nullptr);
            EXPECT_EQ(method->GetMethodType(), type);
        }
        VTRefCountClass::Release(method);
    }
}

// The copy carries both the settings (77 points, method type 2) and the attributes (line width 5),
// while its method is a distinct object that IsEqual still matches.
TEST(ParticleTraceManager, CopyingTheCurrentTraceAndRemovingIt) {
    VTParticleTraceManager manager(nullptr);
    manager.Add(-1, false, false);
    manager.GetSettings(0)->SetMaxNumPoints(77);
    manager.GetAttributes(0)->SetLineWidth(5);
    ASSERT_TRUE(manager.GetSettings(0)->SetMethod(2, &manager));
    const int copy = manager.Add(-1, true, false);
    ASSERT_EQ(copy, 1);
    EXPECT_EQ(manager.GetSettings(1)->GetMaxNumPoints(), 77);
    EXPECT_EQ(manager.GetAttributes(1)->GetLineWidth(), 5);
    ASSERT_NE(manager.GetSettings(1)->GetMethod(), manager.GetSettings(0)->GetMethod()) << "a deep copy";
    EXPECT_TRUE(manager.GetSettings(1)->GetMethod()->IsEqual(*manager.GetSettings(0)->GetMethod()));
    manager.Add(-1, false, false);

    // The current trace is the last: removing it makes the new last current.
    ASSERT_EQ(manager.GetCurrentIndex(), 2);
    // Removing index 2 leaves two traces and the current index moves to the new last, 1; removing
    // index 0 then shifts that trace down, so the current index follows it to 0.
    manager.Remove(2);
    EXPECT_EQ(manager.GetCurrentIndex(), 1);
    manager.Remove(0);
    EXPECT_EQ(manager.GetCurrentIndex(), 0);
    // With no traces left the current index is -1.
    manager.RemoveAll();
    EXPECT_EQ(manager.GetNumItems(), 0);
    EXPECT_EQ(manager.GetCurrentIndex(), -1);
}

// Switching the method type through a group replaces the method with a VTElementStepParticle for
// type 1, yet the change count stays where it was.
TEST(ParticleTraceSettings, MethodTypeFromAGroupKeepsTheChangeCount) {
    VTParticleTraceManager manager(nullptr);
    VTParticleTraceSettings* settings = manager.GetSettings(manager.Add(-1, false, false));
    const int count = settings->GetChangeCount();
    VTPropertyGroupAPI group;
    group.SetClassType(VT_CT_PARTICLE_TRACE);
    group.SetInt(VT_PI_PT_METHOD, 1);
    ASSERT_TRUE(settings->ApplyPropertyGroup(group, &manager));
    ASSERT_NE(settings->GetMethod(), nullptr);
    EXPECT_EQ(settings->GetMethod()->GetMethodType(), 1);
    EXPECT_NE(dynamic_cast<VTElementStepParticle*>(settings->GetMethod()), nullptr);
    EXPECT_EQ(settings->GetChangeCount(), count);
    // An unknown type leaves the method; the group still applies.
    group.SetInt(VT_PI_PT_METHOD, 9);
    EXPECT_TRUE(settings->ApplyPropertyGroup(group, &manager));
    EXPECT_EQ(settings->GetMethod()->GetMethodType(), 1);
    EXPECT_FALSE(settings->SetMethod(9, &manager));
}

TEST(ParticleTraceSettings, GroupsRaiseTheCountOnlyForEffectiveChanges) {
    VTParticleTraceManager manager(nullptr);
    VTParticleTraceSettings* settings = manager.GetSettings(manager.Add(3, false, false));
    // A description of only spaces counts as empty, so the next applied group names the trace
    // after its ID 3.
    settings->SetDescription("   ");
    int count = settings->GetChangeCount();
    VTPropertyGroupAPI group;
    group.SetClassType(VT_CT_PARTICLE_TRACE);
    // 0.2 times 1.000001 differs from the template's 0.2 only within the fuzzy float compare, so
    // the ratio adds nothing to the count and the +1 comes from the naming alone.
    group.SetFloat(VT_PF_PT_EXTRAPOLATE_RATIO, 0.2f * 1.000001f);
    ASSERT_TRUE(settings->ApplyPropertyGroup(group, &manager));
    EXPECT_EQ(settings->GetDescription().Compare("Particle Trace 3"), 0);
    EXPECT_EQ(settings->GetChangeCount(), count + 1) << "the name only; the ratio is fuzzy-equal";
    count = settings->GetChangeCount();
    // Of the three values, the ratio 0.5 and the start position (1, 2, 3) are new while 5000
    // points equals the template value, so the count rises by 2, not 3.
    group.SetFloat(VT_PF_PT_EXTRAPOLATE_RATIO, 0.5f);
    group.SetInt(VT_PI_PT_MAX_NUM_POINTS, 5000);
    group.SetVector(VT_PV_PT_START_POSITION, VTVector(1.0f, 2.0f, 3.0f));
    ASSERT_TRUE(settings->ApplyPropertyGroup(group, &manager));
    EXPECT_EQ(settings->GetChangeCount(), count + 2);
    EXPECT_FLOAT_EQ(settings->GetExtrapolateRatio(), 0.5f);
}

TEST(ParticleTraceSettings, BareRecordsClonesAndEndTimes) {
    // A record made without a manager has ID -1, no method, 0 points, all three direction flags
    // set and an end time of FLT_MAX.
    VTParticleTraceSettings bare;
    EXPECT_EQ(bare.GetID(), -1);
    EXPECT_EQ(bare.GetMethod(), nullptr);
    EXPECT_EQ(bare.GetMaxNumPoints(), 0);
    EXPECT_TRUE(bare.GetForward() && bare.GetBackward() && bare.GetExtrapolateOutOfPart());
    EXPECT_EQ(bare.GetEndTime(), FLT_MAX);

    VTParticleTraceManager manager(nullptr);
    VTParticleTraceSettings* settings = manager.GetSettings(manager.Add(-1, false, false));
    // SetEndTime returns the previous end time, here FLT_MAX.
    EXPECT_EQ(settings->SetEndTime(4.0f), FLT_MAX);
    // The clone reports FLT_MAX although 4.0 was set, so Clone does not carry the end time; its
    // method is a separate object while the change count matches.
    VTParticleTraceSettings* clone = settings->Clone(true);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetEndTime(), FLT_MAX);
    EXPECT_EQ(clone->GetChangeCount(), settings->GetChangeCount());
    EXPECT_NE(clone->GetMethod(), settings->GetMethod());
    EXPECT_EQ(clone->SetEndTime(2.0f), FLT_MAX);
    // CopyFrom keeps the copy's end time too.
    ASSERT_TRUE(clone->CopyFrom(*settings, false));
    EXPECT_EQ(clone->GetEndTime(), 2.0f);
    EXPECT_EQ(clone->GetMethod(), settings->GetMethod());
    delete clone;
}

TEST(ParticleTraceManager, UsedResultsMergeTheMethods) {
    VTParticleTraceManager manager(nullptr);
    VTParticleTraceSettings* settings = manager.GetSettings(manager.Add(-1, false, false));
    // The map scalar (1, 0) is used by the trace itself; the method of type 2 adds density (5, 0)
    // and viscosity (1, 0).
    settings->SetMapScalarResultID(VTResultID(1, 0));
    settings->SetTraceVectorID(VTResultID(2, 0));
    ASSERT_TRUE(settings->SetMethod(2, &manager));
    VTPropertyGroupAPI group;
    group.SetClassType(VT_CT_PARTICLE_TRACE_METHOD);
    group.SetResultID(VT_PR_TM_M_FLUID_DENS_RES_ID, VTResultID(5, 0));
    group.SetResultID(VT_PR_TM_M_FLUID_VISC_RES_ID, VTResultID(1, 0));
    ASSERT_TRUE(settings->GetMethod()->ApplyPropertyGroup(group));
    EXPECT_EQ(manager.FindByMapScalar(VTResultID(1, 0)), 0);

    VTResultIDArray ids;
    // Without the methods only the map scalar is listed; with them (1, 0) appears once and (5, 0)
    // is added, giving 2 with the density at index 1.
    EXPECT_EQ(manager.GetUsedScalarResultIDs(ids, false), 1);
    EXPECT_EQ(manager.GetUsedScalarResultIDs(ids, true), 2) << "(1, 0) once";
    EXPECT_EQ(ids.Get(1), VTResultID(5, 0));
    // Only the trace vector (2, 0) is a used vector result.
    EXPECT_EQ(manager.GetUsedVectorResultIDs(ids), 1);
}

TEST(ParticleTraceFrameSetGroups, WrittenGroupsReproduceTracesAndMethods) {
    VTFrameSet* source = new VTFrameSet();
    VTRefCountClass::AddRef(source);
    VTParticleTraceManager* traces = source->GetParticleTraceManager();
    // Three traces with IDs 1, 3 and 5 get method types 0, 1 and 2, and the same method group is
    // applied to each.
    for (int type = 0; type < 3; ++type) {
        VTParticleTraceSettings* s = traces->GetSettings(traces->Add(type * 2 + 1, false, false));
        ASSERT_TRUE(s->SetMethod(type, traces));
        s->SetDescription(VTStringFormat("trace %d", type));
        s->SetStartPosition(VTVector(0.5f, float(type), 0.25f));
        s->SetBackward(type == 1);
        s->SetMaxNumPoints(100 + type);
        s->SetTraceVectorID(VTResultID(7, type));
        s->SetTransient(type == 2);
        VTPropertyGroupAPI method;
        method.SetClassType(VT_CT_PARTICLE_TRACE_METHOD);
        method.SetInt(VT_PI_TM_B_INTERPOL_NORM, 2 + type);
        method.SetInt(VT_PI_TM_E_NUM_POINTS_IN_ELT, 9);
        method.SetFloat(VT_PF_TM_M_PARTICLE_RADIUS, 0.3f);
        method.SetResultID(VT_PR_TM_M_FLUID_DENS_RES_ID, VTResultID(4, 4));
        ASSERT_TRUE(s->GetMethod()->ApplyPropertyGroup(method));
        // Add appends, so the trace just added is the last item.
        VTParticleTraceAttributes* a = traces->GetAttributes(traces->GetNumItems() - 1);
        a->SetDrawStyle(2 + type);
        a->SetColor(VTColorUbyte(10, 20, VTubyte(30 + type)));
        a->SetHaloSize(0.5f);
    }
    VTPropertyGroupAPI collection;
    ASSERT_TRUE(source->GetAllPropertyGroups(collection));

    VTFrameSet* target = new VTFrameSet();
    VTRefCountClass::AddRef(target);
    ASSERT_TRUE(target->ApplyAllPropertyGroups(collection));
    VTParticleTraceManager* copies = target->GetParticleTraceManager();
    ASSERT_EQ(copies->GetNumItems(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const VTParticleTraceSettings* a = traces->GetSettings(i);
        const VTParticleTraceSettings* b = copies->GetSettings(i);
        EXPECT_EQ(b->GetID(), a->GetID());
        VTPropertyGroupAPI ga, gb;
        // The traces in the target are compared by their written groups, their methods by IsEqual
        // and their attributes by their written groups.
        a->GetPropertyGroup(ga, 0);
        b->GetPropertyGroup(gb, 0);
        EXPECT_EQ(Texts(gb), Texts(ga));
        ASSERT_NE(b->GetMethod(), nullptr);
        EXPECT_TRUE(b->GetMethod()->IsEqual(*a->GetMethod()));
        VTPropertyGroupAPI aa, ab;
        traces->GetAttributes(i)->GetPropertyGroup(aa, 0, 0);
        copies->GetAttributes(i)->GetPropertyGroup(ab, 0, 0);
        EXPECT_EQ(Texts(ab), Texts(aa));
    }
    // The third trace was given draw style 2 + 2.
    EXPECT_EQ(copies->GetAttributes(2)->GetDrawStyle(), 4);
    VTRefCountClass::Release(source);
    VTRefCountClass::Release(target);
}

TEST(ParticleTraceFrameSetGroups, GroupsWithoutATraceIDAreReported) {
    VTFrameSet* frameSet = new VTFrameSet();
    VTRefCountClass::AddRef(frameSet);
    struct Row {
        int classType;
        const char* message;
    };
    // Each class that names a trace needs a trace ID in user ID 1; with -1 the apply fails and
    // leaves the message of its row.
    const Row rows[] = {{VT_CT_PARTICLE_TRACE, "Error applying particle trace settings"},
                        {VT_CT_PARTICLE_TRACE_ATTRIBUTES, "Error applying particle trace attributes"},
                        {VT_CT_PARTICLE_TRACE_METHOD, "Error applying particle trace method settings"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.classType);
        VTPropertyGroupAPI collection;
        VTPropertyGroupAPI* group = NewGroup(row.classType, -1);
        ASSERT_TRUE(collection.AddSubGroupAutoID(group));
        // Called with true before each row so the error read after the apply is the one that row
        // caused.
        frameSet->GetErrorCode(true);
        EXPECT_FALSE(frameSet->ApplyAllPropertyGroups(collection));
        VTError error;
        ASSERT_TRUE(frameSet->GetError(error, true));
        EXPECT_STREQ(error.GetMessage().GetStr(), row.message);
    }
    // A method group for a new trace goes to the basic method it gets.
    VTPropertyGroupAPI collection;
    // A method group for trace ID 6, which does not exist yet, creates that trace and applies to
    // its default method.
    VTPropertyGroupAPI* group = NewGroup(VT_CT_PARTICLE_TRACE_METHOD, 6);
    group->SetInt(VT_PI_TM_B_INTERPOL_NORM, 3);
    ASSERT_TRUE(collection.AddSubGroupAutoID(group));
    EXPECT_TRUE(frameSet->ApplyAllPropertyGroups(collection));
    const VTParticleTraceManager* traces = frameSet->GetParticleTraceManager();
    ASSERT_EQ(traces->GetNumItems(), 1);
    EXPECT_EQ(traces->GetSettings(0)->GetID(), 6);
    // The static_cast relies on a new trace starting with the basic method of type 0.
    EXPECT_EQ(static_cast<VTBasicParticle*>(traces->GetSettings(0)->GetMethod())->GetInterpolationNorm(), 3);
    VTRefCountClass::Release(frameSet);
}

}  // namespace particletracemanagertest
