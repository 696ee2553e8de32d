/*
 * Test hooks of the companion library: a call log, failure injection, forced
 * values and a synthetic model and canned query data that drive the protocol
 * without a file format. Only tests include this header; the application
 * uses VornCompanion.h alone.
 *
 * Entry-point names are the exported names ("VornGetModel2"); argument
 * positions count from 1 in the order of VornCompanion.h. Injections count the
 * calls of their entry point made after they were set: nth 1 is the next one.
 */
#ifndef VORN_COMPANION_TEST_H
#define VORN_COMPANION_TEST_H

#include "VornCompanion.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Releases every live state and clears the call log, the call counters, the
 * injections, the forced values, the synthetic model and the canned data. */
VORN_API void VornTestReset(void);

/* The call log: one line per entry-point call, "Name key=value ... status=S",
 * each ended by a line feed; the latest 4 MiB or so are kept. The pointer
 * stays valid until the next call into the library. */
VORN_API const char* VornTestCallLog(void);
VORN_API void VornTestClearCallLog(void);
/* Number of live states (open work areas the library keeps). */
VORN_API int VornTestLiveStates(void);

/* The nth call of `entry` fails with `status` (negative) and `message`, doing
 * nothing else. Returns 0, or -1 for an unknown entry, nth below 1, a status
 * that is not negative, or an entry without a status out (VornSizeMessage,
 * VornErrorMessage, VornCommandsSize: replace their values instead). */
VORN_API int VornTestInjectFailure(const char* entry, int nth, int status, const char* message);
/* The nth call of `entry`, when it succeeds, reports `value` in its int
 * argument at position `argument` (a count, type, format or units). */
VORN_API int VornTestInjectCount(const char* entry, int nth, int argument, int value);
/* The nth call of `entry`, when it succeeds, reports `value` in entry `index`
 * (0-based) of its array argument at position `argument`; ints and
 * characters take the value converted. An index outside the counts of the
 * call is not written. */
VORN_API int VornTestInjectArrayEntry(const char* entry, int nth, int argument, int index, double value);

/* The next open (VornOpenRaf, VornOpenFem or VornCommandsSize) reports these
 * units, whatever its rule gives. */
VORN_API void VornTestForceUnits(int units);
/* VornGetDLLInfo reports this version until the next reset. */
VORN_API void VornTestForceVersion(int version);

/* Synthetic model: while set, VornOpenRaf and VornOpenFem open any path (the
 * file need not exist) with a model of these counts. Its arrays are
 * patterned, not a consistent model: entry k of the int array at argument
 * position a of its fetch call is a * 1000000 + k, of a double array
 * a * 1000 + k * 0.5; name j of a names array is "N<a>.<j>" blank-padded to
 * the name length (cut when longer). Null removes it. */
typedef struct VornTestModelShape {
    int nodeCount, elementCount, groupCount, groupMemberCount, partCount, polygonCount, vertexCount,
        polygonVertexCount, plotItemCount, plotItemWidth, verifyItemCount, verifyItemWidth,
        resultEntryCount, resultEntryWidth, subResultCount, subResultWidth, stepCount, nameLength;
    int loadCaseCount, secondListCount, partAttributeWidth, extraCount;
    int nodeSetCount, nodeSetMemberCount, boundaryConditionCount;
    int modelFormat;
} VornTestModelShape;
VORN_API void VornTestSetModel(const VornTestModelShape* shape);

/* Canned data for `code` in a result or model state, answered before any
 * registered query handler: VornExecute of that code
 * prepares these values (type 2 reals, 3 characters, 23 both) for steps 1 to
 * the step count (1 without steps) and any parameters; other steps are
 * refused. `presentation` is what VornWhatPresentationFormat answers (0 to 3).
 * Returns 0, or -1 for a bad type, a negative count or a null array with a
 * positive count. */
VORN_API int VornTestSetData(int code, int type, const double* reals, int realCount, const char* chars,
                             int charCount, int presentation);

#ifdef __cplusplus
}
#endif

#endif /* VORN_COMPANION_TEST_H */
