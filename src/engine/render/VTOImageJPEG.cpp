/*
 * Encodes a VTRGBImage as a quality-100 JPEG through libjpeg, sending the bytes to whatever a
 * table of stream functions and its handle stand for. A growable in-memory stream provides one
 * such table. VTJPEGCompressImage checks the image and allocates a row buffer, and CompressRows
 * drives libjpeg. A destination manager collects output in a 4096-byte buffer and passes it to the
 * table's write function. Any libjpeg error leaves through longjmp to the setjmp in CompressRows,
 * which destroys the compressor and returns false. VTJPEGEncodeToMemory compresses into a fresh
 * memory stream and returns a new[] copy of its bytes.
 */
#include "VTOImageJPEG.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

#include "VTOImage.h"

// ---------------------------------------------------------------------------
// Memory stream

namespace {

// This is the largest capacity and position, 2^31 - 1, the top of the 32-bit int fields the stream
// keeps.
const int kMaxCapacity = 0x7fffffff;

VTMemoryStream* AsStream(void* handle) { return static_cast<VTMemoryStream*>(handle); }

}  // namespace

// calloc leaves data null and capacity, length and position at zero; the stream owns the buffer it
// will grow.
VTMemoryStream* VTMemoryStreamCreate() {
    VTMemoryStream* stream = static_cast<VTMemoryStream*>(std::calloc(1, sizeof(VTMemoryStream)));
    if (stream) stream->ownsData = 1;
    return stream;
}

void VTMemoryStreamFree(VTMemoryStream* stream) {
    if (!stream) return;
    if (stream->ownsData) std::free(stream->data);
    std::free(stream);
}

// All or nothing: the result is itemCount when every byte is stored and 0 otherwise, with the
// position unchanged on failure.
size_t VTMemoryStreamWrite(const void* buffer, size_t itemSize, size_t itemCount, void* handle) {
    VTMemoryStream* stream = AsStream(handle);
    if (!stream || !buffer || itemSize == 0 || itemCount == 0) return 0;
    // Positions stay 32-bit: a count that would pass them fails.
    if (itemCount > static_cast<size_t>(kMaxCapacity) / itemSize) return 0;
    const int64_t count = static_cast<int64_t>(itemSize * itemCount);
    const int64_t end = static_cast<int64_t>(stream->position) + count;
    // end must stay below kMaxCapacity, so the data never passes 2^31 - 2 bytes.
    if (stream->position < 0 || end >= kMaxCapacity) return 0;
    if (end >= stream->capacity) {
        int64_t capacity = stream->capacity;
        // Capacity starts at 4096 and doubles until it exceeds end, jumping to kMaxCapacity from
        // 2^30 on. Example: capacity 4096 and end 10000 give 8192, then 16384.
        while (end >= capacity) {
            if (capacity == 0)
                capacity = 4096;
            else if (capacity >= (int64_t(1) << 30))
                capacity = kMaxCapacity;
            else
                capacity *= 2;
        }
        // If realloc fails, the old buffer stays in place and the write returns 0.
        void* grown = std::realloc(stream->data, static_cast<size_t>(capacity));
        if (!grown) return 0;
        stream->data = static_cast<VTubyte*>(grown);
        stream->capacity = static_cast<int>(capacity);
    }
    // A seek beyond the length leaves a gap: it reads as zeros.
    if (stream->position > stream->length)
        std::memset(stream->data + stream->length, 0, static_cast<size_t>(stream->position - stream->length));
    std::memcpy(stream->data + stream->position, buffer, static_cast<size_t>(count));
    stream->position = static_cast<int>(end);
    if (stream->position > stream->length) stream->length = stream->position;
    return itemCount;
}

// Copies whole items only. When fewer than itemSize bytes remain, the position moves to the end,
// skipping them. Example: length 10, position 4, itemSize 4 and count 3 give one item and position
// 10.
size_t VTMemoryStreamRead(void* buffer, size_t itemSize, size_t itemCount, void* handle) {
    VTMemoryStream* stream = AsStream(handle);
    if (!stream || !buffer || itemSize == 0) return 0;
    size_t items = 0;
    VTubyte* out = static_cast<VTubyte*>(buffer);
    while (items < itemCount) {
        const int64_t left = static_cast<int64_t>(stream->length) - stream->position;
        if (left < static_cast<int64_t>(itemSize)) {
            if (stream->position < stream->length) stream->position = stream->length;
            break;
        }
        std::memcpy(out + items * itemSize, stream->data + stream->position, itemSize);
        stream->position += static_cast<int>(itemSize);
        ++items;
    }
    return items;
}

// whence 0, 1 and 2 count from the start, the position and the end of the data. A target past the
// length is allowed, and a later write fills the gap with zeros.
int VTMemoryStreamSeek(void* handle, long offset, int whence) {
    VTMemoryStream* stream = AsStream(handle);
    if (!stream) return -1;
    int64_t base;
    switch (whence) {
        case 0: base = 0; break;
        case 1: base = stream->position; break;
        case 2: base = stream->length; break;
        default: return -1;
    }
    const int64_t target = base + static_cast<int64_t>(offset);
    // Negative targets and targets past kMaxCapacity fail and leave the position as it was.
    if (target < 0 || target > kMaxCapacity) return -1;
    stream->position = static_cast<int>(target);
    return 0;
}

long VTMemoryStreamTell(void* handle) {
    VTMemoryStream* stream = AsStream(handle);
    return stream ? stream->position : -1;
}

// One shared constant table of the four memory-stream functions, for use with a VTMemoryStream as
// handle.
const VTStreamOperations* VTGetMemoryStreamOperations() {
    static const VTStreamOperations operations = {VTMemoryStreamRead, VTMemoryStreamWrite, VTMemoryStreamSeek,
                                                  VTMemoryStreamTell};
    return &operations;
}

// ---------------------------------------------------------------------------
// libjpeg destination and error managers

namespace {

const size_t kOutputBufferSize = 4096;

// pub comes first, so libjpeg's cinfo->dest can be cast back to the whole struct; VTJPEGError
// relies on the same layout for cinfo->err.
struct VTJPEGDestination {
    jpeg_destination_mgr pub;
    void* handle;
    const VTStreamOperations* operations;
    JOCTET* buffer;
};

struct VTJPEGError {
    jpeg_error_mgr pub;
    jmp_buf exit;
};

}  // namespace

extern "C" {

// jpeg_start_compress calls this. The buffer comes from the image pool, which libjpeg releases
// itself.
static void VTJPEGInitDestination(j_compress_ptr cinfo) {
    VTJPEGDestination* dest = reinterpret_cast<VTJPEGDestination*>(cinfo->dest);
    dest->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kOutputBufferSize));
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kOutputBufferSize;
}

// libjpeg calls this when the buffer is full. The whole buffer is written whatever free_in_buffer
// says, and a short write becomes a fatal libjpeg error.
static boolean VTJPEGEmptyOutputBuffer(j_compress_ptr cinfo) {
    VTJPEGDestination* dest = reinterpret_cast<VTJPEGDestination*>(cinfo->dest);
    if (dest->operations->write(dest->buffer, 1, kOutputBufferSize, dest->handle) != kOutputBufferSize)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kOutputBufferSize;
    return TRUE;
}

// jpeg_finish_compress calls this for the bytes left in a partly filled buffer.
static void VTJPEGTermDestination(j_compress_ptr cinfo) {
    VTJPEGDestination* dest = reinterpret_cast<VTJPEGDestination*>(cinfo->dest);
    const size_t count = kOutputBufferSize - dest->pub.free_in_buffer;
    if (count > 0 && dest->operations->write(dest->buffer, 1, count, dest->handle) != count)
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// The encoder prints nothing.
static void VTJPEGOutputMessage(j_common_ptr cinfo) {
    // The message is formatted and dropped.
    char buffer[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, buffer);
}

// Leaves libjpeg for the setjmp of VTJPEGCompressImage, which destroys the
// compressor.
static void VTJPEGErrorExit(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<VTJPEGError*>(cinfo->err)->exit, 1);
}

}  // extern "C"

namespace {

// The compression proper. Holds no object with a destructor: a fatal error
// returns here through longjmp. `row` is the caller's buffer of width * 3.
bool CompressRows(const VTStreamOperations* operations, const VTRGBImage* image, void* handle, JSAMPLE* row) {
    jpeg_compress_struct cinfo;
    VTJPEGError error;
    std::memset(&cinfo, 0, sizeof cinfo);
    // The error manager must be in place before jpeg_create_compress, which may already report
    // through it.
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = VTJPEGErrorExit;
    error.pub.output_message = VTJPEGOutputMessage;
    // setjmp returns nonzero when VTJPEGErrorExit jumps back from any libjpeg call below.
    if (setjmp(error.exit)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);

    // The destination lives in the permanent pool, so jpeg_destroy_compress frees it on both
    // paths.
    VTJPEGDestination* dest = static_cast<VTJPEGDestination*>((*cinfo.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT, sizeof(VTJPEGDestination)));
    dest->pub.init_destination = VTJPEGInitDestination;
    dest->pub.empty_output_buffer = VTJPEGEmptyOutputBuffer;
    dest->pub.term_destination = VTJPEGTermDestination;
    dest->handle = handle;
    dest->operations = operations;
    dest->buffer = nullptr;
    cinfo.dest = &dest->pub;

    const int width = image->GetWidth();
    const int height = image->GetHeight();
    const int bytesPerPixel = image->GetBytesPerPixel();
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // jpeg_set_defaults depends on in_color_space, which is why that is set first.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);

    // The image keeps its bottom row first; JPEG starts at the top. Four
    // bytes a pixel lose their alpha on the way.
    const VTubyte* pixels = image->GetData();
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
    for (int y = 0; y < height; ++y) {
        const VTubyte* source = pixels + static_cast<size_t>(height - 1 - y) * rowBytes;
        if (bytesPerPixel == 3) {
            std::memcpy(row, source, rowBytes);
        } else {
            // Only R, G and B of each 4-byte pixel are copied.
            for (int x = 0; x < width; ++x) std::memcpy(row + 3 * x, source + bytesPerPixel * x, 3);
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Finishing pushes the last bytes out through VTJPEGTermDestination.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

bool VTJPEGCompressImage(const VTStreamOperations* operations, const VTRGBImage* image, void* handle) {
    if (!operations || !image || !handle) return false;
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    const int bytesPerPixel = image->GetBytesPerPixel();
    if (width <= 0 || height <= 0 || !image->GetData() || (bytesPerPixel != 3 && bytesPerPixel != 4)) return false;
    // The row buffer is allocated here, outside the function libjpeg may longjmp out of, so it is
    // freed whichever way CompressRows returns.
    JSAMPLE* row = static_cast<JSAMPLE*>(std::malloc(static_cast<size_t>(width) * 3));
    if (!row) return false;
    const bool compressed = CompressRows(operations, image, handle, row);
    std::free(row);
    return compressed;
}

// Returns a new[] array for the caller to delete[], with its size in *length. On any failure, or
// when there is no output, it returns nullptr and length 0.
VTubyte* VTJPEGEncodeToMemory(const VTRGBImage* image, int* length) {
    if (length) *length = 0;
    VTMemoryStream* stream = VTMemoryStreamCreate();
    if (!stream) return nullptr;
    VTubyte* result = nullptr;
    if (VTJPEGCompressImage(VTGetMemoryStreamOperations(), image, stream) && stream->length > 0) {
        result = new (std::nothrow) VTubyte[static_cast<size_t>(stream->length)];
        if (result) {
            std::memcpy(result, stream->data, static_cast<size_t>(stream->length));
            if (length) *length = stream->length;
        }
    }
    VTMemoryStreamFree(stream);
    return result;
}
