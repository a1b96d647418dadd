// Set Clipboard to Past Clipboard: puts a clipboard of the history, picked by a calculated index
// (0 the current one, 1 the one before), on a clipboard.
#pragma once

#include <optional>

#include "Actions/Framework/HActionOf.h"
#include "MFramework/ClipboardTarget.h"
#include "XCAF/XPlistFields.h"

class ASetClipboardToPastClipboard
    : public HActionOf<ASetClipboardToPastClipboard, HActionType::SetClipboardToPastClipboard>
{
public:
    ASetClipboardToPastClipboard();

    // The history index a calculation gives, rounded with halves away from zero; none when it
    // does not calculate. Values beyond the integers saturate.
    static std::optional<int64_t> PastIndex(const QString& expression);

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;
    void UpdateToDefaultValues(bool forNewAction) override;

    void SetPastExpression(const QString& expression) { mPastExpression = expression; }
    const ClipboardTarget& GetTarget() const { return mTarget; }
    void SetTarget(const ClipboardTarget& target) { mTarget = target; }

private:
    friend HActionOf;
    void CopyOtherMembers(const ASetClipboardToPastClipboard& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    static const PlistFields<ASetClipboardToPastClipboard>& Fields();

    ClipboardTarget mTarget;
    QString mPastExpression = QStringLiteral("1");
};
