// The display attributes of one set of the database: its set ID and the
// colour with which the frame set colours the set's items.
#pragma once

#include "VTOObject.h"
#include "VTOTypes.h"

class VTPropertyGroupAPI;

class VTFrameSetSetAttributes : public VTObject {
public:
    VTFrameSetSetAttributes();
    ~VTFrameSetSetAttributes() override;
    VTFrameSetSetAttributes(const VTFrameSetSetAttributes&) = delete;
    VTFrameSetSetAttributes& operator=(const VTFrameSetSetAttributes&) = delete;

    // Copies the set ID and the colour.
    virtual void CopyFrom(const VTFrameSetSetAttributes& other);
    // The set palette's colour of the order index (13 colours; a negative
    // index takes the first).
    virtual void SetDefaultColor(int index);

    int GetSetID() const { return m_iSetID; }
    void SetSetID(int id) { m_iSetID = id; }
    const VTColorUbyte& GetColor() const { return m_color; }
    void SetColor(const VTColorUbyte& color) { m_color = color; }

    // Class 113: the colour (11001) when the group holds it. Always true.
    bool ApplyPropertyGroup(const VTPropertyGroupAPI& group);
    bool GetPropertyGroup(VTPropertyGroupAPI& group, int frameSetID) const;

private:
    int m_iSetID;
    VTColorUbyte m_color;
};
