/*
 * Writes AVI files that hold one video stream, and builds them from numbered bitmap files or from
 * a rendered animation. VTAVIWriter sends every byte through Put and Put32, which count m_size and
 * set m_failed on the first error. Open writes all headers with placeholder sizes and records
 * where they lie; WriteFrame appends one chunk and four index words per frame; Close appends the
 * idx1 index and patches the placeholders through Patch32. VTCreateAVIFromAnimation renders frames
 * into a FrameFolder, optionally re-saves them at 8 or 16 bits, then passes the files to
 * VTCreateAVIFromBitmapFiles, which writes a uniquely named partial file and renames it over the
 * target only on success.
 */
#include "VTOAVIWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "VTOAlloc.h"
#include "VTOFile.h"
#include "VTOImage.h"
#include "VTOImageExporter.h"
#include "VTOImageJPEG.h"
#include "VTOProgress.h"

// Builds this file's error location from the function name and the current line.
#define VT_AVI_LOCATION(function) VTErrorLocation("VTOAVIWriter", function, __LINE__)

// Reads at most four characters and stops at the first NUL, so "AB" gives 'A' | 'B' << 8 | ' ' <<
// 16 | ' ' << 24 and a null text gives four blanks; once the text has ended, no later byte is
// read.
uint32_t VTFourCCFromText(const char* text) {
    uint32_t code = 0;
    bool ended = !text;
    for (int i = 0; i < 4; ++i) {
        if (!ended && text[i] == '\0') ended = true;
        const uint32_t c = ended ? 0x20u : static_cast<unsigned char>(text[i]);
        code |= c << (8 * i);
    }
    return code;
}

namespace {

// Index flag marking a key frame; WriteFrame gives it to every frame.
const uint32_t kAVIIFKeyFrame = 0x10;
// avih flag announcing the idx1 index that Close appends.
const uint32_t kAVIFHasIndex = 0x10;
// Byte counts of the strh and avih bodies as Open writes them, used for their own chunk sizes and
// for the sizes of the enclosing lists.
const size_t kStrhSize = 56;
const size_t kAvihSize = 56;

uint32_t FourCC(const char* text) { return VTFourCCFromText(text); }

}  // namespace

// ---------------------------------------------------------------------------
// VTAVIWriter

VTAVIWriter::VTAVIWriter()
    : m_file(nullptr),
      m_handler(FOURCC_DIB),
      m_frameRate(1),
      m_header(),
      m_size(0),
      m_sizeLimit(0xffffffffu),
      m_moviAt(0),
      m_largestChunk(0),
      m_failed(false) {
    SetClassTag("VTAVIWriter");
    // The patch positions stay 0 until Open records them.
    m_framesAt[0] = m_framesAt[1] = 0;
}

VTAVIWriter::~VTAVIWriter() { Abandon(); }

bool VTAVIWriter::IsSupported(uint32_t handler, int bitCount) {
    if (handler == FOURCC_MJPG) return true;
    return handler == FOURCC_DIB && (bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32);
}

// Every write passes through here. After the first failure, all later calls return false without
// touching the file, so Open can issue its header writes unchecked and test m_failed once at the
// end. A size of 0 succeeds without writing.
bool VTAVIWriter::Put(const void* data, size_t size) {
    if (m_failed || !m_file) return false;
    if (size > 0 && std::fwrite(data, 1, size, m_file) != size) {
        m_failed = true;
        return SetError(VT_AVI_LOCATION("VTAVIWriter::Put()"), 1106, "%s", m_path.GetStr());
    }
    m_size += size;
    return true;
}

// Emits the value little-endian, low byte first as RIFF requires, whatever the host byte order.
bool VTAVIWriter::Put32(uint32_t value) {
    unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                              static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return Put(bytes, 4);
}

// Overwrites four bytes at an absolute offset, then restores m_size, because a patch replaces
// bytes already counted instead of adding new ones. The file position is left after the patched
// word, so patches come only after all appending is done, as in Close.
bool VTAVIWriter::Patch32(uint64_t at, uint32_t value) {
    if (m_failed || !m_file) return false;
    if (fseeko(m_file, static_cast<off_t>(at), SEEK_SET) != 0) {
        m_failed = true;
        return SetError(VT_AVI_LOCATION("VTAVIWriter::Patch32()"), 1106, "%s", m_path.GetStr());
    }
    const uint64_t size = m_size;
    const bool written = Put32(value);
    m_size = size;
    return written;
}

bool VTAVIWriter::Open(const VTString& path, const VTDIBSection& frame0, int frameRate, uint32_t handler) {
    // A file from an earlier Open is closed first, and the failure flag, index and largest chunk
    // are reset, so one writer can produce several files in turn.
    Abandon();
    m_failed = false;
    m_index.clear();
    m_largestChunk = 0;
    const VTBitmapInfoHeader& h = frame0.GetBitmapInfo().bmiHeader;
    // These checks run before any file exists: there must be pixel data, a positive width and a
    // nonzero height (negative for top-down rows), both within 32767 so they fit the 16-bit halves
    // of the strh frame rectangle.
    if (!frame0.GetBits() || h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 32767 || h.biHeight > 32767 ||
        h.biHeight < -32767)
        return SetError(VT_AVI_LOCATION("VTAVIWriter::Open()"), 1807, "The first frame has no pixels or no usable size");
    if (!IsSupported(handler, h.biBitCount))
        return SetError(VT_AVI_LOCATION("VTAVIWriter::Open()"), 1807, "Compressor %.4s is not available for %d-bit frames",
                        reinterpret_cast<const char*>(&handler), h.biBitCount);
    // "wb" truncates an existing file at the path.
    m_file = std::fopen(path.GetStr(), "wb");
    if (!m_file) return SetError(VT_AVI_LOCATION("VTAVIWriter::Open()"), 1102, "%s", path.GetStr());
    m_path = path;
    m_handler = handler;
    // Frame rates below 1 become 1, which also keeps the microseconds-per-frame division from
    // dividing by zero; a rate of 25 gives 40000.
    m_frameRate = frameRate < 1 ? 1 : frameRate;
    m_header = h;
    m_size = 0;

    // The stream format: the frames' own header with its colour table, or
    // a 24-bit JPEG header.
    VTBitmapInfoHeader format = h;
    // Four bytes per palette entry, so 256 colours add 1024 bytes to strf.
    uint32_t tableBytes = 4u * static_cast<uint32_t>(frame0.GetColorCount());
    // MJPG frames are re-encoded as 24-bit JPEG. The stream format therefore claims 24 bits, MJPG
    // compression and no palette whatever the source depth, and its image size is that of a 24-bit
    // frame of the same dimensions.
    if (handler == FOURCC_MJPG) {
        format.biBitCount = 24;
        format.biCompression = FOURCC_MJPG;
        format.biSizeImage = static_cast<uint32_t>(VTDIBSection::GetStride(h.biWidth, 24) *
                                                   static_cast<size_t>(h.biHeight < 0 ? -h.biHeight : h.biHeight));
        format.biClrUsed = format.biClrImportant = 0;
        tableBytes = 0;
    } else if (format.biSizeImage == 0) {
        format.biSizeImage = static_cast<uint32_t>(frame0.GetBitsSize());
    }
    // Each chunk size counts everything after its size word. For 256 colours: strf = 40 + 1024 =
    // 1064; strl = 4 ("strl") + 8 (strh header) + 56 + 8 (strf header) + 1064 = 1140; hdrl = 4 + 8
    // + 56 + 8 + 1140 = 1216.
    const uint32_t strfSize = 40 + tableBytes;
    const uint32_t strlSize = 4 + 8 + kStrhSize + 8 + strfSize;
    const uint32_t hdrlSize = 4 + 8 + kAvihSize + 8 + strlSize;
    const int width = h.biWidth;
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;

    Put32(FourCC("RIFF"));
    Put32(0);  // patched by Close
    Put32(FourCC("AVI "));
    Put32(FourCC("LIST"));
    Put32(hdrlSize);
    Put32(FourCC("hdrl"));
    Put32(FourCC("avih"));
    Put32(kAvihSize);
    Put32(1000000u / static_cast<uint32_t>(m_frameRate));  // microseconds per frame
    Put32(0);                                              // bytes per second, patched
    Put32(0);                                              // padding granularity
    Put32(kAVIFHasIndex);
    // Offset of the avih total-frames word. Close patches it, and at fixed distances from it the
    // bytes-per-second word (12 before) and the suggested-buffer word (12 after).
    m_framesAt[0] = m_size;
    Put32(0);  // total frames, patched
    Put32(0);  // initial frames
    Put32(1);  // streams
    Put32(0);  // suggested buffer size, patched
    Put32(static_cast<uint32_t>(width));
    Put32(static_cast<uint32_t>(height));
    for (int i = 0; i < 4; ++i) Put32(0);
    Put32(FourCC("LIST"));
    Put32(strlSize);
    Put32(FourCC("strl"));
    Put32(FourCC("strh"));
    Put32(kStrhSize);
    Put32(FourCC("vids"));
    Put32(handler);
    Put32(0);  // flags
    Put32(0);  // priority and language
    Put32(0);  // initial frames
    Put32(1);  // scale
    Put32(static_cast<uint32_t>(m_frameRate));
    Put32(0);  // start
    // Offset of the strh length word; Close patches it and the suggested buffer size four bytes
    // after it.
    m_framesAt[1] = m_size;
    Put32(0);  // length, patched
    Put32(format.biSizeImage);
    Put32(handler == FOURCC_MJPG ? 10000u : 0xffffffffu);  // quality
    Put32(0);                                               // sample size: varies
    Put32(0);                                               // frame rectangle left, top
    // The frame rectangle's right and bottom as two 16-bit halves: 640 × 480 gives 0x01E00280.
    Put32(static_cast<uint32_t>(width & 0xffff) | static_cast<uint32_t>(height & 0xffff) << 16);
    Put32(FourCC("strf"));
    Put32(strfSize);
    Put32(format.biSize);
    Put32(static_cast<uint32_t>(format.biWidth));
    Put32(static_cast<uint32_t>(format.biHeight));
    // The 16-bit planes and bit-count fields of the bitmap header share one 32-bit word, with
    // planes in the low half.
    Put32(static_cast<uint32_t>(format.biPlanes) | static_cast<uint32_t>(format.biBitCount) << 16);
    Put32(format.biCompression);
    Put32(format.biSizeImage);
    Put32(static_cast<uint32_t>(format.biXPelsPerMeter));
    Put32(static_cast<uint32_t>(format.biYPelsPerMeter));
    Put32(format.biClrUsed);
    Put32(format.biClrImportant);
    if (tableBytes) Put(frame0.GetBitmapInfo().bmiColors, tableBytes);
    Put32(FourCC("LIST"));
    Put32(0);  // movi size, patched
    // m_moviAt is the offset of the "movi" type word. The movi list size lies four bytes before
    // it, and index offsets are counted from it.
    m_moviAt = m_size;
    Put32(FourCC("movi"));
    // The header writes above are unchecked; a failure in any of them is caught here. The file is
    // only closed, so its removal is left to the caller.
    if (m_failed) {
        Abandon();
        return false;
    }
    return true;
}

bool VTAVIWriter::WriteFrame(const VTDIBSection& frame) {
    if (!m_file || m_failed) return false;
    // For MJPG only the dimensions must match, since every frame is re-encoded at 24 bits;
    // uncompressed frames must also share bit count and compression. This rejection leaves
    // m_failed unset, so later frames can still be written.
    const VTBitmapInfoHeader& h = frame.GetBitmapInfo().bmiHeader;
    // Equals the number of index entries written so far, which is the number this frame would get.
    const int frameNumber = GetFrameCount();
    // One stream has one size and one format.
    if (!frame.GetBits() || h.biWidth != m_header.biWidth || h.biHeight != m_header.biHeight ||
        (m_handler != FOURCC_MJPG && (h.biBitCount != m_header.biBitCount || h.biCompression != m_header.biCompression)))
        return SetError(VT_AVI_LOCATION("VTAVIWriter::WriteFrame()"), 1807,
                        "Frame %d is %d x %d with %d bits, the stream's frames are %d x %d with %d bits", frameNumber,
                        h.biWidth, h.biHeight, h.biBitCount, m_header.biWidth, m_header.biHeight, m_header.biBitCount);

    VTubyte* jpeg = nullptr;
    const void* data = frame.GetBits();
    uint64_t size = frame.GetBitsSize();
    // The JPEG buffer replaces the frame's own bits as the chunk data. The reference taken on the
    // temporary image is dropped right after encoding.
    if (m_handler == FOURCC_MJPG) {
        VTRGBImage* image = VTNew<VTRGBImage>();
        if (image) VTRefCountClass::AddRef(image);
        int length = 0;
        if (image && image->Set(&frame)) jpeg = VTJPEGEncodeToMemory(image, &length);
        if (image) VTRefCountClass::Release(image);
        if (!jpeg) return SetError(VT_AVI_LOCATION("VTAVIWriter::WriteFrame()"), 1807, "Frame %d cannot be compressed",
                                   frameNumber);
        data = jpeg;
        size = static_cast<uint64_t>(length);
    }

    // The whole file, with this chunk and the index of every frame, keeps
    // within the 32-bit sizes of RIFF.
    const uint64_t chunk = 8 + size + (size & 1);
    const uint64_t finalSize = m_size + chunk + 8 + 16 * (static_cast<uint64_t>(frameNumber) + 1);
    if (size > 0xffffffffu || finalSize > m_sizeLimit) {
        delete[] jpeg;
        // Passing the limit sets m_failed, so every later WriteFrame and the Close fail as well.
        m_failed = true;
        return SetError(VT_AVI_LOCATION("VTAVIWriter::WriteFrame()"), 1807,
                        "The AVI file would pass the largest size of its format at frame %d", frameNumber);
    }
    // "00db" marks uncompressed frames and "00dc" compressed frames of stream 0.
    const uint32_t id = FourCC(m_handler == FOURCC_MJPG ? "00dc" : "00db");
    // Index offsets are relative to the movi type word, so the first frame, which directly follows
    // it, gets 4.
    const uint64_t offset = m_size - m_moviAt;
    static const unsigned char pad = 0;
    // The chain stops at the first failed write, and the pad byte is written only for odd sizes.
    const bool written = Put32(id) && Put32(static_cast<uint32_t>(size)) && Put(data, static_cast<size_t>(size)) &&
                         ((size & 1) == 0 || Put(&pad, 1));
    delete[] jpeg;
    if (!written) return false;
    // The index grows only after the chunk is fully written, so GetFrameCount counts complete
    // frames.
    m_index.push_back(id);
    m_index.push_back(kAVIIFKeyFrame);
    m_index.push_back(static_cast<uint32_t>(offset));
    m_index.push_back(static_cast<uint32_t>(size));
    // Close uses the largest chunk as the suggested buffer size and, multiplied by the frame rate,
    // as the bytes per second.
    if (size > m_largestChunk) m_largestChunk = static_cast<uint32_t>(size);
    return true;
}

bool VTAVIWriter::Close() {
    // A writer that was never opened, or is already closed or abandoned, returns false without
    // recording an error.
    if (!m_file) return false;
    const uint32_t frames = static_cast<uint32_t>(GetFrameCount());
    const uint64_t moviEnd = m_size;
    // After a failure these appends and the patches below return at once inside Put and Patch32;
    // only fclose and the result remain.
    Put32(FourCC("idx1"));
    Put32(16 * frames);
    for (uint32_t value : m_index) Put32(value);
    const uint64_t end = m_size;
    // The RIFF size excludes its own id and size words. The movi size runs from the movi type word
    // to the end of the last frame chunk.
    Patch32(4, static_cast<uint32_t>(end - 8));
    Patch32(m_moviAt - 4, static_cast<uint32_t>(moviEnd - m_moviAt));
    Patch32(m_framesAt[0], frames);
    Patch32(m_framesAt[0] + 12, m_largestChunk);
    // Bytes per second saturate at 0xffffffff. A 300000-byte largest chunk at 30 frames per second
    // gives 9000000, well within range.
    Patch32(m_framesAt[0] - 12, static_cast<uint32_t>(
                                    static_cast<uint64_t>(m_largestChunk) * static_cast<uint64_t>(m_frameRate) > 0xffffffffu
                                        ? 0xffffffffu
                                        : m_largestChunk * static_cast<uint32_t>(m_frameRate)));
    Patch32(m_framesAt[1], frames);
    Patch32(m_framesAt[1] + 4, m_largestChunk);
    const bool ok = !m_failed;
    // The file is closed in every case. A failing fclose is reported only when nothing failed
    // before, so it never overwrites an earlier error.
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (ok && !closed) return SetError(VT_AVI_LOCATION("VTAVIWriter::Close()"), 1106, "%s", m_path.GetStr());
    return ok;
}

// Closes without patching, leaving what is on disk incomplete; a second call does nothing.
void VTAVIWriter::Abandon() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

// ---------------------------------------------------------------------------
// AVI files from bitmap files and from an animation

namespace {

// Passes the error of `source` to `errors` when there is a holder.
void PassError(VTErrorBase* errors, VTErrorBase& source, const char* function, int code, const VTString& text) {
    // When the source holds its own error it is chained under the code; otherwise only the code
    // and text are recorded.
    if (!errors) return;
    if (source.HasError())
        errors->SetErrorFrom(VT_AVI_LOCATION(function), source, code, "%s", text.GetStr());
    else
        errors->SetError(VT_AVI_LOCATION(function), code, "%s", text.GetStr());
}

// FormatSequenceName puts the number into the pattern's placeholder.
VTString FrameName(const VTString& pattern, int number) {
    VTString name;
    VTAnimationExporter::FormatSequenceName(pattern, number, &name);
    return name;
}

// The private folder of an export's intermediate bitmaps: made by us, so
// that everything in it is ours to remove.
class FrameFolder {
public:
    // mkdtemp replaces the six Xs with a unique name in place and creates the folder. On failure
    // m_folder stays empty, so IsValid is false and errno tells why.
    explicit FrameFolder(const VTString& parent) {
        VTString path = parent + "vorn-avi-XXXXXX";
        if (mkdtemp(path.GetBuffer())) m_folder = path.GetStr();
    }
    ~FrameFolder() {
        if (m_folder.IsEmpty()) return;
        // Only frames 0 to m_written - 1 are deleted before rmdir, and rmdir leaves a folder that
        // still holds other files.
        for (int i = 0; i < m_written; ++i) VTDeleteFile(FrameName(Pattern(), i));
        rmdir(m_folder.GetStr());
    }
    FrameFolder(const FrameFolder&) = delete;
    FrameFolder& operator=(const FrameFolder&) = delete;

    bool IsValid() const { return !m_folder.IsEmpty(); }
    VTString Pattern() const { return m_folder + "/vuv_%d.bmp"; }
    // The frames that may exist and are removed with the folder.
    void SetWritten(int count) { m_written = count; }

private:
    VTString m_folder;
    int m_written = 0;
};

// Appended to the message of a failed Open when the host is asked whether to pick another
// compressor.
const char* const kCompressQuestionTail =
    "\nThe compress options you selected may not be compatible\n"
    "with the image format we are using. Press \"Yes\" to select\n"
    "a new format and try again, press \"No\" to abort.";

}  // namespace

bool VTCreateAVIFromBitmapFiles(VTAVIExportHost* host, const VTString& path, const VTString& pattern, int count,
                                int frameRate, VTProgress* progress, bool uncompressed, const VTString& compressor,
                                VTErrorBase* errors) {
    const char* const function = "VTCreateAVIFromBitmapFiles()";
    // FormatSequenceName with a null output only tests whether the pattern can name a frame.
    if (count < 1 || path.IsBlank() || !VTAnimationExporter::FormatSequenceName(pattern, 0, nullptr)) {
        if (errors) errors->SetError(VT_AVI_LOCATION(function), 1807, "No frames to write to %s", path.GetStr());
        return false;
    }
    VTDIBSection frame;
    // Frame 0 is loaded first because Open takes its size, format and palette; the loop below
    // writes it without loading it again.
    if (!frame.Load(FrameName(pattern, 0))) {
        PassError(errors, frame, function, 1807, FrameName(pattern, 0));
        return false;
    }

    // The AVI is written under a name of its own beside the target and
    // takes the target's name only when complete: a failure leaves no file
    // made by this export and a file that was there before unharmed.
    // It is made as any new file (the file-creation mask applies); a file it
    // replaces keeps its permissions.
    static unsigned counter = 0;
    VTString partialPath;
    int descriptor = -1;
    // O_EXCL makes open fail when the name exists, so the file is always newly created here. A
    // taken name (EEXIST) moves on to the next counter value, for up to 100 tries; any other error
    // stops at once. The pid and the static counter keep names from concurrent processes and
    // successive calls apart.
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        partialPath = path + VTStringFormat(".vorn%d-%u", static_cast<int>(getpid()), ++counter);
        descriptor = open(partialPath.GetStr(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (descriptor < 0 && errno != EEXIST) break;
    }
    if (descriptor < 0) {
        if (errors) errors->SetError(VT_AVI_LOCATION(function), 1102, "%s: %s", path.GetStr(), std::strerror(errno));
        return false;
    }
    struct stat target;
    // Copies only the permission bits, and only when the target is an existing regular file. The
    // descriptor is then closed, and the writer reopens the empty file by name.
    if (stat(path.GetStr(), &target) == 0 && S_ISREG(target.st_mode)) fchmod(descriptor, target.st_mode & 07777);
    close(descriptor);

    VTAVIWriter writer;
    VTString choice = compressor;
    bool opened = false;
    // Each pass picks a handler and tries Open. Uncompressed forces DIB, a given compressor text
    // is used as it is, and a blank one asks the host's dialog (cancelling ends the loop unopened)
    // or, without a host, gives DIB. After a failed Open, Yes from the host blanks the choice so
    // the next pass opens the dialog; No, or no host, gives up.
    while (!opened) {
        uint32_t handler;
        if (uncompressed) {
            handler = VTAVIWriter::FOURCC_DIB;
        } else if (choice.IsBlank()) {
            // Without a dialog a blank compressor means uncompressed frames.
            VTString chosen;
            if (host && !host->ChooseCompressor(&chosen)) break;
            handler = host ? VTFourCCFromText(chosen.GetStr()) : static_cast<uint32_t>(VTAVIWriter::FOURCC_DIB);
        } else {
            handler = VTFourCCFromText(choice.GetStr());
        }
        if (writer.Open(partialPath, frame, frameRate, handler)) {
            opened = true;
            break;
        }
        const bool retry = host && host->AskYesNo("AVI Export", VTString("Error creating compressed stream.") +
                                                                      kCompressQuestionTail);
        if (!retry) break;
        choice = "";
    }
    if (!opened) {
        PassError(errors, writer, function, 1807, path);
        VTDeleteFile(partialPath);
        return false;
    }

    // Progress advances once per written frame, as step i + 1 of count.
    VTProgressSetPercent(progress, 0);
    VTProgressMessage(progress, "%s", "Writing frames to AVI file...");
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        // Frame 0 is already loaded. Each later frame is loaded over it, and WriteFrame checks
        // that it matches frame 0's size and format.
        if (i > 0 && !frame.Load(FrameName(pattern, i))) {
            PassError(errors, frame, function, 1807, FrameName(pattern, i));
            ok = false;
            break;
        }
        if (!writer.WriteFrame(frame)) {
            PassError(errors, writer, function, 1807, path);
            ok = false;
            break;
        }
        VTProgressSetStep(progress, i + 1, count);
    }
    if (ok && !writer.Close()) {
        PassError(errors, writer, function, 1807, path);
        ok = false;
    }
    // Closes the file when Close was not reached or failed; after a successful Close it does
    // nothing.
    writer.Abandon();
    // The partial file lies in the target's folder, so rename replaces the target in one step and
    // the target is never seen half-written.
    if (ok && std::rename(partialPath.GetStr(), path.GetStr()) != 0) {
        if (errors) errors->SetError(VT_AVI_LOCATION(function), 1102, "%s: %s", path.GetStr(), std::strerror(errno));
        ok = false;
    }
    // Any failure after the partial file was created removes it, leaving the target as it was.
    if (!ok) VTDeleteFile(partialPath);
    return ok;
}

bool VTCreateAVIFromAnimation(VTAVIExportHost* host, const VTString& path, VTAnimationExporter* exporter,
                              int frameRate, int bitDepth, VTProgress* progress, bool uncompressed,
                              const VTString& compressor) {
    const char* const function = "VTCreateAVIFromAnimation()";
    // A missing exporter or view, or fewer than two images, returns false without recording an
    // error.
    if (!exporter || !exporter->GetView()) return false;
    const int images = exporter->GetNumImages();
    if (images < 2) return false;
    if (bitDepth != 8 && bitDepth != 16 && bitDepth != 24)
        return exporter->SetError(VT_AVI_LOCATION(function), 1005, "Bit depth %d is not one of 8, 16 and 24", bitDepth);

    VTString target = path;
    // A path without extension gains ".AVI": "anim" becomes "anim.AVI".
    if (VTGetExtension(target).IsEmpty()) target += ".AVI";

    // The folder is made beside the target, and its destructor removes the bitmaps on every return
    // below.
    FrameFolder folder(VTGetPath(target, true));
    if (!folder.IsValid())
        return exporter->SetError(VT_AVI_LOCATION(function), 1102, "Cannot create a folder for the frames beside %s: %s",
                                  target.GetStr(), std::strerror(errno));
    const VTString pattern = folder.Pattern();
    // Set before rendering, so frames left by a partly failed SaveSequence are removed too.
    folder.SetWritten(images);
    if (!exporter->SaveSequence(4, pattern, 0, true, progress)) return false;

    // At 24 bits the rendered bitmaps are used as saved; the other depths rewrite each file in
    // place.
    if (bitDepth != 24) {
        VTRGBQuad palette[256];
        std::memset(palette, 0, sizeof palette);
        VTDIBSection dib;
        // The first pass feeds every frame to one quantizer, so all frames of an 8-bit AVI share
        // the palette that Open writes into strf. Only this pass checks for a user abort.
        if (bitDepth == 8) {
            VTQuantizer quantizer(256, 6);
            VTProgressSetPercent(progress, 0);
            VTProgressMessage(progress, "%s", "Generating palette...");
            for (int i = 0; i < images; ++i) {
                if (!dib.Load(FrameName(pattern, i)) || !quantizer.ProcessImage(&dib)) {
                    PassError(exporter, dib, function, 1807, FrameName(pattern, i));
                    return false;
                }
                if (VTProgressIsAborted(progress)) {
                    VTProgressMessage(progress, "%s", "AVI file generation aborted.");
                    return exporter->SetError(VT_AVI_LOCATION(function), 2001, "%s", "");
                }
                VTProgressSetStep(progress, i + 1, images);
            }
            quantizer.GetColorTable(palette);
        }
        VTProgressSetPercent(progress, 0);
        VTProgressMessage(progress, "%s", "Converting bitmap format...");
        for (int i = 0; i < images; ++i) {
            VTDIBSection converted;
            // Each frame is loaded, converted to the depth (with the shared palette at 8 bits,
            // without one at 16) and saved under the same name.
            if (!dib.Load(FrameName(pattern, i)) ||
                !converted.Convert(&dib, bitDepth, bitDepth == 8 ? palette : nullptr) ||
                !converted.Save(FrameName(pattern, i))) {
                // The error is taken from dib when loading failed, and otherwise from the
                // conversion or save.
                PassError(exporter, dib.HasError() ? static_cast<VTErrorBase&>(dib) : converted, function, 1807,
                          FrameName(pattern, i));
                return false;
            }
            VTProgressSetStep(progress, i + 1, images);
        }
    }

    VTProgressSetPercent(progress, 0);
    VTProgressMessage(progress, "%s", "Saving AVI file...");
    // The exporter serves as the error holder, so errors from the writer and the bitmaps are
    // recorded on it.
    const bool written = VTCreateAVIFromBitmapFiles(host, target, pattern, images, frameRate, progress, uncompressed,
                                                    compressor, exporter);
    if (written) VTProgressMessage(progress, "%s", "Done saving AVI file!");
    return written;
}
