// The describers of the click and menu actions: where a click lands with which keys held and
// what it drags, which menu item is chosen in which application, and how the by-name menu
// window opens.
#include "Actions/InterfaceControl/AFindImage.h"
#include "Actions/InterfaceControl/AMouseMoveAndClick.h"
#include "Actions/InterfaceControl/ASelectMenuByName.h"
#include "Actions/InterfaceControl/ASelectMenuItem.h"
#include "Descriptions/Actions/Sources/SharedFieldDescriptions.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
using SharedFieldDescriptions::Render;

class AMouseMoveAndClickDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        return static_cast<const AMouseMoveAndClick&>(action).GetActionDescriptionShortString();
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AMouseMoveAndClick&>(action);
        // Carbon modifier bits, named in the order the menus show them.
        static const std::pair<uint32_t, const char*> kModifiers[] = {
            {0x1000, "Control"}, {0x800, "Option"}, {0x200, "Shift"}, {0x100, "Command"}};
        QStringList modifiers;
        for (const auto& [bit, name] : kModifiers)
            if (self.GetModifiers() & bit)
                modifiers << QString::fromLatin1(name);
        QString drag("");
        switch (self.GetDrag())
        {
        case MouseDragType::To:
            drag = QStringLiteral("to");
            break;
        case MouseDragType::Absolute:
            drag = QStringLiteral("absolute");
            break;
        case MouseDragType::Relative:
            drag = QStringLiteral("relative");
            break;
        case MouseDragType::None:
        case MouseDragType::Hold:
            break;
        }
        const bool onImage = self.GetRelative() == MouseRelativeType::Image;
        static const QString text = QStringLiteral(
            "\n{% if modifiers %}With {{ modifiers | htmlencode }} at{% else %}At{% /if %} {{ at | htmlencode }}.<br />\n"
            "{% if image %}{{ image }} ({{ selection | htmlencode }}). Fuzz: {{ fuzz }}%<br />{% /if %}\n"
            "{% if waitforimage %}Wait for Image.%<br />{% /if %}\n"
            "{% if drag %}And drag {{ drag }} ({{ draghorizontal | htmlencode }},{{ dragvertical | htmlencode }})."
            "<br />{% /if %}\n");
        return Render(text,
                      {{QStringLiteral("modifiers"), modifiers.isEmpty() ? QString("") : modifiers.join(',')},
                       {QStringLiteral("at"), self.GetActionDescriptionAtString(true, true)},
                       {QStringLiteral("drag"), drag},
                       {QStringLiteral("draghorizontal"), self.GetDragHorizontal()},
                       {QStringLiteral("dragvertical"), self.GetDragVertical()},
                       {QStringLiteral("selection"), SharedFieldDescriptions::FindImageSelectionText(
                                                         int(self.GetImageSelection()))},
                       {QStringLiteral("image"), onImage ? SharedFieldDescriptions::GetActionExtraHTML(self.GetImageSource())
                                                         : QString("")},
                       {QStringLiteral("fuzz"), qint64(self.GetFuzz())},
                       {QStringLiteral("waitforimage"), qint64(onImage && self.GetWaitForImage())}});
    }
};

// A path that ends in an empty title shows the menus along it rather than choosing an item.
bool ShowsMenu(const QStringList& path)
{
    return !path.isEmpty() && path.last().isEmpty();
}

class ASelectMenuItemDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ASelectMenuItem&>(action);
        QString application;
        if (self.GetTarget().GetKind() == kApplicationTargetSpecific && self.GetTargetApplication().HasValue())
            application = self.GetTargetApplication().GetName();
        if (application.isEmpty())
            application = qvr::localized(QStringLiteral("hkSelectMenuItemFrontAppName"));
        const QString format = ShowsMenu(self.GetMenuItemPath()) ? QStringLiteral("hkShowMenuItemHTMLTitleFormat")
                                                                 : QStringLiteral("hkSelectMenuItemHTMLTitleFormat");
        return QVFormat(qvr::localized(format), application);
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        QStringList path = static_cast<const ASelectMenuItem&>(action).GetMenuItemPath();
        const bool show = ShowsMenu(path);
        if (show)
            path.removeLast();
        static const QString text = QStringLiteral("\n{{ select }}: {{ menu | htmlencode }}<br />\n");
        return Render(text, {{QStringLiteral("select"), show ? QStringLiteral("Show") : QStringLiteral("Select")},
                             {QStringLiteral("menu"), path.join(QStringLiteral(" \u21E2 "))}});
    }
};

class ASelectMenuByNameDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ASelectMenuByName&>(action);
        static const QString text = QStringLiteral(
            "\n{% if search %}Default search: {{ search | htmlencode }}.<br />{% /if %}\n"
            "{% if sort %}Sorting entries.<br />{% /if %}\n"
            "{% if width %}{{ width | htmlencode }}.<br />{% /if %}\n");
        return Render(text, {{QStringLiteral("search"), self.mInitialSearch},
                             {QStringLiteral("width"), ByNameWidth::HTMLText(self.mWidth)},
                             {QStringLiteral("sort"), qint64(self.mSort)}});
    }
};
} // namespace

QV_DEFINE_ACTION_DESCRIPTION(AMouseMoveAndClick, AMouseMoveAndClickDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASelectMenuItem, ASelectMenuItemDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASelectMenuByName, ASelectMenuByNameDescription)
