// Remove Clipboard Flavors: takes the listed flavours (type names as the clipboard stores them,
// separated by commas or lines) off a clipboard, or keeps only those.
#pragma once

#include <set>

#include "Actions/Framework/HActionOf.h"
#include "MFramework/ClipboardTarget.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPlistFields.h"

enum ClipboardFlavorsRemoveMode : int32_t
{
    kClipboardFlavorsRemove = 0,
    kClipboardFlavorsRemoveExcept = 1,
};
inline constexpr const char* kClipboardFlavorsRemoveModeNames[] = {"Remove", "RemoveExcept"};
inline constexpr PlistEnum<ClipboardFlavorsRemoveMode> kClipboardFlavorsRemoveModes{kClipboardFlavorsRemoveModeNames,
                                                                                     kClipboardFlavorsRemove};

class ARemoveClipboardFlavors : public HActionOf<ARemoveClipboardFlavors, HActionType::RemoveClipboardFlavors>
{
public:
    ARemoveClipboardFlavors();

    // The names in a list text: split at commas and line breaks, trimmed, blanks dropped. None
    // when the text gives no pieces at all (it is empty).
    static std::optional<std::set<QString>> FlavorNames(const QString& text);

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;
    void UpdateToDefaultValues(bool forNewAction) override;

    void SetText(const QString& text) { mText = text; }
    const QString& GetText() const { return mText; }
    ClipboardFlavorsRemoveMode GetRemoveMode() const { return mRemoveMode; }
    void SetTarget(const ClipboardTarget& target) { mTarget = target; }
    void SetRemoveMode(ClipboardFlavorsRemoveMode mode) { mRemoveMode = mode; }

private:
    friend HActionOf;
    void CopyOtherMembers(const ARemoveClipboardFlavors& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    static const PlistFields<ARemoveClipboardFlavors>& Fields();

    QString mText;
    ClipboardTarget mTarget;
    TokenTextProcessingModeType mProcessingMode{};
    ClipboardFlavorsRemoveMode mRemoveMode{};
};
