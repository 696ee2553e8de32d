// What the runs of child programs (analysis programs and utilities) share:
// where a program file is found, and how their standard output is cleaned
// before it is shown.
#pragma once

#include <QByteArray>
#include <QString>

// The program to start for a program file: an absolute name as written, a
// relative one ("bin/tool") from the application folder, a bare name from the
// application folder and else from the absolute entries of PATH. The working
// folder and the current folder are never searched. Empty when no executable
// file is found there.
QString KDSFindProgramFile(const QString& programFile, const QString& applicationFolder);

// The application folder the programs are looked up in first: the program
// folder of the application, else the executable's folder.
QString KDSApplicationFolder();

// Output as shown: read as Latin-1, NUL bytes and backspaces removed, vertical tabs turned
// into line ends and trailing white space cut.
QString KDSCleanProcessOutput(const QByteArray& output);

// Milliseconds between asking an aborted child to terminate and killing it.
const int KDS_ABORT_KILL_DELAY_MS = 2000;
