// An action this version cannot read: a type it does not know (a newer version or another
// machine wrote it), a dictionary it cannot understand, or actions nested deeper than it loads.
// It keeps the element exactly as the file held it and writes it back unchanged, so that a
// save never drops what only a later version understands; running it fails clearly.
#pragma once

#include <memory>

#include <QString>
#include <QVariantMap>

#include "Actions/Framework/HBaseAction.h"

class HUnreadableAction : public HBaseAction
{
public:
    // `dictionary` is the action's dictionary as loaded; `reason` is why it could not be read.
    HUnreadableAction(QVariantMap dictionary, QString reason);

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    QVariantMap CopyToPropertyList(bool includeRecordedDetails = false) const override;
    std::unique_ptr<HBaseAction> Clone() const override;
    // Not a type of the table: the value that stands for "no type".
    HActionType GetActionType() const override { return static_cast<HActionType>(kHActionTypeCount); }
    QString GetActionTitle() const override;
    QString InternalGetActionDescriptionString() const override;
    XIcon GetActionXIcon() const override;
    bool HasTimeOut() const override { return false; }
    double DefaultTimeOutPeriod() const override { return 0; }
    bool ActionCanFail() const override { return true; }
    bool DefaultStopOnFailure() const override { return true; }
    float DoAction() override;

    // The dictionary exactly as loaded.
    const QVariantMap& KeptDictionary() const { return mDictionary; }
    const QString& Reason() const { return mReason; }

private:
    QVariantMap mDictionary;
    QString mReason;
};
