/*
 * Reads and writes an analysis set-up as blocks of command packets. ReadFile reads set-up lines,
 * turns each begin keyword into an empty packet through CreatePacket, and lets that packet read
 * its own block. It then hands the packet to AddPacket, which keeps only known kinds through their
 * setters; any failure leaves the definition empty. WriteFile builds the text of the valid packets
 * framed by their keywords and hands it to ReplaceFileContents, which writes a file beside the
 * target and renames it over the target.
 */
#include "KDSAnalysisDefinition.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "KDSAnalysisHeading.h"
#include "VTOFile.h"

namespace {

// The text of a file error as the engine's file gives it: the code's text
// and the message, without the location.
VTString FileErrorText(int code, const VTString& message) {
    // The error is built through the engine's error holder so its text has the same form as other
    // file errors; GetText(false, 0) leaves the location out.
    VTErrorBase holder;
    holder.SetErrorText(VTErrorLocation(__FILE__, "KDSAnalysisDefinition::WriteFile()", __LINE__), code, message);
    VTError error;
    holder.GetError(error);
    return error.GetText(false, 0);
}

// Writes the text to a new file beside the target and renames it over the
// target once it is complete and on the disk. On failure the new file is
// removed, the target is as it was, and errorText gets the reason.
bool ReplaceFileContents(const VTString& fileName, const VTString& text, VTString* errorText) {
    auto fail = [&](int code, const VTString& message) {
        if (errorText) *errorText = FileErrorText(code, message);
        return false;
    };
    if (fileName.IsEmpty()) return fail(1100, "Empty file name specified");
    const std::string path = fileName.GetStr();
    // The counter is static, so names differ across calls within one process; with the process id
    // a name looks like "set.pfs.~vorn4711-3".
    static unsigned counter = 0;
    std::string temporary;
    int fd = -1;
    // Up to 100 names are tried. O_EXCL makes open fail with EEXIST on a name already taken, which
    // moves to the next counter; any other error ends the loop at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = path + ".~vorn" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0)
        return fail(1104, VTStringFormat("Error opening file %s for writing: %s", path.c_str(), std::strerror(errno)));
    int problem = 0;
    // A file that is replaced keeps its permissions.
    struct stat target;
    // Permission bits are copied only when the target exists as a regular file; a failing fchmod
    // counts as a write failure.
    if (::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode) && ::fchmod(fd, target.st_mode & 07777) != 0)
        problem = errno;
    const char* data = text.GetStr();
    const size_t size = static_cast<size_t>(text.GetLength());
    size_t written = 0;
    // write may take fewer bytes than asked, so the loop goes on from `written`; EINTR retries,
    // and a zero return is taken as EIO so the loop cannot spin.
    while (!problem && written < size) {
        const ssize_t w = ::write(fd, data + written, size - written);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            problem = w < 0 ? errno : EIO;
            break;
        }
        written += static_cast<size_t>(w);
    }
    // fsync comes before the rename so the renamed file's contents are on the disk; a close error
    // is kept only when nothing failed before it.
    if (!problem && ::fsync(fd) != 0) problem = errno;
    if (::close(fd) != 0 && !problem) problem = errno;
    if (!problem && ::rename(temporary.c_str(), path.c_str()) != 0) problem = errno;
    if (!problem) return true;
    ::unlink(temporary.c_str());
    return fail(1106, VTStringFormat("Error writing to file %s: %s", path.c_str(), std::strerror(problem)));
}

}  // namespace

KDSAnalysisDefinition::KDSAnalysisDefinition() {}

KDSAnalysisDefinition::~KDSAnalysisDefinition() { Clear(); }

void KDSAnalysisDefinition::Clear() { m_packets.Clear(); }

bool KDSAnalysisDefinition::IsValid(VTString* message) const {
    bool valid = true;
    // No early exit, so every invalid packet adds its message.
    for (int i = 0; i < m_packets.GetNumItems(); ++i)
        if (!m_packets.GetAt(i)->IsValid(message)) valid = false;
    return valid;
}

KDSCommandPacket* KDSAnalysisDefinition::CreatePacket(const VTString& keyword) const {
    if (keyword.Compare("BEGINHEADING") == 0) return new KDSAnalysisHeading;
    return nullptr;
}

bool KDSAnalysisDefinition::Write(VTString& text, bool withKeywords) const {
    for (int i = 0; i < m_packets.GetNumItems(); ++i) {
        VTString block;
        // A packet whose Write fails is skipped; the whole text never fails.
        if (!m_packets.GetAt(i)->Write(block, withKeywords)) continue;
        text += block;
        text += "\n";
    }
    return true;
}

bool KDSAnalysisDefinition::AddPacket(KDSCommandPacket* packet) {
    if (KDSAnalysisHeading* heading = dynamic_cast<KDSAnalysisHeading*>(packet)) return SetHeading(heading);
    // Other kinds are refused and not deleted here; ReadFile deletes them.
    return false;
}

KDSAnalysisHeading* KDSAnalysisDefinition::GetHeading() const { return FindPacket<KDSAnalysisHeading>(); }

bool KDSAnalysisDefinition::SetHeading(KDSAnalysisHeading* heading) { return SetPacket(heading); }

bool KDSAnalysisDefinition::AppendPacket(KDSCommandPacket* packet) { return m_packets.Add(packet) >= 0; }

bool KDSAnalysisDefinition::ReadFile(const VTString& fileName, VTString* errorText) {
    VTASCIIFile file;
    if (!file.Open(fileName, VT_FILE_READ | VT_FILE_TEXT)) {
        VTError fileError;
        if (errorText && file.GetError(fileError, false)) *errorText = fileError.GetText(false, 0);
        return false;
    }
    Clear();
    VTString error;
    bool failed = false;
    KDSSetupLine line;
    while (!failed && line.Read(file)) {
        KDSCommandPacket* packet = CreatePacket(line.keyword);
        // Unknown keywords give no packet, and their lines are skipped.
        if (!packet) continue;  // text outside blocks
        // The packet is deleted here because the definition did not take it over.
        if (!packet->Read(file, &error) || !AddPacket(packet)) {
            delete packet;
            failed = true;
        }
    }
    // A read error is no end of the file.
    if (!failed && file.HasError()) failed = true;
    file.Close();
    if (!failed && IsValid(&error)) return true;
    // When neither reading nor validation gave a message, a generic one naming the file is used.
    if (error.IsBlank()) error.Format("Error reading from file '%s'.", fileName.GetStr());
    if (errorText) *errorText = error;
    Clear();
    return false;
}

bool KDSAnalysisDefinition::WriteFile(const VTString& fileName, VTString* errorText) const {
    VTString text;
    for (int i = 0; i < m_packets.GetNumItems(); ++i) {
        const KDSCommandPacket* packet = m_packets.GetAt(i);
        // Invalid packets are left out silently, while a valid packet that cannot be written fails
        // the whole write before the file is touched.
        if (!packet->IsValid(nullptr)) continue;
        VTString body;
        if (!packet->Write(body, false)) {
            if (errorText) *errorText = "Error getting data as text.";
            return false;
        }
        text += packet->BeginKeyword() + "\n" + body + packet->EndKeyword() + "\n";
    }
    return ReplaceFileContents(fileName, text, errorText);
}
