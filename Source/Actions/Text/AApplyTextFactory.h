// Apply Text Factory: hands the text of a clipboard to an outside text editor, asks it by
// AppleScript to run one of its saved text factories on that text, and puts what comes back on
// the clipboard as plain text. The text travels through an exchange file in a private folder of
// its own, which goes when the script has ended or the macro is cancelled. The script's own
// outcome is not examined: where the editor (or AppleScript) is missing the file keeps the text
// as written, and that comes back.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "MFramework/ClipboardTarget.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/XPlistFields.h"

class TempScriptHolder;

class AApplyTextFactory : public HActionOf<AApplyTextFactory, HActionType::ApplyTextFactory>
{
public:
    AApplyTextFactory();
    ~AApplyTextFactory() override;

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;
    void UpdateToDefaultValues(bool forNewAction) override;

    const QString& GetFactory() const { return mFactory; }
    void SetFactory(const QString& path) { mFactory = path; }
    const ClipboardTarget& GetTarget() const { return mTarget; }
    void SetTarget(const ClipboardTarget& target) { mTarget = target; }
    // The exchange file of the running execution (tests).
    std::optional<QString> ExchangePathForTesting() const;

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

private:
    friend HActionOf;
    static const PlistFields<AApplyTextFactory>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AApplyTextFactory& from);

    ClipboardTarget mTarget;
    QString mFactory;
    std::unique_ptr<TempScriptHolder> mExchange;
    ThreadFinishedActionToken mToken;
};
