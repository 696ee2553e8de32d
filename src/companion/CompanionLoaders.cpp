/*
 * Keeps the file readers and the one model writer that static registration objects enter, and
 * routes an open through them. A set test loader is asked first. The path must then name an
 * existing regular file. After that, each reader of the requested kind is tried in registration
 * order, each with a fresh model and error. Took turns a reader's outcome into stop-or-go plus the
 * status to report. When no reader takes the file, the model and error are reset and the open
 * reports kUnknownFormat.
 */
#include "CompanionLoaders.h"

#include <vector>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace vorncompanion {

namespace {

struct LoaderEntry {
    const char* name;
    SessionKind kind;
    Loader loader;
};

// A function-local static, so registration objects in other source files can append during static
// initialisation without depending on the order in which those files are initialised.
std::vector<LoaderEntry>& Loaders() {
    static std::vector<LoaderEntry> loaders;
    return loaders;
}

// Null until a WriterRegistration runs; a later registration replaces an earlier writer.
ModelWriter& Writer() {
    static ModelWriter writer = nullptr;
    return writer;
}

Loader& TestLoader() {
    static Loader loader = nullptr;
    return loader;
}

// Whether a loader took the file, reading it or refusing its content; then
// `status` is what the open reports (a refusal without a status of its own
// is a content error).
bool Took(LoadOutcome outcome, CompanionError& error, int& status) {
    if (outcome == LoadOutcome::Loaded) {
        status = kOk;
        return true;
    }
    if (outcome != LoadOutcome::Failed)
        return false;
    // A Failed reader that left a non-negative status (such as kOk) still fails the open, with
    // kFileContent; a negative status it set is kept.
    if (error.status >= 0)
        error.status = kFileContent;
    status = error.status;
    return true;
}

}  // namespace

LoaderRegistration::LoaderRegistration(const char* name, SessionKind kind, Loader loader) {
    Loaders().push_back({name, kind, loader});
}

void SetTestLoader(Loader loader) { TestLoader() = loader; }

int LoadModel(const LoadRequest& request, CompanionModel& model, CompanionError& error) {
    int status = kOk;
    // If the test loader answers NotMine, the open goes on to the path check and the readers as
    // usual.
    if (TestLoader() && Took(TestLoader()(request, model, error), error, status))
        return status;
    {
        // Only a regular file is handed to the readers: a pipe would block them
        // and a device might never end a line.
        struct stat info;
        const bool found = stat(request.path.c_str(), &info) == 0;
        // errno is saved straight after stat, before later calls can change it.
        const int code = errno;
        if (!found || !S_ISREG(info.st_mode)) {
            model = CompanionModel();
            error = CompanionError();
            error.status = kCannotOpenFile;
            error.text = found ? std::string("Cannot open file: not a regular file")
                               : std::string("Cannot open file: ") + std::strerror(code);
            error.file = request.path;
            return error.status;
        }
    }
    for (const LoaderEntry& entry : Loaders()) {
        if (entry.kind != request.kind)
            continue;
        // Each reader starts from a default model and error, so whatever a reader that answered
        // NotMine left behind never reaches the next one.
        model = CompanionModel();
        error = CompanionError();
        if (Took(entry.loader(request, model, error), error, status))
            return status;
    }
    model = CompanionModel();
    error = CompanionError();
    error.status = kUnknownFormat;
    error.text = request.kind == SessionKind::Model ? "Not a model file this library reads"
                                                     : "Not a result file this library reads";
    error.file = request.path;
    return error.status;
}

WriterRegistration::WriterRegistration(ModelWriter writer) { Writer() = writer; }

int WriteModel(const Session& session, const std::string& path, CompanionError& error) {
    if (!Writer()) {
        error.status = kNoWriter;
        error.text = "This library cannot write model files";
        error.file = path;
        return error.status;
    }
    const int status = Writer()(session, path, error);
    // A writer that returns a negative status without setting error.status gets it copied in; any
    // non-negative return is reported as kOk.
    if (status < 0 && error.status >= 0)
        error.status = status;
    return status < 0 ? status : kOk;
}

}  // namespace vorncompanion
