// Hand-made VTF files for the tests of the VTF container: a builder of
// binary files (either byte order, plain or with compressed data sections),
// a parser with a message-capturing owner, and error helpers.
#pragma once

#include <bzlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "VTOAPIInstance.h"
#include "VTOInfoHandler.h"
#include "VTOVTFBlock.h"
#include "VTOVTFBlockDB.h"
#include "VTOVTFParser.h"

namespace vtftest {

// The bytes of a binary VTF file, written value by value.
class BinaryFile {
public:
    // swapped: every int32 and float in the other byte order.
    explicit BinaryFile(bool swapped = false) : m_swapped(swapped) {}

    BinaryFile& Int(int32_t v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        for (int i = 0; i < 4; ++i) {
            const int shift = m_swapped ? 8 * (3 - i) : 8 * i;
            m_bytes += static_cast<char>((u >> shift) & 0xFF);
        }
        return *this;
    }
    BinaryFile& Float(float f) {
        int32_t v;
        std::memcpy(&v, &f, 4);
        return Int(v);
    }
    BinaryFile& Bytes(const std::string& raw) {
        m_bytes += raw;
        return *this;
    }
    // An 80-byte text field.
    BinaryFile& Text80(const std::string& text) {
        std::string field = text.substr(0, 80);
        field.resize(80, '\0');
        return Bytes(field);
    }
    // Magic values and version; for version 2 the extension of `extension`
    // bytes starting with the compression flag.
    BinaryFile& Header(int version = 1, int compression = 0, int extension = 4) {
        Int(231272).Int(-160871).Int(251271).Int(version);
        if (version >= 2) {
            Int(extension).Int(compression);
            m_bytes.append(static_cast<size_t>(extension > 4 ? extension - 4 : 0), '\x7f');
        }
        m_compressed = version >= 2 && compression != 0;
        return *this;
    }
    // A block framed by its header size H (the two size fields plus
    // `headerFields`) and its data section, then the end marker. In a
    // compressed file the section holds the stored-raw mark -1 before the
    // payload unless `section` is given whole.
    BinaryFile& Block(int code, int id, const std::string& headerFields, const std::string& payload) {
        std::string section = payload;
        if (m_compressed) section = BinaryFile(m_swapped).Int(-1).Bytes(payload).Get();
        return FramedBlock(code, id, headerFields, section);
    }
    BinaryFile& FramedBlock(int code, int id, const std::string& headerFields, const std::string& section) {
        Int(code).Int(id);
        Int(8 + static_cast<int>(headerFields.size())).Int(static_cast<int>(section.size()));
        Bytes(headerFields).Bytes(section);
        return Int(-999);
    }
    // A section compressed with bzip2 (compressed files only): U, stream.
    std::string CompressedSection(const std::string& payload, int storedSize) const {
        std::string packed(payload.size() * 2 + 600, '\0');
        unsigned int length = static_cast<unsigned int>(packed.size());
        BZ2_bzBuffToBuffCompress(&packed[0], &length, const_cast<char*>(payload.data()),
                                 static_cast<unsigned int>(payload.size()), 9, 0, 30);
        packed.resize(length);
        return BinaryFile(m_swapped).Int(storedSize).Bytes(packed).Get();
    }
    BinaryFile Fields() const { return BinaryFile(m_swapped); }

    const std::string& Get() const { return m_bytes; }

private:
    bool m_swapped;
    bool m_compressed = false;
    std::string m_bytes;
};

// Keeps every message the parser sends.
class CapturingHandler : public VTInfoHandler {
public:
    void Message(int kind, const VTString& text) override { messages.emplace_back(kind, text.GetStr()); }
    int Count(int kind) const {
        int n = 0;
        for (const auto& m : messages) n += m.first == kind;
        return n;
    }
    bool Has(int kind, const std::string& part) const {
        for (const auto& m : messages)
            if (m.first == kind && m.second.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::pair<int, std::string>> messages;
};

// A parser owned by an engine instance whose messages are captured, over a
// file written into a private temporary folder.
class ParserFixture {
    // Declared first, so that the parser goes before its owner and folder.
    vorntest::TempDir m_folder;
    VTDArireAPIInstance m_instance;
    CapturingHandler* m_handler;

public:
    ParserFixture() : m_instance(1) {
        m_handler = new CapturingHandler;
        m_instance.SetInfoHandler(m_handler);
        parser.reset(new VTFParser(&m_instance, VTString("")));
    }
    // Writes the file and parses it.
    bool Parse(const std::string& content, const std::string& name = "model.vtf") {
        path = m_folder.File(name);
        vorntest::WriteFile(path, content);
        parser->SetFileName(VTString(path.c_str()));
        return parser->ParseFile(nullptr);
    }
    int ErrorCode() {
        VTError error;
        parser->GetError(error);
        return error.GetCode();
    }
    // The held error with its inner errors.
    std::string ErrorText() {
        VTError error;
        parser->GetError(error);
        return error.GetText(false, -1).GetStr();
    }
    int TotalBlocks() const {
        int n = 0;
        for (int type = 0; type < VTF_NUM_BLOCK_TYPES; ++type) n += parser->GetNumBlocks(type);
        return n;
    }
    CapturingHandler& Messages() { return *m_handler; }
    std::string File(const std::string& name) const { return m_folder.File(name); }

    std::unique_ptr<VTFParser> parser;
    std::string path;
};

inline std::string BlockErrorText(VTFBlock& block) {
    VTError error;
    block.GetError(error);
    return error.GetText(false, -1).GetStr();
}

// A file of the kept VTF fuzz corpus.
inline std::string CorpusFile(const std::string& name) {
    return vorntest::ReadFile(std::string(VORN_FUZZ_CORPUS_DIR) + "/vtf_file/" + name);
}

// The resident memory of this process in MB, or (key "VmHWM:") its peak
// since ResetPeakResident; -1 where /proc cannot tell.
inline double ResidentMegabytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, std::strlen(key), key) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
    return -1.0;
}
inline void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace vtftest
