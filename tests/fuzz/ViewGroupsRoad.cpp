// The view-groups road of the fuzz targets (see ViewGroupsRoad.h).
#include "ViewGroupsRoad.h"

#include <cstring>
#include <vector>

#include "FakeDataInterface.h"
#include "FuzzInput.h"
#include "VTOAPIInstance.h"
#include "VTOAPIProperties.h"
#include "VTODatabase.h"
#include "VTOFrameSet.h"
#include "VTOPlot.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOView.h"

namespace vornfuzz {

namespace {

// Ten engine classes plus 600, which ClassProperties gives the view settings' table; a byte modulo
// 11 picks one.
const int kClasses[] = {VT_CT_VIEW_SETTINGS,      VT_CT_BACKGROUND,     VT_CT_ANIMATION_CONTROL,
                        VT_CT_ANIMATION_FRAME,    VT_CT_NAVIGATION_SETUP, VT_CT_VIEW_TEXT,
                        VT_CT_EMBEDDED_2D_PLOT,   VT_CT_EMBEDDED_2D_PLOT_CURVE, VT_CT_NAVIGATION_CUBE,
                        VT_CT_LIGHTING,           600};
const int kNumClasses = int(sizeof kClasses / sizeof kClasses[0]);
// 0 to 16 groups, each with 0 to 12 properties.
const int kMaxGroups = 16;
const int kMaxProperties = 12;
// The 2D-plot block of the fake reader.
const int kPlotBlock = 40;

// A property ID and its data type, as the engine's table names them.
struct TableProperty {
    int id;
    int type;
};

// The engine table's properties of a class (by the tag in their names); a
// user class takes those of the view settings.
const std::vector<TableProperty>& ClassProperties(int classID) {
    // Built once, on the first call, by scanning the whole engine table for each class; later
    // calls only search kClasses.
    static std::vector<TableProperty> tables[kNumClasses];
    static bool made = false;
    if (!made) {
        made = true;
        const VTAPIProperties* table = VTAPIProperties::GetInstance();
        for (int c = 0; c < kNumClasses; c++) {
            // A class the lookup does not find keeps an empty table, and its groups then get no
            // properties.
            const VTPropertyClassInfo* info = VTPropertyClassFind(kClasses[c] >= 500 ? VT_CT_VIEW_SETTINGS : kClasses[c]);
            if (!info) continue;
            // A tag XX becomes "_XX_" and is compared at offset 5, so a name such as
            // VT_PI_XX_COUNT belongs to that class.
            const std::string tag = std::string("_") + info->tag + "_";
            for (int i = 0; i < table->GetNumProperties(); i++) {
                const VTAPIPropertyInfo* p = table->GetProperty(i);
                const char* name = p ? p->GetName().GetStr() : "";
                // "VT_" + two type letters, then the tag.
                if (std::strlen(name) > 5 && std::strncmp(name + 5, tag.c_str(), tag.size()) == 0)
                    tables[c].push_back({p->GetID(), VTAPIProperties::DataTypeFromName(name)});
            }
        }
    }
    // An ID that is not in kClasses falls back to the view settings' table.
    for (int c = 0; c < kNumClasses; c++)
        if (kClasses[c] == classID) return tables[c];
    return tables[0];
}

// Named locals pin x, y, z to the input's order, because the order in which constructor arguments
// are evaluated is unspecified.
VTVector Vector(FuzzInput& in) {
    const float x = in.Float(), y = in.Float(), z = in.Float();
    return VTVector(x, y, z);
}

// An object property is always set to null, and an unknown type, as a stray pick may give, is read
// as an int.
void SetValue(FuzzInput& in, VTPropertyGroup& group, int id, int type) {
    switch (type) {
        case VT_PROP_TYPE_INT: group.SetInt(id, in.Int()); break;
        case VT_PROP_TYPE_FLOAT: group.SetFloat(id, in.Float()); break;
        case VT_PROP_TYPE_BOOL: group.SetBool(id, (in.Byte() & 1) != 0); break;
        case VT_PROP_TYPE_VECTOR: group.SetVector(id, Vector(in)); break;
        case VT_PROP_TYPE_STRING: {
            VTString text;
            // 0 to 11 characters; a byte divisible by 3 gives a newline, and otherwise a second
            // byte picks a printable character.
            const int n = in.Byte() % 12;
            for (int i = 0; i < n; i++) text += VTStringFormat("%c", char(in.Byte() % 3 == 0 ? '\n' : 32 + in.Byte() % 95));
            group.SetString(id, text);
            break;
        }
        case VT_PROP_TYPE_COLOR: {
            const VTubyte r = in.Byte(), g = in.Byte();
            group.SetColor(id, VTColorUbyte(r, g, in.Byte()));
            break;
        }
        case VT_PROP_TYPE_RESULT_ID: {
            const int a = in.Int();
            group.SetResultID(id, VTResultID(a, in.Int()));
            break;
        }
        case VT_PROP_TYPE_FLOAT4: {
            const float a = in.Float(), b = in.Float(), c = in.Float();
            group.SetFloat4(id, VTVector4(a, b, c, in.Float()));
            break;
        }
        case VT_PROP_TYPE_OBJECT: group.SetObject(id, nullptr); break;
        default: group.SetInt(id, in.Int()); break;
    }
}

// Groups: class, user IDs (small, so that curves meet plots; 255 escapes
// to any int), then properties, each an index into the class's table and a
// value of its type (250 and above: a stray ID of a type from the input).
void DecodeGroups(FuzzInput& in, VTPropertyGroupAPI& list) {
    const int numGroups = in.Byte() % (kMaxGroups + 1);
    for (int g = 0; g < numGroups && !in.AtEnd(); g++) {
        const int classID = kClasses[in.Byte() % kNumClasses];
        VTPropertyGroupAPI* group = new VTPropertyGroupAPI();
        group->SetClassType(classID);
        // User ID 0 is always 1; the others are a byte modulo 8 (0 to 7), so curves and plots
        // often share IDs, and a byte of 255 reads a full int instead.
        for (int u = 0; u < group->GetNumUserIDs(); u++) {
            const uint8_t b = u == 0 ? 1 : in.Byte();
            group->SetUserID(u, b == 255 ? in.Int() : b % 8);
        }
        const std::vector<TableProperty>& table = ClassProperties(classID);
        const int numProperties = in.Byte() % (kMaxProperties + 1);
        // With an empty table, only the count byte is read.
        for (int i = 0; i < numProperties && !table.empty(); i++) {
            const uint8_t pick = in.Byte();
            TableProperty p = table[pick % table.size()];
            // Picks 250 to 255 take any ID and a type from 1 to 12.
            if (pick >= 250) {
                p.id = in.Int();
                p.type = 1 + in.Byte() % 12;
            }
            SetValue(in, *group, p.id, p.type);
        }
        // A group the list refuses is deleted here; this code does not delete an accepted one.
        if (!list.AddSubGroupAutoID(group)) delete group;
    }
}

// The fresh view over a frame set whose database the fake reader opened.
struct Scene {
    // ready is set only when every stage succeeds: the instance starts, database 3 opens
    // plots.vtf, a one-frame frame set bound to that database is added, and the view takes it at
    // (0, 0).
    explicit Scene(vorntest::FakeVTFReaderInstall& install) : instance(1), view(1) {
        if (!instance.Init()) return;
        VTDatabase* database = new VTDatabase();
        database->SetID(3);
        if (instance.GetDataManager()->m_apDatabases.Add(database) < 0) {
            delete database;
            return;
        }
        VTStringArray names;
        names.Set(0, "plots.vtf");
        database->SetFileNames(names);
        if (!database->Open(nullptr)) return;
        (void)install;
        VTFrameSet* frameSet = new VTFrameSet();
        if (instance.GetDisplayManager()->GetFrameSetManager()->AddFrameSet(frameSet) < 0) {
            delete frameSet;
            return;
        }
        frameSet->GetFrameGenerator()->SetDatabaseID(3);
        frameSet->SetNumFrames(1);
        view.SetOwner(instance.GetDisplayManager()->GetViewManager());
        view.SetViewport(0, 0, 640, 480);
        ready = view.AddFrameSet(frameSet) >= 0 && view.SetCurrentFramePosition(VTFramePosition(0, 0));
    }
    ~Scene() { view.RemoveFrameSets(0); }

    VTDArireAPIInstance instance;
    VTView view;
    bool ready = false;
};

// 0 to 39 floats from the input.
std::vector<float> Floats(FuzzInput& in) {
    std::vector<float> v(in.Byte() % 40);
    for (float& f : v) f = in.Float();
    return v;
}

}  // namespace

// All input is read before either scene exists: groups, then the x and y values, then 0 to 2
// plots; xs and ys may differ in length.
std::string RunViewGroupsRoad(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    VTPropertyGroupAPI list;
    DecodeGroups(in, list);
    const std::vector<float> xs = Floats(in);
    const std::vector<float> ys = Floats(in);
    const int numPlots = in.Byte() % 3;

    vorntest::FakeVTFReaderInstall install;
    vorntest::FakeInterfaceScript& script = install.Script();
    script.num2DPlots = [numPlots] { return numPlots; };
    // Only block 40 is found, at index 0, and only when there is at least one plot.
    script.find2DPlot = [numPlots](int id) { return id == kPlotBlock && numPlots > 0 ? 0 : -1; };
    // Every curve gets the same values; xs and ys are declared before the install and both scenes,
    // so they outlive them.
    script.getPlotValues = [&xs, &ys](int, int, int, VTFloatArray* x, VTFloatArray* y) {
        return x->SetValues(xs.data(), int(xs.size())) && y->SetValues(ys.data(), int(ys.size()));
    };
    Scene first(install);
    if (!first.ready) return "the scene could not be made";
    first.view.ApplyAllPropertyGroups(list);
    first.view.GetErrorCode(true);
    // Each axis must end with 0 to 100 ticks and one label per tick, and each curve with as many x
    // values as y values.
    for (int i = 0; i < first.view.GetNumPlots(); i++) {
        VTPlot* plot = first.view.GetPlot(i);
        plot->UpdateRanges();
        plot->UpdateLayout(nullptr);
        for (const VTPlotAxis* axis : {plot->GetXAxis(), plot->GetYAxis()})
            if (axis->m_iTickCount < 0 || axis->m_iTickCount > 100 ||
                axis->m_tickLabels.GetNumItems() != axis->m_iTickCount)
                return "an axis has an unsound tick count";
        for (int c = 0; c < plot->GetNumCurves(); c++) {
            const VTPlotCurve* curve = plot->GetCurve(c);
            if (curve->GetXValues().GetNumItems() != curve->GetYValues().GetNumItems())
                return "a curve has unequal value arrays";
        }
    }

    // What the view writes applies cleanly to a fresh one and is written
    // again alike.
    VTPropertyGroupAPI written, rewritten;
    if (!first.view.GetAllPropertyGroups(written)) return "the groups could not be written";
    // The second scene uses the same fake reader and script; the round trip compares only the
    // number of sub-groups.
    Scene second(install);
    if (!second.ready) return "the second scene could not be made";
    if (!second.view.ApplyAllPropertyGroups(written)) return "written groups did not apply";
    if (!second.view.GetAllPropertyGroups(rewritten)) return "the applied groups could not be written";
    if (rewritten.GetNumSubGroups() != written.GetNumSubGroups()) return "a round trip changed the groups";
    return "";
}

}  // namespace vornfuzz
