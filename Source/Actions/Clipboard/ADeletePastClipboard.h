// Delete Past Clipboard: removes a clipboard of the history, picked by a calculated index (0 the
// current one, whose successor then goes on the system clipboard).
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class ADeletePastClipboard : public HActionOf<ADeletePastClipboard, HActionType::DeletePastClipboard>
{
public:
    ADeletePastClipboard();

    QString InternalGetActionDescriptionString() const override;
    float DoAction() override;

    const QString& GetPastExpression() const { return mPastExpression; }
    void SetPastExpression(const QString& expression) { mPastExpression = expression; }

private:
    friend HActionOf;
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const ADeletePastClipboard& from) { mPastExpression = from.mPastExpression; }
    static const PlistFields<ADeletePastClipboard>& Fields();

    QString mPastExpression = QStringLiteral("1");
};
