// File: one file-system operation on one item (reveal, create under a unique name, move,
// rename, copy, duplicate, trash, delete). The checks run on the main thread before anything
// changes on disk; the work runs on the global queue and reports back through the token.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Sources/VariableContainer.h"
#include "Platform/QVResult.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/XPlistFields.h"

enum FileOperationType : int32_t
{
    kFileOperationReveal = 0,
    kFileOperationCreateUnique = 1,
    kFileOperationOnlyMove = 2,
    kFileOperationOnlyRename = 3,
    kFileOperationMove = 4,
    kFileOperationCopy = 5,
    kFileOperationDuplicate = 6,
    kFileOperationTrash = 7,
    kFileOperationDelete = 8,
    kFileOperationRecursiveDelete = 9,
};
inline constexpr const char* kFileOperationTypeNames[] = {"Reveal", "CreateUnique", "OnlyMove",   "OnlyRename",
                                                          "Move",   "Copy",         "Duplicate",  "Trash",
                                                          "Delete", "RecursiveDelete"};
inline constexpr PlistEnum<FileOperationType> kFileOperationTypes{kFileOperationTypeNames,
                                                                  kFileOperationDuplicate};

// The file work itself, on resolved absolute paths, never through a shell and never replacing
// an item. Any thread.
namespace FileWork
{
// Creates an empty file exclusively (mode 0660 before the umask).
bool CreateExclusive(const QString& path);
// The candidate "base copy n[.ext]" beside `path`.
QString CopyCandidate(const QString& path, int n);
// Creates `path`, or when something is there the first free "copy n" candidate; six failed
// creations end the search.
std::optional<QString> CreateUnique(const QString& path);
// Copies a file, link (as a link) or folder with its contents to `target`, which must not exist.
QVResult<void> CopyItem(const QString& source, const QString& target);
// Copies the item beside itself under the first free "copy n" name.
QVResult<QString> DuplicateItem(const QString& source);
// Removes a file or link (never what a link points to); with `recursive`, a folder with its
// contents, staying on the folder's file system.
QVResult<void> RemoveItem(const QString& path, bool recursive);
} // namespace FileWork

class AFile : public HActionOf<AFile, HActionType::File>
{
public:
    AFile() { TakeFieldDefaults(); }
    // A new action of the catalogue's variant for `operation`.
    explicit AFile(FileOperationType operation)
    {
        TakeFieldDefaults();
        mOperation = operation;
    }
    ~AFile() override;

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    QString InternalGetActionDescriptionString() const override;
    QString GetNewActionTitle() const override;
    XIcon GetActionDescriptionXIcon() const override;
    virtual QString GetOperationName() const;

    void SetOutputPath(const QString& name) { mOutput = name; }
    QString GetOutputPath() const { return mOutput.GetName(); }
    FileOperationType GetOperation() const { return mOperation; }
    void SetOperation(FileOperationType operation) { mOperation = operation; }
    void SetSource(const QString& source) { mSource = source; }
    void SetDestination(const QString& destination) { mDestination = destination; }
    const QString& GetDestination() const { return mDestination; }
    // The operations that take a destination (move, rename, copy).
    bool UseDestination() const;
    void UpdateToDefaultValues(bool forNewAction) override;

private:
    friend HActionOf;
    static const PlistFields<AFile>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AFile& from);
    // Main thread, token pending: the outcome of the background work.
    void RecordOutcome(const std::optional<QString>& failure, const std::optional<QString>& created);

    FileOperationType mOperation{};
    QString mSource;
    QString mDestination;
    VariableContainer mOutput{QStringLiteral("VarName")};
    ThreadFinishedActionToken mToken;
    std::optional<QString> mFailure;
    QString mExpandedName;
    std::optional<QString> mCreatedPath;
};
