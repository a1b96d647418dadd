#include "Actions/InterfaceControl/AProgramSwitcher.h"

#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr const char* kGoodPSApplicationSortOrderNames[] = {"SortAlphabetical", "SortByLaunch", "SortByUse"};
// Older files: read by their place in this list, whatever the words say.
constexpr const char* kBasePSApplicationSortOrderNames[] = {"ByLaunch", "ByAlphabetical", "ByUse"};
constexpr PlistEnum<PSApplicationSortOrderType> kGoodSortOrders{kGoodPSApplicationSortOrderNames,
                                                                kPSApplicationSortByUse};
constexpr PlistEnum<PSApplicationSortOrderType> kBaseSortOrders{kBasePSApplicationSortOrderNames,
                                                                kPSApplicationSortByUse};

constexpr const char* kProgramSwitcherWindowTypeNames[] = {"VerticalList", "HorizontalIcons", "IconGrid",
                                                           "CoverFlow"};
constexpr PlistEnum<ProgramSwitcherWindowType> kWindowTypes{kProgramSwitcherWindowTypeNames,
                                                            kProgramSwitcherIconGrid};

constexpr int kDefaultAlpha = 50;
const QString kIncludedApplicationsKey = QStringLiteral("IncludedApplications");

} // namespace

QV_DEFINE_ACTION_MAKER(AProgramSwitcher)
{
    Q_UNUSED(kind);
    return std::make_unique<AProgramSwitcher>();
}

const PlistFields<AProgramSwitcher>& AProgramSwitcher::Fields()
{
    static const PlistFields<AProgramSwitcher> fields{
        PlistKey<&AProgramSwitcher::mSortOrder>(QStringLiteral("SortOrder"), kGoodSortOrders, PlistWrite::Always)
            .ReadWith(
                [](AProgramSwitcher& action, const QVariant& stored)
                {
                    std::optional<PSApplicationSortOrderType> order = kGoodSortOrders.Find(stored);
                    if (!order)
                        order = kBaseSortOrders.Find(stored);
                    // By launch is never held.
                    action.mSortOrder = order && *order == kPSApplicationSortAlphabetical
                                            ? kPSApplicationSortAlphabetical
                                            : kPSApplicationSortByUse;
                }),
        PlistKey<&AProgramSwitcher::mWindowType>(QStringLiteral("WindowType"), kWindowTypes, PlistWrite::Always),
        PlistKey<&AProgramSwitcher::mIconSize>(QStringLiteral("IconSize"), int16_t(64), PlistWrite::Always)
            .ReadWith(
                [](AProgramSwitcher& action, const QVariant& stored)
                {
                    if (!PlistIsNumber(stored))
                    {
                        action.mIconSize = 64;
                        return;
                    }
                    const auto size = int16_t(PlistIsInteger(stored) ? *PlistInteger(stored)
                                                                     : qint64(*PlistReal(stored)));
                    action.SetIconSize(size);
                }),
        PlistKey<&AProgramSwitcher::mSwitcherUnderMouse>(QStringLiteral("SwitcherUnderMouse"), false,
                                                         PlistWrite::Always),
        PlistKey<&AProgramSwitcher::mHideOthers>(QStringLiteral("HideOthers"), false, PlistWrite::Always),
        PlistKey<&AProgramSwitcher::mMouseRollover>(QStringLiteral("MouseRollover"), true, PlistWrite::Always),
    };
    return fields;
}

void AProgramSwitcher::SaveOtherKeys(QVariantMap& dictionary) const
{
    SwitcherActionSettings::WriteColour(mColour, dictionary);
    dictionary.insert(kIncludedApplicationsKey, mIncludedApplications.CopyToPropertyList());
}

void AProgramSwitcher::LoadOtherKeys(const QVariantMap& dictionary)
{
    mColour = SwitcherActionSettings::ReadColour(dictionary, kDefaultAlpha);
    mIncludedApplications.Empty();
    if (const auto found = dictionary.constFind(kIncludedApplicationsKey); found != dictionary.constEnd())
        mIncludedApplications.LoadFromPropertyList(*found);
}

void AProgramSwitcher::CopyOtherMembers(const AProgramSwitcher& from)
{
    mUUID = from.mUUID;
    mColour = from.mColour;
    mIncludedApplications = from.mIncludedApplications;
}

float AProgramSwitcher::DoAction()
{
    return SwitcherActionSettings::Run(HSwitcherWindow::ProgramSwitcher, *this, mUUID, 5);
}

void AProgramSwitcher::SetIconSize(int16_t size)
{
    QVAssertText(size >= 16 && size <= 128, "( inSize >= 16 ) && ( inSize <= 128 )");
    if (size >= 16 && size <= 128)
        mIconSize = size;
}
