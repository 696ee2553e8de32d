/*
 * Builds a VTFx database folder inside an in-memory archive from a fuzz input and checks that
 * parsing, block reading and writing the table of contents keep their contracts. RunVtfxDatabase
 * splits the input with SplitParts, writes the parts as entries, parses them and hands the
 * database to WalkBlocks, which reads every registered block and, through ReadFileElements and
 * ReadData, each data entry it names. CheckCode grades each step by the error code its database or
 * block holds. The per-type counts WalkBlocks collects are compared with those of a second parse
 * after WriteTOC.
 */
#include "VtfxDatabaseRoad.h"

#include <zip.h>

#include <vector>

#include <tinyxml.h>

#include "VTOVTFxAccess.h"
#include "VTOVTFxBlocks.h"
#include "VTOVTFxDatabase.h"
#include "VTOVTFxXml.h"

namespace vornfuzz {

namespace {

// Error codes a database read from hostile bytes may end in.
bool ExpectedDatabaseCode(int code) {
    switch (code) {
    case 1002: case 1004: case 1007: case 1105: case 1106: case 1250: case 1251: case 1252: case 1253:
    case 1256:
        return true;
    default:
        return false;
    }
}

// Unlike the archive road, a success that still leaves an error code is a finding; a failure
// passes with code zero or one that ExpectedDatabaseCode lists.
std::string CheckCode(VTErrorBase& holder, bool succeeded, const std::string& step) {
    const int code = holder.GetErrorCode(true);
    if (succeeded) return code == 0 ? std::string() : step + ": succeeded with error " + std::to_string(code);
    if (code != 0 && !ExpectedDatabaseCode(code)) return step + ": unexpected error code " + std::to_string(code);
    return std::string();
}

// The input's parts, split at the separator line.
std::vector<std::string> SplitParts(const uint8_t* data, size_t size) {
    // At most three separators are cut, so the fourth part keeps any later ones, and resize pads
    // to four parts: "a", the separator, then "b" gives "a", "b" and two empty parts.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string separator = "\n@@\n";
    std::vector<std::string> parts;
    size_t start = 0;
    while (parts.size() < 3) {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos) break;
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    parts.resize(4);
    return parts;
}

// Reads the data entry a file element names in all four forms.
std::string ReadData(VTFxDatabase& database, const VTString& name, int count) {
    // A good read must hold exactly count items; the first failed grading is kept, and later reads
    // are graded only while nothing has been found.
    VTIntArray ints;
    bool read = database.ReadDataInt(name, ints, count);
    if (read && ints.GetNumItems() != count) return "ReadDataInt: item count differs";
    std::string finding = CheckCode(database, read, "ReadDataInt");
    VTFloatArray floats;
    read = database.ReadDataFloat(name, floats, count);
    if (read && floats.GetNumItems() != count) return "ReadDataFloat: item count differs";
    if (finding.empty()) finding = CheckCode(database, read, "ReadDataFloat");
    VTVectorArray vectors;
    read = database.ReadDataVector(name, vectors, count);
    if (read && vectors.GetNumItems() != count) return "ReadDataVector: item count differs";
    if (finding.empty()) finding = CheckCode(database, read, "ReadDataVector");
    VTFloatArray tensors;
    read = database.ReadDataTensor(name, tensors, count);
    // Six floats per tensor; the product is taken in long long so a large count does not overflow
    // int.
    if (read && tensors.GetNumItems() != 6LL * count) return "ReadDataTensor: item count differs";
    if (finding.empty()) finding = CheckCode(database, read, "ReadDataTensor");
    return finding;
}

// The block's descriptor and what its file elements name.
std::string ReadFileElements(VTFxDatabase& database, VTFxBlock& block) {
    VTXmlDocument document(false);
    TiXmlElement* root = block.GetRootElement(&document);
    block.ClearError();
    std::string finding;
    int n = 0;
    // At most 16 children of the descriptor root are looked at.
    for (TiXmlElement* child = VTXmlElement::FirstChildElement(root); child && n < 16 && finding.empty();
         child = VTXmlElement::NextSiblingElement(child), ++n) {
        VTString name;
        VTString ids;
        int count = 0;
        const bool isFile = std::string(child->Value()) == "File";
        // A File child goes through ReadFileElement, which may also name an ID entry; any other
        // child goes through ReadFileInfo under its own tag name.
        const bool named = isFile ? database.ReadFileElement(root, &name, &count, &ids)
                                  : database.ReadFileInfo(root, child->Value(), &name, &count);
        finding = CheckCode(database, named, "ReadFileElement");
        if (named && finding.empty()) finding = ReadData(database, name, count);
        if (named && finding.empty() && !ids.IsBlank()) finding = ReadData(database, ids, count);
    }
    return finding;
}

// Every registered block read and freed; the counts of blocks per type.
std::string WalkBlocks(VTFxDatabase& database, std::vector<int>& counts) {
    std::string finding;
    VTFxBlockDB* registry = database.GetBlockDB();
    // One counter per block type, all zero, so a database without a registry counts nothing.
    counts.assign(VTFX_NUM_BLOCK_TYPES, 0);
    for (int type = 0; type < VTFX_NUM_BLOCK_TYPES && finding.empty(); ++type) {
        counts[type] = registry ? registry->GetNumBlocks(type) : 0;
        for (int i = 0; i < counts[type] && finding.empty(); ++i) {
            VTFxBlock* block = registry->GetBlockAt(type, i);
            if (!block || block->GetBlockType() != type) return "registry holds a block of another type";
            // Blocks of one type must sit in strictly increasing ID order and be found again by
            // GetBlock under their ID.
            if (i > 0 && registry->GetBlockAt(type, i - 1)->GetID() >= block->GetID()) return "registry out of order";
            if (database.GetBlock(type, block->GetID()) != block) return "GetBlock does not find a registered block";
            const bool read = block->ReadBlock();
            // A per-state geometry is read by the per-state block the plain one holds.
            const VTFxGeometryBlock* geometry = dynamic_cast<VTFxGeometryBlock*>(block);
            // For a geometry block with a VTFx3 delegate, the delegate's loaded flag is the one
            // compared with what ReadBlock returned.
            const VTFxBlock* loaded = geometry && geometry->GetVTFx3Delegate() ? geometry->GetVTFx3Delegate() : block;
            if (read != loaded->IsDataLoaded()) return "ReadBlock and the loaded flag disagree";
            finding = CheckCode(*block, read, "ReadBlock");
            if (finding.empty()) finding = ReadFileElements(database, *block);
            block->FreeBlock();
            // Transformation result values are the only type allowed to stay loaded after
            // FreeBlock.
            if (block->IsDataLoaded() && type != VTFX_TRANSFORMATION_RESULT_VALUES) return "FreeBlock kept the data";
        }
    }
    // Lookups whose results go unchecked run so their code paths see the parsed registry, IDs of
    // -1 included.
    database.GetNumBlocks(VTFX_NODES);
    database.GetFirstStateInfoBlock();
    database.FindResultBlock(0, VTResultID(-1, -1));
    database.FindTransformationResultBlock(-1);
    return finding;
}

}  // namespace

std::string RunVtfxDatabase(const uint8_t* data, size_t size) {
    if (size == 0) return std::string();
    // Bit 0 of the first byte picks Data.txt over Data.dat; the remaining bytes are split into the
    // parts.
    const bool text = (data[0] & 1) != 0;
    const std::vector<std::string> parts = SplitParts(data + 1, size - 1);

    zip_error_t error;
    zip_error_init(&error);
    // An empty source that MODE_CREATE below fills with the entries.
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!source) return "no memory source";
    std::string finding;
    {
        VTFxAccess access;
        if (!access.Open(source, VTZipArchive::MODE_CREATE)) finding = "the archive in memory was not made";
        const char* const names[] = {"Database001\\Database.xml", "Database001\\Database-TOC.xml",
                                     "Database001\\Block.xml", text ? "Database001\\Data.txt" : "Database001\\Data.dat"};
        for (int i = 0; i < 4 && finding.empty(); ++i) {
            // An empty second part leaves Database-TOC.xml out of the archive; the other parts are
            // written even when empty.
            if (i == 1 && parts[i].empty()) continue;
            if (!access.WriteDataRaw(names[i], parts[i].data(), parts[i].size(), true)) finding = "an entry was not added";
        }
        if (finding.empty()) {
            std::vector<int> counts;
            VTFxDatabase database(&access);
            const bool parsed = database.Parse("Database001\\Database.xml", nullptr);
            finding = CheckCode(database, parsed, "Parse");
            access.ClearError();
            // A failed parse must leave every block type of the registry empty.
            if (finding.empty() && !parsed && database.GetBlockDB()) {
                for (int type = 0; type < VTFX_NUM_BLOCK_TYPES; ++type) {
                    if (database.GetBlockDB()->GetNumBlocks(type) != 0) finding = "a failed Parse left blocks";
                }
            }
            // The walk runs after a failed parse too; its counts are what the reparse is compared
            // with.
            if (finding.empty()) finding = WalkBlocks(database, counts);
            access.ClearError();
            // Written back, the table of contents lists what was parsed.
            if (finding.empty() && parsed) {
                const bool written = database.WriteTOC();
                finding = CheckCode(database, written, "WriteTOC");
                // A second database on the same archive parses the rewritten entries, and a
                // failure reports the reason's text.
                VTFxDatabase again(&access);
                if (written && !again.Parse("Database001\\Database.xml", nullptr)) {
                    VTError reason;
                    again.GetError(reason, true);
                    finding = std::string("the written table of contents does not parse: ") +
                              reason.GetText(false, 3).GetStr();
                }
                for (int type = 0; written && finding.empty() && type < VTFX_NUM_BLOCK_TYPES; ++type) {
                    if (again.GetBlockDB()->GetNumBlocks(type) != counts[type]) {
                        finding = "the written table of contents parses to other blocks";
                    }
                }
            }
        }
        access.Close();
    }
    zip_source_free(source);
    return finding;
}

}  // namespace vornfuzz
