// Model files behind VornOpenFem and the model writer behind VornWriteModel.
// VornOpenFem reads two forms, told apart by the first line: the library's
// own VORNSTD format without steps (model format 3), in its text or its
// binary form, and card files of the interface format (model format 1).
// VornWriteModel writes whatever model is open as a card file.
#include <memory>

#include "CompanionBinaryFile.h"
#include "CompanionCardFile.h"
#include "CompanionLoaders.h"
#include "CompanionResultFile.h"

namespace vorncompanion {

namespace {

// Resets both the model and the error to their defaults before filling the error, so a refused
// load leaves no partly built model. It returns Failed so that callers can return its result
// directly.
LoadOutcome Refuse(const LoadRequest& request, CompanionModel& model, CompanionError& error, int status,
                   const std::string& text) {
    model = CompanionModel();
    error = CompanionError();
    error.status = status;
    error.text = text;
    error.file = request.path;
    return LoadOutcome::Failed;
}

// True when the first line names the VORNSTD format.
bool StartsAsVornStd(const std::string& bytes) {
    // Leading blanks and tabs are skipped before the name. The name must then end the bytes or be
    // followed by a blank, CR or LF, so a longer word that merely starts with the name is not
    // taken as this format.
    const std::string name = kCompanionFormatName;
    size_t at = 0;
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t')) ++at;
    if (bytes.compare(at, name.size(), name) != 0) return false;
    at += name.size();
    return at == bytes.size() || bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n';
}

LoadOutcome ReadModelFile(const LoadRequest& request, CompanionModel& model, CompanionError& error) {
    std::string bytes;
    if (!ReadCompanionFileBytes(request.path, bytes, error)) return LoadOutcome::Failed;
    std::string problem;
    // Binary files are recognised here as well; ParseCompanionText then chooses between the binary
    // and text parsers itself.
    if (StartsAsVornStd(bytes) || IsCompanionBinary(bytes.data(), bytes.size())) {
        auto data = std::make_shared<CompanionFileData>();
        if (!ParseCompanionText(bytes.data(), bytes.size(), request.path, data->file, error))
            return LoadOutcome::Failed;
        // A file of this format that holds steps is a result file, so it is refused here rather
        // than loaded without its steps.
        if (!data->file.steps.empty())
            return Refuse(request, model, error, kFileContent,
                          "A model file holds no steps; this one has " + std::to_string(data->file.steps.size()) +
                              " (open it as a result file)");
        if (!BuildCompanionArrays(data->file, model, data->surface, problem, false))
            return Refuse(request, model, error, kFileContent, problem);
        model.modelFormat = kStdModelFormat;
        // The parsed file is kept as the model's extension. WriteOpenModel later recognises it by
        // its type and converts it back to cards.
        model.extension = std::move(data);
        return LoadOutcome::Loaded;
    }
    auto data = std::make_shared<CardFileData>();
    if (!ParseCardText(bytes.data(), bytes.size(), request.path, data->card, error)) return LoadOutcome::Failed;
    // The file's bytes are released once the cards are parsed, so they are not held while the
    // surface and arrays are built.
    bytes = std::string();
    // The arrays are built only when the surface was built; both steps report through the same
    // problem text.
    if (!BuildCardSurface(data->card, request.path, data->file, problem) ||
        !BuildCompanionArrays(data->file, model, data->surface, problem, false))
        return Refuse(request, model, error, kFileContent, problem);
    model.modelFormat = kCardModelFormat;
    model.extension = std::move(data);
    return LoadOutcome::Loaded;
}

// Chooses by the extension's dynamic type. Card data is written as it was read, a VORNSTD model is
// first turned into a card model, and anything else fails with kWriteFailed.
int WriteOpenModel(const Session& session, const std::string& path, CompanionError& error) {
    // With no open model the extension is null, both casts yield null, and the function falls
    // through to the final failure.
    const ModelExtension* extension = session.model ? session.model->extension.get() : nullptr;
    if (const auto* card = dynamic_cast<const CardFileData*>(extension)) return WriteCardFile(path, card->card, error);
    if (const auto* data = dynamic_cast<const CompanionFileData*>(extension)) {
        CardModel model;
        std::string problem;
        if (!CardModelFromFile(data->file, model, problem)) {
            error = CompanionError();
            error.status = kWriteFailed;
            error.text = "Cannot write the model file: " + problem;
            error.file = path;
            return kWriteFailed;
        }
        return WriteCardFile(path, model, error);
    }
    error = CompanionError();
    error.status = kWriteFailed;
    error.text = "Cannot write the model file: the open model holds no element nodes";
    error.file = path;
    return kWriteFailed;
}

// Namespace-scope objects register the reader for model sessions and the writer during static
// initialisation, before any call can use them.
const LoaderRegistration modelFormat("model file", SessionKind::Model, ReadModelFile);
const WriterRegistration modelWriter(WriteOpenModel);

}  // namespace

}  // namespace vorncompanion
