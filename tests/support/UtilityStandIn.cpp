// A small program that stands in for a utility program in the tests of the
// utility run dialog. It prints its arguments and its working folder and
// writes them to "utility-standin.txt" there, one per line ("arg:<text>",
// then "folder:<path>"); it then echoes each line of its standard input as
// "echo:<line>" and ends on the line "quit". The line "cleaning" prints a line
// with a backspace, a vertical tab and trailing blanks. With the argument
// "ignore-term" it ignores SIGTERM (only a kill ends it then).
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    char folder[4096];
    if (!getcwd(folder, sizeof folder)) std::strcpy(folder, "?");
    std::FILE* record = std::fopen("utility-standin.txt", "w");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "ignore-term") == 0) std::signal(SIGTERM, SIG_IGN);
        std::printf("arg:%s\n", argv[i]);
        if (record) std::fprintf(record, "arg:%s\n", argv[i]);
    }
    std::printf("folder:%s\n", folder);
    if (record) {
        std::fprintf(record, "folder:%s\n", folder);
        std::fclose(record);
    }
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "quit") {
            std::printf("bye\n");
            return 0;
        }
        if (line == "cleaning")
            std::printf("one\btwo\vthree  \t\n");
        else
            std::printf("echo:%s\n", line.c_str());
        std::fflush(stdout);
    }
    return 0;
}
