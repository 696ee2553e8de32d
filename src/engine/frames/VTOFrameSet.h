// The frame set: the drawable form of one database, and its frame generator,
// which names the database by its ID among the data manager's databases.
//
// What the data model asks of a frame set (its database and the results it
// uses) is reachable without linking the frames area: the database lookup is
// inline, the result lists are virtual.
#pragma once

#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOTypes.h"

class VTDataManager;
class VTDatabase;
class VTFrameSet;
class VTFrameSetManager;

// Turns the states of one database into the frames of its frame set.
class VTFrameGenerator : public VTObject {
public:
    explicit VTFrameGenerator(VTFrameSet* frameSet) : m_pFrameSet(frameSet), m_iDatabaseID(-1) {
        SetClassTag("VTFrameGenerator");
    }
    ~VTFrameGenerator() override {}
    VTFrameGenerator(const VTFrameGenerator&) = delete;
    VTFrameGenerator& operator=(const VTFrameGenerator&) = delete;

    VTFrameSet* GetFrameSet() const { return m_pFrameSet; }
    int GetDatabaseID() const { return m_iDatabaseID; }
    // False when the ID is already the generator's database ID.
    bool SetDatabaseID(int id) {
        if (id == m_iDatabaseID) return false;
        m_iDatabaseID = id;
        return true;
    }
    // The database of the frame set's data manager with the generator's
    // database ID; null when there is none.
    inline VTDatabase* GetDatabase() const;

private:
    VTFrameSet* m_pFrameSet;
    int m_iDatabaseID;
};

class VTFrameSet : public VTRefCountClass, public VTErrorBase {
public:
    VTFrameSet() : VTErrorBase(false), m_pParent(nullptr), m_iID(-1), m_pFrameGenerator(nullptr) {
        SetClassTag("VTFrameSet");
        m_pFrameGenerator = VTNew<VTFrameGenerator>(this);
    }
    ~VTFrameSet() override { delete m_pFrameGenerator; }
    VTFrameSet(const VTFrameSet&) = delete;
    VTFrameSet& operator=(const VTFrameSet&) = delete;

    int GetID() const { return m_iID; }
    void SetID(int id) { m_iID = id; }

    // The frame-set manager holding the frame set (set when it is added).
    VTFrameSetManager* GetParent() const { return m_pParent; }
    void SetParent(VTFrameSetManager* parent) { m_pParent = parent; }

    VTFrameGenerator* GetFrameGenerator() const { return m_pFrameGenerator; }
    // The frame generator's database; null without one.
    VTDatabase* GetDatabase() const { return m_pFrameGenerator ? m_pFrameGenerator->GetDatabase() : nullptr; }
    // The engine instance's data manager, reached through the parent; null
    // while the frame set has no parent.
    inline VTDataManager* GetDataManager() const;

    // Add to the list, without repeating a pair, the scalar (vector) result
    // pairs that the frame set uses (its frame generator and its result
    // tools); the list's count. The database's purge asks these.
    virtual int GetScalarResultIDsInUse(VTResultIDArray& ids) { return GetUsedScalarResultIDs(ids); }
    virtual int GetVectorResultIDsInUse(VTResultIDArray& ids) { return GetUsedVectorResultIDs(ids); }

    // The pairs used for drawing, by the same rule.
    virtual int GetUsedScalarResultIDs(VTResultIDArray& ids) { return ids.GetNumItems(); }
    virtual int GetUsedVectorResultIDs(VTResultIDArray& ids) { return ids.GetNumItems(); }

private:
    VTFrameSetManager* m_pParent;
    int m_iID;
    VTFrameGenerator* m_pFrameGenerator;
};

// The lookups above walk up to the engine instance.
#include "VTOAPIInstance.h"
