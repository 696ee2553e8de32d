// The utility catalogue reader: small catalogue files and the kept fuzz
// corpus.
#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "KDSUtilityInfos.h"
#include "TestSupport.h"
#include "UtilityCatalogueRoad.h"

namespace utilityinfostest {

// Tests KDSUtilityInfos::ReadFile on catalogue texts written to temporary files, on a missing file
// and on the kept fuzz corpus. Each case states whether the read succeeds and lists, in file
// order, every field of each utility the reader must yield. A refused file leaves an empty list
// and the kInsufficient text. A missing file leaves both list and error untouched. Before each
// read a utility named Old is added, so every case also checks that the read replaces what the
// list held.
struct Expected {
    const char* name;
    const char* file;
    const char* description;
    const char* parameter;
    int hasParameter;
    const char* parameterInfo;
    const char* manual;
};

struct CatalogueCase {
    const char* title;
    std::string text;
    bool read;
    std::vector<Expected> utilities;
};

// The error text expected whenever a file is opened but refused; accepted reads must leave the
// error empty.
const char* const kInsufficient =
    "Insufficient utility description.\nAt least 'ProgramName' and 'ProgramFile' must exist.";

TEST(KDSUtilityInfos, ReadsCatalogueFiles) {
    const std::string full =
        "BEGINUTILITYTOOL\nPROGRAMNAME Convert\nPROGRAMFILE convert\nMANUAL convert.pdf\n"
        "DESCRIPTION Converts results.\nDESCRIPTION Second line.\nPARAMETER -in a  -out b\n"
        "PARAMETERINFO -in: input\nPARAMETERINFO -out: output\nENDUTILITYTOOL\n";
    // The two DESCRIPTION lines and the two PARAMETERINFO lines are each joined with a newline.
    // PARAMETER keeps its inner double blank. hasParameter is 1 because a PARAMETER line is
    // present.
    const Expected convert = {"Convert", "convert", "Converts results.\nSecond line.", "-in a  -out b", 1,
                              "-in: input\n-out: output", "convert.pdf"};
    // The cases pin the reader's rules. Keywords match in any letter case and only as whole words
    // ended by blank, tab, comma or line end. Values are trimmed. Each ENDUTILITYTOOL appends the
    // fields gathered so far without clearing them, so a second one repeats the utility.
    // BEGINUTILITYTOOL clears the gathered fields. An unfinished block is dropped. One block
    // without a name or program file refuses the whole file. An empty file is accepted with no
    // utilities.
    const std::vector<CatalogueCase> cases = {
        {"two blocks in file order",
         full + "# a comment\n\nBEGINUTILITYTOOL\nPROGRAMNAME Merge\nPROGRAMFILE /opt/merge\nENDUTILITYTOOL\n",
         true,
         {convert, {"Merge", "/opt/merge", "", "", 0, "", ""}}},
        {"keyword in lower case, value trimmed",
         "beginutilitytool\nprogramname  Convert results  \nProgramFile\tconv \nendutilitytool\n",
         true,
         {{"Convert results", "conv", "", "", 0, "", ""}}},
        {"no PARAMETER", "BEGINUTILITYTOOL\nPROGRAMNAME A\nPROGRAMFILE a\nPARAMETERINFO info\nENDUTILITYTOOL\n",
         true,
         {{"A", "a", "", "", 0, "info", ""}}},
        {"an empty PARAMETER still counts", "BEGINUTILITYTOOL\nPROGRAMNAME A\nPROGRAMFILE a\nPARAMETER\nENDUTILITYTOOL\n",
         true,
         {{"A", "a", "", "", 1, "", ""}}},
        {"a block without its end is dropped", full + "BEGINUTILITYTOOL\nPROGRAMNAME B\nPROGRAMFILE b\n", true,
         {convert}},
        {"a second end adds the same utility again", full + "ENDUTILITYTOOL\n", true, {convert, convert}},
        {"PROGRAMNAMEX is no keyword",
         "BEGINUTILITYTOOL\nPROGRAMNAMEX X\nPROGRAMNAME A\nPROGRAMNAMEX Y\nPROGRAMFILE a\nENDUTILITYTOOL\n",
         true,
         {{"A", "a", "", "", 0, "", ""}}},
        {"lines before the first block act on the description",
         "PROGRAMNAME Early\nPROGRAMFILE early\nENDUTILITYTOOL\nDESCRIPTION after\nENDUTILITYTOOL\n",
         true,
         {{"Early", "early", "", "", 0, "", ""}, {"Early", "early", "after", "", 0, "", ""}}},
        {"BEGINUTILITYTOOL clears what came before",
         "PROGRAMNAME Early\nPROGRAMFILE early\nBEGINUTILITYTOOL\nENDUTILITYTOOL\n", false, {}},
        {"comma and tab end the keyword", "BEGINUTILITYTOOL,\nPROGRAMNAME,Comma name\n\t PROGRAMFILE\tprog\nENDUTILITYTOOL,x\n",
         true,
         {{"Comma name", "prog", "", "", 0, "", ""}}},
        {"CRLF line ends", "BEGINUTILITYTOOL\r\nPROGRAMNAME A\r\nPROGRAMFILE a\r\nDESCRIPTION one\r\nDESCRIPTION two\r\n"
         "ENDUTILITYTOOL\r\n",
         true,
         {{"A", "a", "one\ntwo", "", 0, "", ""}}},
        {"last line without line end", "BEGINUTILITYTOOL\nPROGRAMNAME A\nPROGRAMFILE a\nENDUTILITYTOOL", true,
         {{"A", "a", "", "", 0, "", ""}}},
        {"a block without PROGRAMFILE refuses the whole file",
         full + "BEGINUTILITYTOOL\nPROGRAMNAME B\nENDUTILITYTOOL\n", false, {}},
        {"a blank program name refuses the file", "BEGINUTILITYTOOL\nPROGRAMNAME   \nPROGRAMFILE b\nENDUTILITYTOOL\n",
         false,
         {}},
        {"an empty file", "", true, {}},
    };
    for (const CatalogueCase& c : cases) {
        SCOPED_TRACE(c.title);
        // A fresh TempDir per case, so each read sees only its own text.
        vorntest::TempDir dir;
        const std::string path = dir.File("Vorn_Utils.pfc");
        ASSERT_TRUE(vorntest::WriteFile(path, c.text));
        KDSUtilityInfos infos;
        // What an earlier read left is replaced.
        KDSUtilityInfo old;
        old.m_programName = "Old";
        infos.AddUtility(old);
        VTString error;
        // ReadFile returns whether the file was accepted and reports refusal through the error
        // pointer.
        EXPECT_EQ(infos.ReadFile(VTString(path.c_str()), &error), c.read);
        EXPECT_STREQ(error.GetStr(), c.read ? "" : kInsufficient);
        // ASSERT guards the loop below, which indexes c.utilities by the reader's count; a
        // leftover Old entry would make the count one too high.
        ASSERT_EQ(infos.GetCount(), static_cast<int>(c.utilities.size()));
        for (int i = 0; i < infos.GetCount(); ++i) {
            const KDSUtilityInfo* info = infos.GetAt(i);
            const Expected& e = c.utilities[static_cast<size_t>(i)];
            EXPECT_STREQ(info->m_programName.GetStr(), e.name);
            EXPECT_STREQ(info->m_programFile.GetStr(), e.file);
            EXPECT_STREQ(info->m_description.GetStr(), e.description);
            EXPECT_STREQ(info->m_parameter.GetStr(), e.parameter);
            EXPECT_EQ(info->m_hasParameter, e.hasParameter);
            EXPECT_STREQ(info->m_parameterInfo.GetStr(), e.parameterInfo);
            EXPECT_STREQ(info->m_manual.GetStr(), e.manual);
        }
        // GetAt checks both bounds and returns nullptr outside 0 to count minus 1.
        EXPECT_EQ(infos.GetAt(-1), nullptr);
        EXPECT_EQ(infos.GetAt(infos.GetCount()), nullptr);
    }
}

TEST(KDSUtilityInfos, AMissingFileLeavesListAndErrorAlone) {
    KDSUtilityInfos infos;
    KDSUtilityInfo kept;
    kept.m_programName = "Kept";
    kept.m_programFile = "kept";
    infos.AddUtility(kept);
    VTString error("before");
    // A file that cannot be opened returns false without touching the error text or the list,
    // unlike a refused file.
    EXPECT_FALSE(infos.ReadFile("/no/such/folder/Vorn_Utils.pfc", &error));
    EXPECT_STREQ(error.GetStr(), "before");
    ASSERT_EQ(infos.GetCount(), 1);
    EXPECT_STREQ(infos.GetAt(0)->m_programName.GetStr(), "Kept");
    // A caller may pass no error text.
    vorntest::TempDir dir;
    const std::string path = dir.File("bad.pfc");
    vorntest::WriteFile(path, "BEGINUTILITYTOOL\nENDUTILITYTOOL\n");
    // A null error pointer is accepted. The refused read, a block with neither name nor program
    // file, still empties the list and drops Kept.
    EXPECT_FALSE(infos.ReadFile(VTString(path.c_str()), nullptr));
    EXPECT_EQ(infos.GetCount(), 0);
}

// The kept corpus of fuzz_utility_catalogue stays answered soundly.
TEST(KDSUtilityInfos, FuzzCorpusReplays) {
    // The corpus sits in the utility_catalogue subfolder of the folder named by the
    // VORN_FUZZ_CORPUS_DIR macro.
    const std::string folder = std::string(VORN_FUZZ_CORPUS_DIR) + "/utility_catalogue";
    DIR* dir = opendir(folder.c_str());
    ASSERT_NE(dir, nullptr) << folder;
    int replayed = 0;
    while (dirent* entry = readdir(dir)) {
        // Skips the . and .. entries and any hidden file.
        if (entry->d_name[0] == '.') continue;
        const std::string bytes = vorntest::ReadFile(folder + "/" + entry->d_name);
        // RunUtilityCatalogue returns an empty string when the input is handled soundly, and
        // otherwise a description of the finding; the failing file's name is printed with it.
        const std::string finding =
            vornfuzz::RunUtilityCatalogue(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(finding, "") << entry->d_name;
        ++replayed;
    }
    closedir(dir);
    // Requiring at least 10 files keeps an empty or wrong folder from passing with nothing
    // replayed.
    EXPECT_GE(replayed, 10);
}

}  // namespace utilityinfostest
