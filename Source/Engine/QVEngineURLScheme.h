// The engine's URL scheme "qvtrigger" and its trigger files (".qvtrigger"): two ways for other
// programs, browsers and the file manager to run a macro by name or UID. Both reach the engine
// as bus methods (OpenURL, OpenFile); `quavrel-engine --open-url` and `--open-file` send them.
// Main thread only.
#pragma once

#include <optional>

#include <QString>
#include <QVariantMap>

class QVBusReply;

struct QVTriggerURL
{
    QString macro; // name or UID, decoded
    QString value; // trigger value, decoded; empty when the URL has none
};

class QVEngineURLScheme
{
public:
    // The macro text and value of a trigger URL, nullopt for anything else (another scheme,
    // a malformed URL).
    static std::optional<QVTriggerURL> ParseURL(const QString& url);

    // Whether the path names a trigger file: its extension is exactly "qvtrigger".
    static bool IsTriggerFilePath(const QString& path);
    // The macro name or UID a trigger file holds (its whole UTF-8 content); nullopt when the
    // file cannot be read, is not UTF-8 or is far too large to name a macro.
    static std::optional<QString> ReadTriggerFile(const QString& path);

    // OpenURL: runs every registered macro the URL names, 0.1 seconds later, and replies once
    // they have started; failures reply -1 with their text.
    static void handleGetURL(const QVariantMap& arguments, const QVBusReply& reply);
    // OpenFile: whether the file is a trigger file naming exactly one registered macro (or
    // any text while no macro domain exists yet); the macro runs 0.1 seconds later.
    static bool openFile(const QString& path);
    static void handleOpenFile(const QVariantMap& arguments, const QVBusReply& reply);
};
