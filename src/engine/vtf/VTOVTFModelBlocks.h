// The VTF blocks of the non-geometric model data: element sets, state
// information, beam cross sections and 2D plots (series and data tables).
// Each block reads itself in two passes (the first records its position and
// counts, ReadBlock loads on demand) and writes itself in the three forms.
#pragma once

#include <vector>

#include "VTOVTFBlock.h"

// One item list of a set: the items of one element block.
struct VTFSetItemBlock {
    int m_iElementBlockID = -1;
    VTIntArray m_items;
    // The number of items the first pass found.
    int m_iCount = 0;
};

// The set block (*SET): a named element set of item lists, one per element
// block.
class VTFSetBlock : public VTFBlock {
public:
    VTFSetBlock(VTFParser* parser, int id);

    bool ParseBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    // The total when given; INT_MAX while parsed but not loaded; else the sum
    // of the item blocks' items.
    int GetNumItems() override;
    // Frees the items; the item blocks and their element block IDs stay.
    void FreeBlock() override;

    void SetSetID(int id) { m_iSetID = id; }
    int GetSetID() const { return m_iSetID; }
    void SetName(const VTString& name) { m_name = name; }
    const VTString& GetName() const { return m_name; }
    // Only 4 (element set) is accepted.
    bool SetSetType(int type);
    int GetSetType() const { return m_iSetType; }
    void SetMapItemIDs(VTubyte mapping) { m_mapItemIDs = mapping; }
    VTubyte GetMapItemIDs() const { return m_mapItemIDs; }
    void SetGeometryID(int id) { m_iGeometryID = id; }
    int GetGeometryID() const { return m_iGeometryID; }
    // Appends n items to the item block of that element block (made when
    // there is none).
    bool AddItems(const int* items, int n, int elementBlockID);
    bool AddItemBlock(const VTFSetItemBlock& record);
    int GetNumItemBlocks() const { return static_cast<int>(m_itemBlocks.size()); }
    const VTFSetItemBlock& GetItemBlock(int i) const { return m_itemBlocks[static_cast<size_t>(i)]; }

private:
    bool ParseTextBlock();
    bool ParseBinaryBlock();
    bool LoadItems();
    bool ReadTextItems();
    bool ReadBinaryItems();
    // The 12-byte record before a binary item list.
    bool ReadItemRecord(int& elementBlockID, int& count);

    int m_iSetID;
    VTString m_name;
    int m_iSetType;
    VTubyte m_mapItemIDs;
    int m_iGeometryID;
    int m_iTotalItems;
    std::vector<VTFSetItemBlock> m_itemBlocks;
};

// One state of a state-info block.
struct VTFStateInfo {
    int m_iStateID = -1;
    int m_iStepNumber = -1;
    VTString m_name;
    float m_fRefValue;
    // 0 time, 1 frequency, 2 load case, 3 other.
    int m_iRefType = 0;
    VTubyte m_group = 0;
    int m_iParentID = -1;
    VTFStateInfo();
};

// The state-info block (*DARIRESTATEINFO): the names, reference values and
// kinds of the file's states.
class VTFDArireStateInfoBlock : public VTFBlock {
public:
    VTFDArireStateInfoBlock(VTFParser* parser, int id);

    bool ParseBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    int GetNumItems() override;
    // Deletes the states; a later load makes them again.
    void FreeBlock() override;
    // Every state's record at its longest: no more than a header may be.
    int64_t GetMaxSectionSize() override { return static_cast<int64_t>(m_iDeclaredCount) * VTF_MAX_HEADER_SIZE; }

    bool AddState(const VTFStateInfo& state);
    VTFStateInfo* FindState(int stateID);
    int GetFreeStateID() const;
    int GetNumStates() const { return static_cast<int>(m_states.size()); }
    const VTFStateInfo& GetState(int i) const { return m_states[static_cast<size_t>(i)]; }

private:
    bool LoadStates();
    bool ReadTextStates();
    bool ReadBinaryStates();

    int m_iDeclaredCount;
    std::vector<VTFStateInfo> m_states;
};

// One beam cross section.
struct VTFCrossSection {
    int m_iType = -999;
    VTFloatArray m_parameters;
    float m_eccentricities[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    float m_fOffsetY = 0;
    float m_fOffsetZ = 0;
};

// The cross-sections block (*CROSSECTIONS): an ordered list of sections.
class VTFCrossections : public VTFBlock {
public:
    enum {
        IORH = 0,
        PIPE = 1,
        BOX = 2,
        CYLINDER = 3,
        L_SECTION = 4,
        CHANNEL = 5,
        BAR = 6,
        UNSYMMETRIC_I = 7,
        CONE = 8,
        NONE = -999
    };

    VTFCrossections(VTFParser* parser, int id);

    bool ParseBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    int GetNumItems() override { return m_iNumSections; }
    // Clears the loaded flag; the sections stay.
    void FreeBlock() override { SetLoaded(false); }

    bool SetNumSections(int n);
    int GetNumSections() const { return static_cast<int>(m_sections.size()); }
    void SetType(int type, int i) { Section(i).m_iType = type; }
    int GetType(int i) const { return m_sections[static_cast<size_t>(i)].m_iType; }
    bool SetParameters(const VTFloatArray& parameters, int i);
    const VTFloatArray& GetParameters(int i) const { return m_sections[static_cast<size_t>(i)].m_parameters; }
    void SetEccentricities(const float* first, const float* second, const float* third, int i);
    VTVector GetEccentricity(int vector, int i) const;
    void SetOffsets(float y, float z, int i);
    float GetOffsetY(int i) const { return m_sections[static_cast<size_t>(i)].m_fOffsetY; }
    float GetOffsetZ(int i) const { return m_sections[static_cast<size_t>(i)].m_fOffsetZ; }

    // The type of a keyword (upper case), NONE for any other word; and back.
    static int GetTypeFromKeyword(const VTString& word);
    static const char* GetTypeKeyword(int type);

private:
    VTFCrossSection& Section(int i) { return m_sections[static_cast<size_t>(i)]; }
    bool ParseTextBlock();
    bool ParseBinaryBlock();
    bool LoadSections();
    bool ReadTextSections();
    bool ReadBinarySections();
    // The number of eccentricity vectors up to the last one not (0, 0, 0).
    static int EccentricityCount(const VTFCrossSection& section);
    static bool HasOffsets(const VTFCrossSection& section);

    int m_iNumSections;
    std::vector<VTFCrossSection> m_sections;
};

// The 2D plot series block (*2DPLOTSERIES): one plot of series of points.
class VTF2DPlotSeriesBlock : public VTFBlock {
public:
    // The axis values, in the order of the file.
    enum { X_MIN = 0, X_MAX, X_UNIT, Y_MIN, Y_MAX, Y_UNIT, NUM_AXIS_VALUES };

    VTF2DPlotSeriesBlock(VTFParser* parser, int id);

    bool ParseBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    int GetNumItems() override { return m_iNumSeries; }
    // Frees the points and colours; names, units and axes stay.
    void FreeBlock() override;

    // False when no points are loaded.
    bool GetSeries(int i, VTFloatArray& x, VTFloatArray& y) const;
    const VTString& GetName() const { return m_name; }
    void SetName(const VTString& name) { m_name = name; }
    void SetAxisNames(const VTString& x, const VTString& y) {
        m_xAxisName = x;
        m_yAxisName = y;
    }
    const VTString& GetXAxisName() const { return m_xAxisName; }
    const VTString& GetYAxisName() const { return m_yAxisName; }
    // Sets an axis value and clears its automatic flag.
    void SetAxisValue(int which, float value);
    float GetAxisValue(int which) const { return m_axis[which]; }
    bool IsAxisAutomatic(int which) const { return m_automatic[which]; }
    // Appends a series (with a colour of -1, -1, -1 when none is given).
    bool AddSeries(const VTFloatArray& x, const VTFloatArray& y, const VTString& name, const VTString& unit,
                   const float* color);
    const VTString& GetSeriesName(int i) const { return m_seriesNames[i]; }
    const VTString& GetSeriesUnit(int i) const { return m_seriesUnits[i]; }
    const float* GetSeriesColor(int i) const {
        return static_cast<int>(m_colors.size()) >= 3 * (i + 1) ? &m_colors[3 * static_cast<size_t>(i)] : nullptr;
    }

private:
    bool ParseTextBlock();
    bool ParseBinaryBlock();
    bool LoadSeries();
    bool ReadTextSeries();
    bool ReadBinarySeries();

    VTString m_name;
    int m_iNumSeries;
    std::vector<VTFloatArray> m_x;
    std::vector<VTFloatArray> m_y;
    VTStringArray m_seriesNames;
    VTStringArray m_seriesUnits;
    std::vector<float> m_colors;
    VTString m_xAxisName;
    VTString m_yAxisName;
    float m_axis[NUM_AXIS_VALUES];
    bool m_automatic[NUM_AXIS_VALUES];
};

// The 2D plot data block (*2DPLOTDATA): a table of variables (columns) and
// rows of values.
class VTF2DPlotDataBlock : public VTFBlock {
public:
    enum { TYPE_NONE = 0, TYPE_TIME = 1, TYPE_STEP = 2 };

    VTF2DPlotDataBlock(VTFParser* parser, int id);

    bool ParseBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    int GetNumItems() override { return m_iNumVariables; }
    // Frees the columns; names, units and types stay.
    void FreeBlock() override;
    // Every variable's name and type, and its value in every row.
    int64_t GetMaxSectionSize() override { return 84LL * m_iNumVariables + 4LL * m_iNumVariables * m_iNumRows; }

    const VTString& GetName() const { return m_name; }
    void SetName(const VTString& name) { m_name = name; }
    int GetSeparator() const { return m_iSeparator; }
    void SetSeparator(int c) { m_iSeparator = c; }
    int GetNumRows() const { return m_iNumRows; }
    // Appends a variable (a column of values).
    bool AddVariable(const VTString& name, int type, const VTString& unit, const VTFloatArray& values);
    bool GetVariableValues(int i, VTFloatArray& values) const;
    const VTString& GetVariableName(int i) const { return m_names[i]; }
    const VTString& GetVariableUnit(int i) const { return m_units[i]; }
    int GetVariableType(int i) const { return m_types[i]; }

    // Splits a line at the separator; double quotes group. The fields come
    // untrimmed, with their quotes.
    static std::vector<VTString> SplitFields(const VTString& line, char separator);

private:
    bool ParseTextBlock();
    bool ParseBinaryBlock();
    bool LoadTable();
    bool ReadTextTable();
    bool ReadBinaryTable();

    VTString m_name;
    int m_iSeparator;
    int m_iNumVariables;
    int m_iNumRows;
    std::vector<VTFloatArray> m_columns;
    VTStringArray m_names;
    VTStringArray m_units;
    VTIntArray m_types;
};
