/*
 * Drives one fuzz input through a VTFx archive opened from memory and turns any break of the read
 * contract into a message. RunVtfxArchive opens the bytes read-only, lists files and folders,
 * passes each listed file to ReadEntry, then queries folders, databases, the cases of VTF.xml and
 * the signature. CheckError grades each failing step by its error code. Steps whose results are
 * not graded still run so their code paths see the bytes, and the ClearError after each one keeps
 * its error from being graded with the next step.
 */
#include "VtfxArchiveRoad.h"

#include <zip.h>

#include <cstdlib>

#include <tinyxml.h>

#include "VTOVTFxAccess.h"
#include "VTOVTFxXml.h"

namespace vornfuzz {

namespace {

// Error codes a read of hostile bytes may end in.
bool ExpectedCode(int code) {
    switch (code) {
    case 1002: case 1004: case 1006: case 1007: case 1101: case 1103: case 1104: case 1105:
    case 1252: case 1253: case 1256:
        return true;
    default:
        return false;
    }
}

// The error code is read before the outcome is looked at; a success passes whatever the code, and
// a failure passes when its code is zero or one that ExpectedCode lists.
std::string CheckError(VTFxAccess& access, bool succeeded, const char* step) {
    const int code = access.GetErrorCode(true);
    if (succeeded) return std::string();
    if (code != 0 && !ExpectedCode(code)) return std::string(step) + ": unexpected error code " + std::to_string(code);
    return std::string();
}

std::string ReadEntry(VTFxAccess& access, const VTString& name) {
    std::string finding;
    // Seeded nonzero so that a failed read which leaves the size alone is reported: the reader
    // must set it to 0 whenever it gives no bytes.
    std::uint64_t size = 99;
    unsigned char* bytes = access.ReadDataRaw(name, &size);
    if (!bytes && size != 0) finding = "ReadDataRaw: no bytes but a size";
    std::free(bytes);
    access.ClearError();

    VTIntArray ints;
    // Each array starts with one item, so a failed read has to empty it to pass.
    ints.Add(1);
    if (!access.ReadIntData(name, &ints) && ints.GetNumItems() != 0) finding = "ReadIntData left values";
    access.ClearError();
    VTFloatArray floats;
    floats.Set(0, 1.0f);
    if (!access.ReadFloatData(name, &floats) && floats.GetNumItems() != 0) finding = "ReadFloatData left values";
    access.ClearError();
    VTVectorArray vectors;
    if (!access.ReadVector(name, &vectors) && vectors.GetNumItems() != 0) finding = "ReadVector left values";
    access.ClearError();
    VTXmlDocument document(false);
    if (!access.ReadXmlFile(name, &document) && document.FirstChild()) finding = "ReadXmlFile left nodes";
    access.ClearError();
    return finding;
}

}  // namespace

std::string RunVtfxArchive(const uint8_t* data, size_t size) {
    zip_error_t error;
    zip_error_init(&error);
    // An empty input gives a source with no buffer; the final 0 tells libzip not to free the
    // fuzzer's bytes.
    zip_source_t* source = zip_source_buffer_create(size ? data : nullptr, size, 0, &error);
    zip_error_fini(&error);
    if (!source) return "no memory source";
    std::string finding;
    {
        // The braces end access before the source is freed below.
        VTFxAccess access;
        const bool opened = access.Open(source, VTZipArchive::MODE_READ_ONLY);
        finding = CheckError(access, opened, "Open");
        if (opened) {
            VTStringArray files;
            VTStringArray folders;
            access.FindFiles("", true, &files);
            access.FindFolders("", true, &folders);
            access.FindFiles("Database001", false, &files);
            access.FindFolders("Database001", false, &folders);
            for (int i = 0; i < files.GetNumItems() && finding.empty(); ++i) finding = ReadEntry(access, files[i]);
            VTString folder;
            for (int i = 0; i < access.GetNumEntrySlots(); ++i) access.GetEntryFolder(i, folder);
            access.GetSubFolders("", "Case");
            access.GetSubFolders("", "Database");
            access.ClearError();

            const int databases = access.GetNumDatabases();
            access.ClearError();
            // At most 64 databases are looked up, however large a count the bytes declare.
            for (int i = 0; i < databases && i < 64; ++i) {
                VTFxDatabaseInfo info;
                if (access.GetDatabase(i, &info)) access.GetDatabaseByID(info.ID, &info);
                access.ClearError();
            }
            VTFxXmlDocument main(false);
            if (access.ReadXmlFile("VTF.xml", &main)) {
                int n = 0;
                for (TiXmlElement* e = VTXmlElement::FirstChildElement(main.GetCasesElement()); e && n < 64;
                     e = VTXmlElement::NextSiblingElement(e), ++n) {
                    VTXmlElement::GetAttribute(e, "Folder", "");
                    VTXmlElement::GetAttribute(e, "FullDatabase", false);
                    VTXmlElement::GetID(e);
                }
            }
            access.ClearError();
            const bool signed_ = access.CheckDigitalSignature();
            if (finding.empty()) finding = CheckError(access, signed_, "CheckDigitalSignature");
            // A handle opened read-only must stay read-only until it is closed.
            if (!access.IsClosed() && !access.IsReadOnly()) finding = "a read-only archive became writable";
        }
        access.Close();
    }
    zip_source_free(source);
    return finding;
}

}  // namespace vornfuzz
