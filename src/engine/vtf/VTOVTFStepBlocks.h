// The DArire step blocks: geometry, scalar, vector, displacement,
// transformation and position result. Each holds an ordered list of steps;
// a step names the plain blocks (face sets and element blocks, results,
// transformation results, position results) that make up one state.
#pragma once

#include <cfloat>
#include <memory>
#include <vector>

#include "VTOVTFBlocks.h"

// The step record of the result step blocks.
struct VTFDArireStep : VTFStepHead {
    VTFDArireStep() = default;
    virtual ~VTFDArireStep() = default;
    VTString m_name;
    float m_fTime = FLT_MAX;  // above 2.99e38: no time
    int m_iState = -1;
    VTIntArray m_ids;

    bool HasTime() const { return m_fTime <= 2.99e38f; }
};

// The step record of the geometry block: the face-set IDs and the element
// block IDs of the step (its parts are numbered face sets first).
struct VTFDArireGeometryStep : VTFDArireStep {
    int m_iGeometryID = -1;
    VTIntArray m_ifsIDs;
    VTIntArray m_elementIDs;
};

// What the six step blocks share: the step list and its order, the text and
// binary forms of the steps, and the header fields (each block uses those of
// its kind).
class VTFDArireStepBlock : public VTFStepBlockBase {
public:
    VTFDArireStepBlock(VTFParser* parser, int id, int type, const char* classTag);

    VTString& GetInfoString(VTString& text) override;
    bool ResolveReferences() override;
    bool ParseBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    // The number of steps.
    int GetNumItems() override { return GetNumSteps(); }
    // Empties the ID lists of every step.
    void FreeBlock() override;

    int GetNumSteps() const override { return static_cast<int>(m_steps.size()); }
    const VTFStepHead* GetStep(int index) const override { return m_steps[static_cast<size_t>(index)].get(); }
    VTFStepHead* GetStep(int index) override { return m_steps[static_cast<size_t>(index)].get(); }
    VTFDArireStep* GetStepRecord(int index) { return m_steps[static_cast<size_t>(index)].get(); }

    // Takes ownership of the step and inserts it in step-number order; a
    // step number already present is refused (the step is deleted).
    bool AddStep(VTFDArireStep* step);
    // The list index of the step in effect for the 0-based state index, -1
    // when none is.
    int FindStepIndex(int stateIndex) const;

    const VTString& GetName() const { return m_name; }
    void SetName(const VTString& name) { m_name = name; }
    const VTString& GetDescription() const { return m_description; }
    void SetDescription(const VTString& text) { m_description = text; }
    int GetDescriptionBlockID() const { return m_iDescriptionBlockID; }
    int GetResultID() const { return m_iResultID; }
    void SetResultID(int id) { m_iResultID = id; }
    int GetSectionID() const { return m_iSectionID; }
    void SetSectionID(int id) { m_iSectionID = id; }
    float GetScaleFactor() const { return m_fScaleFactor; }
    void SetScaleFactor(float factor) { m_fScaleFactor = factor; }
    const float* GetOffset() const { return m_afOffset; }
    bool IsRelative() const { return m_bRelative; }
    void SetRelative(bool on) { m_bRelative = on; }
    bool IsXOnly() const { return m_bXOnly; }
    bool IsYOnly() const { return m_bYOnly; }
    bool IsZOnly() const { return m_bZOnly; }
    bool IsDeformation() const { return m_bDeformation; }
    bool HasStateFlag() const { return m_bStateFlag; }
    bool HasGeometryIDFlag() const { return m_bGeometryIDFlag; }

protected:
    bool IsGeometry() const { return GetBlockType() == 7; }
    bool IsPositionResult() const { return GetBlockType() == 23; }
    // A new empty step record of the block's kind.
    VTFDArireStep* NewStep() const;
    // The number of IDs the step names.
    static int CountIDs(const VTFDArireStep& step);
    // The step in effect for a state index, or null.
    VTFDArireStep* StepInEffect(int stateIndex) const;

    std::vector<std::unique_ptr<VTFDArireStep>> m_steps;

private:
    bool ParseTextBlock();
    bool ParseBinaryBlock();
    // A header directive of the text form; false when the block does not
    // take it.
    bool ParseDirective(const VTString& word, const VTString& line, const std::vector<VTString>& words);
    bool LoadSteps();
    bool ReadTextSteps();
    bool ReadBinarySteps();
    bool ReadStepIDs(VTIntArray& ids, int count);
    // Gives the steps 1 .. n as geometry IDs when theirs repeat.
    bool MakeGeometryIDsUnique();
    int FullHeaderSize() const;
    int FixedRecordSize() const;
    // " (Section n)": what the text form adds to the name of a scalar or
    // vector result of section n.
    VTString SectionSuffix() const { return VTStringFormat(" (Section %d)", m_iSectionID); }
    void WriteHeaderRecord(int dataSize);
    const char* KindText() const;

protected:
    VTString m_name;
    VTString m_description;
    int m_iDescriptionBlockID;
    // The number of the first step after the text first pass.
    int m_iFirstStepNumber;
    int m_iResultID;
    int m_iSectionID;
    float m_fScaleFactor;
    float m_afOffset[3];
    bool m_bXOnly;
    bool m_bYOnly;
    bool m_bZOnly;
    bool m_bDeformation;
    bool m_bRelative;
    bool m_bStateFlag;
    bool m_bGeometryIDFlag;
};

// *DARIREGEOMETRY: per step the face sets and the element blocks of a state.
class VTFDArireGeometryBlock : public VTFDArireStepBlock {
public:
    VTFDArireGeometryBlock(VTFParser* parser, int id) : VTFDArireStepBlock(parser, id, 7, "VTFDArireGeometryBlock") {}

    // The total number of IDs over all steps; 0 when not parsed.
    int GetNumItems() override;
    void FreeBlock() override;
    VTFDArireGeometryStep* GetGeometryStep(int index) {
        return static_cast<VTFDArireGeometryStep*>(m_steps[static_cast<size_t>(index)].get());
    }

    // Appends, per step in order, its geometry ID when 0 or more, else its
    // step number.
    bool GetGeometryIDs(VTIntArray& ids) const;
    // For the first step that names the element block: its geometry ID when
    // 0 or more, else its step number; -1 when no step names it.
    int FindGeometryIDOfElementBlock(int elementBlockID) const;
    // Lengths of the two lists of the step at list index k; 0 out of range.
    int GetNumIFSBlocks(int k) const;
    int GetNumElementBlocks(int k) const;
    // Face-set ID i of the step in effect for state index s; -1 when none.
    int GetIFSBlockID(int stateIndex, int i) const;
    // The element block ID of the combined part index p (face sets first)
    // of the step in effect for state index s; -1 when none.
    int GetElementBlockID(int stateIndex, int part) const;
    // The name (or description), part ID and colour of the block of part p
    // of the step at list index k (negative: the step with the most parts).
    bool GetPartName(int part, int k, VTString& name);
    int GetPartID(int part, int k);
    bool GetPartColor(int part, int k, float* rgb);

private:
    const VTFDArireGeometryStep* Step(int index) const {
        return static_cast<const VTFDArireGeometryStep*>(m_steps[static_cast<size_t>(index)].get());
    }
    // The block of part p of list step k (null when none) and whether it is
    // a face set.
    VTFBlock* FindPartBlock(int part, int k, bool& faceSet) const;
};

// The result step blocks: one ID list per step.
class VTFDArireResultStepBlock : public VTFDArireStepBlock {
public:
    using VTFDArireStepBlock::VTFDArireStepBlock;
    using VTFDArireStepBlock::GetResultID;

    // The number of IDs of the step in effect for state index s, -1 when none.
    int GetNumResultIDs(int stateIndex) const;
    // Its i-th ID; -1 when there is no step in effect or i is out of range.
    int GetResultID(int stateIndex, int i) const;
};

// *DARIRESCALAR and *DARIREVECTOR: *RESULTS blocks per step.
class VTFDArireScalarBlock : public VTFDArireResultStepBlock {
public:
    VTFDArireScalarBlock(VTFParser* parser, int id) : VTFDArireResultStepBlock(parser, id, 9, "VTFDArireScalarBlock") {}
    // Whether a *RESULTS block of the step in effect for state index s (-1:
    // of any step) has that mapping.
    bool HasResultMapping(int mapping, int stateIndex) const;

protected:
    VTFDArireScalarBlock(VTFParser* parser, int id, int type, const char* classTag)
        : VTFDArireResultStepBlock(parser, id, type, classTag) {}
};
class VTFDArireVectorBlock : public VTFDArireScalarBlock {
public:
    VTFDArireVectorBlock(VTFParser* parser, int id) : VTFDArireScalarBlock(parser, id, 10, "VTFDArireVectorBlock") {}
};
// *DARIREDISPLACEMENT: *RESULTS blocks per step.
class VTFDArireDisplacementBlock : public VTFDArireResultStepBlock {
public:
    VTFDArireDisplacementBlock(VTFParser* parser, int id)
        : VTFDArireResultStepBlock(parser, id, 31, "VTFDArireDisplacementBlock") {}
};
// *DARIRETRANSFORMATION: *TRANSFORMATIONRESULT blocks per step.
class VTFDArireTransformationBlock : public VTFDArireResultStepBlock {
public:
    VTFDArireTransformationBlock(VTFParser* parser, int id)
        : VTFDArireResultStepBlock(parser, id, 26, "VTFDArireTransformationBlock") {}
};

// *DARIREPOSITIONRESULT: *POSITIONRESULTS blocks per step. What a file
// gives is kept in the read-side arrays; the step records serve writing.
// The visibility block below shares its reader.
class VTFDArirePositionResultBlock : public VTFDArireStepBlock {
public:
    VTFDArirePositionResultBlock(VTFParser* parser, int id);

    VTString& GetInfoString(VTString& text) override { return VTFBlock::GetInfoString(text); }
    bool ResolveReferences() override;
    bool ParseBlock() override;
    bool ReadBlock() override;
    // The number of steps the first pass counted.
    int GetNumItems() override { return m_iNumReadSteps; }
    void FreeBlock() override;

    // The result ID, or the block's own ID when that is negative.
    int GetResultID() const;
    // The read-side steps (index 0 .. GetNumItems() - 1, after ReadBlock).
    int GetNumStepIDs(int index) const;
    const int* GetStepIDs(int index) const;
    const VTString& GetStepName(int index) const { return m_readNames[static_cast<size_t>(index)]; }
    float GetStepTime(int index) const { return m_readTimes[static_cast<size_t>(index)]; }
    int GetStepNumber(int index) const { return m_readNumbers[static_cast<size_t>(index)]; }
    // The IDs the first pass counted in step index i (text form); -1 out of range.
    int GetParsedStepCount(int index) const;

protected:
    VTFDArirePositionResultBlock(VTFParser* parser, int id, int type, const char* classTag);
    // A header directive of the text first pass other than the step lines;
    // false ends the parse (with the block error set).
    virtual bool ParseTextDirective(const VTString& word, const VTString& line);
    virtual bool ParseBinaryBlock();
    // %NAME and %DESCRIPTION; false for any other word.
    bool ParseNameOrDescription(const VTString& word, const VTString& line);
    // The block type and the keyword of the blocks the steps list.
    virtual int ListedBlockType() const { return 22; }
    virtual const char* ListedBlockText() const { return "Position results block (*POSITIONRESULTS)"; }

    int m_iNumReadSteps;
    std::vector<int> m_readCounts;
    std::vector<VTIntArray> m_readIDs;
    std::vector<VTString> m_readNames;
    std::vector<float> m_readTimes;
    std::vector<int> m_readNumbers;

private:
    bool ParseTextBlock();
    bool LoadSteps();
    bool ReadTextSteps();
    bool ReadBinarySteps();
};

// *DARIREVISIBILITY: per step the *RESULTS blocks that hold the visibility
// values of that step, and whether items not named are visible. Written
// from step records (AddStep), read into the read-side arrays.
class VTFDArireVisibilityBlock : public VTFDArirePositionResultBlock {
public:
    VTFDArireVisibilityBlock(VTFParser* parser, int id);

    // The i-th *RESULTS ID of the step with that number; -1 when no step has
    // the number or i is not below its count.
    int GetResultBlockID(int stepNumber, int i) const;
    // The number of IDs of the step with that number, -1 when none has it.
    int GetStepIDCount(int stepNumber) const;
    bool IsDefaultVisible() const { return m_bDefaultVisible; }
    void SetDefaultVisible(bool visible) { m_bDefaultVisible = visible; }

protected:
    bool ParseTextDirective(const VTString& word, const VTString& line) override;
    bool ParseBinaryBlock() override;
    int ListedBlockType() const override { return 8; }
    const char* ListedBlockText() const override { return "Results block (*RESULTS)"; }

private:
    // The read-side index of the step with that number, -1 when none.
    int FindReadStep(int stepNumber) const;

    bool m_bDefaultVisible;
};
