#include "Actions/InterfaceControl/AWindowSwitcher.h"

QV_DEFINE_ACTION_MAKER(AWindowSwitcher)
{
    Q_UNUSED(kind);
    return std::make_unique<AWindowSwitcher>();
}

const PlistFields<AWindowSwitcher>& AWindowSwitcher::Fields()
{
    static const PlistFields<AWindowSwitcher> fields{
        PlistKey<&AWindowSwitcher::mSwitcherUnderMouse>(QStringLiteral("SwitcherUnderMouse"), false,
                                                        PlistWrite::Always),
        PlistKey<&AWindowSwitcher::mMouseRollover>(QStringLiteral("MouseRollover"), true, PlistWrite::Always),
        PlistKey<&AWindowSwitcher::mSortAlphabetically>(QStringLiteral("SortAlphabetically"), false,
                                                        PlistWrite::Always),
    };
    return fields;
}

void AWindowSwitcher::SaveOtherKeys(QVariantMap& dictionary) const
{
    SwitcherActionSettings::WriteColour(mColour, dictionary);
}

void AWindowSwitcher::LoadOtherKeys(const QVariantMap& dictionary)
{
    mColour = SwitcherActionSettings::ReadColour(dictionary, 70);
}

float AWindowSwitcher::DoAction()
{
    return SwitcherActionSettings::Run(HSwitcherWindow::WindowSwitcher, *this, mUUID, 5);
}
