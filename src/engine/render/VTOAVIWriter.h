// AVI animations: one video stream ("vids") of key frames in a RIFF file of
// our own writing. Frames are uncompressed device-independent bitmaps of 24,
// 16 or 8 bits (handler "DIB ") or JPEG pictures (handler "MJPG"). The
// animation export renders the view's animation into numbered bitmaps in a
// private temporary folder, optionally reduces them to 8 bits with one
// palette or to 16 bits, writes them as the stream and removes them again.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "VTOImageDIB.h"
#include "VTOObject.h"
#include "VTOString.h"

class VTAnimationExporter;
class VTProgress;

// What the application supplies around an AVI export; tests answer it.
class VTAVIExportHost {
public:
    virtual ~VTAVIExportHost() {}
    // The compression-options dialog: true with the chosen compressor's text
    // (its first four characters are the FOURCC), false when cancelled.
    virtual bool ChooseCompressor(VTString* compressor) = 0;
    // A question with the buttons Yes and No; true for Yes.
    virtual bool AskYesNo(const VTString& caption, const VTString& text) = 0;
};

// The FOURCC of a compressor text: its first four characters, first in the
// low byte, a blank for each missing one.
uint32_t VTFourCCFromText(const char* text);

// Writes one AVI file: Open with frame 0, WriteFrame for every frame (frame 0
// included), Close. Every frame has the size and format of frame 0. Errors:
// 1102 the file cannot be created, 1106 a write fails, 1807 a frame of
// another size or format, a file beyond the 32-bit sizes of RIFF, or a
// compressor this writer does not have.
class VTAVIWriter : public VTObject, public VTErrorBase {
public:
    enum { FOURCC_DIB = 0x20424944u /* "DIB " */, FOURCC_MJPG = 0x47504a4du /* "MJPG" */ };

    VTAVIWriter();
    ~VTAVIWriter() override;
    VTAVIWriter(const VTAVIWriter&) = delete;
    VTAVIWriter& operator=(const VTAVIWriter&) = delete;

    // True when the writer can make a stream with the handler from frames of
    // the bit count (uncompressed: 8, 16, 24 or 32; MJPEG: any).
    static bool IsSupported(uint32_t handler, int bitCount);

    bool Open(const VTString& path, const VTDIBSection& frame0, int frameRate, uint32_t handler);
    bool WriteFrame(const VTDIBSection& frame);
    // Completes the headers and the index; false when anything failed.
    bool Close();
    // Closes without completing (after a failure).
    void Abandon();

    // The largest file written, 0xffffffff by default (the RIFF sizes are
    // 32 bits); smaller for tests of the limit.
    void SetSizeLimit(uint64_t limit) { m_sizeLimit = limit; }
    int GetFrameCount() const { return static_cast<int>(m_index.size() / 4); }

private:
    bool Put(const void* data, size_t size);
    bool Put32(uint32_t value);
    bool Patch32(uint64_t at, uint32_t value);

    FILE* m_file;
    VTString m_path;
    uint32_t m_handler;
    int m_frameRate;
    VTBitmapInfoHeader m_header;
    uint64_t m_size;
    uint64_t m_sizeLimit;
    uint64_t m_moviAt;          // the position of the "movi" list's type
    uint64_t m_framesAt[2];     // avih total frames, strh length
    uint32_t m_largestChunk;
    bool m_failed;
    std::vector<uint32_t> m_index;  // id, flags, offset, size per frame
};

// Renders the exporter's animation (it needs at least 2 images) into an AVI
// file of the frame rate: bit depth 24 keeps the rendered bitmaps, 8 reduces
// them to one palette for all, 16 to 16 bits. With `uncompressed` the frames
// are stored as they are; else the compressor text names the compressor and
// a blank one asks the host (without a host: uncompressed). A path without
// extension gets ".AVI". The intermediate bitmaps live in a private folder
// that is removed afterwards; an existing file at the path is replaced only
// by a complete AVI. Errors are recorded on the exporter (2001 when the user
// aborts).
bool VTCreateAVIFromAnimation(VTAVIExportHost* host, const VTString& path, VTAnimationExporter* exporter,
                              int frameRate, int bitDepth, VTProgress* progress, bool uncompressed,
                              const VTString& compressor);

// Writes frames 0 to count - 1 from the BMP files the pattern names (its one
// integer placeholder is the frame number) as an AVI file; on failure no
// file is left at the path that this call made. Errors go to `errors` when
// given.
bool VTCreateAVIFromBitmapFiles(VTAVIExportHost* host, const VTString& path, const VTString& pattern, int count,
                                int frameRate, VTProgress* progress, bool uncompressed, const VTString& compressor,
                                VTErrorBase* errors = nullptr);
