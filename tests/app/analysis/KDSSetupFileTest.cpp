// Set-up files: writing byte for byte, reading back, the reader's errors, and
// a failed save that leaves the earlier file as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

#include "KDSAnalysisHeading.h"
#include "KDSDampRatio.h"
#include "KDSPelarAnalysisControlDef.h"
#include "KDSPelarAnalysisDefinition.h"
#include "KDSTimeHistories.h"
#include "SetupTestSupport.h"
#include "TestSupport.h"

namespace setupfiletest {

using setuptest::BuildDynamicExample;
using setuptest::kDynamicExample;
using setuptest::TextOf;

// Checks the analysis-definition file writer and reader: the dynamic example written byte for byte
// and read back, the normalising done on reading, static and cyclic round trips, keyword case and
// CRLF line ends, a table of reader outcomes, open errors, and a save that fails on a file-size
// limit. Read writes the given text to setup.pfs in the fixture's temporary folder, reads it with
// ReadFile and hands back the error text. Definitions are compared through TextOf, the text they
// would write, so two definitions match when they write the same text. All files live in the
// TempDir the fixture owns.
class SetupFileTest : public ::testing::Test {
protected:
    // Reads the text as a set-up file into `definition`; the error text.
    bool Read(const std::string& text, KDSPelarAnalysisDefinition& definition, std::string* error = nullptr) {
        // The same path on every call, so each Read overwrites the previous text.
        const std::string path = dir.File("setup.pfs");
        vorntest::WriteFile(path, text);
        VTString errorText;
        const bool ok = definition.ReadFile(path.c_str(), &errorText);
        // The error text is copied only when the caller asks for it.
        if (error) *error = errorText.GetStr();
        return ok;
    }
    vorntest::TempDir dir;
};

TEST_F(SetupFileTest, TheDynamicExampleIsWrittenByteForByteAndReadsBack) {
    KDSPelarAnalysisDefinition definition;
    BuildDynamicExample(definition);
    const std::string path = dir.File("dynamic.pfs");
    // The marker shows that a successful write leaves the error text untouched.
    VTString error = "untouched";
    ASSERT_TRUE(definition.WriteFile(path.c_str(), &error));
    EXPECT_STREQ(error.GetStr(), "untouched");
    EXPECT_EQ(vorntest::ReadFile(path), kDynamicExample);
    // The text for the control file is the file's text.
    VTString text;
    // The second argument set to true gives the same text that WriteFile put in the file.
    EXPECT_TRUE(definition.Write(text, true));
    EXPECT_STREQ(text.GetStr(), kDynamicExample);

    KDSPelarAnalysisDefinition read;
    ASSERT_TRUE(read.ReadFile(path.c_str(), &error));
    EXPECT_EQ(TextOf(read), TextOf(definition));
    ASSERT_NE(read.GetTimeHistories(), nullptr);
    ASSERT_EQ(read.GetTimeHistories()->GetNumTimeHistories(), 2);
    // History 0 is the ramp with identifier 1, three points and a last time of 10; history 1 is a
    // switch.
    const KDSTimeHistory* ramp = read.GetTimeHistories()->GetTimeHistory(0);
    EXPECT_EQ(ramp->m_id, 1);
    EXPECT_STREQ(ramp->m_name.GetStr(), "Ramp");
    EXPECT_EQ(ramp->GetNumPoints(), 3);
    EXPECT_EQ(ramp->GetTime(2), 10.0f);
    EXPECT_TRUE(read.GetTimeHistories()->GetTimeHistory(1)->m_switch);
    ASSERT_NE(read.GetControlDef(), nullptr);
    EXPECT_EQ(read.GetControlDef()->GetSimLengths().GetAt(0)->m_timeIncrement, 0.01f);
    EXPECT_EQ(read.GetControlDef()->GetLoadVsHistories().GetAt(0)->m_loadCaseId, 2);
    ASSERT_NE(read.GetDampRatio(), nullptr);
    EXPECT_EQ(read.GetDampRatio()->m_frequency1, 0.2f);
    // The packets keep the file's block order.
    EXPECT_EQ(read.GetPacket(0), read.GetHeading());
    EXPECT_EQ(read.GetPacket(3), read.GetDampRatio());
}

TEST_F(SetupFileTest, ReadingKeepsSixDigitsTheModulesFirstWordAndTrimmedTexts) {
    KDSPelarAnalysisDefinition definition;
    KDSAnalysisHeading* heading = new KDSAnalysisHeading;
    // Leading and trailing blanks and the blank lines between the two text lines are dropped on
    // reading.
    heading->m_heading = "  First line \t\n\n   \nSecond line  ";
    definition.SetHeading(heading);
    KDSTimeHistories* histories = new KDSTimeHistories;
    KDSTimeHistory* history = new KDSTimeHistory;
    history->m_id = 4;
    // Only the ends of the name are trimmed; the double space inside it stays.
    history->m_name = "  Slow  ramp  ";
    // 0.123456789 and 1/3 come back with six significant digits: 0.123457 and 0.333333.
    history->AddPoint(0.123456789f, 1.0f / 3.0f);
    histories->AddTimeHistory(history);
    definition.SetTimeHistories(histories);
    KDSPelarAnalysisControlDef* control = new KDSPelarAnalysisControlDef;
    // Only the first word of the module name is read back.
    control->m_analysisModule = "Pelar Extended";
    control->SetControlNode(1);
    control->SetControlDof(6);
    control->SetAnalysisType(KDSPelarAnalysisControlDef::TYPE_STATIC);
    // The arguments are load case, load increment, maximum load and maximum displacement, the last
    // left unset; it stays unset after reading.
    control->AddLoadDefinition(3, 0.123456789f, 123456789.0f, KDS_UNSET_FLOAT);
    definition.SetControlDef(control);
    const std::string path = dir.File("normalised.pfs");
    ASSERT_TRUE(definition.WriteFile(path.c_str(), nullptr));

    KDSPelarAnalysisDefinition read;
    ASSERT_TRUE(read.ReadFile(path.c_str(), nullptr));
    EXPECT_STREQ(read.GetHeading()->m_heading.GetStr(), "First line\nSecond line");
    const KDSTimeHistory* back = read.GetTimeHistories()->GetTimeHistory(0);
    EXPECT_STREQ(back->m_name.GetStr(), "Slow  ramp");
    EXPECT_EQ(back->GetTime(0), 0.123457f);
    EXPECT_EQ(back->GetFactor(0), 0.333333f);
    EXPECT_STREQ(read.GetControlDef()->m_analysisModule.GetStr(), "Pelar");
    const KDSLoadDefinition* row = read.GetControlDef()->GetLoadDefinitions().GetAt(0);
    EXPECT_EQ(row->m_loadCaseId, 3);
    EXPECT_EQ(row->m_loadIncrement, 0.123457f);
    EXPECT_EQ(row->m_maxLoad, 1.23457e8f);
    EXPECT_EQ(row->m_maxDisplacement, KDS_UNSET_FLOAT);
}

TEST_F(SetupFileTest, StaticAndCyclicSetupsRoundTrip) {
    // Both step types share a loop; only the cyclic rows carry a maximum displacement.
    for (int type : {KDSPelarAnalysisControlDef::TYPE_STATIC, KDSPelarAnalysisControlDef::TYPE_CYCLIC}) {
        KDSPelarAnalysisDefinition definition;
        KDSPelarAnalysisControlDef* control = new KDSPelarAnalysisControlDef;
        control->m_analysisModule = "Pelar";
        control->SetControlNode(77);
        control->SetControlDof(2);
        control->SetAnalysisType(type);
        KDSLoadDefinitionList rows;
        for (int i = 1; i <= 2; ++i) {
            KDSLoadDefinition* row = new KDSLoadDefinition;
            row->m_loadCaseId = i;
            row->m_loadIncrement = 0.25f * i;
            row->m_maxLoad = 10.0f * i;
            // For row 2 this gives -1.5 × 2 = -3, written as the fourth number.
            if (type == KDSPelarAnalysisControlDef::TYPE_CYCLIC) row->m_maxDisplacement = -1.5f * i;
            rows.Add(row);
        }
        control->AddLoadDefinitions(rows);
        // The argument order follows KDSLoadHistory, the time history first and then the load
        // case.
        control->AddLoadVsHistory(3, 1);
        definition.SetControlDef(control);
        KDSAnalysisHeading* heading = new KDSAnalysisHeading;
        heading->m_heading = "Load steps";
        definition.SetHeading(heading);
        const std::string path = dir.File("steps.pfs");
        ASSERT_TRUE(definition.WriteFile(path.c_str(), nullptr));
        const std::string written = vorntest::ReadFile(path);
        // The control definition was set before the heading, and it is the first block written.
        EXPECT_EQ(written.find("BEGINANALYSISCONTROL\n"), 0u) << written;
        // Row 2 writes 0.25 × 2 = 0.5 and 10 × 2 = 20; a static row has no fourth number.
        EXPECT_NE(written.find(type == KDSPelarAnalysisControlDef::TYPE_CYCLIC ? "LoadDefinition 2 0.5 20 -3\n"
                                                                               : "LoadDefinition 2 0.5 20\n"),
                  std::string::npos)
            << written;
        KDSPelarAnalysisDefinition read;
        ASSERT_TRUE(read.ReadFile(path.c_str(), nullptr));
        EXPECT_EQ(TextOf(read), TextOf(definition)) << type;
        EXPECT_EQ(read.GetControlDef()->GetLoadDefinitions().GetNumItems(), 2);
    }
}

TEST_F(SetupFileTest, MixedCaseKeywordsAndCrLfLinesReadTheSame) {
    KDSPelarAnalysisDefinition plain;
    ASSERT_TRUE(Read(kDynamicExample, plain));
    std::string crlf;
    // Every line end becomes CR LF, and nothing else changes.
    for (char c : std::string(kDynamicExample)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    KDSPelarAnalysisDefinition fromCrLf;
    ASSERT_TRUE(Read(crlf, fromCrLf));
    EXPECT_EQ(TextOf(fromCrLf), TextOf(plain));
    // The same set-up with keywords in any case, a stray line before the first block and indented
    // heading text.
    const std::string mixed =
        "Text outside the blocks is ignored.\n"
        "beginHeading\n  Dynamic example\nendheading\n"
        "BeginTimeHistory\nhistory 1 points 3 0 0 1 1 10 1 Ramp\nHISTORY 2 SWITCH Off\nEndTimeHistory\n"
        "beginanalysiscontrol\nanalysismodule Pelar\ncontroldisplacement 1203 3\nanalysistype dYnAmIc\n"
        "simlength 10 0.01 0.1\nloadvshistory 1 2\nendanalysiscontrol\n"
        "BeginDampRatio\nratio1 0.01\nRATIO2 0.01\nfrequency1 0.2\nFrequency2 2\ntimehistory 1\nEndDampRatio\n";
    KDSPelarAnalysisDefinition fromMixed;
    ASSERT_TRUE(Read(mixed, fromMixed));
    EXPECT_EQ(TextOf(fromMixed), TextOf(plain));
}

// Each file is read into a definition that held the dynamic example: an
// error leaves it empty.
TEST_F(SetupFileTest, ReaderOutcomes) {
    // An unfinished control block with module, control node 5 and freedom 1; the cases append the
    // lines they need.
    const std::string control = "BEGINANALYSISCONTROL\nAnalysisModule Pelar\nControlDisplacement 5 1\n";
    struct Case {
        const char* name;
        std::string text;
        const char* error;  // null: read successfully
        const char* written;  // the text with keywords of the definition read
    } cases[] = {
        {"load definition before the type", control + "LoadDefinition 1 1 2\nAnalysisType Static\nENDANALYSISCONTROL\n",
         "Error: Analysis type must be set before 'LoadDefinition 1 1 2\n'.", nullptr},
        {"sim length before the type", control + "SimLength 1 1 1\r\nAnalysisType Dynamic\nENDANALYSISCONTROL\n",
         "Error: Analysis type must be set before 'SimLength 1 1 1\n'.", nullptr},
        {"unknown type", control + "AnalysisType Explicit\nENDANALYSISCONTROL\n",
         "Error: Unknown analysis type: 'Explicit'", nullptr},
        {"type None", control + "AnalysisType None\nENDANALYSISCONTROL\n", "Error: Unknown analysis type: 'None'",
         nullptr},
        {"load definition in a dynamic block", control + "AnalysisType Dynamic\nLoadDefinition 1 1 2\n",
         "Error: 'LoadDefinition' is invalid for dynamic analyses.", nullptr},
        {"sim length in a cyclic block", control + "AnalysisType Cyclic\nSimLength 1 1 1\n",
         "Error: 'SimLength' is invalid for static/cyclic analyses.", nullptr},
        {"too few numbers for a cyclic row", control + "AnalysisType Cyclic\nLoadDefinition 1 1 2\n",
         "Error: 'LoadDefinition 1 1 2\n'", nullptr},
        {"one control number", "BEGINANALYSISCONTROL\nControlDisplacement 5\n", "Error: 'ControlDisplacement 5\n'",
         nullptr},
        {"bad load-versus-history row", control + "LoadVsHistory x 1\n", "Error: 'LoadVsHistory x 1\n'", nullptr},
        {"control block without type", control + "ENDANALYSISCONTROL\n", "Analysis control definition invalid.\n",
         nullptr},
        {"two histories with one ID",
         "BEGINTIMEHISTORY\nHistory 1 Points 1 0 0 A\nHistory 1 Switch B\nENDTIMEHISTORY\n",
         "A time history with ID 1 exists already.", nullptr},
        {"history without form", "BEGINTIMEHISTORY\nHistory 3 Curve 2\nENDTIMEHISTORY\n",
         "Error: Missing 'Points' or 'Switch' keyword: 'History 3 Curve 2\n'", nullptr},
        {"history without points", "BEGINTIMEHISTORY\nHistory 3 Points 0\nENDTIMEHISTORY\n",
         "Error: No points: 'History 3 Points 0\n'", nullptr},
        {"damping without time history",
         "BEGINDAMPRATIO\nRatio1 0.01\nRatio2 0.01\nFrequency1 0.2\nFrequency2 2\nENDDAMPRATIO\n",
         "Error reading from file '<file>'.", nullptr},
        {"damping with a value that is no number",
         "BEGINDAMPRATIO\nRatio1 1e39\nRatio2 0.01\nFrequency1 0.2\nFrequency2 2\nTimeHistory 1\nENDDAMPRATIO\n",
         "Error reading from file '<file>'.", nullptr},
        {"blank heading", "BEGINHEADING\n \n\t\nENDHEADING\n", "No analysis heading.\n", nullptr},
        {"heading only", "BEGINHEADING\nOnly a heading\nENDHEADING\n", nullptr,
         "BEGINHEADING\nOnly a heading\nENDHEADING\n"},
        {"no blocks", "Nothing here\n", nullptr, ""},
        // A line is taken for a keyword without the white space at its
        // ends, as it would be once written as a (trimmed) heading line.
        {"an end line between vertical tabs", "BEGINHEADING\nText\n\vENDHEADING\v\nBEGINHEADING\nNext\nENDHEADING\n",
         nullptr, "BEGINHEADING\nNext\nENDHEADING\n"},
        {"last block without end line", "BEGINHEADING\nUnended\n", nullptr, "BEGINHEADING\nUnended\nENDHEADING\n"},
        {"a block without end line swallows the rest",
         "BEGINHEADING\nFirst\nBEGINDAMPRATIO\nRatio1 1\nENDDAMPRATIO\n", nullptr,
         "BEGINHEADING\nFirst\nBEGINDAMPRATIO\nRatio1 1\nENDDAMPRATIO\nENDHEADING\n"},
        {"the second control block wins",
         control + "AnalysisType Static\nENDANALYSISCONTROL\nBEGINHEADING\nH\nENDHEADING\n" + control +
             "AnalysisType Cyclic\nENDANALYSISCONTROL\n",
         nullptr,
         "BEGINHEADING\nH\nENDHEADING\nBEGINANALYSISCONTROL\nAnalysisModule Pelar\nControlDisplacement 5 1\n"
         "AnalysisType Cyclic\nENDANALYSISCONTROL\n"},
        {"a static row with four numbers", control + "AnalysisType Static\nLoadDefinition 1 0.5 2 9\n", nullptr,
         "BEGINANALYSISCONTROL\nAnalysisModule Pelar\nControlDisplacement 5 1\nAnalysisType Static\n"
         "LoadDefinition 1 0.5 2\nENDANALYSISCONTROL\n"},
        {"a missing last number reads as 0", "BEGINTIMEHISTORY\nHistory 1 Points 2 0 0 1\n", nullptr,
         "BEGINTIMEHISTORY\nHistory 1 Points 2 0 0 1 0 \nENDTIMEHISTORY\n"},
        {"a malformed number reads as 0", "BEGINTIMEHISTORY\nHistory 1 Points 2 0 0 1 x Name\n", nullptr,
         "BEGINTIMEHISTORY\nHistory 1 Points 2 0 0 1 0 Name\nENDTIMEHISTORY\n"},
        // A count the line cannot hold is refused instead of filled with
        // millions of zero points.
        {"more points than the line holds", "BEGINTIMEHISTORY\nHistory 1 Points 5000000 0 0 1 Huge\n",
         "Error: More points than the line holds: 'History 1 Points 5000000 0 0 1 Huge\n'", nullptr},
        {"two missing numbers", "BEGINTIMEHISTORY\nHistory 1 Points 2 0 0\n",
         "Error: More points than the line holds: 'History 1 Points 2 0 0\n'", nullptr},
    };
    // Each case starts from a definition holding the dynamic example, so a failed read must leave
    // zero packets and a successful one must replace the whole example.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KDSPelarAnalysisDefinition definition;
        BuildDynamicExample(definition);
        std::string error;
        const bool ok = Read(c.text, definition, &error);
        if (c.error) {
            std::string expected = c.error;
            const size_t file = expected.find("<file>");
            if (file != std::string::npos) expected.replace(file, 6, dir.File("setup.pfs"));
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, expected);
            EXPECT_EQ(definition.GetNumPackets(), 0);
        } else {
            EXPECT_TRUE(ok) << error;
            EXPECT_EQ(TextOf(definition), c.written);
        }
    }
}

TEST_F(SetupFileTest, FilesThatCannotBeOpenedGiveTheFilesError) {
    KDSPelarAnalysisDefinition definition;
    BuildDynamicExample(definition);
    VTString error;
    // A missing file gives the open error with the path.
    EXPECT_FALSE(definition.ReadFile(dir.File("missing.pfs").c_str(), &error));
    EXPECT_STREQ(error.GetStr(), ("File open error\nError opening file " + dir.File("missing.pfs") + " for reading").c_str());
    EXPECT_FALSE(definition.WriteFile(dir.File("no/such/folder.pfs").c_str(), &error));
    // Only the start of the message is checked, up to the path.
    EXPECT_EQ(std::string(error.GetStr()).find("File open error\nError opening file " + dir.File("no/such/folder.pfs")),
              0u)
        << error.GetStr();
    // An empty name is refused with its own message.
    EXPECT_FALSE(definition.WriteFile("", &error));
    EXPECT_STREQ(error.GetStr(), "File error\nEmpty file name specified");
}

// The write of a set-up that does not fit fails and leaves the file it was
// to replace as it was. Writes beyond a file-size limit fail as on a full
// disk.
TEST_F(SetupFileTest, AFailedSaveReturnsFalseAndKeepsTheEarlierFile) {
    const std::string path = dir.File("kept.pfs");
    const std::string earlier = "BEGINHEADING\nEarlier set-up\nENDHEADING\n";
    ASSERT_TRUE(vorntest::WriteFile(path, earlier));
    KDSPelarAnalysisDefinition definition;
    BuildDynamicExample(definition);

    // The current limit is kept for restoring. With SIGXFSZ ignored, a write past the limit fails
    // with an error instead of ending the process.
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 100;  // the dynamic example needs more than this
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    VTString error;
    const bool saved = definition.WriteFile(path.c_str(), &error);
    // Limit and handler are restored right after the write, so the checks and the later write run
    // without them.
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved);
    // The message begins with the write error and the path, followed by a reason.
    EXPECT_EQ(std::string(error.GetStr()).find("File write error\nError writing to file " + path + ": "), 0u)
        << error.GetStr();
    // The earlier contents survive byte for byte.
    EXPECT_EQ(vorntest::ReadFile(path), earlier);
    // Nothing else is left in the folder.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) files += entry.is_regular_file();
    // A count of 1 means kept.pfs alone is there, with no partial file beside it.
    EXPECT_EQ(files, 1);
    // Without the limit the set-up replaces the file.
    ASSERT_TRUE(definition.WriteFile(path.c_str(), &error));
    // Once the limit is lifted, the replaced file is the example text.
    EXPECT_EQ(vorntest::ReadFile(path), kDynamicExample);
}

}  // namespace setupfiletest
