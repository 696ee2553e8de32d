// VTFxAccess: a ZIP archive with the layout of a VTFx file (the main document
// "VTF.xml", database and case registration, the DigitalSignature), and the
// MD5 digest VTODigitalSignature behind that signature.
#pragma once

#include <cstdint>

#include "VTOObject.h"
#include "VTOString.h"
#include "VTOZipArchive.h"

class TiXmlDocument;
class VTPropertyGroup;

// The identity text that ends the digest: a company name of 10 characters, a
// space and a GUID (47 characters).
extern const char* const VTFX_IDENTITY_TEXT;

struct VTFxDatabaseInfo {
    int ID = -1;
    VTString Name;
    VTString DocumentPath;  // Folder + '\' + "Database.xml"
    VTString Folder;
};

// MD5 (RFC 1321).
class VTODigitalSignature {
public:
    VTODigitalSignature() = default;
    virtual ~VTODigitalSignature() = default;

    void Update(const unsigned char* bytes, int length);
    void Update(const VTString& text);
    // Feeds the identity text and gives the digest's 32 upper-case hex digits.
    VTString Finish();
    // Finishes the digest and formats its 16 bytes with "%02X" each.
    VTString GetHexDigest();

private:
    void Start();
    void Transform(const unsigned char block[64]);

    std::uint32_t m_state[4] = {0, 0, 0, 0};
    std::uint64_t m_bitCount = 0;
    unsigned char m_buffer[64] = {};
    bool m_bStarted = false;
};

class VTFxAccess : public VTZipArchive {
public:
    VTFxAccess();
    ~VTFxAccess() override;

    void SetCreateDigitalSignature(bool create) { m_bCreateSignature = create; }
    // The file is a ZIP archive holding the entry "VTF.xml" (case-sensitive).
    static bool IsVTFxFile(const VTString& path);

    bool OpenNewFile(const VTString& name);
    bool WriteNewFile(const VTString& text);
    bool CloseNewFile();

    bool AddDatabase(const TiXmlDocument* document, bool overwrite);
    bool AddCase(const TiXmlDocument* document, bool overwrite);
    bool WriteDataProperties(const VTString& name, const VTPropertyGroup& collection, bool overwrite);

    int GetNumDatabases();
    bool GetDatabase(int index, VTFxDatabaseInfo* info);
    bool GetDatabaseByID(int id, VTFxDatabaseInfo* info);
    bool ReadMainDocument();

    bool Close() override;
    bool CreateDigitalSignature(VTString* signature);
    bool StoreDigitalSignature(const VTString& signature);
    // Recomputes the digest over the open archive and compares it with the
    // stored DigitalSignature; 1253 when they differ or none is stored.
    bool CheckDigitalSignature();

private:
    bool AddFolderDocument(const TiXmlDocument* document, bool overwrite, bool isCase);
    bool ReadDatabaseList(int index, int id, VTFxDatabaseInfo* info, int* count, const char* function);
    VTString ReadStoredSignature(bool* found);

    bool m_bCreateSignature = false;
};
