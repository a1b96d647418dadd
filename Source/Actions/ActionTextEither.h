// Where a text action reads its text from or writes it to: a clipboard, a variable, a text with
// tokens, a calculation, an environment variable, a file, or (destinations only) the same place
// as the source. Every kind's field is kept whatever the kind, so switching kinds back and forth
// keeps what was typed; only the kind's own field is used, saved and loaded.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QVariantMap>

#include "Actions/ActionTextResult.h"
#include "Actions/ClipboardReference.h"
#include "Actions/VariableContainer.h"
#include "MFramework/ClipboardTarget.h"
#include "MFramework/XIcon.h"
#include "Platform/QVResult.h"
#include "Utility/Tokens/TokenText.h"

class StringSearchee;

enum class ActionTextSourceType : int32_t
{
    kNothing = 0,
    kSource,
    kClipboard,
    kNamedClipboard,
    kTriggerClipboard,
    kVariable,
    kText,
    kCalculation,
    kEnvironmentVariable,
    kFile,
};

extern const char* const kActionTextSourceTypeNames[10];

class ActionTextEither
{
public:
    explicit ActionTextEither(ActionTextSourceType kind);
    ActionTextEither(const ActionTextEither&) = default;
    ActionTextEither& operator=(const ActionTextEither&) = default;
    virtual ~ActionTextEither() = default;

    virtual bool GetIsDestination() const;

    ActionTextSourceType GetSourceType() const { return mSourceType; }
    void SetSourceType(ActionTextSourceType kind);
    void SetVariable(const QString& name);
    void InitializeFromVariable(const QString& name);
    void InitializeFromClipboardTarget(const ClipboardTarget& target);
    QString GetVariableName() const { return mVariable.GetName(); }
    const ClipboardReference& GetClipboardReference() const { return mClipboard; }
    void SetClipboardUID(const QString& uid);
    const QString& GetEnvironmentVariable() const { return mEnvironmentVariable; }
    void SetEnvironmentVariable(const QString& name) { mEnvironmentVariable = name; }
    const QString& GetText() const { return mText; }
    void SetText(const QString& text, TokenTextProcessingModeType mode = kNormal)
    {
        mText = text;
        mProcessingMode = mode;
    }
    TokenTextProcessingModeType GetProcessingMode() const { return mProcessingMode; }
    const QString& GetCalculation() const { return mCalculation; }
    void SetCalculation(const QString& calculation) { mCalculation = calculation; }
    const QString& GetPath() const { return mPath; }
    void SetPath(const QString& path) { mPath = path; }

    ActionTextResult GetSourceResult(bool wantsPlain) const;
    // Writes the text to this value's place.
    QVResult<void> SetFromAttributedString(const std::optional<QVAttributedString>& text) const;

    // nullopt for a kind outside the table.
    std::optional<QString> GetActionDescriptionString() const;
    XIcon GetXIcon() const;
    int CompareWithSame(const ActionTextEither& other) const;
    void AddMatchStrings(StringSearchee& searchee) const;

    void SaveToDictionary(QVariantMap& dictionary, bool sourceKeys) const;
    void InitializeFromDictionary(const QVariantMap& dictionary, bool sourceKeys);
    static bool DictionaryHasSource(const QVariantMap& dictionary);

protected:
    ActionTextSourceType mSourceType;
    ClipboardReference mClipboard;
    VariableContainer mVariable{QStringLiteral("VarName")};
    QString mEnvironmentVariable = QStringLiteral("USER");
    QString mText;
    QString mCalculation;
    QString mPath;
    TokenTextProcessingModeType mProcessingMode = TokenTextProcessingModeType(0);
};
