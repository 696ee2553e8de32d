// The element block (*ELEMENTS): the connectivity of one part as groups of
// elements of one element type each, whose node numbers refer to one node
// block by node ID or by node index.
#pragma once

#include <memory>
#include <vector>

#include "VTOVTFBlocks.h"

class VTDataFEMElements;

// One group of elements of one type. The connectivity holds the node numbers
// of the elements one after the other: node IDs when the block maps by ID,
// 0-based node indices otherwise.
struct VTFElementGroup {
    int m_iElementType = 22;  // engine type; 22: not set yet
    int m_iElementCount = 0;
    VTIntArray m_connectivity;
    VTIntArray m_ids;
    int m_iCrossSectionsID = -1;
    int m_iDirectionsID = -1;
};

class VTFElementBlock : public VTFBlock {
public:
    // How the node numbers are read.
    enum { MAP_NODE_INDICES = 0, MAP_NODE_IDS = 1, MAP_NOT_GIVEN = 255 };

    // The shortest binary header a reader accepts; with the block code, the
    // ID and the end marker, the fewest bytes a binary element block takes
    // of a file.
    static constexpr int kMinBinaryHeaderSize = 112;
    static constexpr int kMinBinaryBlockBytes = 8 + kMinBinaryHeaderSize + 4;

    VTFElementBlock(VTFParser* parser, int id);
    ~VTFElementBlock() override;

    // Appends the name, part ID, node block and the counts.
    VTString& GetInfoString(VTString& text) override;
    bool ResolveReferences() override;
    bool ParseBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    // The number of elements of all groups.
    int GetNumItems() override;
    // Frees every group's connectivity and IDs; types and counts stay.
    void FreeBlock() override;
    // The bytes the groups need when a compressed section that says it
    // expands far beyond its stored bytes was looked into and its group
    // records walked (once); VTF_MAX_SECTION_SIZE otherwise.
    int64_t GetMaxSectionSize() override;

    // Takes ownership of the group and appends it (false when null).
    bool AddGroup(VTFElementGroup* group);
    // Reads one group's elements from the current position.
    bool ReadElements(VTFElementGroup& group);
    // The sum over the groups of count x nodes per element.
    int GetNumElementNodes() const;
    // A new set of engine elements of the loaded groups (the caller owns
    // its reference), or null. With `takeConnectivity` the connectivity of
    // a block of one group moves into the set instead of being copied, and
    // the block is left not loaded.
    VTDataFEMElements* GetFEMElements(bool takeConnectivity = false);
    // Every group's element IDs in group order; empty without IDs.
    bool GetCombinedElementIDArray(VTIntArray& ids);

    int GetNumGroups() const { return static_cast<int>(m_groups.size()); }
    VTFElementGroup* GetElementGroup(int index) { return m_groups[static_cast<size_t>(index)].get(); }
    // The running index, over all groups in order, of the first element
    // with that ID; -1 when none has it.
    int FindElementIndex(int id) const;
    const VTString& GetName() const { return m_name; }
    void SetName(const VTString& name) { m_name = name; }
    const VTString& GetDescription() const { return m_description; }
    void SetDescription(const VTString& text) { m_description = text; }
    int GetDescriptionBlockID() const { return m_iDescriptionBlockID; }
    int GetNodeBlockID() const { return m_iNodeBlockID; }
    void SetNodeBlockID(int id) { m_iNodeBlockID = id; }
    int GetPartID() const { return m_iPartID; }
    void SetPartID(int id) { m_iPartID = id; }
    int GetMapMode() const { return m_mapMode; }
    void SetMapMode(int mode) { m_mapMode = static_cast<VTubyte>(mode); }
    bool HasIDs() const { return m_bWithIDs; }
    void SetWithIDs(bool on) { m_bWithIDs = on; }
    int GetRecordForm() const { return m_recordForm; }
    bool HasSectionReferences() const { return m_bSectionReferences; }
    // The colour (r, g, b) or null.
    const float* GetColor() const { return m_pColor; }
    // The name when it is not blank, else the description.
    VTString GetDisplayName() const { return m_name.IsBlank() ? m_description : m_name; }

private:
    bool ParseTextBlock();
    bool ParseBinaryBlock();
    bool LoadGroups();
    bool ReadTextGroups();
    bool ReadBinaryGroups();
    // GetMaxSectionSize's look into the section.
    int64_t LookAtGroupRecords();
    // The bytes the groups' records and elements take, walked through the
    // first `available` bytes of the section as the reader would read them
    // (up to a record it refuses); -1 when they reach beyond those bytes.
    int64_t WalkGroupRecords(const VTubyte* bytes, int64_t available) const;
    // Passes over text data lines up to the next directive or block.
    void SkipDataLines();
    bool SetColor(float r, float g, float b);
    bool AppendGroup(int type);
    // Whether elements carry IDs when written.
    bool WritesIDs() const;
    // What is added to the held numbers when they are written.
    int WriteOffset() const;

    VTString m_name;
    VTString m_description;
    int m_iDescriptionBlockID;
    int m_iNodeBlockID;
    float* m_pColor;
    VTubyte m_recordForm;
    bool m_bWithIDs;
    int m_iPartID;
    VTubyte m_mapMode;
    bool m_bSectionReferences;
    std::vector<std::unique_ptr<VTFElementGroup>> m_groups;
    int64_t m_maxSectionSize = -1;  // -1 until GetMaxSectionSize looked
};
