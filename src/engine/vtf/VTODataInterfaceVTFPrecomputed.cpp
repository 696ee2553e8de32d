// The VTF reader's precomputed cut planes, cut surfaces, iso surfaces and
// particle traces, described per frame by *INTERNALSTRING blocks:
//
//   %CUTPLANE <id> <count>            (or %CUTSURFACE, %ISOSURFACE)
//   <frame> <n> <ifs>,<fringe>,<contour>,<vector>[,<mapping>] ... [GRID: <nodes>,<nI>,<nJ>,<flags>,<scalars>,<vectors>]
//   %PARTICLETRACE <id> <count>
//   <frame> <positions>,<times>,<scalars>,<vectors>
//
// An item is handed to its display object only once its whole line was
// read; on any failure the display object stays as it was and the frame
// computes the item itself.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "VTOAlloc.h"
#include "VTOCutIsoSettings.h"
#include "VTODataInterfaceVTF.h"
#include "VTODataInterfaceVTFBlockTypes.h"
#include "VTODataResults.h"
#include "VTODisplayNodes.h"
#include "VTODisplayParticleTrace.h"
#include "VTODisplayTools.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOParticleTraceSettings.h"
#include "VTOVTFBlocks.h"
#include "VTOVTFParser.h"

namespace {

// Builds the error location handed to every SetError call in this file; callers pass their own
// function name and the __LINE__ of the failing check.
VTString PreLoc(const char* function, int line) { return VTErrorLocation(VTO_DATA_INTERFACE_VTF_FILE, function, line); }

// The three surface kinds: part kind and the word of the messages.
enum SurfaceKind { CUT_PLANE = 0, CUT_SURFACE = 1, ISO_SURFACE = 2 };
// Both tables are indexed by SurfaceKind, so their order must follow the enum: a cut surface, kind
// 1, reads "cut surface" and part kind 3.
const char* const kSurfaceWord[] = {"cutplane", "cut surface", "iso surface"};
const int kPartKind[] = {2, 3, 1};

// With a space as separator, tabs and carriage returns split too, so a line ending in CR still
// splits cleanly. keepEmpty keeps the fields between adjacent separators: "a,,b" by ',' gives "a",
// "", "b" with it and "a", "b" without it. With keepEmpty, empty text still yields one empty
// field.
std::vector<std::string> SplitText(const std::string& text, char separator, bool keepEmpty) {
    std::vector<std::string> out;
    std::string current;
    for (char c : text) {
        const bool split = separator == ' ' ? (c == ' ' || c == '\t' || c == '\r') : c == separator;
        if (split) {
            if (keepEmpty || !current.empty()) out.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (keepEmpty || !current.empty()) out.push_back(current);
    return out;
}

// A grid flag: the value truncated toward zero, taken as a byte; a value
// beyond the integers counts as their end on its side, not-a-number as 0.
VTubyte GridFlag(float value) {
    // A float outside the int range cannot be cast to int directly, so it is bounded first;
    // 2147483648 is 2 to the 31st, the first float past INT_MAX.
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return static_cast<VTubyte>(INT_MAX);
    if (value < -2147483648.0f) return static_cast<VTubyte>(INT_MIN);
    // Inside the range the value truncates toward zero, so 3.7 gives 3 and -0.5 gives 0, before
    // narrowing to the byte.
    return static_cast<VTubyte>(static_cast<int>(value));
}

// Comma-separated integers; an empty field reads as 0.
std::vector<int> IntFields(const std::string& word) {
    std::vector<int> out;
    // Because the split keeps empty fields, "12,,3" gives 12, 0, 3, and an empty word still gives
    // one field, 0; std::atoi also reads non-numeric text as 0.
    for (const std::string& field : SplitText(word, ',', true)) out.push_back(std::atoi(field.c_str()));
    return out;
}

// The words after the frame ID of the item's line for the frame; false when
// the file holds no such item or line.
bool FindItemLine(VTFParser* parser, const char* keyword, int itemID, int frameID, std::vector<std::string>& words) {
    // Without a parser the loop runs zero times and the item counts as absent.
    const int n = parser ? parser->GetNumBlocks(VTF_TYPE_INTERNAL_STRING) : 0;
    for (int b = 0; b < n; ++b) {
        auto* block = static_cast<VTFInternalStringBlock*>(parser->GetBlock(VTF_TYPE_INTERNAL_STRING, b));
        // A block that cannot be read is skipped, and the search goes on with the next one.
        if (!block || !block->ReadBlock()) continue;
        const std::vector<std::string> lines = SplitText(block->GetText().GetStr(), '\n', true);
        if (lines.empty()) continue;
        const std::vector<std::string> head = SplitText(lines[0], ' ', false);
        // The header must start with exactly this keyword and carry the item ID as its second
        // word; the third word is the number of frame lines after it.
        if (head.size() < 2 || head[0] != keyword || std::atoi(head[1].c_str()) != itemID) continue;
        // Without a count, no frame line of this block is searched.
        const long count = head.size() > 2 ? std::atol(head[2].c_str()) : 0;
        for (size_t i = 1; i < lines.size() && static_cast<long>(i) <= count; ++i) {
            std::vector<std::string> line = SplitText(lines[i], ' ', false);
            // The first line whose leading number equals the frame ID wins; a later line for the
            // same frame is never read.
            if (line.empty() || std::atoi(line[0].c_str()) != frameID) continue;
            words.assign(line.begin() + 1, line.end());
            return true;
        }
        // The first block with this keyword and item ID decides alone; a later block with the same
        // pair is not consulted.
        return false;
    }
    return false;
}

// A counted object held by this scope.
template <class T>
class Counted {
public:
    // Holds one reference for the scope and releases it on exit; copying is deleted so that each
    // reference is released exactly once.
    explicit Counted(T* p = nullptr) : m_p(p) { VTRefCountClass::AddRef(m_p); }
    ~Counted() { VTRefCountClass::Release(m_p); }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p;
};

// The parts of an item, deleted unless handed over.
struct PartList {
    std::vector<VTPart*> parts;
    // Parts still listed at scope end are deleted, so every early return of a surface reader frees
    // the parts it already built; HandOver removes the parts the display object took.
    ~PartList() {
        for (VTPart* part : parts) delete part;
    }
};

// One part entry of a surface line.
struct PartEntry {
    // A negative block ID leaves that result off the part.
    int faceSet = -1;
    int fringe = -1;
    int contour = -1;
    int vector = -1;
    // Only cut plane entries read the mapping; the other kinds always map their fringe values to
    // nodes.
    int mapping = 1;
};

// What a surface item reads of its settings.
struct SurfaceSettings {
    SurfaceKind kind;
    VTResultID fringeID;
    VTResultID contourID;
    VTResultID vectorID;
    bool flatNormals = false;
    VTVector normal;
    // Set only for cut surfaces; the other kinds leave it null and get no transformation.
    const VTMatrix4* matrix = nullptr;
};

}  // namespace

// The loaded *RESULTS block with that ID, or null with the error recorded
// (1210 with `missing`, 1105 with the block's error chained).
static VTFResultBlock* LoadResults(VTDataVTFInterface& reader, int id, const char* missing, const char* function) {
    // Reading the block here lets every caller use its results at once; a block that fails to read
    // is reported through its own error.
    auto* block = static_cast<VTFResultBlock*>(reader.GetParser()->FindBlock(VTF_TYPE_RESULTS, id));
    if (!block) {
        reader.SetError(PreLoc(function, __LINE__), 1210, "%s", missing);
        return nullptr;
    }
    if (!block->ReadBlock()) {
        reader.SetErrorFrom(PreLoc(function, __LINE__), *block, 1105, "%s", "");
        return nullptr;
    }
    return block;
}

// The value count a fringe mapping takes on a part of nodes and polygons;
// -1 for a mapping such a part cannot carry.
static int SurfaceValueCount(int mapping, int nodes, const VTPartIFS& faceSet) {
    // For a face set of two triangles on four nodes, a node mapping takes 4 values, an element or
    // surface polygon mapping takes 2, and a polygon vertex mapping takes 6. The -1 equals no
    // count, so any values given for another mapping are refused.
    switch (mapping) {
        case VT_MAPPING_NODE: return nodes;
        case VT_MAPPING_ELEMENT:
        case VT_MAPPING_SURFACE_POLYGON: return faceSet.GetNumPolygons();
        case VT_MAPPING_POLYGON_VERTEX: return faceSet.GetNumConnects();
        default: return -1;
    }
}

// One drawable part of a surface item, or null with the error recorded.
static VTPart* MakeSurfacePart(VTDataVTFInterface& reader, const PartEntry& entry, const SurfaceSettings& settings,
                               VTFrame* frame, int partID) {
    const char* function = "VTDataVTFInterface::MakeSurfacePart()";
    const char* word = kSurfaceWord[settings.kind];
    VTFParser* parser = reader.GetParser();
    // The entry's one ID names both the face set and its node block.
    auto* ifsBlock = static_cast<VTFIndexedFaceSetBlock*>(parser->FindBlock(VTF_TYPE_IFS, entry.faceSet));
    auto* nodeBlock = static_cast<VTFNodeBlock*>(parser->FindBlock(VTF_TYPE_NODES, entry.faceSet));
    if (!ifsBlock || !nodeBlock) {
        reader.SetError(PreLoc(function, __LINE__), 1210, "Could not find IFS or node block for %s", word);
        return nullptr;
    }
    // Both blocks are read before use, and a read failure carries the block's own error.
    for (VTFBlock* block : {static_cast<VTFBlock*>(ifsBlock), static_cast<VTFBlock*>(nodeBlock)})
        if (!block->ReadBlock()) {
            reader.SetErrorFrom(PreLoc(function, __LINE__), *block, 1105, "%s", "");
            return nullptr;
        }
    Counted<VTPartIFS> faceSet(ifsBlock->GetIFS());
    if (!faceSet) {
        reader.SetErrorFrom(PreLoc(function, __LINE__), *ifsBlock, 1105, "%s", "");
        return nullptr;
    }
    // The face set's references become indices into the node block; each
    // must name a node of it.
    const int numNodes = nodeBlock->GetCoordinates().GetNumItems();
    VTIntArray connects = faceSet->GetConnects();
    // In ID mode each reference is a node ID looked up in the node block; otherwise it already is
    // an index. For a node block with IDs 10, 20, 30, reference 20 becomes index 1.
    const bool byID = ifsBlock->GetMapMode() == VTFIndexedFaceSetBlock::MAP_NODE_IDS;
    for (int i = 0; i < connects.GetNumItems(); ++i) {
        const int index = byID ? nodeBlock->GetNodeIndex(connects[i]) : connects[i];
        // This also refuses a negative index, such as an ID the node block does not hold.
        if (index < 0 || index >= numNodes) {
            reader.SetError(PreLoc(function, __LINE__), 1200,
                            "IFS block %d with Node block %d has a reference to node %d which does not exist.",
                            entry.faceSet, entry.faceSet, connects[i]);
            return nullptr;
        }
        connects[i] = index;
    }
    // The copied array must keep its length, and SetConnects must take it; either failure is
    // reported as an allocation failure.
    if (connects.GetNumItems() != faceSet->GetNumConnects() || !faceSet->SetConnects(connects)) {
        reader.SetAllocError(PreLoc(function, __LINE__));
        return nullptr;
    }
    // The part gets its own copy of the node block's coordinates.
    Counted<VTNodes> nodes(VTNew<VTNodes>(false, false));
    Counted<VTDisplayNodes> display(VTNew<VTDisplayNodes>());
    std::unique_ptr<VTPart> part(VTNew<VTPart>(static_cast<VTubyte>(kPartKind[settings.kind])));
    if (!nodes || !display || !part || !nodes->CopyCoordinates(nodeBlock->GetCoordinates())) {
        reader.SetAllocError(PreLoc(function, __LINE__));
        return nullptr;
    }
    display->SetNodes(nodes.get());
    part->SetPartIFS(faceSet.get());
    // Flat normals use the settings' normal once for each polygon; only cut planes can ask for
    // them, and only when their vectors are not shown as displacement. Every other case computes
    // the normals from the face set.
    const bool normals = settings.flatNormals
                             ? display->SetConstantNormals(settings.normal, faceSet->GetNumPolygons())
                             : faceSet->ComputeNormals(display.get(), false, nullptr, FLT_MAX);
    if (!normals) {
        reader.SetAllocError(PreLoc(function, __LINE__));
        return nullptr;
    }
    part->SetNodes(display.get());
    part->SetIndex(partID);
    part->SetFrame(frame);
    // An identity matrix is not set, which leaves the part untransformed either way.
    if (settings.matrix && !settings.matrix->IsIdentity()) part->SetTransformationMatrix(settings.matrix);
    faceSet->SetUserData(false);
    // Outlines and bounding boxes are computed only after the nodes, faces and matrix are in
    // place, since they are derived from them.
    part->ComputeOutlines();
    part->ComputeBoundingBoxes(true, true, true);

    if (entry.fringe >= 0) {
        const std::string missing = std::string("Could not find scalar results block for ") + word;
        VTFResultBlock* block = LoadResults(reader, entry.fringe, missing.c_str(), function);
        if (!block) return nullptr;
        // Cut planes take the entry's mapping, and the other kinds use a node mapping, matching
        // what the value count is checked against.
        const int mapping = settings.kind == CUT_PLANE ? entry.mapping : VT_MAPPING_NODE;
        const VTFloatArray* values = block->GetScalarResults();
        const int expected = SurfaceValueCount(mapping, numNodes, *faceSet.get());
        // A block without scalar results passes this check, and the fringe is then built without
        // values.
        if (values && values->GetNumItems() != expected) {
            reader.SetError(PreLoc(function, __LINE__), 1007,
                            "*RESULTS block %d holds %d values; the %s part takes %d", entry.fringe,
                            values->GetNumItems(), word, expected);
            return nullptr;
        }
        Counted<VTDataPartScalarResult> data(VTNew<VTDataPartScalarResult>());
        Counted<VTPartScalarResult> result(VTNew<VTPartScalarResult>());
        if (!data || !result) {
            reader.SetAllocError(PreLoc(function, __LINE__));
            return nullptr;
        }
        data->SetMapping(mapping);
        if (values) data->CopyValues(*values);
        data->UpdateRange();
        result->SetDataResult(data.get());
        result->SetResultID(settings.fringeID);
        part->SetPartScalarResult(result.get());
        // Fringe colors are updated only after the scalar result is attached to the part.
        part->UpdateFringeColors(false);
    }
    if (entry.contour >= 0) {
        const std::string missing = std::string("Could not find contour results block for ") + word;
        VTFResultBlock* block = LoadResults(reader, entry.contour, missing.c_str(), function);
        if (!block) return nullptr;
        const VTFloatArray* values = block->GetScalarResults();
        // Contour lines always map to nodes, so they take exactly one value per node.
        if (values && values->GetNumItems() != numNodes) {
            reader.SetError(PreLoc(function, __LINE__), 1007,
                            "*RESULTS block %d holds %d values; the %s part takes %d", entry.contour,
                            values->GetNumItems(), word, numNodes);
            return nullptr;
        }
        Counted<VTDataPartScalarResult> data(VTNew<VTDataPartScalarResult>());
        Counted<VTPartContourLines> lines(VTNew<VTPartContourLines>());
        if (!data || !lines) {
            reader.SetAllocError(PreLoc(function, __LINE__));
            return nullptr;
        }
        data->SetMapping(VT_MAPPING_NODE);
        if (values) data->CopyValues(*values);
        data->UpdateRange();
        lines->SetDataResult(data.get());
        lines->SetResultID(settings.contourID);
        part->SetPartContourLines(lines.get());
        part->UpdateContourLines();
    }
    if (entry.vector >= 0) {
        const std::string missing = std::string("Could not find vector results block for ") + word;
        VTFResultBlock* block = LoadResults(reader, entry.vector, missing.c_str(), function);
        if (!block) return nullptr;
        const VTVectorArray* vectors = block->GetVectorResults();
        if (vectors && vectors->GetNumItems() != numNodes) {
            reader.SetError(PreLoc(function, __LINE__), 1007,
                            "*RESULTS block %d holds %d vectors; the %s part takes %d", entry.vector,
                            vectors->GetNumItems(), word, numNodes);
            return nullptr;
        }
        Counted<VTDataPartVectorResult> data(VTNew<VTDataPartVectorResult>());
        Counted<VTPartVectorResult> result(VTNew<VTPartVectorResult>());
        if (!data || !result || (vectors && !data->CopyVectors(*vectors))) {
            reader.SetAllocError(PreLoc(function, __LINE__));
            return nullptr;
        }
        data->UpdateRange();
        result->SetDataResult(data.get());
        result->SetResultID(settings.vectorID);
        // A negative index from AddVectorResult means the part refused the result.
        if (part->AddVectorResult(result.get()) < 0) {
            reader.SetAllocError(PreLoc(function, __LINE__));
            return nullptr;
        }
    }
    // Only a part whose every requested result succeeded leaves this function; the caller then
    // owns it.
    return part.release();
}

// The parts of a surface line (words after the frame ID); the rest of the
// line from the first word that is no part entry is left in `rest`.
static bool MakeSurfaceParts(VTDataVTFInterface& reader, const std::vector<std::string>& words,
                             const SurfaceSettings& settings, VTFrame* frame, int partID, PartList& out,
                             size_t& rest) {
    // words[0] is the entry count, and the entries follow it. For "2 5,7,-1,-1 6,8,-1,-1 GRID:
    // ...", two parts are built and `rest` ends at 3, the index of "GRID:". A line with fewer
    // entries than its count stops at its end.
    const long count = words.empty() ? 0 : std::atol(words[0].c_str());
    size_t w = 1;
    for (long i = 0; i < count && w < words.size(); ++i, ++w) {
        const std::vector<int> fields = IntFields(words[w]);
        PartEntry entry;
        // fields always holds at least one value, since the split keeps empty fields.
        entry.faceSet = fields[0];
        // Fields missing from the entry read as 0, not as -1.
        entry.fringe = fields.size() > 1 ? fields[1] : 0;
        entry.contour = fields.size() > 2 ? fields[2] : 0;
        entry.vector = fields.size() > 3 ? fields[3] : 0;
        if (settings.kind == CUT_PLANE && fields.size() > 4) entry.mapping = fields[4];
        VTPart* part = MakeSurfacePart(reader, entry, settings, frame, partID);
        // The parts already built stay in `out`, and its destructor deletes them.
        if (!part) return false;
        out.parts.push_back(part);
    }
    rest = w;
    return true;
}

// Hands the parts to the display object; false when it cannot take them
// all (those it took stay there).
static bool HandOver(VTDisplayToolParts* target, PartList& list) {
    // When AddPart fails at index i, parts 0 to i-1 are already in the target and are erased from
    // the list so that they are not deleted; part i and the later ones stay listed and are deleted
    // with it. With three parts and a failure at index 1, part 0 stays in the target.
    for (size_t i = 0; i < list.parts.size(); ++i) {
        if (target->AddPart(list.parts[i]) < 0) {
            list.parts.erase(list.parts.begin(), list.parts.begin() + static_cast<long>(i));
            return false;
        }
    }
    list.parts.clear();
    return true;
}

bool VTDataVTFInterface::GetCutPlane(VTFrame* frame, const VTCutPlaneSettings* settings, int frameID, int item,
                                     VTDisplayCutPlane* target, VTProgress*) {
    const char* function = "VTDataVTFInterface::GetCutPlane()";
    std::vector<std::string> words;
    // A missing item line returns false with no error recorded, so the frame computes the item
    // itself.
    if (!settings || !target || !FindItemLine(m_pParser, "%CUTPLANE", settings->GetID(), frameID, words))
        return false;
    SurfaceSettings surface;
    surface.kind = CUT_PLANE;
    surface.fringeID = settings->GetMapScalarResultID();
    surface.contourID = settings->GetContourLinesResultID();
    surface.vectorID = settings->GetMapVectorResultID();
    // Flat normals are used unless the plane's vectors are shown as displacement.
    surface.flatNormals = !settings->GetVectorsAsDisplacement();
    surface.normal = settings->GetNormal();
    PartList parts;
    size_t rest = 0;
    if (!MakeSurfaceParts(*this, words, surface, frame, item, parts, rest)) return false;

    // The grid: "GRID:" and six numbers.
    std::unique_ptr<VTCutPlaneGrid> grid;
    // The grid is optional and starts at the first word after the part entries, which must read
    // exactly "GRID:".
    if (rest < words.size() && words[rest] == "GRID:") {
        const std::vector<int> g = rest + 1 < words.size() ? IntFields(words[rest + 1]) : std::vector<int>();
        if (g.size() < 6)
            return SetError(PreLoc(function, __LINE__), 1007, "%s", "The cutplane grid needs six numbers");
        // The six numbers are the node block, nI, nJ, the flags block, the scalar block and the
        // vector block; a negative scalar or vector ID leaves that array out.
        const int nI = g[1];
        const int nJ = g[2];
        // The product is taken in long long so that a size such as 50000 by 50000 cannot overflow
        // int before it is compared with the limit.
        if (nI < 1 || nJ < 1 || static_cast<long long>(nI) * nJ > VTDisplayCutPlane::MAX_GRID_POINTS)
            return SetError(PreLoc(function, __LINE__), 1007, "Illegal cutplane grid size %d x %d", nI, nJ);
        const int points = nI * nJ;
        grid.reset(new (std::nothrow) VTCutPlaneGrid);
        // The grid is created with scalar and vector arrays only for the blocks the line names.
        if (!grid || !grid->Create(nI, nJ, g[4] >= 0, g[5] >= 0)) return SetAllocError(PreLoc(function, __LINE__));
        auto* nodeBlock = static_cast<VTFNodeBlock*>(m_pParser->FindBlock(VTF_TYPE_NODES, g[0]));
        auto* flags = static_cast<VTFResultBlock*>(m_pParser->FindBlock(VTF_TYPE_RESULTS, g[3]));
        if (!nodeBlock || !flags)
            return SetError(PreLoc(function, __LINE__), 1210, "%s",
                            "Could not find node and computed blocks for cutplane grid");
        if (!nodeBlock->ReadBlock()) return SetErrorFrom(PreLoc(function, __LINE__), *nodeBlock, 1105, "%s", "");
        if (!flags->ReadBlock()) return SetErrorFrom(PreLoc(function, __LINE__), *flags, 1105, "%s", "");
        // The node block must hold exactly one point for each grid position, nI times nJ.
        if (nodeBlock->GetCoordinates().GetNumItems() != points)
            return SetError(PreLoc(function, __LINE__), 1007, "Node block %d holds %d points; the cutplane grid takes %d",
                            g[0], nodeBlock->GetCoordinates().GetNumItems(), points);
        grid->points = nodeBlock->GetCoordinates();
        // A copy of the wrong length means the assignment could not allocate.
        if (grid->points.GetNumItems() != points) return SetAllocError(PreLoc(function, __LINE__));
        // Flags beyond the grid are ignored, and a shorter or missing flag array leaves the
        // remaining points as Create set them.
        if (const VTFloatArray* computed = flags->GetScalarResults())
            for (int i = 0; i < computed->GetNumItems() && i < points; ++i) grid->valid[i] = GridFlag((*computed)[i]);
        if (g[4] >= 0) {
            VTFResultBlock* block = LoadResults(*this, g[4], "Could not find scalar results block for cutplane grid",
                                                function);
            if (!block) return false;
            // A block without scalar results leaves the grid's scalars as created.
            if (const VTFloatArray* values = block->GetScalarResults()) {
                if (values->GetNumItems() != points)
                    return SetError(PreLoc(function, __LINE__), 1007,
                                    "*RESULTS block %d holds %d values; the cutplane grid takes %d", g[4],
                                    values->GetNumItems(), points);
                *grid->scalars = *values;
            }
        }
        if (g[5] >= 0) {
            VTFResultBlock* block = LoadResults(*this, g[5], "Could not find vector results block for cutplane grid",
                                                function);
            if (!block) return false;
            if (const VTVectorArray* vectors = block->GetVectorResults()) {
                if (vectors->GetNumItems() != points)
                    return SetError(PreLoc(function, __LINE__), 1007,
                                    "*RESULTS block %d holds %d vectors; the cutplane grid takes %d", g[5],
                                    vectors->GetNumItems(), points);
                *grid->vectors = *vectors;
            }
        }
    }
    // Every grid check runs before anything is handed over, so a grid error leaves the target
    // without these parts. The grid is set only after all parts were taken.
    if (!HandOver(target, parts)) return SetAllocError(PreLoc(function, __LINE__));
    if (grid) target->SetGrid(grid.release());
    return true;
}

bool VTDataVTFInterface::GetCutSurface(VTFrame* frame, const VTCutSurfaceSettings* settings, int frameID, int item,
                                       VTDisplayCutSurface* target, VTProgress*) {
    std::vector<std::string> words;
    if (!settings || !target || !FindItemLine(m_pParser, "%CUTSURFACE", settings->GetID(), frameID, words))
        return false;
    SurfaceSettings surface;
    surface.kind = CUT_SURFACE;
    surface.fringeID = settings->GetMapScalarResultID();
    surface.contourID = settings->GetContourLinesResultID();
    surface.vectorID = settings->GetMapVectorResultID();
    surface.matrix = &settings->GetTransformation();
    PartList parts;
    size_t rest = 0;
    if (!MakeSurfaceParts(*this, words, surface, frame, item, parts, rest)) return false;
    if (!HandOver(target, parts)) return SetAllocError(PreLoc("VTDataVTFInterface::GetCutSurface()", __LINE__));
    return true;
}

bool VTDataVTFInterface::GetIsoSurface(VTFrame* frame, const VTIsoSurfaceSettings* settings, int frameID, int item,
                                       VTDisplayIsoSurface* target, VTProgress*) {
    std::vector<std::string> words;
    if (!settings || !target || !FindItemLine(m_pParser, "%ISOSURFACE", settings->GetID(), frameID, words))
        return false;
    SurfaceSettings surface;
    surface.kind = ISO_SURFACE;
    surface.fringeID = settings->GetMapScalarResultID();
    surface.contourID = settings->GetContourLinesResultID();
    surface.vectorID = settings->GetMapVectorResultID();
    PartList parts;
    size_t rest = 0;
    if (!MakeSurfaceParts(*this, words, surface, frame, item, parts, rest)) return false;
    if (!HandOver(target, parts)) return SetAllocError(PreLoc("VTDataVTFInterface::GetIsoSurface()", __LINE__));
    return true;
}

// The frame is not used, since a trace is no part of one.
bool VTDataVTFInterface::GetParticleTrace(VTFrame*, const VTParticleTraceSettings* settings, int frameID,
                                          VTDisplayParticleTrace* target, VTProgress*) {
    const char* function = "VTDataVTFInterface::GetParticleTrace()";
    std::vector<std::string> words;
    if (!settings || !target || !FindItemLine(m_pParser, "%PARTICLETRACE", settings->GetID(), frameID, words))
        return false;
    // The first word holds four comma-separated block IDs: positions, times, scalars and vectors,
    // for example "12,13,-1,14"; a negative ID after the first leaves that role out.
    const std::vector<int> ids = words.empty() ? std::vector<int>() : IntFields(words[0]);
    if (ids.size() < 4) return SetError(PreLoc(function, __LINE__), 1007, "%s", "A particle trace line needs four block IDs");
    VTFResultBlock* positions = LoadResults(*this, ids[0], "Could not find particle trace position block", function);
    if (!positions) return false;
    // Positions must be three-dimensional vector results; any other block is refused with an error
    // that has no text.
    if (positions->GetDimension() != 3 || !positions->GetVectorResults())
        return SetErrorText(PreLoc(function, __LINE__), 1007, VTString());
    VTFResultBlock* others[3] = {nullptr, nullptr, nullptr};
    // others[k] holds the block for role k + 1: times, scalars, then vectors.
    for (int k = 0; k < 3; ++k) {
        if (ids[static_cast<size_t>(k + 1)] < 0) continue;
        others[k] = LoadResults(*this, ids[static_cast<size_t>(k + 1)], "Could not find particle trace time block",
                                function);
        if (!others[k]) return false;
    }
    const VTFloatArray* times = others[0] ? others[0]->GetScalarResults() : nullptr;
    const VTFloatArray* scalars = others[1] ? others[1]->GetScalarResults() : nullptr;
    const VTVectorArray* vectors = others[2] ? others[2]->GetVectorResults() : nullptr;
    // A block named for them must hold values of their kind: one of the
    // other dimension would leave them out unnoticed.
    const bool given[3] = {times != nullptr, scalars != nullptr, vectors != nullptr};
    static const char* const kRoles[3] = {"times", "scalars", "vectors"};
    for (int k = 0; k < 3; ++k)
        if (others[k] && !given[k])
            return SetError(PreLoc(function, __LINE__), 1007,
                            "*RESULTS block %d holds no %s for the particle trace's %s",
                            ids[static_cast<size_t>(k + 1)], k == 2 ? "vectors" : "scalar values", kRoles[k]);
    // One value a position, checked here: the display trace would take the
    // positions before it refused the values.
    const int points = positions->GetVectorResults()->GetNumItems();
    // A role left out counts as `points` and always passes. With 100 positions, 100 times, no
    // scalars and 99 vectors, only the vectors are refused, and the message names the vector
    // block.
    const int held[3] = {times ? times->GetNumItems() : points, scalars ? scalars->GetNumItems() : points,
                         vectors ? vectors->GetNumItems() : points};
    for (int k = 0; k < 3; ++k)
        if (held[k] != points)
            return SetError(PreLoc(function, __LINE__), 1007,
                            "*RESULTS block %d holds %d %s; the particle trace takes %d",
                            ids[static_cast<size_t>(k + 1)], held[k], k == 2 ? "vectors" : "values", points);
    // The checks above leave no count mismatch here, so a refusal is reported as an allocation
    // failure.
    if (!target->Set(*positions->GetVectorResults(), times, scalars, vectors))
        return SetAllocError(PreLoc(function, __LINE__));
    return true;
}
