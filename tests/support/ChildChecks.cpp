/*
 * Runs a set of checks in a forked child that reports its failures through a file in a temporary
 * folder, which the parent reads once the child has exited normally.
 */
#include "ChildChecks.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "TestSupport.h"

namespace vorntest {

std::string RunChecksInChild(const std::function<std::vector<std::string>()>& checks) {
    TempDir dir;
    const std::string report = dir.File("failures.txt");
    const pid_t pid = fork();
    if (pid < 0) return "fork failed\n";
    if (pid == 0) {
        const std::vector<std::string> failures = checks();
        std::ofstream out(report);
        for (const std::string& failure : failures) out << failure << "\n";
        out << "END\n";
        out.close();
        // _exit skips destructors and atexit handlers in the child.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return "the checks crashed\n";
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace vorntest
