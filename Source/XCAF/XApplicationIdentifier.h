// Stand-in: the application identity of the system interfaces, with what application
// targeting needs: its saved form, matching against a running application and the running
// test. The saved dictionary is kept as read, so a macro file round-trips unchanged even when
// the application is not installed here.
#pragma once

#include <optional>

#include <QString>
#include <QVariantMap>

#include "XCAF/QVRRunningApplication.h"

enum ApplicationIdentifierMatchType : int32_t
{
    kApplicationIdentifierMatchDefault = 0,
    kApplicationIdentifierMatchPath = 1,
    kApplicationIdentifierMatchBundleID = 2,
};

class XApplicationIdentifier
{
public:
    // Names no application.
    XApplicationIdentifier() = default;
    // The identity of a running application (match type Default).
    explicit XApplicationIdentifier(const QVRRunningApplication& application);
    // Throws XException "dictionary && dictionary->IsCorrectTypeID()" for a non-dictionary.
    explicit XApplicationIdentifier(const QVariant& propertyList);

    void Reset();
    void LoadFromPropertyList(const QVariant& propertyList);
    QVariantMap CopyToPropertyList() const;

    bool HasValue() const { return !mBundleIdentifier.isEmpty() || !mPath.isEmpty(); }
    const QString& GetName() const { return mName; }
    const QString& GetBundleIdentifier() const { return mBundleIdentifier; }
    const QString& GetPath() const { return mPath; }
    ApplicationIdentifierMatchType GetMatchType() const { return mMatch; }

    // This entry of a list names `application` (an identity built from a running one).
    bool MatchesExistingApplication(const XApplicationIdentifier& application) const;
    // The first running application this identity names, by its match type.
    std::optional<QVRRunningApplication> GetRunningApplication() const;
    bool IsRunning() const { return GetRunningApplication().has_value(); }

    bool operator==(const XApplicationIdentifier& other) const;

private:
    int CompareBundleID(const XApplicationIdentifier& other) const;
    int ComparePath(const XApplicationIdentifier& other) const;

    QString mBundleIdentifier;
    QString mPath;
    QString mName;
    ApplicationIdentifierMatchType mMatch = kApplicationIdentifierMatchDefault;
    // The dictionary this identity was read from, written back unchanged.
    std::optional<QVariantMap> mLoaded;
};
