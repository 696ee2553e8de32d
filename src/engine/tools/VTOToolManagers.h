// The managers of a frame set's result tools: one ordered list of items per
// tool kind (cut planes, cut surfaces, iso surfaces, iso volumes, particle
// traces), each item a settings record with its part-attributes record at the
// same index. New items start from the manager's default records and are
// coloured by their position in the default part palette.
#pragma once

#include "VTOAlloc.h"
#include "VTOArray.h"
#include "VTOCutIsoSettings.h"
#include "VTOCutPlanePartAttributes.h"
#include "VTOObject.h"
#include "VTOParticleTraceSettings.h"
#include "VTOProperties.h"
#include "VTOTemplateArray.h"

class VTFrameSet;

// The design the five managers share. S is the settings record, A the
// part-attributes record of an item.
template <class S, class A>
class VTToolManager : public VTObject {
public:
    VTToolManager(VTFrameSet* frameSet, const char* addLocation)
        : m_pFrameSet(frameSet), m_iCurrentID(-1), m_pszAddLocation(addLocation) {
        SetToolDefaults(m_defaultAttributes);
    }
    ~VTToolManager() override { Remove(-1); }
    VTToolManager(const VTToolManager&) = delete;
    VTToolManager& operator=(const VTToolManager&) = delete;

    VTFrameSet* GetFrameSet() const { return m_pFrameSet; }

    int GetNumItems() const { return m_apSettings.GetNumItems(); }
    // Null for an index outside the list.
    S* GetSettings(int index) const { return IsIndex(index) ? m_apSettings[index] : nullptr; }
    A* GetPartAttributes(int index) const { return IsIndex(index) ? m_apAttributes[index] : nullptr; }
    int GetItemID(int index) const {
        S* settings = GetSettings(index);
        return settings ? settings->GetID() : -1;
    }
    // The first item with the ID, or -1.
    int FindIndexByID(int id) const {
        for (int i = 0; i < GetNumItems(); ++i)
            if (m_apSettings[i] && m_apSettings[i]->GetID() == id) return i;
        return -1;
    }

    // The smallest ID >= 0 no item has, whatever the order of the items.
    int GetFreeID() const { return m_apSettings.GetNextFreeID(); }

    // The settings records in order (entries may be null), as the frames'
    // update operations take them.
    void GetSettingsList(VTOArray<S*>& list) const {
        list.SetSize(0);
        for (int i = 0; i < GetNumItems(); ++i) list.Add(m_apSettings[i]);
    }
    S& GetDefaultSettings() { return m_defaultSettings; }
    A& GetDefaultPartAttributes() { return m_defaultAttributes; }

    // A new item with the ID (-1: the smallest unused ID >= 0), from the
    // default records or, when asked, from the current item; it becomes the
    // current item. -1 for an ID in use and when memory runs out.
    int Add(int id, bool copyFromCurrent) {
        if (id < 0) {
            id = GetFreeID();
        } else if (FindIndexByID(id) >= 0) {
            return -1;
        }
        S* settings = VTNew<S>();
        A* attributes = VTNew<A>();
        if (!settings || !attributes) {
            delete settings;
            delete attributes;
            return VTAllocError(m_pszAddLocation, "VTOToolManagers", __LINE__), -1;
        }
        const int current = GetCurrentIndex();
        if (copyFromCurrent && current >= 0) {
            *settings = *m_apSettings[current];
            attributes->CopyFrom(*m_apAttributes[current]);
        } else {
            *settings = m_defaultSettings;
            attributes->CopyFrom(m_defaultAttributes);
        }
        BindNewAttributes(*attributes, GetNumItems(), m_pFrameSet);
        return Append(settings, attributes, id);
    }

    // Deletes the item at the index, or every item for -1. A deleted current
    // item passes the mark to the item now at its index (or the last one).
    void Remove(int index) {
        if (index == -1) {
            m_apSettings.SetSize(0);
            m_apAttributes.SetSize(0);
            m_iCurrentID = -1;
            return;
        }
        if (!IsIndex(index)) return;
        const bool wasCurrent = GetCurrentIndex() == index;
        m_apSettings.RemoveAt(index);
        if (index < m_apAttributes.GetNumItems()) m_apAttributes.RemoveAt(index);
        if (!wasCurrent) return;
        const int n = GetNumItems();
        m_iCurrentID = n == 0 ? -1 : GetItemID(index < n ? index : n - 1);
    }
    void Clear() { Remove(-1); }

    bool SetCurrent(int id) {
        if (id == -1) {
            m_iCurrentID = -1;
            return true;
        }
        if (FindIndexByID(id) < 0) return false;
        m_iCurrentID = id;
        return true;
    }
    int GetCurrentIndex() const { return m_iCurrentID < 0 ? -1 : FindIndexByID(m_iCurrentID); }

    // The set filter of every item.
    void SetSetFilter(VTubyte mask, VTubyte value) {
        for (int i = 0; i < GetNumItems(); ++i)
            if (m_apSettings[i]) m_apSettings[i]->SetSetFilter(mask, value);
    }

    // Raises the change count of every item (of the items restricted to
    // visible parts only, when asked), so that every frame computes it again.
    void IncrementChangeCounts(bool visiblePartsOnly) {
        for (int i = 0; i < GetNumItems(); ++i) {
            S* settings = m_apSettings[i];
            if (settings && (!visiblePartsOnly || VisiblePartsOnly(*settings))) settings->IncrementChangeCount();
        }
    }

    // Empties the list and adds every defined scalar (vector) result pair
    // the items use, once each; the list's count.
    int GetUsedScalarResultIDs(VTResultIDArray& ids) const {
        ids.Free();
        for (int i = 0; i < GetNumItems(); ++i)
            if (m_apSettings[i]) AddScalarResults(*m_apSettings[i], ids);
        return ids.GetNumItems();
    }
    int GetUsedVectorResultIDs(VTResultIDArray& ids) const {
        ids.Free();
        for (int i = 0; i < GetNumItems(); ++i)
            if (m_apSettings[i]) AddVectorResults(*m_apSettings[i], ids);
        return ids.GetNumItems();
    }

    // Updates item `index` from a group of the kind's class: the description
    // is cleared, every value of the class whose type fits is taken (counting
    // changes), and an item left without a description is named after its
    // ID. False only for an index outside the list.
    bool ApplyPropertyGroup(int index, const VTPropertyGroup& group) {
        S* settings = GetSettings(index);
        if (!settings) return false;
        A* attributes = GetPartAttributes(index);
        settings->SetDescription("");
        for (int i = 0; i < group.GetNumProperties(); ++i)
            if (const VTPropertyValue* value = group.GetProperty(i)) ApplyToolValue(*settings, attributes, *value);
        if (settings->GetDescription().IsEmpty())
            settings->SetDescription(m_pszKindName ? VTStringFormat("%s %d", m_pszKindName, settings->GetID())
                                                   : VTStringFormat("%d", settings->GetID()));
        return true;
    }
    // Writes item `index` (user IDs: frame set, item ID); false for an index
    // outside the list or when the group cannot grow.
    bool GetPropertyGroup(int index, VTPropertyGroupAPI& group, int frameSetID) const {
        const S* settings = GetSettings(index);
        if (!settings) return false;
        group.SetClassType(m_iClassType);
        if (group.GetNumUserIDs() > 1) {
            group.SetUserID(0, frameSetID);
            group.SetUserID(1, settings->GetID());
        }
        return WriteToolProperties(*settings, GetPartAttributes(index), group);
    }

    // The first item whose pair (read by the getter) equals the ID, or -1.
    int FindByResult(const VTResultID& (S::*getter)() const, const VTResultID& id) const {
        for (int i = 0; i < GetNumItems(); ++i)
            if (m_apSettings[i] && (m_apSettings[i]->*getter)() == id) return i;
        return -1;
    }

protected:
    // The kind's property class and its name, which with the item's ID
    // ("Cutplane 3") describes an item without description (the ID alone
    // for a kind without a name).
    void SetKind(int classType, const char* kindName) {
        m_iClassType = classType;
        m_pszKindName = kindName;
    }
    static void ApplyToolValue(VTCutPlaneSettings& s, VTCutPlanePartAttributes* a, const VTPropertyValue& v) {
        s.ApplyPropertyValue(v, a);
    }
    template <class T>
    static void ApplyToolValue(T& s, VTFrameSetPartAttributes*, const VTPropertyValue& v) {
        s.ApplyPropertyValue(v);
    }
    static bool WriteToolProperties(const VTCutPlaneSettings& s, const VTCutPlanePartAttributes* a,
                                    VTPropertyGroup& group) {
        return s.WriteProperties(group, a);
    }
    template <class T>
    static bool WriteToolProperties(const T& s, const VTFrameSetPartAttributes*, VTPropertyGroup& group) {
        return s.WriteProperties(group);
    }

    // Tool parts show fringes and vectors, lit and visible.
    static void SetToolDefaults(VTFrameSetPartAttributes& attributes) {
        attributes.SetDrawFringeColors(true);
        attributes.SetLighting(true);
        attributes.SetVisible(true);
        attributes.SetDrawVectors(true);
    }
    static void SetToolDefaults(VTParticleTraceAttributes&) {}
    // A new item's part is coloured by its position and reports its changes
    // to the frame set.
    static void BindNewAttributes(VTFrameSetPartAttributes& attributes, int position, VTFrameSet* frameSet) {
        VTColorUbyte color;
        VTGetDefaultPartColor(&color, position);
        attributes.SetColor(VTColor(color));
        attributes.SetFrameSet(frameSet);
    }
    static void BindNewAttributes(VTParticleTraceAttributes&, int, VTFrameSet*) {}

    static void AddDefined(const VTResultID& id, VTResultIDArray& ids) {
        if (id.resultID >= 0) ids.AddUnique(id);
    }
    static bool VisiblePartsOnly(const VTParticleTraceSettings&) { return false; }
    template <class T>
    static bool VisiblePartsOnly(const T& settings) {
        return settings.GetVisiblePartsOnly();
    }
    static void AddScalarResults(const VTCutPlaneSettings& s, VTResultIDArray& ids) {
        AddDefined(s.GetMapScalarResultID(), ids);
        AddDefined(s.GetContourLinesResultID(), ids);
    }
    static void AddScalarResults(const VTCutSurfaceSettings& s, VTResultIDArray& ids) {
        AddDefined(s.GetMapScalarResultID(), ids);
        AddDefined(s.GetContourLinesResultID(), ids);
    }
    static void AddScalarResults(const VTIsoSurfaceSettings& s, VTResultIDArray& ids) {
        AddDefined(s.GetIsoScalarResultID(), ids);
        AddDefined(s.GetMapScalarResultID(), ids);
        AddDefined(s.GetContourLinesResultID(), ids);
    }
    static void AddScalarResults(const VTIsoVolumeSettings& s, VTResultIDArray& ids) {
        AddDefined(s.GetIsoScalarResultID(), ids);
        AddDefined(s.GetMapScalarResultID(), ids);
    }
    static void AddScalarResults(const VTParticleTraceSettings& s, VTResultIDArray& ids) {
        AddDefined(s.GetMapScalarResultID(), ids);
    }
    template <class T>
    static void AddVectorResults(const T& s, VTResultIDArray& ids) {
        AddDefined(s.GetMapVectorResultID(), ids);
    }
    static void AddVectorResults(const VTParticleTraceSettings& s, VTResultIDArray& ids) {
        AddDefined(s.GetTraceVectorID(), ids);
        AddDefined(s.GetMapVectorResultID(), ids);
    }

    bool IsIndex(int index) const { return index >= 0 && index < m_apSettings.GetNumItems(); }

    // Gives the new records the ID and appends them (owned) as the current
    // item; its index, or -1 (both freed) when memory runs out.
    int Append(S* settings, A* attributes, int id) {
        settings->SetID(id);
        if (m_apSettings.Add(settings) < 0) {
            delete settings;
            delete attributes;
            return VTAllocError(m_pszAddLocation, "VTOToolManagers", __LINE__), -1;
        }
        if (m_apAttributes.Add(attributes) < 0) {
            m_apSettings.RemoveAt(GetNumItems() - 1);
            delete attributes;
            return VTAllocError(m_pszAddLocation, "VTOToolManagers", __LINE__), -1;
        }
        m_iCurrentID = id;
        return GetNumItems() - 1;
    }

    VTFrameSet* m_pFrameSet;
    int m_iCurrentID;
    VTAIP<S*, VTANRC<S*>, VTADP*, VTANP<S*, VTADP*>> m_apSettings;
    VTAEX<A*, VTANRC<A*>, VTADP*, VTANP<A*, VTADP*>> m_apAttributes;
    S m_defaultSettings;
    A m_defaultAttributes;
    const char* m_pszAddLocation;
    int m_iClassType = 0;
    const char* m_pszKindName = nullptr;
};

// Each tool finds its items by the scalar results it uses (-1 for none).
class VTCutPlaneManager : public VTToolManager<VTCutPlaneSettings, VTCutPlanePartAttributes> {
public:
    explicit VTCutPlaneManager(VTFrameSet* frameSet);
    int FindByMapScalar(const VTResultID& id) const { return FindByResult(&VTCutPlaneSettings::GetMapScalarResultID, id); }
    int FindByContourLines(const VTResultID& id) const {
        return FindByResult(&VTCutPlaneSettings::GetContourLinesResultID, id);
    }
};

class VTCutSurfaceManager : public VTToolManager<VTCutSurfaceSettings, VTFrameSetPartAttributes> {
public:
    explicit VTCutSurfaceManager(VTFrameSet* frameSet);
    int FindByMapScalar(const VTResultID& id) const {
        return FindByResult(&VTCutSurfaceSettings::GetMapScalarResultID, id);
    }
    int FindByContourLines(const VTResultID& id) const {
        return FindByResult(&VTCutSurfaceSettings::GetContourLinesResultID, id);
    }
};

class VTIsoSurfaceManager : public VTToolManager<VTIsoSurfaceSettings, VTFrameSetPartAttributes> {
public:
    explicit VTIsoSurfaceManager(VTFrameSet* frameSet);
    int FindByIsoScalar(const VTResultID& id) const {
        return FindByResult(&VTIsoSurfaceSettings::GetIsoScalarResultID, id);
    }
    int FindByMapScalar(const VTResultID& id) const {
        return FindByResult(&VTIsoSurfaceSettings::GetMapScalarResultID, id);
    }
    int FindByContourLines(const VTResultID& id) const {
        return FindByResult(&VTIsoSurfaceSettings::GetContourLinesResultID, id);
    }
};

class VTIsoVolumeManager : public VTToolManager<VTIsoVolumeSettings, VTFrameSetPartAttributes> {
public:
    explicit VTIsoVolumeManager(VTFrameSet* frameSet);
    int FindByIsoScalar(const VTResultID& id) const {
        return FindByResult(&VTIsoVolumeSettings::GetIsoScalarResultID, id);
    }
    int FindByMapScalar(const VTResultID& id) const {
        return FindByResult(&VTIsoVolumeSettings::GetMapScalarResultID, id);
    }
};

// Traces have no set filter; their second record holds drawing settings.
// New traces start from deep copies of the template records (or of the
// current trace), so that each trace owns its integration method.
class VTParticleTraceManager : public VTToolManager<VTParticleTraceSettings, VTParticleTraceAttributes> {
public:
    explicit VTParticleTraceManager(VTFrameSet* frameSet);

    // A new trace with the ID (-1: GetFreeTraceID), from the templates or,
    // with copyCurrent, from the current trace; it becomes current. Its
    // index, or -1 for an ID in use (unless allowDuplicate) and when memory
    // runs out.
    virtual int Add(int id, bool copyCurrent, bool allowDuplicate);
    // 0 a basic, 1 an element-step, 2 a massed-particle method; null for any
    // other type and when memory runs out.
    virtual VTParticleTraceMethod* CreateMethod(int type);
    // The smallest ID >= 0 no trace has, in whatever order the traces were
    // added.
    int GetFreeTraceID() const { return GetFreeID(); }
    void RemoveAll() { Remove(-1); }
    VTParticleTraceAttributes* GetAttributes(int index) const { return GetPartAttributes(index); }

    // The first trace whose mapped scalar is the pair, or -1.
    int FindByMapScalar(const VTResultID& id) const;
    // Empty the list and add every result the traces use, once each; with
    // withMethods (always for vectors) also those their methods need. The
    // count.
    int GetUsedScalarResultIDs(VTResultIDArray& ids, bool withMethods) const;
    int GetUsedVectorResultIDs(VTResultIDArray& ids) const;
    // When set, the frames build each part's element search tree before
    // tracing.
    bool GetUseSearchTree() const { return m_bUseSearchTree; }
    void SetUseSearchTree(bool on) { m_bUseSearchTree = on; }

private:
    bool m_bUseSearchTree = false;
};
