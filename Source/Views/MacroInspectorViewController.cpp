#include "Views/MacroInspectorViewController.h"

#include <cmath>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include "HIFramework/QVLayoutLoader.h"
#include "MFramework/HTimeSaved.h"
#include "MFramework/QVIconRegistry.h"
#include "MFramework/XIcon.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSerializedObject.h"
#include "Macros/MMacroSmartGroup.h"
#include "Platform/Clock.h"
#include "Platform/QVFormat.h"
#include "Triggers/TBaseTrigger.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Tokens/CachedLazyCleanLocale.h"

namespace
{
const QString kNeedReloadKey = QStringLiteral("inspectorNeedReload");
// A smart group's members stay as they are for this long unless its searches say otherwise.
constexpr double kNoReload = 1.314e9;

constexpr double kInspectorSecondsFrom1970To2001 = 978307200;
// Within this, a time reads as its weekday.
constexpr double kInspectorWeekdaySeconds = 345600;
// The time texts are worked out again after this.
constexpr double kInspectorTimeStringsLife = 300;

QString FromICU(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString Formatted(const icu::DateFormat* format, double absoluteTime)
{
    if (!format)
        return QString();
    icu::UnicodeString text;
    format->format((absoluteTime + kInspectorSecondsFrom1970To2001) * 1000.0, text);
    return FromICU(text);
}

bool SameDay(const DateCalculations::Components& a, const DateCalculations::Components& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

QString SavedText(double seconds)
{
    return qvr::qvr_capitalizeFirstString(qvr::stringWithTimeSaved(seconds));
}
} // namespace

MacroInspectorViewController::MacroInspectorViewController() = default;

MacroInspectorViewController::~MacroInspectorViewController()
{
    destroyTimeStrings();
    // A view that no enclosing layout took belongs to its controller.
    if (mView && !mView->parentWidget())
        delete mView.data();
}

std::unique_ptr<MacroInspectorViewController> MacroInspectorViewController::Create()
{
    auto controller = std::make_unique<MacroInspectorViewController>();
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("MacroInspectorView"), controller.get()) || !controller->mView)
        return nullptr;
    controller->setupForTimeStrings();
    controller->setMacroEntry(nullptr);
    return controller;
}

std::unique_ptr<MacroInspectorViewController> MacroInspectorViewController::CreateCentredIn(QVView* container)
{
    if (!container)
        return nullptr;
    std::unique_ptr<MacroInspectorViewController> inspector = Create();
    if (!inspector)
        return nullptr;
    QVView* view = inspector->view();
    container->addSubview(view);
    QRectF frame = view->frame();
    frame.moveLeft(std::round((container->frame().width() - frame.width()) * 0.5));
    view->setFrame(frame);
    view->show();
    return inspector;
}

void MacroInspectorViewController::awakeFromNib()
{
    if (mView && mInsertionSpot && mView->parentWidget() != mInsertionSpot)
    {
        mView->setParent(mInsertionSpot);
        mView->show();
    }
}

void MacroInspectorViewController::setupForTimeStrings()
{
    mLocale = std::make_unique<icu::Locale>(CachedLazyCleanLocale(false).Locale());
    mNow = Platform::Clock::Get().AbsoluteTime();
    mToday = DateCalculations::GetComponents(mNow);
    mYesterday = DateCalculations::GetComponents(mNow - 86400);
    mTimeFormat.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, *mLocale));
    mDateFormat.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, *mLocale));
    UErrorCode status = U_ZERO_ERROR;
    auto weekday = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(u"EEEE"), *mLocale, status);
    if (U_SUCCESS(status))
        mWeekdayFormat = std::move(weekday);
    else
        mWeekdayFormat.reset();
}

void MacroInspectorViewController::resetupForTimeStrings()
{
    if (Platform::Clock::Get().AbsoluteTime() - mNow > kInspectorTimeStringsLife)
    {
        destroyTimeStrings();
        setupForTimeStrings();
    }
}

void MacroInspectorViewController::destroyTimeStrings()
{
    mTimeFormat.reset();
    mDateFormat.reset();
    mWeekdayFormat.reset();
    mLocale.reset();
}

QString MacroInspectorViewController::stringForAbsoluteTime(double absoluteTime) const
{
    if (absoluteTime < 1)
        return qvr::localized(QStringLiteral("StringForAbsoluteTimeNever"));
    const DateCalculations::Components components = DateCalculations::GetComponents(absoluteTime);
    QString day;
    if (SameDay(components, mToday))
        day = qvr::localized(QStringLiteral("StringForAbsoluteTimeToday"));
    else if (SameDay(components, mYesterday))
        day = qvr::localized(QStringLiteral("StringForAbsoluteTimeYesterday"));
    else if (mNow - absoluteTime < kInspectorWeekdaySeconds)
        day = Formatted(mWeekdayFormat.get(), absoluteTime);
    else
        day = Formatted(mDateFormat.get(), absoluteTime);
    return day + QLatin1Char(' ') + Formatted(mTimeFormat.get(), absoluteTime);
}

QString MacroInspectorViewController::stringForUseCount(int64_t count)
{
    if (count <= 0)
        return qvr::localized(QStringLiteral("StringForUseCountNever"));
    if (count == 1)
        return qvr::localized(QStringLiteral("StringForUseCountOnce"));
    return QVFormat(qvr::localized(QStringLiteral("StringForUseCountTimes")), count);
}

void MacroInspectorViewController::Set(QVTextField* field, const QString& text)
{
    if (field)
        field->setStringValue(text);
}

void MacroInspectorViewController::setMacroEntryUID(const QString& uid)
{
    setMacroEntry(uid.isEmpty() ? nullptr : MMacroSerializedObject::FindObjectByUID(uid));
}

void MacroInspectorViewController::setMacroEntry(const MMacroSerializedObject* given)
{
    PerformCoalesced::Cancel(mCoalesceTarget, kNeedReloadKey);
    resetupForTimeStrings();
    mMacroEntry = given ? given->GetUID() : QString();
    // Looked up again: what the caller held may have gone with a reload.
    const MMacroSerializedObject* object =
        mMacroEntry.isEmpty() ? nullptr : MMacroSerializedObject::FindObjectByUID(mMacroEntry);
    const QString none = QStringLiteral("-");
    if (!object)
    {
        if (mDisplayImage)
            mDisplayImage->setImage(XIcon(QVIconRegistry::kQuestionMark).GetImageForDisplay());
        Set(mDisplayName, qvr::localized(QStringLiteral("MacroEntryNoSelection")));
        for (QVTextField* field : {mDisplayCreated.data(), mDisplayModified.data(), mDisplayLastUsed.data(),
                                   mDisplayUseCount.data(), mDisplaySaved.data(), mDisplaySize.data(),
                                   mDisplayTrigger.data()})
            Set(field, none);
        Set(mDisplayGroup, QString());
        return;
    }
    if (mDisplayImage)
    {
        XIcon icon = object->GetXIconWithDisabledBadge();
        if (!object->IsActive())
            icon = icon.DimmedIcon();
        mDisplayImage->setImage(icon.GetImageForDisplay());
    }
    Set(mDisplayName, qvr::stringWithoutSortingCharacters(object->GetName()));
    Set(mDisplayCreated, stringForAbsoluteTime(object->CreationTime()));
    Set(mDisplayModified, stringForAbsoluteTime(object->GetModificationTime()));

    std::vector<MMacro*> macros;
    double reloadAfter = kNoReload;
    if (const auto* macro = dynamic_cast<const MMacro*>(object))
    {
        if (macro->GetHideFromInspector())
        {
            Set(mDisplayCreated, qvr::localized(QStringLiteral("MacroEntryNotApplicable")));
            Set(mDisplayModified, qvr::localized(QStringLiteral("MacroEntryNotApplicable")));
        }
        const MMacroGroup* group = macro->GetOwningGroup();
        Set(mDisplayGroup, group ? qvr::stringWithoutSortingCharacters(group->GetName()) : QString());
        Set(mDisplayLastUsed, stringForAbsoluteTime(HTimeSaved::GetLastExecuted(macro->GetUID())));
        Set(mDisplaySize, QString::number(macro->GetSize()));
        Set(mDisplayUseCount, stringForUseCount(HTimeSaved::GetExecutedCount(macro->GetUID())));
        Set(mDisplaySaved, SavedText(HTimeSaved::GetTimeSaved(macro->GetUID())));
        const TBaseTrigger* trigger = macro->GetDisplayTriggerFromMacro(true);
        Set(mDisplayTrigger, trigger ? trigger->GetShortDescription() : none);
        return;
    }
    if (const auto* group = dynamic_cast<const MMacroGroup*>(object))
    {
        Set(mDisplayGroup, qvr::localized(QStringLiteral("MacroEntryMacroGroup")));
        Set(mDisplaySize, QString::number(group->GetSize()));
        group->GetEveryMacro(macros);
    }
    else if (const auto* smart = dynamic_cast<const MMacroSmartGroup*>(object))
    {
        Set(mDisplayGroup, qvr::localized(QStringLiteral("MacroEntrySmartGroup")));
        Set(mDisplaySize, none);
        smart->GetEveryMacro(macros, reloadAfter);
    }
    else
    {
        Set(mDisplayGroup, QString());
        for (QVTextField* field : {mDisplayLastUsed.data(), mDisplayUseCount.data(), mDisplaySaved.data(),
                                   mDisplaySize.data(), mDisplayTrigger.data()})
            Set(field, none);
        return;
    }
    double lastUsed = 0;
    int64_t count = 0;
    double saved = 0;
    for (const MMacro* macro : macros)
    {
        lastUsed = std::max(lastUsed, HTimeSaved::GetLastExecuted(macro->GetUID()));
        count += HTimeSaved::GetExecutedCount(macro->GetUID());
        saved += HTimeSaved::GetTimeSaved(macro->GetUID());
    }
    Set(mDisplayLastUsed, stringForAbsoluteTime(lastUsed));
    Set(mDisplayUseCount, stringForUseCount(count));
    Set(mDisplaySaved, SavedText(saved));
    Set(mDisplayTrigger, none);
    // A smart group whose searches depend on the time is shown again once its members may differ.
    if (reloadAfter < kNoReload)
    {
        QVLog("MacroInspectorNeedReload",
              "Macro Inspector will reload after %f seconds to allow for StringSearher change", reloadAfter);
        QPointer<MacroInspectorViewController> self(this);
        PerformCoalesced::Perform<int>(mCoalesceTarget, kNeedReloadKey, std::max(reloadAfter, 0.0) + 0.2,
                                       [self, uid = mMacroEntry](const std::shared_ptr<int>&)
                                       {
                                           if (self)
                                               self->setMacroEntryUID(uid);
                                       });
    }
}
