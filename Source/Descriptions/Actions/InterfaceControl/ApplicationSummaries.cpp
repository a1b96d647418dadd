// The describers of the application, window and switcher actions: which windows an activation
// brings, what a window manipulation does and to which application, and how each switcher
// window is set up.
#include "Actions/InterfaceControl/AActivateApplication.h"
#include "Actions/InterfaceControl/AApplicationLauncher.h"
#include "Actions/InterfaceControl/AHideApplications.h"
#include "Actions/InterfaceControl/ALastApplication.h"
#include "Actions/InterfaceControl/AManipulateWindow.h"
#include "Actions/InterfaceControl/AProgramSwitcher.h"
#include "Actions/InterfaceControl/AQuitApplications.h"
#include "Actions/InterfaceControl/AWindowSwitcher.h"
#include "Descriptions/Actions/Sources/SharedFieldDescriptions.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Descriptions/Macros/MacroSummaries.h"
#include "Platform/QVFormat.h"
#include "XCAF/XErrorHandler.h"

namespace
{
using SharedFieldDescriptions::Render;
using SharedFieldDescriptions::SwatchValue;

// Quit and Hide All or Others say whether the user's excluded applications are spared. These
// words are not looked up: they are the same in every language the editor speaks.
template <class Action>
class ExcludedApplicationsDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const Action&>(action);
        if (action.GetActionType() == HActionType::HideCurrent)
            return HBaseActionDescription::InternalHTMLTitle(action);
        return QVFormat(self.GetHonorExcluded() ? QStringLiteral("%@ Except Excluded Applications")
                                                : QStringLiteral("%@ Including Excluded Applications"),
                        action.GetActionDescriptionString());
    }
};

class AActivateApplicationDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AActivateApplication&>(action);
        static const char* const kAlreadyActive[] = {
            "",
            "If already at the front, activate last application.",
            "If already at the front, bring all windows to the front.",
            "If already at the front, reopen initial windows.",
            "If already at the front, hide the application.",
            "If already at the front, hide other application.",
            "If already at the front, quit the application.",
        };
        const int already = int(self.GetAlreadyActivated());
        const QString display = already >= 0 && already <= 6 ? QString::fromUtf8(kAlreadyActive[already]) : QString("");
        static const QString text = QStringLiteral(
            "\n {% if reopen %}Reopen initial windows.<br />{% /if %}\n"
            " {% if allwindows %}Bring all windows to the front.<br />{% /if %}\n"
            " {% if not allwindows %}Bring just one window to the front.<br />{% /if %}\n"
            " {% if display %}{{ display | htmlencode }}<br />{% /if %}\n");
        return Render(text, {{QStringLiteral("reopen"), qint64(self.GetReopenWindows())},
                             {QStringLiteral("allwindows"), qint64(self.GetAllWindows())},
                             {QStringLiteral("display"), display}});
    }
};

class ALastApplicationDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ALastApplication&>(action);
        static const QString text = QStringLiteral(
            "\n {% if reopen %}Reopen initial windows.<br />{% /if %}\n"
            " {% if not allwindows %}Bring just one window to the front.<br />{% /if %}\n");
        return Render(text, {{QStringLiteral("reopen"), qint64(self.GetReopenWindows())},
                             {QStringLiteral("allwindows"), qint64(self.GetAllWindows())}});
    }
};

class AManipulateWindowDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AManipulateWindow&>(action);
        const QString horizontalVertical = QStringLiteral("%@ horizontally, %@ vertically.");
        QVariantMap values;
        const auto set = [&](const char* to, const QString& text) {
            values.insert(QStringLiteral("to"), QString::fromLatin1(to));
            values.insert(QStringLiteral("totext"), text);
        };
        switch (self.GetAction())
        {
        case kManipulateWindowResizeWindowByPercent:
            set("By", QVFormat(QStringLiteral("%@ percent horizontally, %@ percent vertically."), self.GetHorizontal(),
                               self.GetVertical()));
            break;
        case kManipulateWindowResizeWindowBy:
        case kManipulateWindowMoveWindowBy:
            set("By", QVFormat(horizontalVertical, self.GetHorizontal(), self.GetVertical()));
            break;
        case kManipulateWindowResizeWindowTo:
        case kManipulateWindowMoveWindowTo:
            set("To", QVFormat(horizontalVertical, self.GetHorizontal(), self.GetVertical()));
            break;
        case kManipulateWindowMoveAndResize:
            set("To", QVFormat(QStringLiteral("(%@,%@, %@,%@)"), self.GetHorizontal(), self.GetVertical(),
                               self.GetWidth(), self.GetHeight()));
            break;
        case kManipulateWindowCenterWindowAt:
            set("At", QVFormat(horizontalVertical, self.GetHorizontal(), self.GetVertical()));
            break;
        default:
            break;
        }
        if (self.GetTarget().GetKind() == kApplicationTargetSpecific)
            values.insert(QStringLiteral("in"), MacroSummaries::ApplicationDisplayHTML(self.GetTarget().GetTargetApplication()));
        static const QString text = QStringLiteral(
            "\n{% if in %}<span class=\"IconTitle\">In</span> {{ in }}<br />{% /if %}\n"
            "{% if to %}{{ to }}: {{ totext }}<br />{% /if %}\n");
        return Render(text, values);
    }
};

// The included (and the launcher's excluded) applications: a count for the template's test
// and the list's own summary.
void InsertApplications(QVariantMap& values, const char* name, const XApplicationList& applications)
{
    values.insert(QString::fromLatin1(name) + QStringLiteral("count"), qint64(applications.Count()));
    values.insert(QString::fromLatin1(name), MacroSummaries::ApplicationListDisplayHTML(applications));
}

class AProgramSwitcherDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AProgramSwitcher&>(action);
        static const char* const kDisplays[] = {"Display in vertical list.", "Display horizontal icons.",
                                                "Display in icon grid.", "Display in Cover Flow."};
        const int window = int(self.GetWindowType());
        const QString display = window >= 0 && window <= 3 ? QString::fromLatin1(kDisplays[window]) : QString("");
        // Launch order is never held by this action; a loaded one is served as use order.
        QVAssertText(self.GetSortOrder() != kPSApplicationSortByLaunch, "mSortOrder != kPSApplicationSortByLaunch");
        const QString sort = self.GetSortOrder() == kPSApplicationSortAlphabetical ? QStringLiteral("Sort alphabetically.")
                                                                                    : QStringLiteral("Sort by use order.");
        QVariantMap values{{QStringLiteral("display"), display},
                           {QStringLiteral("sort"), sort},
                           {QStringLiteral("iconsize"), qint64(self.GetIconSize())},
                           {QStringLiteral("placeundermouse"), qint64(self.GetSwitcherUnderMouse())},
                           {QStringLiteral("hideothers"), qint64(self.GetHideOthers())},
                           {QStringLiteral("rollover"), qint64(self.GetMouseRollover())},
                           {QStringLiteral("color"), SwatchValue(self.GetColour())}};
        InsertApplications(values, "include", self.GetIncludedApplications());
        static const QString text = QStringLiteral(
            "\n {{ display | htmlencode }}<br />\n"
            " Icon size: {{ iconsize | htmlencode }}<br />\n"
            " <span class=\"IconTitle\">Color: </span><img src={{ color | inlineimage: 16 }} alt=\"Swatch\" width=\"16\" "
            "height=\"16\" /><br />\n"
            " {{ sort | htmlencode }}<br />\n"
            " {% if placeundermouse %}Place launcher under mouse.<br />{% /if %}\n"
            " {% if hideothers %}Hide other applications when switching.<br />{% /if %}\n"
            " {% if rollover %}Mouse rollover enabled.<br />{% /if %}\n"
            " {% if includecount > 0 %}\n"
            " Always include these applications:<br />\n"
            "\t{{ include }}\n"
            " {% /if %}\n");
        return Render(text, values);
    }
};

class AWindowSwitcherDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AWindowSwitcher&>(action);
        static const QString text = QStringLiteral(
            "\n <span class=\"IconTitle\">Color: </span><img src={{ color | inlineimage: 16 }} alt=\"Swatch\" "
            "width=\"16\" height=\"16\" /><br />\n"
            " {% if sort %}Sort alphabetically.<br />{% /if %}\n"
            " {% if placeundermouse %}Place switcher under mouse.<br />{% /if %}\n"
            " {% if rollover %}Mouse rollover enabled.<br />{% /if %}\n");
        return Render(text, {{QStringLiteral("sort"), qint64(self.GetSortAlphabetically())},
                             {QStringLiteral("placeundermouse"), qint64(self.GetSwitcherUnderMouse())},
                             {QStringLiteral("rollover"), qint64(self.GetMouseRollover())},
                             {QStringLiteral("color"), SwatchValue(self.GetColour())}});
    }
};

class AApplicationLauncherDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AApplicationLauncher&>(action);
        static const char* const kMaskWords[] = {"applications", "utilities", "running applications",
                                                 "recently quit applications"};
        QStringList words;
        for (int bit = 0; bit < 4; ++bit)
            if (self.GetApplicationMask() & (1u << bit))
                words << QString::fromLatin1(kMaskWords[bit]);
        QVariantMap values{{QStringLiteral("display"), words.isEmpty() ? QStringLiteral("nothing") : words.join(", ")},
                           {QStringLiteral("placeundermouse"), qint64(self.GetSwitcherUnderMouse())},
                           {QStringLiteral("hideothers"), qint64(self.GetHideOthers())},
                           {QStringLiteral("color"), SwatchValue(self.GetColour())}};
        InsertApplications(values, "include", self.GetIncludedApplications());
        InsertApplications(values, "exclude", self.GetExcludedApplications());
        static const QString text = QStringLiteral(
            "\n <span class=\"IconTitle\">Color: </span><img src={{ color | inlineimage: 16 }} alt=\"Swatch\" "
            "width=\"16\" height=\"16\" /><br />\n"
            " {% if placeundermouse %}Place launcher under mouse.<br />{% /if %}\n"
            " {% if hideothers %}Hide other applications when launching.<br />{% /if %}\n"
            " Display {{ display | htmlencode }}.<br />\n"
            " {% if includecount > 0 %}\n"
            " Always include these applications:<br />\n"
            "\t{{ include }}\n"
            " {% /if %}\n"
            " {% if excludecount > 0 %}\n"
            " Always exclude these applications:<br />\n"
            "\t{{ exclude }}\n"
            " {% /if %}\n");
        return Render(text, values);
    }
};
} // namespace

QV_DEFINE_ACTION_DESCRIPTION(AQuitApplications, ExcludedApplicationsDescription<AQuitApplications>)
QV_DEFINE_ACTION_DESCRIPTION(AHideApplications, ExcludedApplicationsDescription<AHideApplications>)
QV_DEFINE_ACTION_DESCRIPTION(AActivateApplication, AActivateApplicationDescription)
QV_DEFINE_ACTION_DESCRIPTION(ALastApplication, ALastApplicationDescription)
QV_DEFINE_ACTION_DESCRIPTION(AManipulateWindow, AManipulateWindowDescription)
QV_DEFINE_ACTION_DESCRIPTION(AProgramSwitcher, AProgramSwitcherDescription)
QV_DEFINE_ACTION_DESCRIPTION(AWindowSwitcher, AWindowSwitcherDescription)
QV_DEFINE_ACTION_DESCRIPTION(AApplicationLauncher, AApplicationLauncherDescription)
