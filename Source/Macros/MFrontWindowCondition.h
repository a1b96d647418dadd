// Which front-window titles allow something: a macro group's window condition, and the test
// inside the front-window condition of the conditions (the only user of the full-screen kinds).
#pragma once

#include <optional>

#include <QString>
#include <QVariantMap>

enum FrontWindowConditionType : int32_t
{
    kFrontWindowAlways = 0,
    kFrontWindowExists = 1,
    kFrontWindowDoesNotExist = 2,
    kFrontWindowTitleIs = 3,
    kFrontWindowTitleIsNot = 4,
    kFrontWindowExistsButTitleIsNot = 5,
    kFrontWindowTitleContains = 6,
    kFrontWindowTitleDoesNotContain = 7,
    kFrontWindowExistsButTitleDoesNotContain = 8,
    kFrontWindowTitleMatches = 9,
    kFrontWindowTitleDoesNotMatch = 10,
    kFrontWindowExistsButTitleDoesNotMatch = 11,
    kFrontWindowIsFullScreen = 12,
    kFrontWindowIsNotFullScreen = 13,
    kFrontWindowExistsButIsNotFullScreen = 14,
};

class MFrontWindowCondition
{
public:
    static constexpr int kTypeCount = 15;
    static const char* const kTypeNames[kTypeCount];

    // Only Always and Exists are valid defaults.
    explicit MFrontWindowCondition(FrontWindowConditionType defaultType = kFrontWindowAlways);
    void Reset(FrontWindowConditionType defaultType);
    // Sets the kind and empties the title.
    MFrontWindowCondition& operator=(FrontWindowConditionType type);

    FrontWindowConditionType GetType() const { return mType; }
    const QString& GetTitle() const { return mTitle; }
    void SetTitle(const QString& title) { mTitle = title; }

    // -1, 0 or 1: by kind, then for the title kinds by the titles.
    int CompareWithSame(const MFrontWindowCondition& other) const;
    bool operator==(const MFrontWindowCondition& other) const { return CompareWithSame(other) == 0; }
    QString ConfigurationHash() const;
    bool IsFullScreenCondition() const;
    // Kinds 3 to 11 use (and save) the title.
    bool UsesTitle() const { return UsesTitle(mType); }
    static bool UsesTitle(FrontWindowConditionType type);

    // `title`: the front window's title, none when there is no front window.
    bool IsAllowedForWindow(const std::optional<QString>& title, bool isFullScreen) const;

    void SaveToDictionary(QVariantMap& dictionary, const QString& typeKey, const QString& titleKey) const;
    void InitializeFromDictionary(const QVariantMap& dictionary, const QString& typeKey, const QString& titleKey,
                                  FrontWindowConditionType defaultType);

private:
    FrontWindowConditionType mType = kFrontWindowAlways;
    QString mTitle;
};
