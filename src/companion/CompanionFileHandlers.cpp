// The library's own result format behind the calling protocol: the reader of
// result files opened with VornOpenRaf and the handlers of every query code
// its data serve.
#include <memory>

#include "CompanionFileQueries.h"
#include "CompanionLoaders.h"
#include "CompanionQueries.h"
#include "CompanionResultFile.h"

namespace vorncompanion {

namespace {

// Every result file is read as this format: a file in another format is
// refused with the line that shows it, not passed on.
LoadOutcome ReadResultFile(const LoadRequest& request, CompanionModel& model, CompanionError& error) {
    auto data = std::make_shared<CompanionFileData>();
    if (!ReadCompanionResultFile(request.path, data->file, error)) return LoadOutcome::Failed;
    std::string problem;
    // The node and element arrays are written from the file's records at the
    // fetch, not held a second time.
    if (!BuildCompanionArrays(data->file, model, data->surface, problem, false)) {
        model = CompanionModel();
        error = CompanionError();
        error.status = kFileContent;
        error.text = problem;
        error.file = request.path;
        return LoadOutcome::Failed;
    }
    model.modelFormat = 0;
    model.extension = std::move(data);
    return LoadOutcome::Loaded;
}

const CompanionFileData* FileData(const Session& session) {
    if (!session.model) return nullptr;
    return dynamic_cast<const CompanionFileData*>(session.model->extension.get());
}

bool MatchesFileQuery(const Session& session, int code) {
    const CompanionFileData* data = FileData(session);
    return data && ServesFileQuery(data->file, code);
}

int PrepareFromFile(Session& session, const QueryRequest& request, PreparedData& out, CompanionError& error) {
    // Steps read on demand fill in the session's file data.
    CompanionFileData* data =
        session.model ? dynamic_cast<CompanionFileData*>(session.model->extension.get()) : nullptr;
    if (!data) {
        error.status = kUnknownCode;
        error.text = "No file data for query code " + std::to_string(request.code);
        return error.status;
    }
    CompanionData prepared;
    std::string text;
    const int status =
        PrepareFileQuery(*data, request.code, request.step, request.ints, request.intCount, prepared, text);
    if (status < 0) {
        error.status = status;
        error.text = text;
        return status;
    }
    switch (prepared.type) {
        case 2: out.SetReals(request.code, std::move(prepared.reals)); break;
        case 3: out.SetChars(request.code, std::move(prepared.chars)); break;
        default: out.SetMixed(request.code, std::move(prepared.reals), std::move(prepared.chars)); break;
    }
    return kOk;
}

int PresentationFromFile(const Session& session, int code) {
    const CompanionFileData* data = FileData(session);
    return data ? FilePresentationFormat(data->file, code) : 0;
}

const LoaderRegistration resultFormat("VORNSTD result file", SessionKind::Result, ReadResultFile);
const QueryRegistration fileQueries({"result file", 0, MatchesFileQuery, PrepareFromFile, PresentationFromFile});

}  // namespace

}  // namespace vorncompanion
