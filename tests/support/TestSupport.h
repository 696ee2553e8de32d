// Shared helpers of the test programs: private temporary folders, captured
// console output and environment variables set for a scope.
#pragma once

#include <string>

namespace vorntest {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object dies. With `enter`, it is also the current folder
// until then (the previous one is restored).
class TempDir {
public:
    explicit TempDir(bool enter = false);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // Path of a file inside the folder.
    std::string File(const std::string& name) const;

private:
    std::string m_path;
    std::string m_previousDir;
};

// Writes `content` to `path` as it stands (binary). Returns false on failure.
bool WriteFile(const std::string& path, const std::string& content);
// Reads the whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// True when the whole text matches the POSIX extended regular expression;
// a pattern that does not compile matches nothing.
bool MatchesWhole(const std::string& text, const std::string& pattern);

// Captures what is written to a standard stream (file descriptor 1 or 2)
// while the object lives; Text() returns it so far.
class CaptureFd {
public:
    explicit CaptureFd(int fd = 2);
    ~CaptureFd();
    CaptureFd(const CaptureFd&) = delete;
    CaptureFd& operator=(const CaptureFd&) = delete;
    std::string Text();

private:
    void Stop();
    int m_fd;
    int m_saved = -1;
    std::string m_file;
    bool m_active = false;
};

// Sets an environment variable for the scope (the value it had, or none,
// comes back).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};

}  // namespace vorntest
