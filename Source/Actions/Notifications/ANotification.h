// Display Notification: a notification with a title, a subtitle, a text and a sound, each
// token-expanded, shown by the desktop's notification service. The action does not wait for
// the server and cannot fail.
#pragma once

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

namespace Platform
{
struct DesktopNotification;
}

class ANotification : public HActionOf<ANotification, HActionType::Notification>
{
public:
    ANotification();

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;

    void SetTitle(const QString& title) { mTitle = title; }
    void SetSubtitle(const QString& subtitle) { mSubtitle = subtitle; }
    void SetText(const QString& text) { mText = text; }
    void SetSoundName(const QString& soundName) { mSoundName = soundName; }
    const QString& GetTitle() const { return mTitle; }
    const QString& GetSubtitle() const { return mSubtitle; }
    const QString& GetText() const { return mText; }
    const QString& GetSoundName() const { return mSoundName; }

    // The notification of expanded texts: the desktop has no subtitle, so a subtitle that is not
    // empty is the body's first line.
    static Platform::DesktopNotification Compose(const QString& title, const QString& subtitle,
                                                 const QString& text, const QString& soundName);

private:
    friend HActionOf;
    static const PlistFields<ANotification>& Fields();

    QString mTitle;
    QString mSubtitle;
    QString mText;
    QString mSoundName;
};
