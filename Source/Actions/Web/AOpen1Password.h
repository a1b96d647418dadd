// Open a 1Password Bookmark: asks 1Password, through its URL schemes, to open a bookmark's site
// and fill in the login (its own site or a given address), or to show the item.
#pragma once

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

inline const QString kOpen1PasswordViewFakeURL = QStringLiteral("VIEW");

class AOpen1Password : public HActionOf<AOpen1Password, HActionType::Open1Password>
{
public:
    AOpen1Password() { TakeFieldDefaults(); }

    float DoAction() override;
    QString InternalGetActionDescriptionString() const override;

    static bool OpenURLIsView(const QString& text) { return text == kOpen1PasswordViewFakeURL; }
    static bool OpenURLIsDefault(const QString& text) { return text.isEmpty(); }

    virtual QString GetBookmarkUID() const { return mBookmarkUID; }
    virtual void SetBookmarkUID(const QString& uid) { mBookmarkUID = uid; }
    virtual QString GetOpenURL() const { return mOpenURL; }
    virtual void SetOpenURL(const QString& url) { mOpenURL = url; }

private:
    friend HActionOf;
    static const PlistFields<AOpen1Password>& Fields();

    QString mBookmarkUID;
    QString mOpenURL;
};
