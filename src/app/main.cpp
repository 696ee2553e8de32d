// The program's entry: everything happens in KDSRunProgram.
#include "KDSApplication.h"

int main(int argc, char** argv) { return KDSRunProgram(argc, argv); }
