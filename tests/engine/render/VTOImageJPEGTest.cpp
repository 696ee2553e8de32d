// JPEG encoding into memory: complete streams that djpeg decodes close to
// the picture, RGBA pictures, the memory stream's growth, reads and seeks,
// and failures (a write that fails, a picture libjpeg refuses) that give no
// stream at all.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ImageReaders.h"
#include "TestSupport.h"
#include "VTOImage.h"
#include "VTOImageJPEG.h"

namespace jpegmemorytest {

// A width x height picture with a colour ramp (3 or 4 bytes a pixel).
VTRGBImage* NewRamp(int width, int height, bool rgba) {
    // The RGBA variant is chosen at run time but returned through the base pointer. The extra
    // reference is owed by the caller, and each test that uses this helper ends with
    // VTRefCountClass::Release.
    VTRGBImage* image = rgba ? new VTRGBAImage() : new VTRGBImage();
    VTRefCountClass::AddRef(image);
    EXPECT_TRUE(image->Alloc(width, height, true));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->SetPixel(x, y, VTColorUbyte(static_cast<VTubyte>(x * 255 / width),
                                               static_cast<VTubyte>(y * 255 / height), 128));
    return image;
}

// Decodes a JPEG stream with djpeg into RGB bytes, top row first.
bool DecodeWithDjpeg(const VTubyte* data, int length, vorntest::TempDir& dir, vorntest::ReadPicture* picture,
                     std::string* output) {
    // Both files live in the temporary directory. The single quotes in the command keep spaces in
    // these paths from splitting the shell arguments.
    const std::string in = dir.File("in.jpg"), out = dir.File("out.ppm");
    // The string is built with an explicit length so that zero bytes inside the JPEG data are
    // written too.
    if (!vorntest::WriteFile(in, std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length))))
        return false;
    // A nonzero exit status from djpeg counts as failure. Whatever the command printed is left in
    // output so that the caller can show it.
    if (vorntest::RunCommand("djpeg -ppm -outfile '" + out + "' '" + in + "'", output) != 0) return false;
    std::string error;
    // The reader's error text is dropped. Only success and the filled picture matter to the
    // callers.
    return vorntest::ReadWithPillow(out, picture, &error);
}

// Has the shape of an fwrite-style write callback and reports zero items for every call, so each
// write the encoder makes fails.
size_t FailingWrite(const void*, size_t, size_t, void*) { return 0; }

}  // namespace jpegmemorytest

using namespace jpegmemorytest;

TEST(JPEGMemory, AOnePixelImageGivesACompleteStreamThatDjpegDecodes) {
    VTRGBImage* image = NewRamp(1, 1, false);
    int length = -1;
    // Length starts at -1 so that the test can see the encoder set it.
    VTubyte* data = VTJPEGEncodeToMemory(image, &length);
    ASSERT_NE(data, nullptr);
    ASSERT_GT(length, 4);
    // FF D8 is the JPEG start-of-image marker and FF D9 the end-of-image marker. Checking both
    // ends shows that the stream was finished, not cut short.
    EXPECT_EQ(data[0], 0xff);
    EXPECT_EQ(data[1], 0xd8);
    EXPECT_EQ(data[length - 2], 0xff);
    EXPECT_EQ(data[length - 1], 0xd9);
    vorntest::TempDir dir;
    vorntest::ReadPicture picture;
    std::string output;
    ASSERT_TRUE(DecodeWithDjpeg(data, length, dir, &picture, &output)) << output;
    EXPECT_EQ(picture.width, 1);
    EXPECT_EQ(picture.height, 1);
    // The returned buffer is an array that the caller frees with delete[].
    delete[] data;
    VTRefCountClass::Release(image);
}

TEST(JPEGMemory, APictureDecodesCloseToItsPixelsFromRGBAndRGBA) {
    // The same ramp is encoded once from a three-byte image and once from a four-byte image.
    for (bool rgba : {false, true}) {
        VTRGBImage* image = NewRamp(64, 48, rgba);
        int length = 0;
        VTubyte* data = VTJPEGEncodeToMemory(image, &length);
        ASSERT_NE(data, nullptr) << rgba;
        vorntest::TempDir dir;
        vorntest::ReadPicture picture;
        std::string output;
        ASSERT_TRUE(DecodeWithDjpeg(data, length, dir, &picture, &output)) << output;
        ASSERT_EQ(picture.width, 64);
        ASSERT_EQ(picture.height, 48);
        // Quality 100: within a few levels everywhere, top row at the top.
        std::vector<unsigned char> ours;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const VTColorUbyte c = image->GetPixel(x, y);
                // Only the three colour bytes are kept, even for RGBA, because djpeg's PPM output
                // has no alpha.
                ours.insert(ours.end(), {c.red, c.green, c.blue});
            }
        // The decoded rows go through BottomUp before they are compared with ours, which lists the
        // image's rows from y = 0 upward. The tolerance of 6 levels per byte allows for JPEG loss.
        EXPECT_LE(vorntest::LargestDifference(vorntest::BottomUp(picture), ours), 6) << rgba;
        delete[] data;
        VTRefCountClass::Release(image);
    }
}

TEST(JPEGMemory, FailuresGiveNoStreamAtAll) {
    // A write that fails inside libjpeg.
    VTRGBImage* image = NewRamp(200, 200, false);
    // The whole memory-stream operation table is copied, and only the write entry is replaced.
    VTStreamOperations failing = *VTGetMemoryStreamOperations();
    failing.write = FailingWrite;
    VTMemoryStream* stream = VTMemoryStreamCreate();
    // At 200 x 200 the encoder must write compressed data, so the failing callback is reached.
    EXPECT_FALSE(VTJPEGCompressImage(&failing, image, stream));
    // The failed compression leaves the stream at length 0, so no partial output stays behind.
    EXPECT_EQ(stream->length, 0);
    VTMemoryStreamFree(stream);
    VTRefCountClass::Release(image);

    // A picture wider than JPEG allows: libjpeg's own fatal error.
    VTRGBImage* wide = NewRamp(70000, 1, false);
    int length = -1;
    EXPECT_EQ(VTJPEGEncodeToMemory(wide, &length), nullptr);
    // On failure the length is set to 0 and the result is null.
    EXPECT_EQ(length, 0);
    VTRefCountClass::Release(wide);

    // Nothing to encode.
    VTRGBImage* empty = new VTRGBImage();
    VTRefCountClass::AddRef(empty);
    length = -1;
    EXPECT_EQ(VTJPEGEncodeToMemory(empty, &length), nullptr);
    EXPECT_EQ(length, 0);
    // A null image also gives a null result.
    EXPECT_EQ(VTJPEGEncodeToMemory(nullptr, &length), nullptr);
    // A null stream is refused too, even with the real memory operations.
    EXPECT_FALSE(VTJPEGCompressImage(VTGetMemoryStreamOperations(), empty, nullptr));
    VTRefCountClass::Release(empty);
}

TEST(JPEGMemoryStream, WritesGrowTheCapacityBeyondTheEnd) {
    VTMemoryStream* stream = VTMemoryStreamCreate();
    ASSERT_NE(stream, nullptr);
    // A new stream holds no buffer until the first write.
    EXPECT_EQ(stream->capacity, 0);
    EXPECT_EQ(stream->data, nullptr);
    std::vector<VTubyte> block(4096, 7);
    EXPECT_EQ(VTMemoryStreamWrite(block.data(), 1, 4096, stream), 4096u);
    // 4096 bytes are written, and the capacity becomes 8192.
    EXPECT_EQ(stream->capacity, 8192);
    EXPECT_EQ(stream->length, 4096);
    EXPECT_EQ(stream->position, 4096);
    // The size is 4 and the count 1024, so 4096 more bytes are written. The result counts items,
    // not bytes. The length reaches the old capacity of 8192, and the capacity ends at 16384.
    EXPECT_EQ(VTMemoryStreamWrite(block.data(), 4, 1024, stream), 1024u);
    EXPECT_EQ(stream->capacity, 16384);
    EXPECT_EQ(stream->length, 8192);
    VTMemoryStreamFree(stream);
}

TEST(JPEGMemoryStream, ReadsTakeWholeItemsAndSeeksStayInRange) {
    VTMemoryStream* stream = VTMemoryStreamCreate();
    const VTubyte bytes[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(VTMemoryStreamWrite(bytes, 1, 6, stream), 6u);
    ASSERT_EQ(VTMemoryStreamSeek(stream, 0, 0), 0);
    VTubyte out[40] = {0};
    // Only one whole 4-byte item fits in the 6 bytes, so the result is 1. The position still moves
    // to the end at 6, and out holds the first four bytes.
    EXPECT_EQ(VTMemoryStreamRead(out, 4, 10, stream), 1u);
    EXPECT_EQ(VTMemoryStreamTell(stream), 6);
    EXPECT_EQ(out[3], 4);

    struct Case {
        long offset;
        int whence;
        int result;
        long position;
    };
    // Whence 0, 1 and 2 count from the start, the current position and the end, and the length
    // stays 6. Traced from position 6: -1 from the start is refused and stays at 6. 2 from the
    // start gives 2, and 1 from there gives 3. -4 would give -1 and is refused at 3. -2 from the
    // end gives 4, and 10 from the end gives 16. Whence 7 is refused. 0x7fffffff from 16 passes
    // the 32-bit range and is refused. Each refusal returns -1 and keeps the position.
    const Case cases[] = {
        {-1, 0, -1, 6}, {2, 0, 0, 2}, {1, 1, 0, 3}, {-4, 1, -1, 3}, {-2, 2, 0, 4},
        {10, 2, 0, 16},  // beyond the length is allowed
        {0, 7, -1, 16},  // an unknown origin
        {0x7fffffffL, 1, -1, 16},
    };
    for (const Case& c : cases) {
        // Each case checks both the result and the position left behind. On a refused seek the
        // position must not move.
        EXPECT_EQ(VTMemoryStreamSeek(stream, c.offset, c.whence), c.result) << c.offset << " " << c.whence;
        EXPECT_EQ(VTMemoryStreamTell(stream), c.position) << c.offset << " " << c.whence;
    }
    // A write beyond the length leaves zeros in the gap.
    ASSERT_EQ(VTMemoryStreamSeek(stream, 8, 0), 0);
    ASSERT_EQ(VTMemoryStreamWrite(bytes, 1, 1, stream), 1u);
    // Writing one byte at 8 makes the length 9, and bytes 6 and 7 read as zero.
    EXPECT_EQ(stream->length, 9);
    EXPECT_EQ(stream->data[6], 0);
    EXPECT_EQ(stream->data[7], 0);
    // A position that would pass 32 bits is refused.
    stream->position = 0x7ffffffc;
    EXPECT_EQ(VTMemoryStreamWrite(bytes, 1, 6, stream), 0u);
    stream->position = 0;
    // 2^31 bytes times 4 items overflows the byte count, and the write is refused before any copy.
    EXPECT_EQ(VTMemoryStreamWrite(bytes, static_cast<size_t>(1) << 31, 4, stream), 0u);
    VTMemoryStreamFree(stream);
}
