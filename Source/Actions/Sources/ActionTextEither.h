// Where a text action reads its text from or writes it to: a clipboard, a variable, a text with
// tokens, a calculation, an environment variable, a file, or (destinations only) the same place
// as the source. Every kind's field is kept whatever the kind, so switching kinds back and forth
// keeps what was typed; only the kind's own field is used, saved and loaded.
#pragma once

#include <memory>

#include <cstdint>
#include <optional>

#include <QString>
#include <QVariantMap>

#include "Actions/Sources/ActionTextResult.h"
#include "Actions/Sources/ClipboardReference.h"
#include "Actions/Sources/VariableContainer.h"
#include "MFramework/ClipboardTarget.h"
#include "MFramework/XIcon.h"
#include "Platform/QVResult.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPlistFields.h"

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

inline constexpr PlistEnumName<ActionTextSourceType> kActionTextSourceTypeNames[] = {
    {ActionTextSourceType::kNothing, "Nothing"},
    {ActionTextSourceType::kSource, "Source"},
    {ActionTextSourceType::kClipboard, "Clipboard"},
    {ActionTextSourceType::kNamedClipboard, "NamedClipboard"},
    {ActionTextSourceType::kTriggerClipboard, "TriggerClipboard"},
    {ActionTextSourceType::kVariable, "Variable"},
    {ActionTextSourceType::kText, "Text"},
    {ActionTextSourceType::kCalculation, "Calculation"},
    {ActionTextSourceType::kEnvironmentVariable, "EnvironmentVariable"},
    {ActionTextSourceType::kFile, "File"},
};
// The fallback is never used: a missing or unknown kind keeps the kind the value has.
inline constexpr PlistEnum<ActionTextSourceType> kActionTextSourceTypes{kActionTextSourceTypeNames,
                                                                        ActionTextSourceType::kNothing};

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
    const QString& GetEnvironmentVariable() const { return Rare().environmentVariable; }
    void SetEnvironmentVariable(const QString& name);
    const QString& GetText() const { return mText; }
    void SetText(const QString& text, TokenTextProcessingModeType mode = kNormal)
    {
        mText = text;
        mProcessingMode = mode;
    }
    TokenTextProcessingModeType GetProcessingMode() const { return mProcessingMode; }
    const QString& GetCalculation() const { return Rare().calculation; }
    void SetCalculation(const QString& calculation);
    const QString& GetPath() const { return Rare().path; }
    void SetPath(const QString& path);

    ActionTextResult GetSourceResult(bool wantsPlain) const;

    // Editor: a named clipboard is looked up again (by UID, else by its remembered name, which
    // makes it when it is gone; `reset` starts from the unnamed clipboard); other kinds are left
    // alone.
    void UpdateClipboardReference(bool reset);
    // Editor: a new action's value starts with the user's last variable and a live clipboard.
    virtual void UpdateToDefaultValues(bool reset);
    // Whether the editor can compute the text itself, for a preview.
    enum class EditorAvailability : int
    {
        kAvailable = 0,
        kNotAvailable = 1,
        kPasswordVariable = 2,
    };
    EditorAvailability AvailableInEditor() const;
    // Actions whose "nothing" means an empty input (scripts, shortcuts) set this in their
    // defaults so the editor previews it; it is never saved.
    void SetAllowNothing(bool allow) { mAllowNothing = allow; }
    bool GetAllowNothing() const { return mAllowNothing; }
    // The text as the editor can compute it outside any execution: password variables
    // concealed, files read only up to kPreviewFileLimit bytes, token and calculation results
    // cut to kPreviewResultLimit characters.
    ActionTextResult SafeGetSourceResult(bool wantsPlain) const;
    static constexpr qint64 kPreviewFileLimit = 1024 * 1024;
    static constexpr qsizetype kPreviewResultLimit = 64 * 1024;
    // Writes the text to this value's place.
    QVResult<void> SetFromAttributedString(const std::optional<QVStyledText>& text) const;

    // nullopt for a kind outside the table.
    std::optional<QString> GetActionDescriptionString() const;
    XIcon GetXIcon() const;
    int CompareWithSame(const ActionTextEither& other) const;
    void AddMatchStrings(StringSearchee& searchee) const;

    void SaveToDictionary(QVariantMap& dictionary, bool sourceKeys) const;
    void InitializeFromDictionary(const QVariantMap& dictionary, bool sourceKeys);
    static bool DictionaryHasSource(const QVariantMap& dictionary);

protected:
    // The kind and the kinds' own plain keys, spelled for a destination, with the "Source"
    // prefix, or plain. The clipboard and the variable save and load themselves.
    static const PlistFields<ActionTextEither>& Fields(bool destination, bool sourceKeys);

    ActionTextSourceType mSourceType;
    // Beside the kind, where it takes no padding of its own: every text action holds one or two.
    TokenTextProcessingModeType mProcessingMode = TokenTextProcessingModeType(0);
    bool mAllowNothing = false;
    ClipboardReference mClipboard;
    VariableContainer mVariable{QStringLiteral("VarName")};
    QString mText;

private:
    // The texts of the rarer kinds. Most sources and destinations are a variable, a clipboard or
    // a text, and a large macro file holds tens of thousands of them: these live apart, shared
    // by copies until one of them changes.
    struct RareTexts
    {
        QString environmentVariable = QStringLiteral("USER");
        QString calculation;
        QString path;
    };
    const RareTexts& Rare() const;
    template <QString RareTexts::*Text>
    void SetRare(const QString& text);
    template <QString RareTexts::*Text>
    static PlistField<ActionTextEither> RareKey(const QString& key);

    std::shared_ptr<const RareTexts> mRare;
};
