// Open URL: hands a URL to its default handler (`gio open`) or to a chosen application (as its
// argument, never through a shell), then waits the short open delay. A URL must parse strictly
// and carry a scheme, so the other program never reads it as an option.
#pragma once

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "MFramework/XApplicationIdentifier.h"
#include "Platform/QVResult.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPlistFields.h"

#include <memory>
#include <optional>

// Opens `target` (a URL or a path) with the default handler when `application` is none, else
// with that application. The default handler's answer arrives later in `handed` (true when it
// took the target, false when nothing handles it); a launch is answered at once.
QVResult<void> OpenWithApplication(const QString& target, const std::optional<QString>& applicationPath,
                                   const std::shared_ptr<std::optional<bool>>& handed);

// How long an open action waits for the default handler's answer before it goes on regardless.
inline constexpr double kOpenHandlerAnswerWait = 5.0;

class AOpenURL : public HActionOf<AOpenURL, HActionType::OpenURL>
{
public:
    AOpenURL();

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;
    QString InternalGetActionDescriptionString() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    virtual bool IsDefaultApplication() const { return mDefaultApplication; }
    virtual void SetIsDefaultApplication(bool useDefault) { mDefaultApplication = useDefault; }
    virtual XApplicationIdentifier GetApplication() const { return mApplication; }
    virtual void SetApplication(const XApplicationIdentifier& application) { mApplication = application; }
    // Kept and saved: opening without activating has no counterpart here.
    virtual bool GetOpenInBackground() const { return mOpenInBackground; }
    virtual void SetOpenInBackground(bool background) { mOpenInBackground = background; }

    void SetURL(const QString& url) { mURL = url; }
    const QString& GetURL() const { return mURL; }
    // Whether the URL, its tokens expanded, is one the action could open; fetches nothing.
    bool URLIsValid() const;

private:
    friend HActionOf;
    static const PlistFields<AOpenURL>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AOpenURL& from);

    QString mURL;
    bool mDefaultApplication = true;
    XApplicationIdentifier mApplication;
    TokenTextProcessingModeType mProcessingMode{};
    bool mOpenInBackground{};
    double mStart = 0;
    double mDelay = 0.25;
    QString mExpanded;
    std::shared_ptr<std::optional<bool>> mHanded;
};
