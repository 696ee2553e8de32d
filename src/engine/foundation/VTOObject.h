// Base object, reference counting and the error holder of the engine.
//
// Every engine class derives from VTObject (class tag and live marker) or
// VTRefCountClass (shared data with a plain reference count), and most carry a
// VTErrorBase beside it. Engine operations never throw: a failing operation
// records what went wrong in its error holder and returns the result of the
// recording call, which is always false.
#pragma once

#include <cstdarg>

#include "VTODefs.h"
#include "VTOString.h"

// ---------------------------------------------------------------------------
// VTObject
// ---------------------------------------------------------------------------

class VTObject {
public:
    enum { LIVE_MARKER = 12345678, DEAD_MARKER = 87654321, CLASS_TAG_SIZE = 16 };

    VTObject();
    virtual ~VTObject();

    // Hook for debugging sessions; classes that wrap another engine object
    // forward it to that object.
    virtual void DebugHook();
    // Writes a description of the object to the engine trace.
    virtual void Dump();

    // The class name written by the most derived constructor (at most 15 characters).
    const char* GetClassTag() const { return m_szClassTag; }
    // LIVE_MARKER while the object lives, DEAD_MARKER once its destructor has run.
    int GetMarker() const { return m_iMarker; }

protected:
    // Each constructor of a derived class writes its own name; the name is cut
    // to 15 characters.
    void SetClassTag(const char* name);

private:
    char m_szClassTag[CLASS_TAG_SIZE];
    int m_iMarker;
};

// ---------------------------------------------------------------------------
// VTRefCountClass
// ---------------------------------------------------------------------------

class VTRefCountClass : public VTObject {
public:
    VTRefCountClass();
    // A copy is a new object: nobody holds a reference to it yet. Assignment
    // keeps the object's own count.
    VTRefCountClass(const VTRefCountClass& other)
        : VTObject(other), m_iRefCount(0), m_bUserData(other.m_bUserData) {}
    VTRefCountClass& operator=(const VTRefCountClass& other) {
        m_bUserData = other.m_bUserData;
        return *this;
    }

    // Takes a reference; returns the count before the call (0 for null).
    static int AddRef(VTRefCountClass* obj) {
        if (!obj) return 0;
        return obj->m_iRefCount++;
    }
    // Drops a reference; deletes the object when the count falls to 0 or below.
    // Returns the remaining count (0 for null and when the object was deleted).
    static int Release(VTRefCountClass* obj) {
        if (!obj) return 0;
        if (--obj->m_iRefCount >= 1) return obj->m_iRefCount;
        delete obj;
        return 0;
    }
    static int GetRefCount(const VTRefCountClass* obj) { return obj ? obj->m_iRefCount : 0; }

    // A flag whose meaning the owner chooses.
    void SetUserData(bool flag) { m_bUserData = flag; }
    bool GetUserData() const { return m_bUserData; }

private:
    int m_iRefCount;
    bool m_bUserData;
};

// ---------------------------------------------------------------------------
// Error codes and locations
// ---------------------------------------------------------------------------

// The text of an error code; "Unknown error" for codes outside the table,
// "User defined error" for 90000 and above.
const char* VTErrorText(int code);

// Builds an error location: '%', the source file, LF, the function, LF, the line.
VTString VTErrorLocation(const char* file, const char* function, int line);

// ---------------------------------------------------------------------------
// VTError
// ---------------------------------------------------------------------------

class VTError {
public:
    VTError();
    virtual ~VTError();
    // Copies are deep (the inner chain is copied too).
    VTError(const VTError& other);
    VTError& operator=(const VTError& other);

    // Code 0, line -1, empty texts, inner chain deleted.
    void Reset();
    // The same, accepting a null error.
    static void Reset(VTError* error) {
        if (error) error->Reset();
    }
    static bool IsError(const VTError* error) { return error && error->m_iCode != 0; }

    // Fills file, function and line from a location built by VTErrorLocation.
    void ParseLocation(const VTString& location);
    // The code's text, the message (when not blank), optionally the location
    // lines, then up to `depth` inner errors (a negative depth means 99).
    VTString GetText(bool withLocation, int depth) const;
    // Copies everything, the inner chain as a deep copy.
    void CopyFrom(const VTError& other);
    // Replaces the inner chain by a deep copy of `other` and its chain.
    void SetInnerError(const VTError& other);

    int GetCode() const { return m_iCode; }
    void SetCode(int code) { m_iCode = code; }
    const VTString& GetMessage() const { return m_message; }
    void SetMessage(const VTString& message) { m_message = message; }
    const VTString& GetFile() const { return m_file; }
    const VTString& GetFunction() const { return m_function; }
    int GetLine() const { return m_iLine; }
    const VTError* GetInnerError() const { return m_pInner; }

private:
    friend class VTErrorBase;
    // Copies the fields of `other` but not its chain.
    void CopyFieldsFrom(const VTError& other);
    // A deep copy of `source` and its chain; the copy ends where an
    // allocation fails. Null when not even the first error could be copied.
    static VTError* CloneChain(const VTError& source);
    // Deletes a chain without recursion.
    static void DeleteChain(VTError* error);

    int m_iCode;
    VTString m_message;
    VTString m_file;
    VTString m_function;
    int m_iLine;
    VTError* m_pInner;
};

// ---------------------------------------------------------------------------
// VTErrorBase
// ---------------------------------------------------------------------------

class VTErrorBase {
public:
    // keepNewest false: the first error stays until it is cleared.
    // keepNewest true: every SetError replaces the held error.
    explicit VTErrorBase(bool keepNewest = false);
    virtual ~VTErrorBase();
    // A copy holds a deep copy of the error; assignment keeps the own mode.
    VTErrorBase(const VTErrorBase& other);
    VTErrorBase& operator=(const VTErrorBase& other);

    // Every recording operation returns false.
    bool SetError(const VTString& location, int code, const char* fmt, ...) VT_FORMAT_PRINTF(4, 5);
    bool SetErrorText(const VTString& location, int code, const VTString& message);
    bool SetAllocError(const VTString& location);
    // Records a new error with the held one (and its chain) as inner error,
    // also in keep-first mode.
    bool SetErrorChained(const VTString& location, int code, const char* fmt, ...) VT_FORMAT_PRINTF(4, 5);
    // SetErrorChained with the held code, or 1001 when none is held.
    bool SetErrorKeepCode(const VTString& location, const char* fmt, ...) VT_FORMAT_PRINTF(3, 4);
    // Records an error here and moves the other holder's error under it.
    bool SetErrorFrom(const VTString& location, VTErrorBase& other, int code, const char* fmt, ...)
        VT_FORMAT_PRINTF(5, 6);
    // SetErrorFrom with the other holder's code (1300 when it holds none).
    bool SetErrorFromCode(const VTString& location, VTErrorBase& other, const char* fmt, ...)
        VT_FORMAT_PRINTF(4, 5);

    bool HasError() const { return VTError::IsError(m_pError); }
    void ClearError() { VTError::Reset(m_pError); }
    // True when an error is held; copies it into `out` (or resets `out`), then
    // clears the own record when asked.
    bool GetError(VTError& out, bool clear = false);
    int GetErrorCode(bool clear = false);

private:
    bool RecordError(const VTString& location, int code, const VTString& message);
    bool RecordErrorChained(const VTString& location, int code, const VTString& message);
    bool RecordErrorFrom(const VTString& location, VTErrorBase& other, int code, const VTString& message);

    VTError* m_pError;
    bool m_bKeepNewest;
};

// ---------------------------------------------------------------------------
// Global switches and reports
// ---------------------------------------------------------------------------

// Whether recorded errors and allocation failures are written to the error log.
void VTSetErrorLogging(bool on);
bool VTGetErrorLogging();

// The process-wide allocation-failed flag.
void VTSetAllocFailed(bool failed);
// True when the flag is set (and the engine instance is global); clears the
// flag afterwards when asked.
bool VTCheckOutOfMemory(bool clear);

// Sets the allocation-failed flag and logs an "ALLOC ERROR" block; returns false.
bool VTAllocError(const char* function, const char* file, int line);
// Logs a "DEBUG ERROR" block whatever the error-logging switch says; returns false.
bool VTDebugError(const char* function, const char* file, int line, const char* fmt, ...)
    VT_FORMAT_PRINTF(4, 5);

// Raw memory: null for size 0.
void* VTMalloc(unsigned size);
void VTFree(void* block);
