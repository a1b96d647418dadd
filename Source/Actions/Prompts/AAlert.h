// Alert: shows a two-button alert (Continue, Stop) with a title and an explanation and waits
// for the user. Stop cancels the rest of the execution; either way the group's "Alert Button"
// holds the text of the button that ended it. A sound may go with it.
#pragma once

#include <QString>

#include "Actions/Framework/ActionObjectContainer.h"
#include "Actions/Framework/HActionOf.h"
#include "Platform/QVResult.h"
#include "XCAF/XPlistFields.h"

class HAlertWindowController;

class AAlert : public HActionOf<AAlert, HActionType::Alert>
{
public:
    AAlert() { TakeFieldDefaults(); }

    void UpdateToDefaultValues(bool forNewAction) override;
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    QStringList GetAddActionByNameExtraSearchString() const override;

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    const QString& GetTitle() const { return mTitle; }
    void SetTitle(const QString& title) { mTitle = title; }
    const QString& GetText() const { return mText; }
    void SetText(const QString& text) { mText = text; }
    const QString& GetSoundPath() const { return mSoundPath; }
    void SetSoundPath(const QString& path) { mSoundPath = path; }

    // The stored sound path that means the system's alert sound rather than a file.
    static const QString& DefaultSoundName();
    // Plays the sound file at `path` (a leading tilde expanded) without waiting, keeping it until
    // a second after it has played. Every sound file the alert plays goes through here.
    static QVResult<void> PlaySoundFile(const QString& path);

private:
    friend HActionOf;
    static const PlistFields<AAlert>& Fields();
    // Title keeps its value and Text is required when their keys are missing or mistyped.
    void LoadOtherKeys(const QVariantMap& dictionary);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void CopyOtherMembers(const AAlert& from)
    {
        mTitle = from.mTitle;
        mText = from.mText;
    }
    HAlertWindowController* Alert() const;

    QString mTitle;
    QString mText;
    QString mSoundPath;
    ActionObjectContainer mController;
    HAlertWindowController* mAlert = nullptr;
};
