#pragma once

// Crash reports: when the program dies of a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
// or std::terminate, a text report with the signal and a backtrace is written into the folder
// "Morvane" under the user's documents folder, then the signal's default action ends the process.
// Everything the handler needs is prepared at installation; the handler itself makes only
// async-signal-safe calls.

#include <string>

#include "Libs/qocore/QoString.h"

// Installs the handlers on the first call; every call replaces the short version text that goes into
// the report's file name.
void InstallCrashHandler(const QoString& shortVersionText);
// The program's full file name.
QoString GetProgramPath();
// The report's full path as the handler would write it now: documents folder, "Morvane", and
// program name, version, the program file's date and "_x64.dmp" joined by "_".
std::string GetCrashReportPath();
// The user's documents folder (XDG_DOCUMENTS_DIR of user-dirs.dirs, else $HOME/Documents).
std::string GetDocumentsFolder();
