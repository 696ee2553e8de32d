// VTFxDatabase: one database folder of a VTFx archive (Database001 ...) with
// its descriptor "Database.xml", its table of contents "Database-TOC.xml",
// the block descriptors and the data entries in the binary or the text form;
// VTFxBlockDB, the registry of a database's blocks by type and ID.
//
// Parsing reads each block's descriptor metadata only; block data is read
// when a block's ReadBlock runs. Counts taken from descriptors are checked
// against the entry before they size anything, and entry names taken from
// descriptors must stay inside the archive's folders.
#pragma once

#include <cstdint>

#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"

class TiXmlDocument;
class TiXmlElement;
class VTFxAccess;
class VTFxBlock;
class VTFxResultBlock;
class VTFxStateInfoBlock;
class VTFxTransformationResultsBlock;
class VTFxXmlDocument;
class VTProgress;

// Block type codes; a name outside the table has VTFX_INVALID_BLOCK_TYPE.
enum VTFxBlockType {
    VTFX_NODES = 0,
    VTFX_INDEXED_FACE_SET = 1,
    VTFX_ELEMENTS = 2,
    VTFX_GEOMETRY = 3,
    VTFX_RESULT_VALUES = 4,
    VTFX_RESULTS = 5,
    VTFX_TEXTURE = 6,
    VTFX_USER = 7,
    VTFX_CROSS_SECTIONS = 8,
    VTFX_DIRECTIONS = 9,
    VTFX_STATE_INFO = 10,
    VTFX_SET = 11,
    VTFX_PLOT2D = 12,
    VTFX_PER_ELEMENT_PROPERTIES = 13,
    VTFX_TRANSFORMATION_RESULT_VALUES = 14,
    VTFX_TRANSFORMATION_RESULTS = 15,
    VTFX_PRECOMPUTED_ITEM = 16,
    VTFX_POSITION_RESULT_VALUES = 17,
    VTFX_GEOMETRY_INFO = 18,
    VTFX_NUM_BLOCK_TYPES = 19,
    VTFX_INVALID_BLOCK_TYPE = 999999
};

struct VTFxBlockTypeTable {
    int iCode;
    const char* pszName;
};
extern const VTFxBlockTypeTable VTFX_BLOCK_TYPES[VTFX_NUM_BLOCK_TYPES];

// The blocks of one database: one list per type code, sorted by ascending
// ID with each ID once. The registry holds one reference on every block.
class VTFxBlockDB : public VTObject {
public:
    VTFxBlockDB();
    ~VTFxBlockDB() override;
    VTFxBlockDB(const VTFxBlockDB&) = delete;
    VTFxBlockDB& operator=(const VTFxBlockDB&) = delete;

    // Adds the block in ID order; a block of the same type and ID already
    // there is released and replaced (replaced set). False for no block, a
    // type outside the table or when the list cannot grow.
    bool AddBlock(VTFxBlock* block, bool* replaced);
    void RemoveAll();
    // Index of the block with this ID in its type's list; -1 when absent.
    int FindBlockIndex(int type, int id) const;
    // Where a block of this ID goes; -1 when the ID is there already.
    int GetInsertPosition(int type, int id) const;

    int GetNumBlocks(int type) const;
    // Block at a list index (null outside the list).
    VTFxBlock* GetBlockAt(int type, int index) const;

private:
    typedef VTAEX<VTFxBlock*, VTARC<VTFxBlock*>, VTADP*, VTANP<VTFxBlock*, VTADP*>> BlockList;
    BlockList m_lists[VTFX_NUM_BLOCK_TYPES];
};

class VTFxDatabase : public VTObject, public VTErrorBase {
public:
    explicit VTFxDatabase(VTFxAccess* archive);
    ~VTFxDatabase() override;
    VTFxDatabase(const VTFxDatabase&) = delete;
    VTFxDatabase& operator=(const VTFxDatabase&) = delete;

    void SetWriteASCII(bool ascii) { m_bWriteASCII = ascii; }
    bool GetWriteASCII() const { return m_bWriteASCII; }

    int GetID() const { return m_iID; }
    const VTString& GetName() const { return m_name; }
    const VTString& GetFolder() const { return m_folder; }
    const VTString& GetSourceName() const { return m_sourceName; }
    VTFxAccess* GetArchive() const { return m_pArchive; }
    // The in-memory table of contents (null before CreateTOC or Parse).
    VTFxXmlDocument* GetTOC() const { return m_pTOC; }

    // Writing.
    bool Create(const VTString& name, int id, const VTString& sourceName);
    bool CreateTOC();
    bool WriteBlock(const VTString& typeName, int blockID, const VTString& entryName, TiXmlDocument* document,
                    bool overwrite);
    bool WriteTOC();
    // At most 20 values per line in the text form; 0 or 1 puts each value on
    // its own line.
    bool WriteDataInt(const VTString& name, const VTIntArray& values, int itemsPerLine);
    bool WriteDataFloat(const VTString& name, const VTFloatArray& values);
    bool WriteDataVector(const VTString& name, const VTVectorArray& values);
    // Six floats per item.
    bool WriteDataTensor(const VTString& name, const VTFloatArray& values);
    VTString GetDataFileName(const VTString& name) const;
    bool AddFile(TiXmlElement* blockElement, const VTString& dataName, int numItems, const VTString& idDataName);
    bool AddFileInfo(TiXmlElement* blockElement, const VTString& childName, const VTString& dataName, int numItems);
    bool WriteXmlFile(const VTString& name, TiXmlDocument* document, bool overwrite);

    // Reading.
    bool Parse(const VTString& databaseXmlPath, VTProgress* progress);
    bool ParseTOC(const VTString& tocPath);
    bool ParseArchive();
    bool ReadXmlFile(const VTString& name, TiXmlDocument* document);
    // The File child: Filename, and NumItems (-1 when missing) and IDs when
    // asked. A name that would leave the database folder is refused (1250).
    bool ReadFileElement(const TiXmlElement* blockElement, VTString* dataName, int* numItems, VTString* idDataName);
    bool ReadFileInfo(const TiXmlElement* blockElement, const VTString& childName, VTString* dataName,
                      int* numItems);
    // The array receives the items from its first position on; the entry
    // must hold exactly numItems items (six floats each for tensors).
    bool ReadDataInt(const VTString& name, VTIntArray& values, int numItems);
    bool ReadDataFloat(const VTString& name, VTFloatArray& values, int numItems);
    bool ReadDataVector(const VTString& name, VTVectorArray& values, int numItems);
    bool ReadDataTensor(const VTString& name, VTFloatArray& values, int numItems);

    // Block types and the registry.
    static VTString GetBlockTypeName(int type);
    static int GetBlockTypeFromName(const char* name);
    VTFxBlock* GetBlock(int type, int id) const;
    int GetNumBlocks(int type) const;
    VTFxResultBlock* FindResultBlock(int resultType, const VTResultID& resultID) const;
    VTFxTransformationResultsBlock* FindTransformationResultBlock(int resultID) const;
    VTFxStateInfoBlock* GetFirstStateInfoBlock() const;
    // The registry (null before Parse).
    VTFxBlockDB* GetBlockDB() const { return m_pBlockDB; }

    // True when a name taken from a descriptor may name an entry of this
    // database: not absolute, no "..", "." or empty folder.
    static bool IsValidEntryName(const VTString& name);

private:
    enum DataKind { DATA_INT, DATA_FLOAT, DATA_VECTOR, DATA_TENSOR };

    // Folder + '\' + name (no separator for an empty folder).
    VTString GetEntryPath(const VTString& name) const;
    bool ReadDataEntry(const VTString& name, DataKind kind, VTArray& values, int numItems, const char* function);
    bool ReadTextData(const VTString& path, DataKind kind, VTArray& values, int numItems, const char* function);
    bool WriteDataEntry(const VTString& name, DataKind kind, const VTArray& values, int itemsPerLine,
                        const char* function);
    bool WriteTextLines(const VTString& name, DataKind kind, const VTArray& values, int itemsPerLine,
                        const char* function);
    // Makes, describes and registers one parsed block; lists it in the table
    // of contents.
    bool AddParsedBlock(const char* typeName, int id, const VTString& entryName, bool fromTOC, const char* function);
    // The table of contents' child for a block; false (1002) when not made.
    bool ListInTOC(const VTString& typeName, int id, const VTString& entryName, const char* function);
    bool TakeArchiveError(const char* function, int line, const char* fmt, ...) VT_FORMAT_PRINTF(4, 5);

    int m_iID = -1;
    VTString m_name;
    VTString m_folder;
    VTString m_sourceName;
    VTFxAccess* m_pArchive;
    VTFxBlockDB* m_pBlockDB = nullptr;
    VTFxXmlDocument* m_pTOC = nullptr;
    bool m_bWriteASCII = false;
};
