// Stand-in: the cache of compiled scripts and its database are missing; AppleScript and
// JavaScript do not compile on this system, so nothing is ever cached and every compile asked
// for ends at once in a failed result.
//
// The styled (compiled) form of an AppleScript or JavaScript source. A source not in the cache,
// or one asked for with `compileNow`, is compiled and the in-process notification
// "QV_CompiledTextResult" posted on the main thread when done, with "Source", "Result" (the styled
// text, or an error text), "AppleScript" and "JavaScript" (which compiler ran). An empty source
// answers none and compiles nothing. Main thread.
#pragma once

#include <optional>

#include <QString>

#include "Utility/Text/QVStyledText.h"

namespace CachedCompiledScripts
{
inline const QString kCompiledTextResultNotification = QStringLiteral("QV_CompiledTextResult");

std::optional<QVStyledText> CompiledAppleScript(const QString& source, bool compileNow);
std::optional<QVStyledText> CompiledJavaScript(const QString& source, bool compileNow);
} // namespace CachedCompiledScripts
