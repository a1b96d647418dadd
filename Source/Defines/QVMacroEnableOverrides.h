// The enable-overrides file: the engine records the enable changes it makes itself here
// (it never writes the macro file), applies them at every load of the macro file, and the
// editor reads them to bring its own model into line.
//
// The file is a plain sequence of records, no header:
//   one state byte "0" (disabled) or "1" (enabled), ":", the UID in UTF-8 (1 to 124 bytes), NUL.
// Every access holds an exclusive flock on the file for the whole read and write, because the
// engine and the editor share it.
//
// Unlike a fixed-window scanner, the whole file is read and a damaged record is stepped over
// (up to its NUL) so the good records after it still count, and every change is written to a
// temporary file and renamed over the old one, so an interrupted write never loses a record.
#pragma once

#include <optional>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariantMap>

class QVMacroEnableOverrides
{
public:
    // The longest UID a record can hold, in UTF-8 bytes.
    static constexpr int kMaximumUIDBytes = 124;

    // Records `enabled` for `uid`: the state byte of its record (of every record, should the
    // file hold more than one for it) changes, or a record is appended. A UID that is empty or
    // longer than kMaximumUIDBytes is a caller error and records nothing. Returns whether the
    // file now holds the state.
    static bool Set(const QString& uid, bool enabled);

    // UID -> boolean, or nullopt when the file is missing, unreadable or holds no valid record.
    static std::optional<QVariantMap> Get();

    // "<application-support folder>/Quavrel Enable Overrides".
    static QString FilePath();
    // Tests point the file elsewhere; an empty path restores the default.
    static void SetFilePathForTesting(const QString& path);

    // The parsed form of the file's bytes, shared by Get, Set and the tests.
    struct Record
    {
        qsizetype offset = 0; // of the state byte
        bool enabled = false;
        QString uid;
    };
    struct Scan
    {
        std::vector<Record> records;
        int damaged = 0;             // records skipped as damaged
        qsizetype goodLength = 0;    // bytes up to the end of the last NUL-terminated record
    };
    static Scan ScanBytes(const QByteArray& bytes);
};
