// AVI files from an exporter's animation and from bitmap files, checked with
// ffprobe and with a RIFF walk in Python's standard library: one stream of
// the image size, frame count and rate, handler "DIB " (or MJPEG), an index
// of key frames, one palette for 8-bit frames; the FOURCC of a compressor
// text; what is refused (one image, frames of another size, a file beyond
// the RIFF sizes, an unknown compressor) and which files an export leaves.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ExporterScene.h"
#include "ImageReaders.h"
#include "TestSupport.h"
#include "VTOAVIWriter.h"
#include "VTOImageDIB.h"
#include "VTOImageExporter.h"
#include "VTOProgress.h"

using exporterscene::ExporterScene;

namespace aviwritertest {

// Walks the RIFF tree and prints "key value" lines: the stream header's
// type, handler, rate, scale and length, the format's bit count and colour
// table bytes, the frame chunks and the index entries with their flags.
const char* const kRiffWalk = R"PY(
import struct, sys
data = open(sys.argv[1], 'rb').read()
out = {}
def walk(start, end, path):
    pos = start
    while pos + 8 <= end:
        cid, size = struct.unpack('<4sI', data[pos:pos + 8])
        cid = cid.decode('latin-1')
        body = pos + 8
        if cid in ('RIFF', 'LIST'):
            kind = data[body:body + 4].decode('latin-1')
            out.setdefault('lists', []).append(kind)
            walk(body + 4, body + size, path + [kind])
        elif cid == 'strh':
            fcc_type, handler = data[body:body + 4], data[body + 4:body + 8]
            scale, rate, start_, length = struct.unpack('<4I', data[body + 20:body + 36])
            out['type'] = fcc_type.decode('latin-1')
            out['handler'] = handler.decode('latin-1')
            out['rate'] = rate
            out['scale'] = scale
            out['length'] = length
        elif cid == 'strf':
            out['bits'] = struct.unpack('<H', data[body + 14:body + 16])[0]
            out['table'] = size - 40
            out['width'], out['height'] = struct.unpack('<ii', data[body + 4:body + 12])
        elif cid in ('00db', '00dc'):
            out['frames'] = out.get('frames', 0) + 1
            out['chunk'] = cid
        elif cid == 'idx1':
            n = size // 16
            out['index'] = n
            out['keyframes'] = sum(1 for i in range(n)
                                   if struct.unpack('<I', data[body + 16 * i + 4:body + 16 * i + 8])[0] & 0x10)
        pos = body + size + (size & 1)
walk(0, len(data), [])
riff_size = struct.unpack('<I', data[4:8])[0]
out['riffsize_ok'] = int(riff_size + 8 == len(data))
for k, v in out.items():
    print(k, ' '.join(v) if isinstance(v, list) else v)
)PY";

// The "key<separator>value" lines of a tool's output.
std::map<std::string, std::string> Pairs(const std::string& output, char separator) {
    std::map<std::string, std::string> values;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t at = line.find(separator);
        if (at != std::string::npos) values[line.substr(0, at)] = line.substr(at + 1);
    }
    return values;
}

std::map<std::string, std::string> WalkRiff(const std::string& path, vorntest::TempDir& scratch) {
    const std::string script = scratch.File("walk.py");
    vorntest::WriteFile(script, kRiffWalk);
    std::string output;
    std::map<std::string, std::string> values;
    if (vorntest::RunCommand("python3 '" + script + "' '" + path + "'", &output) != 0) {
        values["error"] = output;
        return values;
    }
    return Pairs(output, ' ');
}

// What ffprobe reports of the first video stream, as "key=value" lines.
std::map<std::string, std::string> Probe(const std::string& path) {
    std::string output;
    std::map<std::string, std::string> values;
    const int status = vorntest::RunCommand(
        "ffprobe -v error -count_frames -select_streams v -show_entries "
        "stream=codec_name,width,height,r_frame_rate,nb_read_frames,pix_fmt:format=nb_streams "
        "-of default=noprint_wrappers=1 '" + path + "'",
        &output);
    if (status != 0) {
        values["error"] = output;
        return values;
    }
    return Pairs(output, '=');
}

int ErrorCodeOf(VTErrorBase& holder) {
    VTError error;
    holder.GetError(error);
    return error.GetCode();
}

// Answers the compression questions as told and records them.
class ScriptedHost : public VTAVIExportHost {
public:
    bool ChooseCompressor(VTString* compressor) override {
        ++dialogs;
        if (chooseAnswer.empty()) return false;
        *compressor = chooseAnswer.c_str();
        return true;
    }
    bool AskYesNo(const VTString& caption, const VTString& text) override {
        questions.push_back(std::string(caption.GetStr()) + ": " + text.GetStr());
        return questions.size() <= static_cast<size_t>(yesCount);
    }
    std::string chooseAnswer;
    int yesCount = 0;
    int dialogs = 0;
    std::vector<std::string> questions;
};

class AbortAfter : public VTProgress {
public:
    explicit AbortAfter(int n) : m_n(n) {}
    bool IsAborted() override { return ++m_asked > m_n; }

private:
    int m_n;
    int m_asked = 0;
};

// A 24-bit bitmap file of the size in one colour.
bool WriteBitmap(const std::string& path, int width, int height, VTubyte level) {
    VTDIBSection dib;
    const int size[2] = {width, height};
    if (!dib.Create(size)) return false;
    std::fill(dib.GetBits(), dib.GetBits() + dib.GetBitsSize(), level);
    return dib.Save(path.c_str()) != 0;
}

}  // namespace aviwritertest

using namespace aviwritertest;

TEST(AVIFourCC, TheFirstFourCharactersPaddedWithBlanks) {
    struct Case {
        const char* text;
        const char* code;
    };
    const Case cases[] = {{"MP", "MP  "}, {"MJPG", "MJPG"}, {"MJPGX", "MJPG"}, {"", "    "}, {nullptr, "    "},
                          {"DIB", "DIB "}};
    for (const Case& c : cases) {
        const uint32_t code = VTFourCCFromText(c.text);
        const uint32_t expected = static_cast<uint32_t>(c.code[0]) | static_cast<uint32_t>(c.code[1]) << 8 |
                                  static_cast<uint32_t>(c.code[2]) << 16 | static_cast<uint32_t>(c.code[3]) << 24;
        EXPECT_EQ(code, expected) << (c.text ? c.text : "(null)");
    }
}

TEST_F(ExporterScene, AnUncompressedAVIIsOneStreamOfKeyFramesThatFfprobeReads) {
    SetCycle(true);
    vorntest::TempDir dir;
    // The user's own file of the intermediate frames' name stays as it is.
    ASSERT_TRUE(vorntest::WriteFile(dir.File("vuv_0.bmp"), "mine"));
    VTAnimationExporter exporter;
    exporter.SetUsePBuffer(false);
    ASSERT_TRUE(exporter.SetImageSize(96, 72));
    ASSERT_TRUE(exporter.AttachView(&m_view));
    ASSERT_TRUE(VTCreateAVIFromAnimation(nullptr, (dir.Path() + "/movie").c_str(), &exporter, 12, 24, nullptr, true,
                                         ""));
    const std::string avi = dir.File("movie.AVI");
    EXPECT_EQ(exporterscene::FilesIn(dir.Path()), (std::vector<std::string>{"movie.AVI", "vuv_0.bmp"}));
    EXPECT_EQ(vorntest::ReadFile(dir.File("vuv_0.bmp")), "mine");

    std::map<std::string, std::string> probe = Probe(avi);
    ASSERT_EQ(probe.count("error"), 0u) << probe["error"];
    EXPECT_EQ(probe["nb_streams"], "1");
    EXPECT_EQ(probe["codec_name"], "rawvideo");
    EXPECT_EQ(probe["width"], "96");
    EXPECT_EQ(probe["height"], "72");
    EXPECT_EQ(probe["r_frame_rate"], "12/1");
    EXPECT_EQ(probe["nb_read_frames"], "5");

    std::map<std::string, std::string> riff = WalkRiff(avi, dir);
    ASSERT_EQ(riff.count("error"), 0u) << riff["error"];
    EXPECT_EQ(riff["type"], "vids");
    EXPECT_EQ(riff["handler"], "DIB ");
    EXPECT_EQ(riff["rate"], "12");
    EXPECT_EQ(riff["scale"], "1");
    EXPECT_EQ(riff["length"], "5");
    EXPECT_EQ(riff["bits"], "24");
    EXPECT_EQ(riff["frames"], "5");
    EXPECT_EQ(riff["chunk"], "00db");
    EXPECT_EQ(riff["index"], "5");
    EXPECT_EQ(riff["keyframes"], "5");
    EXPECT_EQ(riff["riffsize_ok"], "1");

    // The frames are the animation's pictures: the middle one is blue.
    const std::string png = dir.File("third.png");
    std::string output;
    ASSERT_EQ(vorntest::RunCommand("ffmpeg -v error -i '" + avi + "' -vf select='eq(n\\,2)' -frames:v 1 '" + png + "'",
                                   &output),
              0)
        << output;
    vorntest::ReadPicture picture;
    std::string error;
    ASSERT_TRUE(vorntest::ReadWithPillow(png, &picture, &error)) << error;
    const unsigned char* centre = &picture.bytes[(36 * 96 + 48) * 3];
    EXPECT_EQ((vorntest::RGB{centre[0], centre[1], centre[2]}), exporterscene::kBoxColors[2]);
}

TEST_F(ExporterScene, EightBitFramesShareOnePaletteAndMJPEGFramesAreJPEG) {
    vorntest::TempDir dir;
    VTAnimationExporter exporter;
    ASSERT_TRUE(exporter.SetImageSize(40, 30));
    ASSERT_TRUE(exporter.AttachView(&m_view));

    const std::string eight = dir.File("eight.avi");
    ASSERT_TRUE(VTCreateAVIFromAnimation(nullptr, eight.c_str(), &exporter, 5, 8, nullptr, true, ""));
    std::map<std::string, std::string> riff = WalkRiff(eight, dir);
    EXPECT_EQ(riff["bits"], "8");
    EXPECT_EQ(riff["table"], "1024");  // one palette in the stream format
    EXPECT_EQ(riff["frames"], "3");
    std::map<std::string, std::string> probe = Probe(eight);
    EXPECT_EQ(probe["pix_fmt"], "pal8") << probe["error"];
    EXPECT_EQ(probe["nb_read_frames"], "3");

    const std::string sixteen = dir.File("sixteen.avi");
    ASSERT_TRUE(VTCreateAVIFromAnimation(nullptr, sixteen.c_str(), &exporter, 5, 16, nullptr, true, ""));
    EXPECT_EQ(WalkRiff(sixteen, dir)["bits"], "16");
    EXPECT_EQ(Probe(sixteen)["nb_read_frames"], "3");

    const std::string mjpeg = dir.File("mjpeg.avi");
    ASSERT_TRUE(VTCreateAVIFromAnimation(nullptr, mjpeg.c_str(), &exporter, 5, 24, nullptr, false, "MJPG"));
    riff = WalkRiff(mjpeg, dir);
    EXPECT_EQ(riff["handler"], "MJPG");
    EXPECT_EQ(riff["chunk"], "00dc");
    EXPECT_EQ(riff["keyframes"], "3");
    probe = Probe(mjpeg);
    EXPECT_EQ(probe["codec_name"], "mjpeg") << probe["error"];
    EXPECT_EQ(probe["nb_read_frames"], "3");
    EXPECT_EQ(exporterscene::FilesIn(dir.Path()),
              (std::vector<std::string>{"eight.avi", "mjpeg.avi", "sixteen.avi", "walk.py"}));
}

TEST_F(ExporterScene, OneImageWritesNothing) {
    // A view with one frame set left has one image.
    m_view.RemoveFrameSets(1);
    ASSERT_TRUE(m_view.GetAnimationControl()->CreateDefaultAnimationFrames());
    vorntest::TempDir dir;
    VTAnimationExporter exporter;
    ASSERT_TRUE(exporter.AttachView(&m_view));
    EXPECT_EQ(exporter.GetNumImages(), 1);
    EXPECT_FALSE(VTCreateAVIFromAnimation(nullptr, dir.File("one.avi").c_str(), &exporter, 5, 24, nullptr, true, ""));
    EXPECT_TRUE(exporterscene::FilesIn(dir.Path()).empty());
    // Nor does an exporter without a view.
    VTAnimationExporter idle;
    EXPECT_FALSE(VTCreateAVIFromAnimation(nullptr, dir.File("none.avi").c_str(), &idle, 5, 24, nullptr, true, ""));
    EXPECT_TRUE(exporterscene::FilesIn(dir.Path()).empty());
}

TEST_F(ExporterScene, AnAbortWhileThePaletteIsMadeFailsAndLeavesNoFrames) {
    vorntest::TempDir dir;
    VTAnimationExporter exporter;
    ASSERT_TRUE(exporter.SetImageSize(16, 16));
    ASSERT_TRUE(exporter.AttachView(&m_view));
    // The sequence asks 2 questions a frame (6); the palette's first one aborts.
    AbortAfter progress(6);
    EXPECT_FALSE(VTCreateAVIFromAnimation(nullptr, dir.File("a.avi").c_str(), &exporter, 5, 8, &progress, true, ""));
    EXPECT_EQ(ErrorCodeOf(exporter), 2001);
    EXPECT_TRUE(exporterscene::FilesIn(dir.Path()).empty());
}

TEST_F(ExporterScene, AnUnknownCompressorAsksAndRetriesWithTheDialogsChoice) {
    vorntest::TempDir dir;
    VTAnimationExporter exporter;
    ASSERT_TRUE(exporter.SetImageSize(16, 16));
    ASSERT_TRUE(exporter.AttachView(&m_view));

    // "No": nothing is written.
    ScriptedHost refuse;
    EXPECT_FALSE(VTCreateAVIFromAnimation(&refuse, dir.File("x.avi").c_str(), &exporter, 5, 24, nullptr, false,
                                          "XVID"));
    ASSERT_EQ(refuse.questions.size(), 1u);
    EXPECT_EQ(refuse.questions[0].rfind("AVI Export: Error creating compressed stream.\n", 0), 0u)
        << refuse.questions[0];
    EXPECT_NE(refuse.questions[0].find("press \"No\" to abort."), std::string::npos);
    EXPECT_TRUE(exporterscene::FilesIn(dir.Path()).empty());

    // "Yes", then the dialog chooses MJPEG.
    ScriptedHost retry;
    retry.yesCount = 1;
    retry.chooseAnswer = "MJPG";
    ASSERT_TRUE(VTCreateAVIFromAnimation(&retry, dir.File("y.avi").c_str(), &exporter, 5, 24, nullptr, false, "XVID"));
    EXPECT_EQ(retry.dialogs, 1);
    EXPECT_EQ(WalkRiff(dir.File("y.avi"), dir)["handler"], "MJPG");

    // A blank compressor: the dialog chooses; cancelling it fails.
    ScriptedHost cancel;
    EXPECT_FALSE(VTCreateAVIFromAnimation(&cancel, dir.File("z.avi").c_str(), &exporter, 5, 24, nullptr, false, ""));
    EXPECT_EQ(cancel.dialogs, 1);
    EXPECT_FALSE(vorntest::FileExists(dir.File("z.avi")));
    // Without a host a blank compressor means uncompressed frames.
    ASSERT_TRUE(VTCreateAVIFromAnimation(nullptr, dir.File("w.avi").c_str(), &exporter, 5, 24, nullptr, false, ""));
    EXPECT_EQ(WalkRiff(dir.File("w.avi"), dir)["handler"], "DIB ");
}

TEST(AVIFromBitmaps, FramesOfAnotherSizeAreRefusedAndAnExistingFileIsKept) {
    vorntest::TempDir dir;
    ASSERT_TRUE(WriteBitmap(dir.File("f0.bmp"), 20, 10, 50));
    ASSERT_TRUE(WriteBitmap(dir.File("f1.bmp"), 20, 10, 90));
    ASSERT_TRUE(WriteBitmap(dir.File("f2.bmp"), 21, 10, 90));
    const std::string pattern = dir.Path() + "/f%d.bmp";

    ASSERT_TRUE(VTCreateAVIFromBitmapFiles(nullptr, dir.File("two.avi").c_str(), pattern.c_str(), 2, 3, nullptr, true,
                                           ""));
    EXPECT_EQ(Probe(dir.File("two.avi"))["nb_read_frames"], "2");
    // The film is a file like any other the program writes: readable as the
    // file-creation mask allows, not private to its writer.
    struct stat film {}, bitmap {};
    ASSERT_EQ(stat(dir.File("two.avi").c_str(), &film), 0);
    ASSERT_EQ(stat(dir.File("f0.bmp").c_str(), &bitmap), 0);
    EXPECT_EQ(film.st_mode & 0777, bitmap.st_mode & 0777);
    // A film written over another keeps the permissions the old one had.
    ASSERT_EQ(chmod(dir.File("two.avi").c_str(), 0640), 0);
    ASSERT_TRUE(VTCreateAVIFromBitmapFiles(nullptr, dir.File("two.avi").c_str(), pattern.c_str(), 2, 3, nullptr, true,
                                           ""));
    ASSERT_EQ(stat(dir.File("two.avi").c_str(), &film), 0);
    EXPECT_EQ(film.st_mode & 0777, 0640u);

    // The third frame is wider: refused, and the file that was there stays.
    ASSERT_TRUE(vorntest::WriteFile(dir.File("keep.avi"), "an older film"));
    VTImageExporter errors;
    EXPECT_FALSE(VTCreateAVIFromBitmapFiles(nullptr, dir.File("keep.avi").c_str(), pattern.c_str(), 3, 3, nullptr,
                                            true, "", &errors));
    EXPECT_EQ(ErrorCodeOf(errors), 1807);
    EXPECT_EQ(vorntest::ReadFile(dir.File("keep.avi")), "an older film");
    // A missing frame fails too; no new file is left.
    EXPECT_FALSE(VTCreateAVIFromBitmapFiles(nullptr, dir.File("new.avi").c_str(), pattern.c_str(), 4, 3, nullptr, true,
                                            ""));
    EXPECT_EQ(exporterscene::FilesIn(dir.Path()),
              (std::vector<std::string>{"f0.bmp", "f1.bmp", "f2.bmp", "keep.avi", "two.avi"}));
}

TEST(AVIWriter, AFileBeyondTheRIFFSizesStopsInsteadOfWrapping) {
    vorntest::TempDir dir;
    VTDIBSection frame;
    const int size[2] = {64, 64};
    ASSERT_TRUE(frame.Create(size));
    VTAVIWriter writer;
    // The limit of a test: room for the headers and two frames of 12 KB.
    writer.SetSizeLimit(30000);
    ASSERT_TRUE(writer.Open(dir.File("limit.avi").c_str(), frame, 5, VTAVIWriter::FOURCC_DIB));
    EXPECT_TRUE(writer.WriteFrame(frame));
    EXPECT_TRUE(writer.WriteFrame(frame));
    EXPECT_FALSE(writer.WriteFrame(frame));
    EXPECT_EQ(ErrorCodeOf(writer), 1807);
    EXPECT_FALSE(writer.Close());

    // A frame of another size in one stream.
    VTDIBSection other;
    const int otherSize[2] = {64, 65};
    ASSERT_TRUE(other.Create(otherSize));
    VTAVIWriter second;
    ASSERT_TRUE(second.Open(dir.File("sizes.avi").c_str(), frame, 5, VTAVIWriter::FOURCC_DIB));
    EXPECT_FALSE(second.WriteFrame(other));
    EXPECT_EQ(ErrorCodeOf(second), 1807);
    // An unknown compressor.
    VTAVIWriter third;
    EXPECT_FALSE(third.Open(dir.File("xvid.avi").c_str(), frame, 5, VTFourCCFromText("XVID")));
    EXPECT_EQ(ErrorCodeOf(third), 1807);
}
