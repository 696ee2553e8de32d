/*
 * Provides the folder, file, output-capture, pattern and environment helpers the tests share. Each
 * scoped class takes its resource in the constructor and gives it back in the destructor.
 */
#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <regex.h>
#include <unistd.h>
#include <fcntl.h>

namespace fs = std::filesystem;

namespace vorntest {

TempDir::TempDir(bool enter) {
    std::string tmpl = (fs::temp_directory_path() / "vorntest-XXXXXX").string();
    // mkdtemp fills in the X's in place; a failure aborts the program after printing the system's
    // reason.
    char* made = mkdtemp(tmpl.data());
    if (!made) {
        std::perror("mkdtemp");
        std::abort();
    }
    m_path = made;
    if (enter) {
        m_previousDir = fs::current_path().string();
        fs::current_path(m_path);
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // The previous folder is restored before the removal, and errors go to ec instead of being
    // thrown.
    if (!m_previousDir.empty()) fs::current_path(m_previousDir, ec);
    fs::remove_all(m_path, ec);
}

std::string TempDir::File(const std::string& name) const { return m_path + "/" + name; }

bool WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string();
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

CaptureFd::CaptureFd(int fd) : m_fd(fd) {
    // Flushing every C stream first sends output already buffered to the old target rather than
    // into the capture.
    std::fflush(nullptr);
    std::string tmpl = (fs::temp_directory_path() / "vorncapture-XXXXXX").string();
    int out = mkstemp(tmpl.data());
    if (out < 0) return;
    m_file = tmpl;
    m_saved = dup(fd);
    // After dup2 the stream's descriptor refers to the file, so the mkstemp descriptor is closed.
    // If mkstemp failed, the object stays inactive and Text reads nothing.
    dup2(out, fd);
    close(out);
    m_active = true;
}

CaptureFd::~CaptureFd() {
    Stop();
    if (!m_file.empty()) std::remove(m_file.c_str());
}

void CaptureFd::Stop() {
    if (!m_active) return;
    std::fflush(nullptr);
    dup2(m_saved, m_fd);
    close(m_saved);
    m_active = false;
}

std::string CaptureFd::Text() {
    std::fflush(nullptr);
    return ReadFile(m_file);
}

bool MatchesWhole(const std::string& text, const std::string& pattern) {
    regex_t compiled;
    // The pattern is parenthesised before anchoring, so a|b matches only a or b and not ab, which
    // ^a|b$ would accept.
    if (regcomp(&compiled, ("^(" + pattern + ")$").c_str(), REG_EXTENDED | REG_NOSUB) != 0) return false;
    const bool matches = regexec(&compiled, text.c_str(), 0, nullptr, 0) == 0;
    regfree(&compiled);
    return matches;
}

// Only the name pointer is kept, so the caller's string must outlive the object.
ScopedEnv::ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    const char* old = std::getenv(name);
    m_had = old != nullptr;
    if (m_had) m_old = old;
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (m_had)
        setenv(m_name, m_old.c_str(), 1);
    else
        unsetenv(m_name);
}

}  // namespace vorntest
