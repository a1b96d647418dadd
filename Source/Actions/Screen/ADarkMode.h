// Dark Mode: switches the desktop between its light and dark appearance (the GNOME-family
// "color-scheme" setting), or sets the appearance the engine and the editor use.
#pragma once

#include <cstdint>

#include <QString>
#include <QVariantMap>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

enum class DarkModeActionType : int32_t
{
    Light = 0,
    Dark,
    Toggle,
    QVSystem,
    QVLight,
    QVDark,
    QVToggle,
};
inline constexpr const char* kDarkModeActionTypeNames[] = {"Light",    "Dark",   "Toggle",  "QVSystem",
                                                           "QVLight", "QVDark", "QVToggle"};
inline constexpr PlistEnum<DarkModeActionType> kDarkModeActionTypes{kDarkModeActionTypeNames,
                                                                    DarkModeActionType::Toggle};

class ADarkMode : public HActionOf<ADarkMode, HActionType::DarkMode>
{
public:
    ADarkMode() = default;

    QString InternalGetActionDescriptionString() const override;
    QString GetNewActionTitle() const override;
    QString GetWikiActionTitle() const override;
    XIcon GetActionDescriptionXIcon() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    float DoAction() override;

    DarkModeActionType GetAction() const { return mAction; }
    void SetAction(DarkModeActionType action) { mAction = action; }

    // The desktop's setting that the first three kinds change.
    static const QString kSchema;    // "org.gnome.desktop.interface"
    static const QString kSchemeKey; // "color-scheme"

private:
    friend HActionOf;
    static const PlistFields<ADarkMode>& Fields();
    void CopyOtherMembers(const ADarkMode& from) { mAction = from.mAction; }
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void SetDesktopAppearance();

    DarkModeActionType mAction = DarkModeActionType::Toggle;
};
