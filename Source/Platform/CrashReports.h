// Crash reports: a handler of the fatal signals (segmentation and bus faults, illegal
// instructions, arithmetic faults, aborts) that writes "<program>_<pid>_<time>.crash" into the
// reports folder with the signal, the time and the stack, then lets the signal end the process
// as it would have. The handler does only async-signal-safe work: the folder and the program's
// name are prepared when it is installed. Each program installs it first thing in main.
#pragma once

#include <QString>

namespace Platform
{

// $XDG_STATE_HOME/Quavrel/DiagnosticReports.
QString DiagnosticReportsFolder();
// `program` names the files ("Quavrel Engine"); later calls change only the name.
void InstallCrashReporter(const char* program);

} // namespace Platform
