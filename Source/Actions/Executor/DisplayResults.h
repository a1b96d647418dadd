// What an action does with its text or image result: show it, type or paste it, keep it in a
// variable, put it on a clipboard or write it to a file. The choice and its settings are saved in
// the owning action's dictionary; disposing runs on the main thread inside the executing action.
//
// Showing in a window or in large text goes through the engine-window interface, so where no
// program has installed those windows the disposal is refused there (and logged once); like
// variable and clipboard failures, that leaves the caller's error empty.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QString>
#include <QUuid>
#include <QVariantMap>

#include "Actions/Sources/VariableContainer.h"
#include "MFramework/ClipboardTarget.h"
#include "XCAF/XPlistFields.h"

class InsertText;
class QVImage;
class QVStyledText;
class StringSearchee;
class VariableInstanceInformation;

enum DisplayResultsKind : int32_t
{
    kDisplayResultsNone = 0,
    kDisplayResultsWindow,
    kDisplayResultsBriefly,
    kDisplayResultsLarge,
    kDisplayResultsTyping,
    kDisplayResultsPasting,
    kDisplayResultsVariable,
    kDisplayResultsAppendVar,
    kDisplayResultsClipboard,
    kDisplayResultsFile,
    // Not a disposal: the owning action runs without waiting and handles it itself.
    kDisplayResultsAsynchronously,
};
inline constexpr int kDisplayResultsKindCount = 11;
inline constexpr const char* kDisplayResultsKindNames[kDisplayResultsKindCount] = {
    "None",     "Window",    "Briefly",   "Large", "Typing",        "Pasting",
    "Variable", "AppendVar", "Clipboard", "File",  "Asynchronously"};
inline constexpr PlistEnum<DisplayResultsKind> kDisplayResultsKinds{kDisplayResultsKindNames, kDisplayResultsNone};

class DisplayResults
{
public:
    // Window, Briefly and Large; every other kind does nothing.
    static void Display(DisplayResultsKind kind, const QString& title, const QString& text);
    // Window keeps the styles; the others show the plain string.
    static void Display(DisplayResultsKind kind, const QString& title, const QVStyledText& text);
    // The whole disposal of a text. Typing and Pasting return the started job, which the caller
    // owns and polls until it completes; every other kind returns null. `error` (when given) is
    // cleared first and set only on failure.
    static std::unique_ptr<InsertText> Display(DisplayResultsKind kind, const QUuid& executionGroup,
                                               const VariableInstanceInformation& instance,
                                               const QString& variableName, const ClipboardTarget& target,
                                               const QString& path, const QString& title, const QString& text,
                                               QString* error);
    // Only Clipboard and File take an image.
    static bool KindCouldBeImage(DisplayResultsKind kind)
    {
        return kind == kDisplayResultsClipboard || kind == kDisplayResultsFile;
    }

    // The settings an action keeps and saves.
    class Data
    {
    public:
        explicit Data(DisplayResultsKind defaultKind = kDisplayResultsWindow)
            : mDefaultKind(defaultKind), mKind(defaultKind)
        {
        }
        Data(const Data& other);
        Data& operator=(const Data& other);
        Data(Data&&) noexcept = default;
        Data& operator=(Data&&) noexcept = default;
        ~Data();

        DisplayResultsKind GetKind() const { return mKind; }
        void SetKind(DisplayResultsKind kind) { mKind = kind; }
        DisplayResultsKind GetDefaultKind() const { return mDefaultKind; }
        QString GetVariable() const { return mVariable.GetName(); }
        void SetVariable(const QString& name) { mVariable = name; }
        const ClipboardTarget& GetClipboardTarget() const { return Saved().clipboardTarget; }
        void SetClipboardTarget(const ClipboardTarget& target) { SavedToChange().clipboardTarget = target; }
        const QString& GetSaveToPath() const { return Saved().saveToPath; }
        void SetSaveToPath(const QString& path) { SavedToChange().saveToPath = path; }
        // A new action's variable and named clipboard are those the user last chose.
        void UpdateToDefaultValues(bool reset);
        bool KindCouldBeImage() const { return ::DisplayResults::KindCouldBeImage(mKind); }

        // Disposes `text` in the executing macro's group and instance, with `titleKey` localized.
        std::unique_ptr<InsertText> DisplayResults(const QString& text, const QString& titleKey,
                                                   QString* error) const;
        void DisplayResults(const QVImage& image, QString* error) const;

        void AddMatchStrings(StringSearchee& searchee) const;
        void SaveToDictionary(QVariantMap& dictionary) const;
        void InitializeFromDictionary(const QVariantMap& dictionary);

        bool operator==(const Data& other) const;

    private:
        // Where a result saved to a named clipboard or a file goes. Most actions show their
        // result or set a variable, and a large macro file holds tens of thousands of them: the
        // two live apart, made when first set.
        struct SavedTo
        {
            ClipboardTarget clipboardTarget;
            QString saveToPath;
        };
        const SavedTo& Saved() const;
        SavedTo& SavedToChange();

        DisplayResultsKind mDefaultKind;
        DisplayResultsKind mKind;
        VariableContainer mVariable{QStringLiteral("VarName")};
        std::unique_ptr<SavedTo> mSavedTo;
    };
};
