// A small program that plays the three analysis programs in the tests of the
// analysis runs; tests put it on PATH as "pelar", "tessmar" and "gorim" (the
// name it is started by decides the order of its questions).
//
// It prints one prompt per input file on standard output and reads one
// answer per prompt from standard input: control, model, optional, result
// (Gorim: control, model, result, KFX). It logs its arguments and the
// answers, one per line ("program:<name>", "arg:<text>", then
// "control:<answer>", ...), to the file the variable
// VORN_ANALYSIS_STANDIN_LOG names, else to "<result>.log".
//
// Its control file ("<control>.fem", else "<control>") holds directives, one
// a line:
//   STANDIN RESULT <path>   the result "<result>.raf" is a copy of the file;
//   STANDIN LISTING <text>  a line of the listing "<result>.out";
//   STANDIN EXIT <n>        the exit code (0 without);
//   STANDIN MODE <mode>     "crash": ends by a signal after writing listing
//                           and result; "ignoreterm": ignores SIGTERM and
//                           waits to be killed; "wait": echoes each input
//                           line as "echo:<line>" until "quit" or the end.
// The variables VORN_ANALYSIS_STANDIN_MODE and VORN_ANALYSIS_STANDIN_EXIT
// override the directives. The prompts carry a backspace and trailing blanks,
// the first one a vertical tab after the program's name.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ReadWholeFile(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    *text = out.str();
    return true;
}

std::string Prompt(const std::string& what) {
    // A backspace and trailing blanks that the dialog removes.
    return "Enter " + what + " file name:\b  ";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string program = BaseName(argv[0]);
    const bool gorim = program == "gorim";
    const std::vector<std::string> names = gorim ? std::vector<std::string>{"control", "model", "result", "KFX"}
                                                 : std::vector<std::string>{"control", "model", "optional", "result"};
    // One delivery per prompt: the program waits for each answer before it
    // prints the next prompt.
    std::vector<std::string> answers;
    for (const std::string& name : names) {
        if (answers.empty()) std::printf("%s stand-in\v", program.c_str());
        std::printf("%s", Prompt(name).c_str());
        std::fflush(stdout);
        std::string line;
        if (!std::getline(std::cin, line)) break;
        answers.push_back(line);
    }
    while (answers.size() < names.size()) answers.push_back(std::string());
    const std::string control = answers[0];
    const std::string result = answers[gorim ? 2 : 3];

    std::ostringstream log;
    log << "program:" << program << "\n";
    for (int i = 1; i < argc; ++i) log << "arg:" << argv[i] << "\n";
    for (size_t i = 0; i < names.size(); ++i) log << names[i] << ":" << answers[i] << "\n";
    const char* logPath = std::getenv("VORN_ANALYSIS_STANDIN_LOG");
    {
        std::ofstream out(logPath && *logPath ? std::string(logPath) : result + ".log", std::ios::binary);
        out << log.str();
    }

    std::string directives;
    if (!ReadWholeFile(control + ".fem", &directives)) ReadWholeFile(control, &directives);
    std::string source;
    std::string listing;
    std::string mode;
    int exitCode = 0;
    std::istringstream lines(directives);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string word;
        std::string key;
        words >> word >> key;
        if (word != "STANDIN") continue;
        std::string rest;
        std::getline(words, rest);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        if (key == "RESULT") source = rest;
        if (key == "LISTING") listing += rest + "\n";
        if (key == "EXIT") exitCode = std::atoi(rest.c_str());
        if (key == "MODE") mode = rest;
    }
    if (const char* value = std::getenv("VORN_ANALYSIS_STANDIN_MODE")) mode = value;
    if (const char* value = std::getenv("VORN_ANALYSIS_STANDIN_EXIT")) exitCode = std::atoi(value);

    {
        std::ofstream out(result + ".out", std::ios::binary);
        out << "Listing of the " << program << " stand-in\n" << listing;
    }
    std::string copy;
    if (!source.empty() && ReadWholeFile(source, &copy)) {
        std::ofstream out(result + ".raf", std::ios::binary);
        out << copy;
    }
    std::printf("analysis done   \n");
    std::fflush(stdout);

    if (mode == "crash") raise(SIGKILL);
    if (mode == "ignoreterm") {
        std::signal(SIGTERM, SIG_IGN);
        std::printf("ignoring termination\n");
        std::fflush(stdout);
        for (;;) pause();
    }
    if (mode == "wait") {
        std::printf("waiting for input\n");
        std::fflush(stdout);
        while (std::getline(std::cin, line)) {
            if (line == "quit") break;
            std::printf("echo:%s\n", line.c_str());
            std::fflush(stdout);
        }
    }
    return exitCode;
}
