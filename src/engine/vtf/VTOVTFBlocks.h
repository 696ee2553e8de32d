// The block classes that the block factory makes.
#pragma once

#include <vector>

#include "VTOVTFBlock.h"
#include "VTOProperties.h"
#include "VTOVector.h"

class VTPartIFS;

// The node block (*NODES): the coordinates of one part's nodes, optionally
// with a node ID per node. The first pass records whether the block has IDs
// and how many nodes it holds; ReadBlock loads the coordinates and IDs and
// builds the ID lookup.
class VTFNodeBlock : public VTFBlock {
public:
    VTFNodeBlock(VTFParser* parser, int id);
    ~VTFNodeBlock() override;

    // Appends "\nNum nodes: %d\nWith ID: %d".
    VTString& GetInfoString(VTString& text) override;
    bool ParseBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    int GetNumItems() override { return m_coordinates.GetNumItems(); }
    void FreeBlock() override;
    // Every node's record.
    int64_t GetMaxSectionSize() override { return static_cast<int64_t>(m_iNodeCount) * (m_bWithIDs ? 16 : 12); }

    // Room for n nodes (and n IDs), both arrays empty; false for n < 1
    // (without a message) and on a failed allocation (1002).
    bool Allocate(int n, bool withIDs);
    // Appends a node to the room made by Allocate; an ID below 0 stores none.
    bool AddNode(const VTVector& position, int id);
    // n coordinates from x, y, z triples (and n IDs when given) from index 0.
    bool SetNodes(const float* xyz, int n, const int* ids);
    // While parsed and not loaded the first pass's flag; else whether the ID
    // array holds or has room for IDs.
    bool HasIDs() const;
    // The number of nodes the first pass found.
    int GetNodeCount() const { return m_iNodeCount; }
    VTVectorArray& GetCoordinates() { return m_coordinates; }
    VTIntArray& GetIDs() { return m_ids; }
    // With IDs the index of the node with that ID; without, the value as an
    // index when it lies within the nodes held; -1 otherwise.
    int GetNodeIndex(int value);

private:
    bool ParseTextBlock();
    bool ParseBinaryBlock();
    // The loading steps of ReadBlock; a failure leaves the arrays to the caller.
    bool LoadNodes();
    bool ReadTextNodes();
    void DropIDLookup();

    bool m_bWithIDs;
    int m_iNodeCount;
    VTVectorArray m_coordinates;
    VTIntArray m_ids;
    VTSortIndex* m_pIDLookup;
};

// The colour, material and description blocks: three small blocks of the
// text form only. Their first pass reads text lines whatever the form of the
// file (in a binary file such a block can only be the last one, as nothing
// marks where its lines end).

// The colour block (*COLORS): a list of colours, optionally with an ID each,
// given as bytes 0..255 (the default) or as floats; held as components 0..1.
class VTFColorBlock : public VTFBlock {
public:
    VTFColorBlock(VTFParser* parser, int id);

    bool ParseBlock() override;
    // Reads the colour lines; byte colours are divided by 255, every
    // component is clamped to [0, 1]. A failed read frees what it read.
    bool ReadBlock() override;
    // Fails unless the block was parsed or holds colours; byte colours are
    // written as components times 255, rounded.
    bool WriteBlock() override;
    // The colours the first pass found.
    int GetNumItems() override { return m_iColorCount; }
    void FreeBlock() override;

    bool HasIDs() const { return m_bWithIDs; }
    bool HasByteColors() const { return m_bByteColors; }
    // The loaded colours (three components each) and IDs (with IDs).
    const VTFloatArray& GetColors() const { return m_colors; }
    const VTIntArray& GetIDs() const { return m_ids; }
    // Replaces what the block holds (ids null: no IDs); for writing.
    bool SetColors(const float* rgb, int n, const int* ids, bool byteColors);

private:
    bool LoadColors();

    bool m_bWithIDs;
    bool m_bByteColors;
    VTFloatArray m_colors;
    VTIntArray m_ids;
    int m_iColorCount;
};

// The material block (*MATERIALS): one material. Everything is read by the
// first pass; ReadBlock only checks the block's place.
class VTFMaterialBlock : public VTFBlock {
public:
    // The four colours of a material.
    enum { AMBIENT = 0, DIFFUSE = 1, SPECULAR = 2, EMISSIVE = 3 };

    VTFMaterialBlock(VTFParser* parser, int id);

    bool ParseBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    int GetNumItems() override { return 1; }
    void FreeBlock() override { SetLoaded(false); }

    // Colour `which` (AMBIENT..EMISSIVE) as r, g, b.
    const float* GetColor(int which) const { return m_colors[which]; }
    float GetShininess() const { return m_fShininess; }
    float GetAlpha() const { return m_fAlpha; }

private:
    float m_colors[4][3];
    float m_fShininess;
    float m_fAlpha;
};

// The description block (*DESCRIPTION): the text lines between %BEGIN and
// %END, each with its line end. Read whole by the first pass.
class VTFDescriptionBlock : public VTFBlock {
public:
    VTFDescriptionBlock(VTFParser* parser, int id);

    bool ParseBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    // The number of lines of the text (a final line end adds none).
    int GetNumItems() override;
    void FreeBlock() override { SetLoaded(false); }

    const VTString& GetText() const { return m_text; }

private:
    VTString m_text;
};

// The indexed-face-set block (*INDEXEDFACESET): the polygons of a
// surface-only part as references into one node block, with optional polygon
// IDs, a name, a description, a part ID and an optional colour.
class VTFIndexedFaceSetBlock : public VTFBlock {
public:
    // How the references of a block are read.
    enum { MAP_NODE_INDICES = 0, MAP_NODE_IDS = 1, MAP_NOT_GIVEN = 255 };

    VTFIndexedFaceSetBlock(VTFParser* parser, int id);
    ~VTFIndexedFaceSetBlock() override;

    // Appends "\nName: %s\nPart ID: %d".
    VTString& GetInfoString(VTString& text) override;
    bool ParseBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    int GetNumItems() override { return m_polygonStarts.GetNumItems(); }
    void FreeBlock() override;
    // Every reference, and every polygon's ID with IDs.
    int64_t GetMaxSectionSize() override {
        return 4LL * (static_cast<int64_t>(m_iConnectivityCount) + (m_bWithIDs ? m_iPolygonCount : 0));
    }

    int GetMapMode() const { return m_mapMode; }
    void SetMapMode(int mode) { m_mapMode = static_cast<VTubyte>(mode); }
    int GetPartID() const { return m_iPartID; }
    void SetPartID(int id) { m_iPartID = id; }
    int GetNodeBlockID() const { return m_iNodeBlockID; }
    void SetNodeBlockID(int id) { m_iNodeBlockID = id; }
    const VTString& GetName() const { return m_name; }
    void SetName(const VTString& name) { m_name = name; }
    const VTString& GetDescription() const { return m_description; }
    // The colour (r, g, b) or null.
    const float* GetColor() const { return m_pColor; }
    bool HasIDs() const { return m_bWithIDs; }
    int GetPolygonCount() const { return m_iPolygonCount; }
    int GetConnectivityCount() const { return m_iConnectivityCount; }
    // Copies of 0-based node references and of the polygon starts.
    bool SetConnectivity(const int* references, int n);
    bool SetPolygonStarts(const int* starts, int n);
    bool SetPolygonIDs(const int* ids, int n);
    const VTIntArray& GetConnectivity() const { return m_connectivity; }
    const VTIntArray& GetPolygonStarts() const { return m_polygonStarts; }
    const VTIntArray& GetPolygonIDs() const { return m_polygonIDs; }
    // The name when it is not blank, else the description.
    VTString GetDisplayName() const;
    // Loads the block and makes a new face-set part of it (null on failure).
    VTPartIFS* GetIFS();

private:
    bool ParseTextBlock();
    bool ParseBinaryBlock();
    // The loading steps of ReadBlock; a failure leaves the arrays to the caller.
    bool LoadPolygons();
    bool ReadTextPolygons();
    bool ReadBinaryPolygons();
    bool ConvertReferences();
    // The written form of the reference at index i of the connectivity.
    int WrittenReference(int i) const;
    bool CheckPolygonsForWriting();
    bool SetColor(float r, float g, float b);

    VTString m_name;
    VTString m_description;
    int m_iPartID;
    int m_iNodeBlockID;
    float* m_pColor;
    VTIntArray m_connectivity;
    VTIntArray m_polygonStarts;
    VTIntArray m_polygonIDs;
    bool m_bWithIDs;
    int m_iPolygonCount;
    int m_iConnectivityCount;
    VTubyte m_mapMode;
};

// The first field of the step record of every step block: its number.
struct VTFStepHead {
    int m_iStepNumber = -1;
};

// The base of the blocks organised by result step. The derived block owns its
// step records (each starting with a VTFStepHead) and keeps them in
// increasing step-number order; the base searches them by number.
class VTFStepBlockBase : public VTFBlock {
public:
    VTFStepBlockBase(VTFParser* parser, int id) : VTFBlock(parser, id) {}

    virtual int GetNumSteps() const = 0;
    virtual const VTFStepHead* GetStep(int index) const = 0;
    virtual VTFStepHead* GetStep(int index) = 0;

    // The index of the step with that number, or -1.
    int FindStep(int stepNumber) const;
    VTFStepHead* GetStepByNumber(int stepNumber);
    // Where a new step with that number keeps the order (after equal ones).
    int FindStepInsertPos(int stepNumber) const;
    // -1 without steps.
    int GetLastStepNumber() const;
    // Appends the number of every step, in order.
    void GetStepNumbers(VTIntArray& numbers) const;
};

// The result block (*RESULTS): one array of values of dimension 1 or 3,
// mapped to the items of one node or element block, optionally with an item
// ID per value.
class VTFResultBlock : public VTFBlock {
public:
    // The file's mapping codes.
    enum {
        PER_NODE = 0,
        PER_ELEMENT = 1,
        PER_FACE = 2,
        PER_ELEMENT_NODE = 3,
        PER_ELEMENT_FACE = 4,
        PER_ELEMENT_FACE_NODE = 5
    };

    VTFResultBlock(VTFParser* parser, int id);
    ~VTFResultBlock() override;

    VTString& GetInfoString(VTString& text) override;
    bool ResolveReferences() override;
    bool ParseBlock() override;
    // Until the values are loaded by the result reader: checks the block's
    // frame, as for blocks that are passed over.
    bool ReadBlock() override;
    bool WriteBlock() override;
    int GetNumItems() override;
    void FreeBlock() override;
    // Every value's record.
    int64_t GetMaxSectionSize() override { return static_cast<int64_t>(m_iNumResults) * GetRecordSize(m_bWithIDs); }

    void SetDimension(int n) { m_iDimension = n; }
    int GetDimension() const { return m_iDimension; }
    void SetMapping(int code) { m_iMapping = code; }
    int GetMapping() const { return m_iMapping; }
    void SetMapToBlock(int id) { m_iMapToBlockID = id; }
    // The map-to block ID when `mapping` is the block's mapping, else -1.
    int GetMapToBlock(int mapping) const { return mapping == m_iMapping ? m_iMapToBlockID : -1; }
    // The number of values the first pass found.
    int GetNumResults() const { return m_iNumResults; }
    bool HasIDs() const;
    // Sizes the values of the block's dimension (and the IDs) to n >= 1.
    bool Allocate(int n, bool withIDs, bool grow);
    bool SetScalarValues(const VTFloatArray& values, const VTIntArray* ids);
    bool SetVectorValues(const VTVectorArray& values, const VTIntArray* ids);
    bool SetScalarValue(int index, float value, int id);
    bool SetVectorValue(int index, const VTVector& value, int id);
    // The position of the value with that ID; without IDs the values are
    // numbered 1 to n.
    int GetIndexOfID(int id);
    // The loaded IDs, scalars (dimension 1) or vectors (dimension 3), the
    // block loaded on demand; null when loading fails or they do not exist.
    VTIntArray* GetIDs();
    VTFloatArray* GetScalarResults();
    VTVectorArray* GetVectorResults();
    // Whether the loaded IDs have their lookup index.
    bool HasIDIndex() const { return m_pIDIndex != nullptr; }

    // The mapping keyword of a code 0..5, else empty.
    static VTString GetMappingKeyword(int code);

private:
    bool ParseTextBlock();
    bool ParseBinaryBlock();
    bool LoadValues();
    // Bytes per value in the binary data section.
    int GetRecordSize(bool withIDs) const { return 4 * (m_iDimension + (withIDs ? 1 : 0)); }
    bool SetIDs(const VTIntArray* ids, int n);
    void DropIDIndex();

    VTIntArray m_ids;
    VTFloatArray m_scalars;
    VTVectorArray m_vectors;
    bool m_bWithIDs;
    int m_iNumResults;
    int m_iDimension;
    int m_iMapToBlockID;
    int m_iMapping;
    VTSortIndex* m_pIDIndex;
};

// One matrix of a transformations block: the element block or face set it
// moves (-1 when the block carries no IDs) and the matrix (rows 0-2 the
// rotation, row 3 the translation, column 3 0, 0, 0, 1).
struct VTFTransformationEntry {
    int blockID = -1;
    VTMatrix4 matrix;
};

// The transformations block (*TRANSFORMATIONS), an older form of per-part
// matrices: per step one matrix per element block and per face set. Read
// only; the exporter writes *TRANSFORMATIONRESULT blocks instead. (The
// visibility block is a step block, VTOVTFStepBlocks.h.)
class VTFTransformationBlock : public VTFBlock {
public:
    VTFTransformationBlock(VTFParser* parser, int id);

    bool ParseBlock() override;
    bool ReadBlock() override;
    // Fails: this block is never written.
    bool WriteBlock() override;
    bool ResolveReferences() override;
    // The number of steps.
    int GetNumItems() override { return m_iNumSteps; }
    void FreeBlock() override;

    const VTString& GetName() const { return m_name; }
    bool HasIDs() const { return m_bWithIDs; }
    // The loaded steps (after ReadBlock).
    int GetNumLoadedSteps() const { return static_cast<int>(m_steps.size()); }
    int GetStepNumber(int step) const { return m_steps[static_cast<size_t>(step)].number; }
    const VTString& GetStepName(int step) const { return m_steps[static_cast<size_t>(step)].name; }
    float GetStepTime(int step) const { return m_steps[static_cast<size_t>(step)].time; }
    const std::vector<VTFTransformationEntry>& GetElementEntries(int step) const {
        return m_steps[static_cast<size_t>(step)].elements;
    }
    const std::vector<VTFTransformationEntry>& GetIFSEntries(int step) const {
        return m_steps[static_cast<size_t>(step)].faceSets;
    }

private:
    struct Step {
        int number = 0;
        VTString name;
        float time = 0;
        std::vector<VTFTransformationEntry> elements;
        std::vector<VTFTransformationEntry> faceSets;
    };
    bool ParseTextBlock();
    bool ParseBinaryBlock();
    bool LoadSteps();
    bool ReadTextSteps();
    bool ReadBinarySteps();

    VTString m_name;
    bool m_bWithIDs;
    int m_iNumSteps;
    std::vector<Step> m_steps;
};

// The viewpoint block (*VIEWPOINTS): per step three vectors of a viewpoint,
// with a step number, name and time. Read only.
class VTFViewpointBlock : public VTFBlock {
public:
    VTFViewpointBlock(VTFParser* parser, int id);

    bool ParseBlock() override;
    // Binary steps come through the data-section buffer, so compressed files
    // read too. A failed read frees what it read.
    bool ReadBlock() override;
    // Fails: this block is never written.
    bool WriteBlock() override;
    // The number of steps.
    int GetNumItems() override { return m_iNumSteps; }
    void FreeBlock() override;
    // Every step's record.
    int64_t GetMaxSectionSize() override;

    const VTString& GetName() const { return m_name; }
    // The loaded steps (after ReadBlock).
    int GetNumLoadedSteps() const { return static_cast<int>(m_steps.size()); }
    int GetStepNumber(int step) const { return m_steps[static_cast<size_t>(step)].number; }
    const VTString& GetStepName(int step) const { return m_steps[static_cast<size_t>(step)].name; }
    // FLT_MAX when the step gives no time.
    float GetStepTime(int step) const { return m_steps[static_cast<size_t>(step)].time; }
    // Vector v (0..2) of the step's viewpoint.
    VTVector GetStepVector(int step, int v) const;

private:
    struct Step {
        int number = 0;
        VTString name;
        float time = 0;
        float vectors[9] = {};
    };
    bool ParseTextBlock();
    bool ParseBinaryBlock();
    bool LoadSteps();
    bool ReadTextSteps();
    bool ReadBinarySteps();

    VTString m_name;
    int m_iNumSteps;
    std::vector<Step> m_steps;
};

// The DArire command block (*DARIRECOMMANDS): per step a list of command
// lines, with a step number, name and time; a block name and a start-up flag.
// Text lines whatever the form of the file; read only.
class VTFDArireCommandBlock : public VTFBlock {
public:
    // The most steps a block holds.
    enum { MAX_STEPS = 10000 };

    VTFDArireCommandBlock(VTFParser* parser, int id);

    bool ParseBlock() override;
    bool ReadBlock() override;
    // Fails: this block is never written.
    bool WriteBlock() override;
    // The number of steps (at least 1 once parsed).
    int GetNumItems() override { return m_iNumSteps; }
    // Frees the loaded steps; the command counts of the first pass stay.
    void FreeBlock() override;

    const VTString& GetName() const { return m_name; }
    bool IsStartup() const { return m_bStartup; }
    // The command lines of each step, from the first pass.
    const std::vector<int>& GetCommandCounts() const { return m_commandCounts; }
    // The loaded steps (after ReadBlock).
    int GetNumLoadedSteps() const { return static_cast<int>(m_steps.size()); }
    int GetStepNumber(int step) const { return m_steps[static_cast<size_t>(step)].number; }
    const VTString& GetStepName(int step) const { return m_steps[static_cast<size_t>(step)].name; }
    float GetStepTime(int step) const { return m_steps[static_cast<size_t>(step)].time; }
    // The step's command lines as read, line ends included.
    const std::vector<VTString>& GetStepCommands(int step) const { return m_steps[static_cast<size_t>(step)].commands; }

private:
    struct Step {
        int number = 1;
        VTString name;
        float time = 0;
        std::vector<VTString> commands;
    };
    bool LoadSteps();

    int m_iNumSteps;
    VTString m_name;
    std::vector<int> m_commandCounts;
    std::vector<Step> m_steps;
    bool m_bStartup;
};

// The texture block (*TEXTURES): one RGB image (a texture or a snapshot of
// the view), binary form only. The pixels are three bytes per pixel in the
// order of the engine's RGB image.
class VTFTextureBlock : public VTFBlock {
public:
    enum { CATEGORY_TEXTURE = 0, CATEGORY_SNAPSHOT = 1 };

    VTFTextureBlock(VTFParser* parser, int id);
    ~VTFTextureBlock() override;

    // Appends the name, the size and the category.
    VTString& GetInfoString(VTString& text) override;
    bool ParseBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    // Width x height (INT_MAX when the product is larger).
    int GetNumItems() override;
    // Frees the pixels.
    void FreeBlock() override;
    // The pixels' bytes.
    int64_t GetMaxSectionSize() override;

    const VTString& GetName() const { return m_name; }
    void SetName(const VTString& name) { m_name = name; }
    int GetWidth() const { return m_iWidth; }
    int GetHeight() const { return m_iHeight; }
    void SetSize(int width, int height) {
        m_iWidth = width;
        m_iHeight = height;
    }
    int GetCategory() const { return m_iCategory; }
    void SetCategory(int category) { m_iCategory = category; }
    // Width x height x 3 bytes, or null when not loaded or set.
    const VTubyte* GetPixels() const { return m_pPixels; }
    // Hands the block a buffer of width x height x 3 bytes from
    // VTMemAlloc; the block owns and frees it.
    void SetPixels(VTubyte* pixels);

private:
    bool LoadPixels();
    // Width x height x 3, or -1 when that is negative or beyond the largest
    // data section.
    long long PixelBytes() const;

    VTString m_name;
    int m_iWidth;
    int m_iHeight;
    int m_iCategory;
    VTubyte* m_pPixels;
};

// The user block (*USER): passed over, never interpreted.
class VTFUserBlock : public VTFBlock {
public:
    VTFUserBlock(VTFParser* parser, int id);

    bool ParseBlock() override;
    bool ReadBlock() override;
    // Writes nothing.
    bool WriteBlock() override { return true; }
    int GetNumItems() override { return 0; }
    void FreeBlock() override {}
};

// The internal-string block (*INTERNALSTRING): one text.
class VTFInternalStringBlock : public VTFBlock {
public:
    VTFInternalStringBlock(VTFParser* parser, int id);

    // Appends a line end and the text.
    VTString& GetInfoString(VTString& text) override;
    bool ParseBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    int GetNumItems() override { return m_text.GetLength(); }
    // The text and the loaded flag stay.
    void FreeBlock() override {}

    const VTString& GetText() const { return m_text; }
    void SetText(const VTString& text) { m_text = text; }

private:
    bool LoadText();

    VTString m_text;
};

// The position-result block (*POSITIONRESULTS): scalar or vector results
// at free positions tied to one element block; vectors carry an arrow style.
class VTFPositionResultBlock : public VTFBlock {
public:
    enum { MAP_NONE = 0, MAP_ID = 1, MAP_INDEX = 2 };

    VTFPositionResultBlock(VTFParser* parser, int id);

    bool ParseBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    bool ResolveReferences() override;
    int GetNumItems() override { return m_iNumResults; }
    // Empties the five arrays.
    void FreeBlock() override;
    // Every result's record.
    int64_t GetMaxSectionSize() override { return static_cast<int64_t>(m_iNumResults) * GetRecordSize(); }

    // Room for n items (values, styles, positions, IDs when asked); the
    // number of results becomes n. False for n < 1 or a failed allocation.
    bool Allocate(int n, bool withIDs, bool grow);
    // The keyword of an arrow style code, "UNKNOWN" for any other code.
    static const char* GetArrowStyleName(int code);
    // The code of an arrow style keyword, -1 for any other word.
    static int GetArrowStyleFromName(const VTString& word);

    int GetDimension() const { return m_iDimension; }
    void SetDimension(int dimension) { m_iDimension = dimension; }
    int GetElementBlockID() const { return m_iElementBlockID; }
    void SetElementBlockID(int id) {
        m_iElementBlockID = id;
        m_iMapToElements = 1;
    }
    int GetIDMapping() const { return m_iIDMapping; }
    void SetIDMapping(int mapping) { m_iIDMapping = mapping; }
    VTIntArray& GetItemIDs() { return m_itemIDs; }
    VTVectorArray& GetPositions() { return m_positions; }
    VTFloatArray& GetScalars() { return m_scalars; }
    VTVectorArray& GetVectors() { return m_vectors; }
    VTIntArray& GetArrowStyles() { return m_arrowStyles; }
    // "%GLOBAL_POSITIONS" / "%LOCAL_POSITIONS" and "%GLOBAL_RESULTS" /
    // "%LOCAL_RESULTS" (global by default), the vector colour and the
    // scaling factor.
    bool HasGlobalPositions() const { return m_globalPositions != 0; }
    bool HasGlobalResults() const { return m_globalResults != 0; }
    const VTubyte* GetVectorColor() const { return m_vectorColor; }
    float GetScalingFactor() const { return m_fScalingFactor; }

private:
    bool ParseTextBlock();
    bool ParseBinaryBlock();
    bool LoadItems();
    bool ReadTextItems();
    bool ReadBinaryItems();
    bool WithIDs() const { return m_iIDMapping == MAP_ID || m_iIDMapping == MAP_INDEX; }
    // Bytes per item in the binary data section.
    int GetRecordSize() const { return (m_iDimension == 3 ? 28 : 16) + (WithIDs() ? 4 : 0); }

    int m_iDimension;
    int m_iNumResults;
    int m_iMapToElements;
    int m_iElementBlockID;
    int m_iIDMapping;
    VTubyte m_globalPositions;
    VTubyte m_globalResults;
    VTubyte m_vectorColor[3];
    float m_fScalingFactor;
    VTIntArray m_itemIDs;
    VTVectorArray m_positions;
    VTFloatArray m_scalars;
    VTVectorArray m_vectors;
    VTIntArray m_arrowStyles;
};

// The transformation-result block (*TRANSFORMATIONRESULT): one matrix that
// moves one element block or one face set as a rigid body.
class VTFTransformationResultBlock : public VTFBlock {
public:
    VTFTransformationResultBlock(VTFParser* parser, int id);
    ~VTFTransformationResultBlock() override { delete m_pMatrix; }

    VTString& GetInfoString(VTString& text) override;
    bool ParseBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    int GetNumItems() override { return 1; }
    // Deletes the matrix.
    void FreeBlock() override;

    // Copies the matrix into the block's own, made on first use; false (and
    // nothing stored) when that cannot be had.
    bool SetMatrix(const VTMatrix4& matrix) {
        if (!m_pMatrix) m_pMatrix = VTNew<VTMatrix4>();
        if (!m_pMatrix) return false;
        *m_pMatrix = matrix;
        return true;
    }
    // The block's matrix, or null when none was set or loaded.
    const VTMatrix4* GetMatrix() const { return m_pMatrix; }
    void SetIFSBlockID(int id) { m_iIFSBlockID = id; }
    int GetIFSBlockID() const { return m_iIFSBlockID; }
    void SetElementBlockID(int id) { m_iElementBlockID = id; }
    int GetElementBlockID() const { return m_iElementBlockID; }

private:
    VTMatrix4* m_pMatrix = nullptr;
    int m_iIFSBlockID = -1;
    int m_iElementBlockID = -1;
};

// The directions block (*DIRECTIONS): direction vectors that other blocks
// index into.
class VTFDirections : public VTFBlock {
public:
    VTFDirections(VTFParser* parser, int id);

    bool ParseBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    int GetNumItems() override { return m_iNumDirections; }
    // Clears the loaded flag; the vectors stay until the next load.
    void FreeBlock() override { SetLoaded(false); }
    // Every direction's three floats.
    int64_t GetMaxSectionSize() override { return 12LL * m_iNumDirections; }

    // n directions, their values undefined until set.
    bool SetNumDirections(int n);
    // Direction i, 0 <= i < n.
    void SetDirection(const VTVector& direction, int i);
    const VTVectorArray& GetDirections() const { return m_directions; }

private:
    bool ParseTextBlock();
    bool LoadDirections();

    int m_iNumDirections;
    VTVectorArray m_directions;
};

// The properties block (type 29 for "*PROPERTIES" and "*PROPERTIES_NEW"):
// one property group, its class type, its one context (user IDs) and its
// typed values; binary form only.
class VTFPropertiesBlock : public VTFBlock {
public:
    VTFPropertiesBlock(VTFParser* parser, int id);
    ~VTFPropertiesBlock() override;

    // Appends the ID, the count, the class and, when loaded, the context and
    // the values.
    VTString& GetInfoString(VTString& text) override;
    bool ParseBlock() override;
    bool ReadBlock() override;
    // Writes the block's own group.
    bool WriteBlock() override;
    int GetNumItems() override { return m_iNumProperties; }
    // Replaces the group by a new empty one of the class the first pass
    // found.
    void FreeBlock() override;

    // The block's group (null only when it could not be made).
    VTPropertyGroupAPI* GetPropertyGroup() const { return m_pGroup; }
    // Takes a reference to the group in place of the block's own.
    void SetPropertyGroup(VTPropertyGroupAPI* group);

    // Writes one binary block for the group: block code, block ID, header,
    // data section and end marker.
    bool WritePropertiesBlock(const VTPropertyGroupAPI& group);

    // The bytes of a value in the file, by its engine type.
    static int GetValueSize(const VTPropertyValue& value);
    // The sum over the group's values of the record and its value bytes.
    static int GetDataSize(const VTPropertyGroupAPI& group);
    // The file's value type code of an engine data type; -1 for none.
    static int GetTypeCode(int dataType);

private:
    bool LoadProperties();
    bool ReadProperty(VTPropertyGroupAPI& group);
    // A fresh empty group of the parsed class type; false when it cannot be
    // made.
    bool RenewGroup();

    int m_iNumProperties;
    int m_iClassType;
    VTPropertyGroupAPI* m_pGroup;
};

// The element-properties block (*ELEMENTPROPERTIES): a property ID per
// element of one element block, in element order.
class VTFElementPropertiesBlock : public VTFBlock {
public:
    VTFElementPropertiesBlock(VTFParser* parser, int id);

    bool ResolveReferences() override;
    bool ParseBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    int GetNumItems() override { return m_iNumPropertyIDs; }
    // Empties the IDs (their storage stays).
    void FreeBlock() override;
    // Every element's property ID.
    int64_t GetMaxSectionSize() override { return 4LL * m_iNumPropertyIDs; }

    // Copies the IDs and takes their count.
    bool SetPropertyIDs(const VTIntArray& ids);
    const VTIntArray& GetPropertyIDs() const { return m_propertyIDs; }
    const VTString& GetName() const { return m_name; }
    void SetName(const VTString& name) { m_name = name; }
    int GetElementBlockID() const { return m_iElementBlockID; }
    void SetElementBlockID(int id) { m_iElementBlockID = id; }

private:
    // The text lines of the block: the directives taken, the lines that
    // start with a number counted (ids null) or appended to ids.
    bool ReadTextLines(VTIntArray* ids);
    bool ParseBinaryBlock();
    bool LoadPropertyIDs();

    VTIntArray m_propertyIDs;
    int m_iNumPropertyIDs;
    VTString m_name;
    int m_iElementBlockID;
};

// The element block, the DArire step blocks and the model blocks (sets,
// state information, cross sections, 2D plots) have headers of their own.
#include "VTOVTFElementBlock.h"
#include "VTOVTFStepBlocks.h"
#include "VTOVTFModelBlocks.h"
