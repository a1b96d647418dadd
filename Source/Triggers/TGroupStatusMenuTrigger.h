// The group-status-menu trigger puts its macro into the status menu of its macro group, titled
// with its display text (the macro's name without its sorting characters when empty); auto run
// is carried into the group's menu item.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TGroupStatusMenuTrigger final : public TBaseTrigger
{
public:
    TGroupStatusMenuTrigger();

    TriggerType GetTriggerType() const override { return kTriggerTypeGroupStatusMenu; }
    TGroupStatusMenuTrigger* GetGroupStatusMenuTrigger() override { return this; }
    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    // Auto run off first, then by display text.
    long CompareWithSame(const TBaseTrigger& other) const override;
    std::unique_ptr<TBaseTrigger> Clone() const override;

    // Chosen by whether the macro's group shows a status menu and by auto run.
    QString GetDescription() const override;
    QString GetShortDescription() const override;

    bool GetAutoRun() const { return mAutoRun; }
    void SetAutoRun(bool autoRun) { mAutoRun = autoRun; }
    const QString& GetDisplay() const { return mDisplay; }
    void SetDisplay(const QString& display) { mDisplay = display; }

private:
    bool mAutoRun = false;
    QString mDisplay;
};
