// The analysis processes: the names they hand to the programs, the memory
// argument, the order of the answers and the cases that start nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KDSAnalysisControl.h"
#include "KDSAnalysisFileSet.h"
#include "KDSAnalysisProcess.h"

namespace analysisprocesstest {

struct NameCase {
    int type;
    const char* control;
    const char* optional;
    const char* result;
    const char* storedControl;
    const char* storedOptional;
    const char* storedResult;
};

// The names after SetFiles: extensions cut on the file-name part, the
// result's only when it is ".raf" in any case, Gorim's KFX name without its
// frame number.
TEST(AnalysisProcess, SetFilesStoresTheNamesTheProgramsExpect) {
    const NameCase cases[] = {
        {1, "runs/jacket.fem", "", "job/res.raf", "runs/jacket", "", "job/res"},
        {2, "runs/jacket.fem", "opt.fem", "job/res.RAF", "runs/jacket", "opt", "job/res"},
        {1, "my.runs/jacket", "my.runs/extra", "job/res.dat", "my.runs/jacket", "my.runs/extra", "job/res.dat"},
        {1, "jacket", "", "my.runs/res", "jacket", "", "my.runs/res"},
        {3, "c.fem", "fire/pool_001.k2f", "res", "c", "fire/pool", "res"},
        {3, "c", "pool0012", "res", "c", "pool", "res"},
        {3, "c", "pool_12", "res", "c", "pool_", "res"},
        {3, "c", "pool7ab", "res", "c", "pool", "res"},
        {3, "c", "p12", "res", "c", "p12", "res"},
        {3, "c", "fire.d/p1.k2f", "res", "c", "fire.d/p", "res"},
        {1, "pool_001.k2f", "pool_001", "res", "pool_001", "pool_001", "res"},
    };
    for (const NameCase& c : cases) {
        std::unique_ptr<KDSAnalysisProcess> process(KDSCreateAnalysisProcess(nullptr, c.type));
        ASSERT_NE(process, nullptr);
        EXPECT_TRUE(process->SetFiles(KDSAnalysisFileSet(c.control, "model.fem", c.optional, c.result, 7)));
        const KDSAnalysisFileSet& stored = process->GetFiles();
        const std::string where = std::to_string(c.type) + " " + c.control + " " + c.optional + " " + c.result;
        EXPECT_STREQ(stored.GetControlFileName().GetStr(), c.storedControl) << where;
        EXPECT_STREQ(stored.GetModelFileName().GetStr(), "model") << where;
        EXPECT_STREQ(stored.GetOptionalFileName().GetStr(), c.storedOptional) << where;
        EXPECT_STREQ(stored.GetResultFileName().GetStr(), c.storedResult) << where;
        EXPECT_EQ(stored.GetMemory(), 7);
    }
}

TEST(AnalysisProcess, MemoryAboveZeroIsTheOnlyArgument) {
    const struct {
        int memory;
        QStringList arguments;
    } cases[] = {{0, {}}, {-1, {}}, {200, {"200"}}, {1, {"1"}}};
    for (const auto& c : cases) {
        std::unique_ptr<KDSAnalysisProcess> process(KDSCreateAnalysisProcess(nullptr, 1));
        process->SetFiles(KDSAnalysisFileSet("c", "", "", "r", c.memory));
        EXPECT_EQ(process->GetArguments(), c.arguments) << c.memory;
    }
}

TEST(AnalysisProcess, OneClassPerProgramTypeAndNoneForOthers) {
    const char* names[] = {"pelar", "tessmar", "gorim"};
    for (int type = 1; type <= 3; ++type) {
        QObject parent;
        KDSAnalysisProcess* process = KDSCreateAnalysisProcess(&parent, type);
        ASSERT_NE(process, nullptr);
        EXPECT_EQ(process->parent(), &parent);
        EXPECT_EQ(process->GetProgramType(), type);
        EXPECT_STREQ(process->GetProgramBaseName().GetStr(), names[type - 1]);
        // No ".exe" here: the programs carry no suffix.
        EXPECT_STREQ(process->GetProgramFileName().GetStr(), names[type - 1]);
        EXPECT_FALSE(process->HasPendingInput());
        EXPECT_STREQ(process->PeekPendingInput().GetStr(), "");
        EXPECT_FALSE(process->WriteNextInput());
    }
    for (int type : {0, 4, -1}) EXPECT_EQ(KDSCreateAnalysisProcess(nullptr, type), nullptr) << type;
}

// The answers each program gets, in its order; a blank model (and, for
// Gorim, a blank result) gives an empty line.
TEST(AnalysisProcess, AnswersInTheProgramsOrder) {
    const struct {
        int type;
        const char* model;
        std::vector<std::string> answers;
    } cases[] = {
        {1, "m.fem", {"c\n", "m\n", "o\n", "r\n"}},
        {1, " \t", {"c\n", "\n", "o\n", "r\n"}},
        {2, "", {"c\n", "\n", "o\n", "r\n"}},
        {3, "m.fem", {"c\n", "m\n", "r\n", "o\n"}},
        {3, "", {"c\n", "\n", "r\n", "o\n"}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<KDSAnalysisProcess> process(KDSCreateAnalysisProcess(nullptr, c.type));
        process->SetFiles(KDSAnalysisFileSet("c.fem", c.model, "o.fem", "r.raf", -1));
        process->QueueStandardInput();
        std::vector<std::string> answers;
        while (process->HasPendingInput()) {
            answers.push_back(process->PeekPendingInput().GetStr());
            // Not running: the write goes nowhere, the queue still shrinks.
            EXPECT_TRUE(process->WriteNextInput());
        }
        EXPECT_EQ(answers, c.answers) << c.type << " '" << c.model << "'";
        // Queueing again starts over.
        process->QueueStandardInput();
        EXPECT_STREQ(process->PeekPendingInput().GetStr(), "c\n");
    }
}

TEST(AnalysisProcess, BlankControlOrResultStartsNothing) {
    for (const auto& names : {std::make_pair("", "r"), std::make_pair("c", " "), std::make_pair("c", "")}) {
        std::unique_ptr<KDSAnalysisProcess> process(KDSCreateAnalysisProcess(nullptr, 1));
        process->SetFiles(KDSAnalysisFileSet(names.first, "", "", names.second, 200));
        EXPECT_FALSE(process->Start());
        EXPECT_EQ(process->state(), QProcess::NotRunning);
        EXPECT_FALSE(process->IsRunning());
        EXPECT_FALSE(process->HasPendingInput());
    }
}

// One delivery of output as the dialog shows it.
TEST(AnalysisProcess, OutputDeliveryIsCleanedAndFollowedByTheAnswer) {
    const struct {
        QByteArray output;
        const char* answer;
        const char* shown;
    } cases[] = {
        {QByteArray("Enter control file name:\b\b  \t\n"), "jobs/control\n", "Enter control file name: jobs/control\n"},
        {QByteArray("pelar\vEnter model:\v\v  "), "\n", "pelar\nEnter model: \n"},
        {QByteArray("done   \n"), "", "done"},
        {QByteArray("a\0b\0", 4), "", "ab"},
        {QByteArray("\xe6\xf8\xe5 "), "", "\xc3\xa6\xc3\xb8\xc3\xa5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KDSAnalysisControl::FormatOutputDelivery(c.output, VTString(c.answer)).toUtf8().toStdString(),
                  c.shown);
}

// The error block of a listing: from the first line whose first word holds
// a "*" and whose second word is "ERROR" in any case, to the end.
TEST(AnalysisProcess, ListingErrorBlock) {
    const struct {
        const char* listing;
        bool found;
        const char* block;
    } cases[] = {
        {"ok\n*** ERROR in 12\n  cause\n", true, "*** ERROR in 12\n  cause\n"},
        {"ok\n*** Error: no\n  more\n", false, ""},
        {"*** Error: no\n**** error\r\nnext\r\n", true, "**** error\r\nnext\r\n"},
        {"x *** ERROR\n", false, ""},
        {"  *,ERROR,x\n", true, "  *,ERROR,x\n"},
        {"*ERROR\n", false, ""},
        {"*** ERROR", true, "*** ERROR"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        QString text;
        EXPECT_EQ(KDSAnalysisControl::FindOutputFileErrors(QByteArray(c.listing), text), c.found) << c.listing;
        EXPECT_EQ(text.toStdString(), c.block) << c.listing;
    }
}

}  // namespace analysisprocesstest
