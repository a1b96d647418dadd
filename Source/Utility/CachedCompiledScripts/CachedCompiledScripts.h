// The styled (compiled) form of AppleScript and JavaScript sources, kept in the SQLite database
// "Quavrel Cached Compiled Scripts.sqlite" of the application-support folder, one row per kind
// and exact source. A source not in the cache, or one asked for with `compileNow`, is compiled
// in the background, stored, and "QV_CompiledTextResult" posted on the main thread with
// "Source", "Result" (the styled text, or the null marker when the compile gave none),
// "AppleScript" and "JavaScript". A source whose compile gave nothing is remembered as such and
// not compiled again until forced. An empty source answers none and touches nothing. The file
// is trimmed to about 1.4 MB, least recently used first, when a 2 % lottery on lookups finds it
// above 2 MB. Callers are on the main thread; the database is touched only on its own queue,
// and every value reaches SQL bound, never as text.
//
// The compiler is the installed hook: the editor's asks the compile filter (which cannot compile
// these languages here, so every source is stored as giving nothing); without one nothing compiles.
#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

#include "Utility/Text/QVStyledText.h"

namespace CachedCompiledScripts
{
inline const QString kCompiledTextResultNotification = QStringLiteral("QV_CompiledTextResult");

enum CachedCompiledKinds
{
    kCachedCompiledAppleScript = 1,
    kCachedCompiledJavaScript = 2,
};

std::optional<QVStyledText> CompiledAppleScript(const QString& source, bool compileNow);
std::optional<QVStyledText> CompiledJavaScript(const QString& source, bool compileNow);
// At quit: closes the database after everything queued before.
void Finish();

// Compiles `source` of `kind` into the stored form of its styled text (QVStyledText's saved
// data), or none; runs on a background thread, several at once.
using CompileHook = std::function<std::optional<QByteArray>(int kind, const QString& source)>;
void SetCompileHook(CompileHook hook);

QString DatabasePath();
// Tests: trims the file now (as the lottery would), waits for background work, or starts over
// (the database closed; the next lookup opens it again).
void CleanUpNowForTesting();
bool IsIdle();
void ResetForTesting();
} // namespace CachedCompiledScripts
