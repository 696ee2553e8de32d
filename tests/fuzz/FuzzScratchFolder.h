// A private folder of a fuzz road for the files its readers open, removed
// with what is in it at the end of the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

namespace vornfuzz {

class ScratchFolder {
public:
    // A new folder named after `prefix` in $TMPDIR (or /tmp).
    explicit ScratchFolder(const char* prefix) {
        const char* base = std::getenv("TMPDIR");
        const std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data())) m_path = buffer.data();
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool Ok() const { return !m_path.empty(); }

    // The path of the file of that name in the folder.
    std::string File(const char* name) const { return m_path + "/" + name; }

    // The file of that name in the folder, holding the bytes; empty when it
    // cannot be written.
    std::string Write(const char* name, const uint8_t* data, size_t size) const {
        if (m_path.empty()) return std::string();
        const std::string path = File(name);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (size > 0) file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        file.close();
        return file ? path : std::string();
    }

private:
    std::string m_path;
};

}  // namespace vornfuzz
