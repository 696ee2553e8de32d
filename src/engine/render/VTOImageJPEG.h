// JPEG encoding of an RGB image into memory (the snapshots of VTFx archives):
// libjpeg compresses into a growable memory stream with stdio-like
// operations. A fatal libjpeg error (a failed write among them) leaves the
// library through longjmp: the result is then empty, never a partial stream.
#pragma once

#include <cstddef>

#include "VTODefs.h"

class VTRGBImage;

// The memory stream: the data is freed with the stream.
struct VTMemoryStream {
    int ownsData;
    int length;    // the highest position ever written
    int capacity;
    int position;
    VTubyte* data;  // grown with realloc
};

// fread, fwrite, fseek and ftell conventions on a stream handle.
struct VTStreamOperations {
    size_t (*read)(void* buffer, size_t itemSize, size_t itemCount, void* handle);
    size_t (*write)(const void* buffer, size_t itemSize, size_t itemCount, void* handle);
    int (*seek)(void* handle, long offset, int whence);
    long (*tell)(void* handle);
};

// A new empty stream (null when it cannot be allocated) and its release.
VTMemoryStream* VTMemoryStreamCreate();
void VTMemoryStreamFree(VTMemoryStream* stream);

size_t VTMemoryStreamRead(void* buffer, size_t itemSize, size_t itemCount, void* handle);
size_t VTMemoryStreamWrite(const void* buffer, size_t itemSize, size_t itemCount, void* handle);
int VTMemoryStreamSeek(void* handle, long offset, int whence);
long VTMemoryStreamTell(void* handle);

// The operations above, in one table.
const VTStreamOperations* VTGetMemoryStreamOperations();

// Compresses the image (RGB, or RGBA whose alpha is dropped) at quality 100
// into the stream through the operations. False for a null image or handle,
// an empty image or a libjpeg failure.
bool VTJPEGCompressImage(const VTStreamOperations* operations, const VTRGBImage* image, void* handle);

// A complete JPEG file of the image in a new array (the caller frees it with
// delete[]) and its length; null and length 0 on any failure.
VTubyte* VTJPEGEncodeToMemory(const VTRGBImage* image, int* length);
