// The describers of the clipboard actions that describe themselves: the text a clipboard is set
// to, the flavours removed, and how the switchers and the paste-by-name window open.
#include "Actions/Clipboard/AClipboardHistorySwitcher.h"
#include "Actions/Clipboard/AClipboardSwitcher.h"
#include "Actions/Clipboard/APasteByName.h"
#include "Actions/Clipboard/ARemoveClipboardFlavors.h"
#include "Actions/Clipboard/ASetClipboardToText.h"
#include "Descriptions/Actions/Sources/SharedFieldDescriptions.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
class ASetClipboardToTextDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        return static_cast<const ASetClipboardToText&>(action).GetActionDescriptionShortString();
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        return SharedFieldDescriptions::GetDisplayHTMLContent(static_cast<const ASetClipboardToText&>(action).GetText());
    }
};

class ARemoveClipboardFlavorsDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ARemoveClipboardFlavors&>(action);
        const QString lead = self.GetRemoveMode() == kClipboardFlavorsRemoveExcept
                                 ? QStringLiteral("Remove all flavors except:<br />\n")
                                 : QStringLiteral("Remove flavors:");
        return lead + HBaseActionDescription::UserTextForHTML(self.GetText(), false);
    }
};

template <class Switcher>
class SwitcherDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        if (static_cast<const Switcher&>(action).GetSwitcherUnderMouse())
            return QStringLiteral("Place switcher under mouse.<br />\n");
        return QString("");
    }
};

class APasteByNameDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const APasteByName&>(action);
        QString html;
        if (!self.GetInitialSearch().isEmpty())
            html += QStringLiteral("Default search: ") + qvr::encodeHTML(self.GetInitialSearch()) +
                    QStringLiteral(".<br />\n");
        if (self.GetSort() && self.GetAllowMultiple())
            html += QStringLiteral("Sorting entries and allowing multiple selections.<br />\n");
        else if (self.GetSort())
            html += QStringLiteral("Sorting entries.<br />\n");
        else if (self.GetAllowMultiple())
            html += QStringLiteral("Allowing multiple selections.<br />\n");
        const QString width = ByNameWidth::HTMLText(self.GetWindowWidth());
        if (!width.isEmpty())
            html += qvr::encodeHTML(width) + QStringLiteral(".<br />\n");
        return html;
    }
};
} // namespace

QV_DEFINE_ACTION_DESCRIPTION(ASetClipboardToText, ASetClipboardToTextDescription)
QV_DEFINE_ACTION_DESCRIPTION(ARemoveClipboardFlavors, ARemoveClipboardFlavorsDescription)
QV_DEFINE_ACTION_DESCRIPTION(AClipboardSwitcher, SwitcherDescription<AClipboardSwitcher>)
QV_DEFINE_ACTION_DESCRIPTION(AClipboardHistorySwitcher, SwitcherDescription<AClipboardHistorySwitcher>)
QV_DEFINE_ACTION_DESCRIPTION(APasteByName, APasteByNameDescription)
