// The cron trigger: fires its macro in every local minute that matches a cron expression. The
// text is parsed lazily, on first use after a change; a text that does not parse marks the
// trigger broken, and a broken trigger never matches.
#pragma once

#include "Triggers/TBaseTrigger.h"
#include "Utility/Tokens/CronParser.h"
#include "Utility/Tokens/DateCalculations.h"

class TCronTrigger : public TBaseTrigger
{
public:
    TCronTrigger();

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    long CompareWithSame(const TBaseTrigger& other) const override;
    std::unique_ptr<TBaseTrigger> Clone() const override;
    TriggerType GetTriggerType() const override { return kTriggerTypeCron; }
    QString GetDescription() const override;
    QString GetShortDescription() const override;

    // Whether the trigger fires in the minute of these local components.
    virtual bool CheckFire(const DateCalculations::Components& minute) const;

    void UpdateCronEntry() const;
    // Seconds from the start of the components' minute after which the trigger could next match:
    // the next minute when this hour could, else the next hour or the next midnight.
    double TimeTilNextFireAtOrAfter(const DateCalculations::Components& minute) const;

    const QString& GetCronText() const { return mCronText; }
    void SetCronText(const QString& text)
    {
        mCronText = text;
        mEntryStale = true;
    }
    bool IsBroken() const
    {
        UpdateCronEntry();
        return mBroken;
    }

protected:
    TCronTrigger(const TCronTrigger& other) = default;

private:
    QString mCronText = QStringLiteral("0 0 -1 1 +1 2017");
    mutable bool mEntryStale = true;
    mutable CronParser::Entry mEntry;
    mutable bool mBroken = false;
};
