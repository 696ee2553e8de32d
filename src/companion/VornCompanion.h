/*
 * The companion library of the analysis program: the calls the application
 * makes to open result and model files, read the model, prepare and fetch
 * result data, and turn set-up commands into control-file text.
 *
 * Calling protocol (the same for every call):
 * - Every argument is passed by address, except the length of a character
 *   buffer, which is passed by value right after the buffer. Character
 *   buffers are never terminated by the library and never read past their
 *   length; a path is the bytes of its length, not up to a zero byte.
 * - The work area comes first: `iwa` as 32-bit integer array and, where the
 *   call takes it, `rwa` over the same memory as double array. The library
 *   keeps its state in its own memory and writes only a small header into the
 *   first words of `iwa`; it never reads the area as double.
 * - The status comes last: 0 on success, negative on failure. After a
 *   failure, VornSizeMessage and VornErrorMessage give the message.
 * - `int` is 32-bit, reals are `double`.
 *
 * The status codes, the work-area header, the unit rule and the control-file
 * text form are described in docs/companion.md.
 */
#ifndef VORN_COMPANION_H
#define VORN_COMPANION_H

#if defined(__GNUC__)
#define VORN_API __attribute__((visibility("default")))
#else
#define VORN_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The words at the start of `iwa` that hold the library's header. */
#define VORN_IWA_HEADER_WORDS 4

/* Library information. `request` must be 1 (version information); on return
 * `layout` is the work-area header layout version, `version` the library
 * version (310 or more) and `infoStatus` 0, or negative for another request. */
VORN_API void VornGetDLLInfo(int* layout, int* request, int* version, int* infoStatus);

/* Opening. `units` is the size of the work area in units of 1,000,000 words;
 * `neededUnits` returns the size the open model wants. */
VORN_API void VornOpenRaf(int* iwa, double* rwa, const int* units, const char* path, int pathLength,
                          int* neededUnits, int* status);
/* `nameLengthPlusOne` is the caller's full file-name length + 1 (a path cut by
 * the caller is refused); `mode` must be 1 (open the model for display). */
VORN_API void VornOpenFem(int* iwa, double* rwa, const int* units, const char* path, int pathLength,
                          const int* nameLengthPlusOne, const int* mode, int* neededUnits, int* status);
VORN_API void VornResizeIwa(int* iwa, const int* units, int* status);
VORN_API void VornWhatModelFormat(int* iwa, int* format, int* status);
VORN_API void VornInitiate(int* iwa, double* rwa, int* status);

/* Model sizes. */
VORN_API void VornSizeModel(int* iwa, int* nodeCount, int* elementCount, int* groupCount,
                            int* groupMemberCount, int* partCount, int* polygonCount, int* vertexCount,
                            int* polygonVertexCount, int* plotItemCount, int* plotItemWidth,
                            int* verifyItemCount, int* verifyItemWidth, int* resultEntryCount,
                            int* resultEntryWidth, int* subResultCount, int* subResultWidth, int* stepCount,
                            int* nameLength, int* status);
VORN_API void VornSizeModel2(int* iwa, int* loadCaseCount, int* secondListCount, int* status);
VORN_API void VornSizeModel3(int* iwa, int* partAttributeWidth, int* extraCount, int* status);
VORN_API void VornSizeModel4(int* iwa, int* nodeSetCount, int* nodeSetMemberCount,
                             int* boundaryConditionCount, int* status);

/* Model arrays. Every count must equal the one the size calls reported; every
 * array is written only within those counts. */
VORN_API void VornGetModel(int* iwa, double* rwa, const int* nodeCount, const int* elementCount,
                           const int* groupCount, const int* groupMemberCount, const int* partCount,
                           const int* polygonCount, const int* vertexCount, const int* polygonVertexCount,
                           const int* plotItemCount, const int* plotItemWidth, const int* verifyItemCount,
                           const int* verifyItemWidth, const int* resultEntryCount,
                           const int* resultEntryWidth, const int* subResultCount,
                           const int* subResultWidth, const int* nameLength, const int* stepCount,
                           int* resultEntries, int* subResults, char* resultEntryNames,
                           int resultEntryNamesLength, char* subResultNames, int subResultNamesLength,
                           int* plotItems, char* plotItemNames, int plotItemNamesLength, int* verifyItems,
                           char* verifyItemNames, int verifyItemNamesLength, int* stepNumbers,
                           double* stepValues, char* stepNames, int stepNamesLength, double* nodePositions,
                           double* nodeLabelOffsets, double* elementPositions, double* elementLabelOffsets,
                           int* partPolygons, int* partPolygonStart, int* polygonVertices,
                           int* polygonVertexStart, double* vertexPositions, int* groupMembers,
                           int* groupMemberStart, char* groupNames, int groupNamesLength,
                           int* vertexItems, int* polygonElements, int* elementLabelFlags, int* nodeIds,
                           int* elementIds, int* elementCodes, int* status);
VORN_API void VornGetModel2(int* iwa, double* rwa, const int* nameLength, const int* loadCaseCount,
                            int* loadCaseIds, char* loadCaseNames, int loadCaseNamesLength,
                            const int* secondListCount, int* secondListIds, char* secondListNames,
                            int secondListNamesLength, int* status);
VORN_API void VornGetModel3(int* iwa, double* rwa, const int* nameLength, char* partNames,
                            int partNamesLength, int* partAttributeRows, int* nodeExtras, int* extraList,
                            int* elementExtras, int* status);
VORN_API void VornGetModel4(int* iwa, double* rwa, const int* nodeSetCount, const int* nodeSetMemberCount,
                            const int* conditionValueCount, int* nodeSetMembers, int* nodeSetIds,
                            int* nodeSetStarts, char* nodeSetNames, int nodeSetNamesLength,
                            int* conditionValues, int* status);

/* Result data: prepare one code, step and parameter set, ask its type (2 reals,
 * 3 characters, 23 both) and counts, fetch it under the same code. */
VORN_API void VornWhatPresentationFormat(int* iwa, const int* code, int* format, int* status);
VORN_API void VornExecute(int* iwa, double* rwa, const int* code, const int* step, const int* intParameters,
                          const int* intCount, const double* realParameters, const int* realCount,
                          int* status);
VORN_API void VornSizeData(int* iwa, const int* code, int* type, int* count, int* status);
VORN_API void VornSizeDataFloat(int* iwa, int* count, int* status);
VORN_API void VornSizeDataChar(int* iwa, int* count, int* status);
VORN_API void VornGetFloat(int* iwa, double* rwa, const int* code, const int* count, double* values,
                           int* status);
VORN_API void VornGetChar(int* iwa, const int* code, const int* count, char* buffer, int bufferLength,
                          int* status);

/* Messages of a failing status. */
VORN_API void VornSizeMessage(int* iwa, int* length, const int* status);
VORN_API void VornErrorMessage(int* iwa, char* buffer, int bufferLength, int* flag, const int* status);

/* Writing the open model to a model file. */
VORN_API void VornWriteModel(int* iwa, double* rwa, const char* fileName, int fileNameLength, int* status);

/* Command interpreter: set-up blocks in, control-file text out (code 4). */
VORN_API void VornCommandsSize(int* units);
VORN_API void VornCommandsInit(int* iwa, double* rwa, const int* units, int* status);
VORN_API void VornExecuteCommands(int* iwa, double* rwa, const char* text, int textLength,
                                  const int* textLengthIn, int* status);

#ifdef __cplusplus
}
#endif

#endif /* VORN_COMPANION_H */
