/* A C program that knows the companion library only through its public
 * header: it links against it and calls every entry point once. Without an
 * open file every call that needs one must fail with a negative status. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "VornCompanion.h"

/* Counts failed expectations; the process exit status is derived from it. */
static int failures = 0;

/* Reports a failed condition on stderr and keeps going, so a single run lists every entry point
   that misbehaved. */
static void expect(int condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "c_caller: %s\n", what);
        ++failures;
    }
}

int main(void) {
    /* One unit's worth of words, matching units = 1 below. */
    const int words = 1000000;
    int* iwa = (int*)calloc((size_t)words, sizeof(int));
    /* The same block is passed as both the integer and the real work area. */
    double* rwa = (double*)(void*)iwa;
    int layout = 0, request = 1, version = 0, infoStatus = 99;
    int status = 0, units = 1, needed = 0, one = 1, n = 0, code = 202, step = 1, type = 0, count = 0, flag = 0;
    int c[18] = {0};
    double reals[4] = {0};
    char text[256];
    const char* path = "/nonexistent/model.raf";
    const int pathLength = (int)strlen(path);
    const int pathLengthPlusOne = pathLength + 1;
    if (!iwa)
        return 2;

    VornGetDLLInfo(&layout, &request, &version, &infoStatus);
    expect(infoStatus == 0 && version >= 310, "VornGetDLLInfo gives version 310 or more");

    /* The path is passed with its length, without relying on the terminator. */
    VornOpenRaf(iwa, rwa, &units, path, pathLength, &needed, &status);
    expect(status < 0, "VornOpenRaf of a missing file fails");
    /* The open failed without a header being written, yet a message length is still reported for
       its status. */
    VornSizeMessage(iwa, &n, &status);
    expect(n > 0, "VornSizeMessage gives the open's message length");
    /* The buffer length is sizeof minus one. Flag 0 or 1 (whole or cut copy) both count as a
       successful copy. */
    VornErrorMessage(iwa, text, (int)sizeof text - 1, &flag, &status);
    expect(flag == 0 || flag == 1, "VornErrorMessage copies the message");
    VornOpenFem(iwa, rwa, &units, path, pathLength, &pathLengthPlusOne, &one, &needed, &status);
    expect(status < 0, "VornOpenFem of a missing file fails");

    /* Zeroing the first 16 words removes any header, so every call below finds no state and must
       fail. */
    memset(iwa, 0, 16 * sizeof(int));
    VornResizeIwa(iwa, &units, &status);
    expect(status < 0, "VornResizeIwa");
    VornWhatModelFormat(iwa, &n, &status);
    expect(status < 0, "VornWhatModelFormat");
    VornInitiate(iwa, rwa, &status);
    expect(status < 0, "VornInitiate");
    VornSizeModel(iwa, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], &c[8], &c[9], &c[10], &c[11], &c[12],
                  &c[13], &c[14], &c[15], &c[16], &c[17], &status);
    expect(status < 0, "VornSizeModel");
    VornSizeModel2(iwa, &c[0], &c[1], &status);
    expect(status < 0, "VornSizeModel2");
    VornSizeModel3(iwa, &c[0], &c[1], &status);
    expect(status < 0, "VornSizeModel3");
    VornSizeModel4(iwa, &c[0], &c[1], &c[2], &status);
    expect(status < 0, "VornSizeModel4");
    /* Every output array is null and every length is zero, so the call must fail on the missing
       state before it writes anything. */
    VornGetModel(iwa, rwa, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], &c[8], &c[9], &c[10], &c[11],
                 &c[12], &c[13], &c[14], &c[15], &c[16], &c[17], NULL, NULL, NULL, 0, NULL, 0, NULL, NULL, 0, NULL, NULL,
                 0, NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL,
                 NULL, NULL, NULL, NULL, NULL, &status);
    expect(status < 0, "VornGetModel");
    VornGetModel2(iwa, rwa, &c[0], &c[1], NULL, NULL, 0, &c[2], NULL, NULL, 0, &status);
    expect(status < 0, "VornGetModel2");
    VornGetModel3(iwa, rwa, &c[0], NULL, 0, NULL, NULL, NULL, NULL, &status);
    expect(status < 0, "VornGetModel3");
    VornGetModel4(iwa, rwa, &c[0], &c[1], &c[2], NULL, NULL, NULL, NULL, 0, NULL, &status);
    expect(status < 0, "VornGetModel4");
    VornWhatPresentationFormat(iwa, &code, &n, &status);
    expect(status < 0, "VornWhatPresentationFormat");
    /* n serves as both the integer and the real parameter count. */
    VornExecute(iwa, rwa, &code, &step, c, &n, reals, &n, &status);
    expect(status < 0, "VornExecute");
    VornSizeData(iwa, &code, &type, &count, &status);
    expect(status < 0, "VornSizeData");
    VornSizeDataFloat(iwa, &count, &status);
    expect(status < 0, "VornSizeDataFloat");
    VornSizeDataChar(iwa, &count, &status);
    expect(status < 0, "VornSizeDataChar");
    /* Four matches the four-element reals array, so only the missing state can cause the failure. */
    count = 4;
    VornGetFloat(iwa, rwa, &code, &count, reals, &status);
    expect(status < 0, "VornGetFloat");
    VornGetChar(iwa, &code, &count, text, 4, &status);
    expect(status < 0, "VornGetChar");
    VornWriteModel(iwa, rwa, "out.fem", 7, &status);
    expect(status < 0, "VornWriteModel");

    /* The command interpreter works without any file. */
    units = 0;
    /* The interpreter reports its own unit requirement and needs no open file. */
    VornCommandsSize(&units);
    expect(units >= 1, "VornCommandsSize asks for at least 1 unit");
    /* Initialises the command state in the same block that the failed calls above used. */
    VornCommandsInit(iwa, rwa, &units, &status);
    expect(status == 0, "VornCommandsInit");
    {
        const char* commands = "BEGINHEADING\nFrom C\nENDHEADING\nBeginInternalCommands\nWriteAll\nEndInternalCommands\n";
        const int length = (int)strlen(commands);
        /* The command length is passed both by value and through a pointer. */
        VornExecuteCommands(iwa, rwa, commands, length, &length, &status);
        expect(status == 0, "VornExecuteCommands");
        code = 4;
        /* Code 4 is then expected to be prepared as type 3 text that fits in text with room to
           spare. */
        VornSizeData(iwa, &code, &type, &count, &status);
        expect(status == 0 && type == 3 && count > 0 && count < (int)sizeof text, "control-file text is type 3");
        if (status == 0 && count > 0 && count < (int)sizeof text) {
            VornGetChar(iwa, &code, &count, text, count, &status);
            /* Only the last four bytes are compared, which checks that the fetch delivered the
               whole text to its end. */
            expect(status == 0 && memcmp(text + count - 4, "END\n", 4) == 0, "VornGetChar fetches the text");
        }
    }
    free(iwa);
    if (failures == 0)
        printf("c_caller: every entry point answered\n");
    /* Returns 0 only when every expectation held, and 1 otherwise. */
    return failures == 0 ? 0 : 1;
}
