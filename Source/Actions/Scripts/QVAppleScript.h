// Stand-in: the engine's AppleScript evaluations through the compile filter. Only starting a
// script without waiting for a result, and building a source from a format with quoted
// parameters, are here; the blocking and callback forms, result kinds and the filter program
// itself are missing. This system has no AppleScript, so every script ends at once, unrun, and
// the first one logs "AppleScript is not available on this system".
#pragma once

#include <optional>

#include <QString>

#include "Utility/Scheduling/ThreadFinished.h"

namespace QVAppleScript
{
// Main thread: starts the script and returns at once with a token that is finished when the
// script has ended, whether or not it succeeded.
ThreadFinishedActionToken mainAsyncExecuteWithSource(const QString& source);

// The text as an AppleScript string literal.
QString quotedArgument(const QString& text);

// `format` with its "%@" placeholders filled, in order, by the parameters as AppleScript string
// literals; a missing parameter stays missing, and without the first `format` comes back as it is.
QString sourceWithParam1(const QString& format, const std::optional<QString>& param1,
                         const std::optional<QString>& param2 = std::nullopt);
} // namespace QVAppleScript
