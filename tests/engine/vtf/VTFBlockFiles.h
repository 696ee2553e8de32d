// Writing VTF files through the block writers in the three file forms, and
// the small helpers the block tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "TestSupport.h"
#include "VTFTestFiles.h"
#include "VTOVTFBlocks.h"

namespace vtfblockfiles {

enum Form { ASCII_FORM, BINARY_FORM, COMPRESSED_FORM };

inline const char* FormName(Form form) {
    return form == ASCII_FORM ? "ascii" : (form == BINARY_FORM ? "binary" : "compressed");
}

// Creates an output file of the form at `path`, lets `write` write blocks
// through the writer, closes it and returns the file's bytes.
inline std::string WriteVTF(const std::string& path, Form form, const std::function<void(VTFParser&)>& write) {
    VTFParser writer(nullptr, VTString(""));
    writer.SetOutputFileName(VTString(path.c_str()));
    EXPECT_TRUE(writer.CreateOutputFile(form != ASCII_FORM, form == COMPRESSED_FORM ? 1 : 0));
    write(writer);
    EXPECT_TRUE(writer.CloseOutputFile());
    return vorntest::ReadFile(path);
}

// The bytes of the file header of a form (what a file without blocks holds).
inline size_t FileHeaderSize(Form form) { return form == ASCII_FORM ? 11 : (form == BINARY_FORM ? 16 : 24); }

// A value as the text form gives it back: printed with "%g".
inline float AsPrinted(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return std::strtof(text, nullptr);
}

inline float Expected(Form form, float value) { return form == ASCII_FORM ? AsPrinted(value) : value; }

// The bytes Python's struct packs for the format and the values.
inline std::string PythonPack(const vorntest::TempDir& folder, const std::string& format, const std::string& values) {
    const std::string out = folder.File("packed.bin");
    const std::string command = "python3 -c \"import struct,sys; open(sys.argv[1],'wb').write(struct.pack('" + format +
                                "', " + values + "))\" " + out;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return vorntest::ReadFile(out);
}

inline int BlockErrorCode(VTFBlock& block) {
    VTError error;
    block.GetError(error);
    return error.GetCode();
}

}  // namespace vtfblockfiles
