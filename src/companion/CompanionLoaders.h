// File readers and the model writer. VornOpenRaf and VornOpenFem check the
// path (a regular file of that name must exist) and then ask every registered
// reader of the kind, in registration order, until one takes the file. A
// reader registers itself from its own source file:
//
//     static LoadOutcome ReadMyFormat(const LoadRequest& request, CompanionModel& model,
//                                     CompanionError& error) { ... }
//     static const LoaderRegistration myFormat("my format", SessionKind::Result, ReadMyFormat);
//
// NotMine leaves the file to the next reader; Failed stops the open with the
// error (status, text, file, line); Loaded opens the model, once its arrays
// agree with its counts (CompanionModel::CheckShape).
#pragma once

#include <string>

#include "CompanionModel.h"
#include "CompanionSession.h"

namespace vorncompanion {

struct LoadRequest {
    SessionKind kind = SessionKind::Result;  // Result (VornOpenRaf) or Model (VornOpenFem)
    std::string path;                        // the bytes the caller passed
};

enum class LoadOutcome { NotMine, Loaded, Failed };

using Loader = LoadOutcome (*)(const LoadRequest& request, CompanionModel& model, CompanionError& error);

class LoaderRegistration {
public:
    LoaderRegistration(const char* name, SessionKind kind, Loader loader);
};

// Asks the readers; without one that takes the file, kUnknownFormat.
int LoadModel(const LoadRequest& request, CompanionModel& model, CompanionError& error);

// Writes the open model of `session` to `path`; kOk or a negative status with
// the error filled.
using ModelWriter = int (*)(const Session& session, const std::string& path, CompanionError& error);

class WriterRegistration {
public:
    explicit WriterRegistration(ModelWriter writer);
};

// Without a registered writer, kNoWriter.
int WriteModel(const Session& session, const std::string& path, CompanionError& error);

// Tests drive the open road with a loader that takes precedence over every
// registered reader while it is set (null removes it).
void SetTestLoader(Loader loader);

}  // namespace vorncompanion
