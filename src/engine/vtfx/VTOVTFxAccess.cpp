// VTFxAccess: the main document "VTF.xml", database and case registration,
// closing with the DigitalSignature; VTODigitalSignature (MD5, RFC 1321).
#include "VTOVTFxAccess.h"

#include <zip.h>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include <tinyxml.h>

#include "VTOVTFxProperties.h"
#include "VTOVTFxXml.h"

// Finish appends this text to the digested bytes, so the stored signature depends on it as well as
// on the entries. Changing it makes every signature stored earlier fail CheckDigitalSignature.
const char* const VTFX_IDENTITY_TEXT = "VornSystem 3f6c2a1e-8b4d-4e7a-9c05-1d2e3f4a5b6c";

namespace {

// Error location tagged with this file's module name.
VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFxAccess", function, line); }

// __LINE__ expands where VT_LOC is used, so errors report the caller's line.
#define VT_LOC(function) Location(function, __LINE__)

// Root entry whose presence marks a VTFx archive; it holds the database and case lists and the
// signature.
const char* kMainDocument = "VTF.xml";

// ---------------------------------------------------------------------------
// MD5 block transform

inline std::uint32_t RotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Additive constants of the MD5 transform, one per step 0-63.
const std::uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
// Rotation amounts per round, chosen by step index mod 4. None is 0 or 32, so RotateLeft never
// shifts by 32.
const int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

}  // namespace

void VTODigitalSignature::Start() {
    // MD5 starting state; m_bitCount counts the message bits fed so far.
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
    m_bitCount = 0;
    m_bStarted = true;
}

void VTODigitalSignature::Transform(const unsigned char block[64]) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        // Bytes are read as little-endian words: bytes 01 02 03 04 give 0x04030201.
        x[i] = std::uint32_t(block[4 * i]) | (std::uint32_t(block[4 * i + 1]) << 8) |
               (std::uint32_t(block[4 * i + 2]) << 16) | (std::uint32_t(block[4 * i + 3]) << 24);
    }
    std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int g;
        // There are four rounds of 16 steps, each with its own mixing function and word order g.
        // For example, step 17 (round 1) uses word (5*17+1) % 16 = 6.
        const int round = i / 16;
        if (round == 0) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (round == 1) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (round == 2) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const std::uint32_t next = b + RotateLeft(a + f + kSines[i] + x[g], kShifts[round][i % 4]);
        // The four working words rotate each step, with the new value entering at b.
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding to the previous state chains each block to the ones before it.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void VTODigitalSignature::Update(const unsigned char* bytes, int length) {
    // A new digest starts if none is running, even when the input is empty.
    if (!m_bStarted) Start();
    if (!bytes || length <= 0) return;
    // The bytes already waiting in m_buffer must be taken before m_bitCount grows.
    std::size_t used = static_cast<std::size_t>((m_bitCount / 8) % 64);
    m_bitCount += std::uint64_t(length) * 8;
    std::size_t i = 0;
    const std::size_t n = static_cast<std::size_t>(length);
    if (used) {
        // For example, with 60 bytes waiting and 10 new, 4 fill the buffer, it is transformed, and
        // the last 6 start the next block.
        const std::size_t fill = 64 - used < n ? 64 - used : n;
        std::memcpy(m_buffer + used, bytes, fill);
        i = fill;
        used += fill;
        if (used < 64) return;
        Transform(m_buffer);
    }
    // Whole blocks are transformed straight from the input, without copying.
    for (; i + 64 <= n; i += 64) Transform(bytes + i);
    if (i < n) std::memcpy(m_buffer, bytes + i, n - i);
}

void VTODigitalSignature::Update(const VTString& text) {
    // GetLength bytes are digested, with no terminating zero.
    Update(reinterpret_cast<const unsigned char*>(text.GetStr()), text.GetLength());
}

VTString VTODigitalSignature::GetHexDigest() {
    if (!m_bStarted) Start();
    const std::uint64_t bits = m_bitCount;
    // The first pad byte is 0x80 and the rest are zero. At most 64 are used: 56 waiting bytes need
    // 120 - 56 = 64.
    unsigned char padding[72] = {0x80};
    const std::size_t used = static_cast<std::size_t>((bits / 8) % 64);
    // Padding brings the total to 56 mod 64 so the 8 length bytes end a block. For example, 10
    // waiting bytes take 46, and 60 take 60, reaching 120, which is 56 into the second block.
    const std::size_t padLength = used < 56 ? 56 - used : 120 - used;
    Update(padding, static_cast<int>(padLength));
    unsigned char length[8];
    // The length is the bit count from before padding, written little-endian.
    for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(bits >> (8 * i));
    Update(length, 8);
    VTString hex;
    for (int i = 0; i < 16; ++i) {
        // Produces 32 upper-case hex digits, taking each state word's bytes lowest first.
        hex += VTStringFormat("%02X", static_cast<unsigned>((m_state[i / 4] >> (8 * (i % 4))) & 0xFF));
    }
    // The next Update or GetHexDigest starts again from the initial state.
    m_bStarted = false;
    return hex;
}

VTString VTODigitalSignature::Finish() {
    Update(VTString(VTFX_IDENTITY_TEXT));
    return GetHexDigest();
}

// ---------------------------------------------------------------------------
// VTFxAccess

VTFxAccess::VTFxAccess() { SetClassTag("VTFxAccess"); }

VTFxAccess::~VTFxAccess() { VTFxAccess::Close(); }

bool VTFxAccess::IsVTFxFile(const VTString& path) {
    struct stat info;
    // Checking with stat first means a blank or missing path returns false without opening any
    // archive.
    if (path.IsBlank() || ::stat(path.GetStr(), &info) != 0) return false;
    int code = 0;
    zip_t* archive = zip_open(path.GetStr(), ZIP_RDONLY, &code);
    if (!archive) return false;
    bool found = false;
    // Entries are scanned from the last one down; only an exact, case-sensitive name match counts.
    for (zip_int64_t i = zip_get_num_entries(archive, 0) - 1; i >= 0 && !found; --i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        found = name && std::strcmp(name, kMainDocument) == 0;
    }
    // zip_discard closes the read-only archive without writing anything.
    zip_discard(archive);
    return found;
}

bool VTFxAccess::OpenNewFile(const VTString& name) { return BeginStreamedEntry(name); }

bool VTFxAccess::WriteNewFile(const VTString& text) {
    // GetLength bytes, with no terminating zero.
    return AppendStreamedEntry(text.GetStr(), static_cast<std::size_t>(text.GetLength()));
}

bool VTFxAccess::CloseNewFile() { return EndStreamedEntry(); }

bool VTFxAccess::AddDatabase(const TiXmlDocument* document, bool overwrite) {
    return AddFolderDocument(document, overwrite, false);
}

bool VTFxAccess::AddCase(const TiXmlDocument* document, bool overwrite) {
    return AddFolderDocument(document, overwrite, true);
}

bool VTFxAccess::AddFolderDocument(const TiXmlDocument* document, bool overwrite, bool isCase) {
    const char* function = isCase ? "VTFxAccess::AddCase()" : "VTFxAccess::AddDatabase()";
    const char* kind = isCase ? "Case" : "Database";
    if (!document) {
        return SetError(VT_LOC(function), 1006, "Pointer to %s Xml document is NULL", isCase ? "case" : "database");
    }
    VTFxXmlDocument main(false);
    // The main document is read first, so an unreadable VTF.xml fails before anything is written.
    if (!ReadXmlFile(VTString(kMainDocument), &main)) return SetErrorChained(VT_LOC(function), 1252, "%s", "");
    const TiXmlElement* root = VTXmlElement::FirstChildElement(document);
    // The root element name must equal kind exactly, "Case" or "Database".
    if (!root || std::strcmp(root->Value(), kind) != 0) {
        return SetError(VT_LOC(function), 1256, "<%s> not found in %s Xml document.", kind, isCase ? "case" : "database");
    }
    const VTString folder = VTXmlElement::GetAttribute(root, VTString("Folder"), VTString());
    // The Folder attribute becomes part of an entry name, so it goes through IsSafeEntryName
    // first; an absent attribute gives the empty default, which faces the same check.
    if (!IsSafeEntryName(folder)) {
        return SetError(VT_LOC(function), 1256, "Folder '%s' is not a valid folder name", folder.GetStr());
    }
    // For example, a case with Folder "C1" is stored as "C1" + separator + "Case.xml".
    const VTString entry = folder + GetPathSeparator() + kind + ".xml";
    if (!WriteXmlFile(entry, document, overwrite)) return SetErrorChained(VT_LOC(function), 1106, "%s", "");
    TiXmlElement* list = isCase ? main.GetCasesElement() : main.GetDatabasesElement();
    if (!list) {
        return SetError(VT_LOC(function), 1256, "%s",
                        isCase ? "Could not find case root element in main document"
                               : "Database root not found in main document");
    }
    // A new child named like the document's root is appended to the Cases or Databases list.
    VTXmlElement* item = VTXmlElement::CreateChildElement(list, VTString(root->Value()), -1, VTString());
    if (!item) return SetAllocError(VT_LOC(function));
    static const char* const kDatabaseAttributes[] = {"ID", "Name", "Folder", nullptr};
    static const char* const kCaseAttributes[] = {"ID", "Name", "DatabaseID", "Folder", "FullDatabase", nullptr};
    // Attributes are copied in list order. A missing or blank value is written empty, except
    // FullDatabase, which becomes "False".
    for (const char* const* name = isCase ? kCaseAttributes : kDatabaseAttributes; *name; ++name) {
        const bool full = std::strcmp(*name, "FullDatabase") == 0;
        const char* value = root->Attribute(*name);
        const bool blank = !value || VTString(value).IsBlank();
        static_cast<TiXmlElement*>(item)->SetAttribute(*name, blank ? (full ? "False" : "") : value);
    }
    // The main document already exists, so it is rewritten with overwrite set.
    if (!WriteXmlFile(VTString(kMainDocument), &main, true)) {
        return SetErrorChained(VT_LOC(function), 1106, "Could not overwrite main document with new %s info",
                               isCase ? "case" : "database");
    }
    return true;
}

bool VTFxAccess::WriteDataProperties(const VTString& name, const VTPropertyGroup& collection, bool overwrite) {
    if (name.IsBlank()) return SetErrorText(VT_LOC("VTFxAccess::WriteDataProperties()"), 1103, VTString());
    VTFxXmlDocument document(true);
    VTVTFxProperties properties;
    if (!properties.CreateXml(&document, collection)) {
        return SetError(VT_LOC("VTFxAccess::WriteDataProperties()"), 1256, "Unable to create Xml for given properties");
    }
    if (!WriteXmlFile(name, &document, overwrite)) {
        return SetErrorChained(VT_LOC("VTFxAccess::WriteDataProperties()"), 1106,
                               "Unable to write properties Xml to archive");
    }
    return true;
}

// Only reports whether VTF.xml reads into a document; the document itself is discarded.
bool VTFxAccess::ReadMainDocument() {
    if (IsClosed()) return false;
    VTFxXmlDocument main(false);
    return ReadXmlFile(VTString(kMainDocument), &main);
}

// One read of the database list: the count, the entry at an index (index >= 0)
// or the first with an ID (index < 0).
bool VTFxAccess::ReadDatabaseList(int index, int id, VTFxDatabaseInfo* info, int* count, const char* function) {
    VTFxXmlDocument main(false);
    if (!ReadXmlFile(VTString(kMainDocument), &main)) return SetErrorChained(VT_LOC(function), 1252, "%s", "");
    const TiXmlElement* list = main.GetDatabasesElement();
    if (!list) return SetError(VT_LOC(function), 1256, "Databases root not found in main document");
    if (count) {
        *count = 0;
        // Count mode returns right after counting and ignores index and id.
        for (const TiXmlElement* e = list->FirstChildElement(); e; e = e->NextSiblingElement()) ++*count;
        return true;
    }
    const TiXmlElement* found = nullptr;
    if (index >= 0) {
        // index counts from 0 among the list's child elements.
        found = VTXmlElement::GetChildElement(list, index);
        if (!found) return SetError(VT_LOC(function), 1256, "No database at index %d in main document", index);
    } else {
        for (const TiXmlElement* e = list->FirstChildElement(); e && !found; e = e->NextSiblingElement()) {
            if (VTXmlElement::GetID(e) == id) found = e;
        }
        // A missing ID returns false without setting an error, unlike a bad index.
        if (!found) return false;
    }
    if (info) {
        info->ID = VTXmlElement::GetID(found);
        info->Name = VTXmlElement::GetAttribute(found, VTString("Name"), VTString());
        info->Folder = VTXmlElement::GetAttribute(found, VTString("Folder"), VTString());
        if (!IsSafeEntryName(info->Folder)) {
            return SetError(VT_LOC(function), 1256, "Folder '%s' is not a valid folder name", info->Folder.GetStr());
        }
        // This is the same entry name that AddDatabase writes for the folder.
        info->DocumentPath = info->Folder + GetPathSeparator() + "Database.xml";
    }
    return true;
}

int VTFxAccess::GetNumDatabases() {
    // A VTFx file whose main document cannot be read now (a closed archive) counts none.
    if (IsVTFxFile(GetFileName()) && !ReadMainDocument()) return 0;
    int count = -1;
    // Any other failure gives -1. For example, a list with two database children gives 2.
    return ReadDatabaseList(-1, 0, nullptr, &count, "VTFxAccess::GetNumDatabases()") ? count : -1;
}

bool VTFxAccess::GetDatabase(int index, VTFxDatabaseInfo* info) {
    // A negative index is refused here, because ReadDatabaseList would treat it as a lookup by ID.
    if (index < 0) return SetError(VT_LOC("VTFxAccess::GetDatabase()"), 1256, "No database at index %d in main document", index);
    return ReadDatabaseList(index, 0, info, nullptr, "VTFxAccess::GetDatabase()");
}

bool VTFxAccess::GetDatabaseByID(int id, VTFxDatabaseInfo* info) {
    return ReadDatabaseList(-1, id, info, nullptr, "VTFxAccess::GetDatabaseByID()");
}

bool VTFxAccess::Close() {
    if (IsClosed()) return true;
    // Read-only archives, and archives not asked for a signature, are closed once.
    if (IsReadOnly() || !m_bCreateSignature) return VTZipArchive::Close();
    // Write the archive, open it again and store the digest of what was written.
    const VTString password = GetPassword();
    // The digest must cover the entries as written, so the archive is closed to write them,
    // reopened to read them back, and closed again once the signature is stored. The second close
    // runs even when storing fails, and the result needs both steps to succeed.
    if (!VTZipArchive::Close()) return false;
    Reopen();
    if (!IsClosed() && !password.IsEmpty()) SetPassword(password);
    VTString signature;
    const bool stored = CreateDigitalSignature(&signature) && StoreDigitalSignature(signature);
    const bool closed = VTZipArchive::Close();
    return stored && closed;
}

bool VTFxAccess::CreateDigitalSignature(VTString* signature) {
    if (!signature) return SetErrorText(VT_LOC("VTFxAccess::CreateDigitalSignature()"), 1004, VTString());
    if (IsClosed()) return SetError(VT_LOC("VTFxAccess::CreateDigitalSignature()"), 1104, "Archive is not open.");
    VTODigitalSignature digest;
    std::vector<unsigned char> bytes;
    // Every slot is visited, and slots without a folder are skipped.
    for (int i = 0, n = GetNumEntrySlots(); i < n; ++i) {
        VTString folder;
        if (!GetEntryFolder(i, folder)) continue;
        folder.MakeUpper();
        // Only entries in folders whose upper-cased name starts with DATABASE or CASE are
        // digested, such as "Case1" or "database". VTF.xml sits in no folder, so storing the
        // signature in it does not change the digest.
        if (std::strncmp(folder.GetStr(), "DATABASE", 8) != 0 && std::strncmp(folder.GetStr(), "CASE", 4) != 0) continue;
        if (!ExtractEntry(i, bytes, "VTFxAccess::CreateDigitalSignature()")) {
            return SetErrorChained(VT_LOC("VTFxAccess::CreateDigitalSignature()"), 1253, "%s", "");
        }
        // Fed in pieces: an entry may pass what one int counts.
        for (std::size_t done = 0; done < bytes.size();) {
            // For example, a 3 GiB entry is fed as three pieces of at most 2^30 bytes.
            const std::size_t piece = bytes.size() - done < (1u << 30) ? bytes.size() - done : (1u << 30);
            digest.Update(bytes.data() + done, static_cast<int>(piece));
            done += piece;
        }
    }
    *signature = digest.Finish();
    return true;
}

bool VTFxAccess::StoreDigitalSignature(const VTString& signature) {
    const char* function = "VTFxAccess::StoreDigitalSignature()";
    VTFxXmlDocument main(false);
    if (!ReadXmlFile(VTString(kMainDocument), &main)) return SetErrorChained(VT_LOC(function), 1252, "%s", "");
    // Looks up the path VTF → FileInfo → DigitalSignature in the main document.
    TiXmlElement* element = VTXmlElement::FirstChildElement(
        VTXmlElement::FirstChildElement(VTXmlElement::FirstChildElement(&main, VTString("VTF")), VTString("FileInfo")),
        VTString("DigitalSignature"));
    if (!element) return SetError(VT_LOC(function), 1256, "<DigitalSignature> not found in main document.");
    TiXmlNode* first = element->FirstChild();
    // An existing text child is changed in place; otherwise a new text node is appended, and
    // LinkEndChild hands it to the document to own.
    if (first && first->ToText()) {
        first->SetValue(signature.GetStr());
    } else {
        TiXmlText* text = new (std::nothrow) TiXmlText(signature.GetStr());
        if (!text) return SetAllocError(VT_LOC(function));
        element->LinkEndChild(text);
    }
    if (!WriteXmlFile(VTString(kMainDocument), &main, true)) {
        return SetErrorChained(VT_LOC(function), 1106, "Could not write main document with new digital signature.");
    }
    return true;
}

VTString VTFxAccess::ReadStoredSignature(bool* found) {
    *found = false;
    VTFxXmlDocument main(false);
    if (!ReadXmlFile(VTString(kMainDocument), &main)) return VTString();
    const TiXmlElement* element = VTXmlElement::FirstChildElement(
        VTXmlElement::FirstChildElement(VTXmlElement::FirstChildElement(&main, VTString("VTF")), VTString("FileInfo")),
        VTString("DigitalSignature"));
    *found = element != nullptr;
    return VTXmlElement::GetText(element);
}

bool VTFxAccess::CheckDigitalSignature() {
    const char* function = "VTFxAccess::CheckDigitalSignature()";
    bool found = false;
    const VTString stored = ReadStoredSignature(&found);
    if (!found) return SetErrorChained(VT_LOC(function), 1253, "No DigitalSignature in the main document");
    VTString computed;
    // The signature is recomputed over the archive's current entries, the same way Close computed
    // it.
    if (!CreateDigitalSignature(&computed)) return SetErrorChained(VT_LOC(function), 1253, "%s", "");
    // The stored text is trimmed first, so whitespace around it in the XML does not cause a
    // mismatch.
    if (stored.Trimmed().Compare(computed) != 0) {
        return SetError(VT_LOC(function), 1253, "DigitalSignature '%s' does not match the archive's content ('%s')",
                        stored.GetStr(), computed.GetStr());
    }
    return true;
}
