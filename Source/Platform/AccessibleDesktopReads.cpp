#include "Platform/AccessibleDesktopReads.h"

#include "Platform/Accessibility.h"

namespace Platform
{

namespace
{
constexpr int kMaximumMenuDepth = 10;
constexpr int kMaximumMenuItems = 500;
constexpr int kMaximumChildren = 100;
constexpr int kMaximumDepth = 100;

QString Unavailable()
{
    return QStringLiteral("Reading other applications' controls is not available on this system");
}

QString StringOf(Accessibility& layer, const AccessibleElement& element, const QString& attribute)
{
    const QVariant value = layer.CopyAttributeValue(element, attribute);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

std::vector<AccessibleElement> ChildrenOf(Accessibility& layer, const AccessibleElement& element, int maximum)
{
    std::vector<AccessibleElement> children;
    const QVariant value = layer.CopyAttributeValues(element, QStringLiteral("AXChildren"), 0, maximum);
    if (value.typeId() != QMetaType::QVariantList)
        return children;
    for (const QVariant& child : value.toList())
    {
        if (int(children.size()) >= maximum)
            break;
        if (child.typeId() == qMetaTypeId<AccessibleElement>())
            children.push_back(child.value<AccessibleElement>());
    }
    return children;
}

std::optional<bool> BoolOf(Accessibility& layer, const AccessibleElement& element, const QString& attribute)
{
    const QVariant value = layer.CopyAttributeValue(element, attribute);
    return value.typeId() == QMetaType::Bool ? std::optional(value.toBool()) : std::nullopt;
}

// AX menu modifier flags (0 Command alone, 1 Shift, 2 Option, 4 Control, 8 no Command) as a
// Carbon mask.
uint32_t CarbonModifiers(qint64 flags)
{
    uint32_t mask = (flags & 8) ? 0 : 0x100;
    mask |= (flags & 1) ? 0x200 : 0;
    mask |= (flags & 2) ? 0x800 : 0;
    mask |= (flags & 4) ? 0x1000 : 0;
    return mask;
}

DesktopMenuItem MenuItem(Accessibility& layer, const AccessibleElement& element, int depth)
{
    DesktopMenuItem item;
    item.title = StringOf(layer, element, QStringLiteral("AXTitle"));
    item.enabled = BoolOf(layer, element, QStringLiteral("AXEnabled")).value_or(true);
    item.keyEquivalent = StringOf(layer, element, QStringLiteral("AXMenuItemCmdChar"));
    const QVariant modifiers = layer.CopyAttributeValue(element, QStringLiteral("AXMenuItemCmdModifiers"));
    if (modifiers.typeId() == QMetaType::LongLong)
        item.keyModifiers = CarbonModifiers(modifiers.toLongLong());
    item.mark = StringOf(layer, element, QStringLiteral("AXMenuItemMarkChar"));
    if (depth >= kMaximumMenuDepth)
        return item;
    for (const AccessibleElement& child : ChildrenOf(layer, element, kMaximumMenuItems))
    {
        const QString role = StringOf(layer, child, QStringLiteral("AXRole"));
        // An item's menu holds its entries.
        if (role == QLatin1String("AXMenu"))
        {
            for (const AccessibleElement& entry : ChildrenOf(layer, child, kMaximumMenuItems))
                if (StringOf(layer, entry, QStringLiteral("AXRole")) != QLatin1String("AXSplitter"))
                    item.items.push_back(MenuItem(layer, entry, depth + 1));
        }
        else if (role != QLatin1String("AXSplitter"))
            item.items.push_back(MenuItem(layer, child, depth + 1));
    }
    return item;
}

void CollectControls(Accessibility& layer, const AccessibleElement& element, int depth,
                     std::vector<DesktopControl>& controls)
{
    if (depth > kMaximumDepth)
        return;
    static const QStringList kButtonLike = {QStringLiteral("AXButton"),     QStringLiteral("AXRadioButton"),
                                            QStringLiteral("AXCheckBox"),   QStringLiteral("AXMenuButton"),
                                            QStringLiteral("AXPopUpButton"), QStringLiteral("AXSlider")};
    for (const AccessibleElement& child : ChildrenOf(layer, element, kMaximumChildren))
    {
        const QString role = StringOf(layer, child, QStringLiteral("AXRole"));
        if (kButtonLike.contains(role))
        {
            DesktopControl control;
            control.name = StringOf(layer, child, QStringLiteral("AXTitle"));
            if (control.name.isEmpty())
                control.name = StringOf(layer, child, QStringLiteral("AXDescription"));
            control.enabled = BoolOf(layer, child, QStringLiteral("AXEnabled")).value_or(true);
            const QVariant value = layer.CopyAttributeValue(child, QStringLiteral("AXValue"));
            if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double)
                control.value = value.toDouble();
            if (!control.name.isEmpty())
                controls.push_back(control);
        }
        if (role != QLatin1String("AXTextField"))
            CollectControls(layer, child, depth + 1, controls);
    }
}
} // namespace

QVResult<std::vector<DesktopMenuItem>> AccessibleMenuBar(qint64 processIdentifier)
{
    const auto layer = Accessibility::CurrentShared();
    if (layer->Name() == QLatin1String("none"))
        return QVFailure(Unavailable());
    const AccessibleElement application = layer->ApplicationElement(processIdentifier);
    if (application.IsEmpty())
        return QVFailure(QStringLiteral("Process %1 offers no accessibility elements").arg(processIdentifier));
    std::vector<DesktopMenuItem> menus;
    const QVariant menuBar = layer->CopyAttributeValue(application, QStringLiteral("AXMenuBar"));
    if (menuBar.typeId() != qMetaTypeId<AccessibleElement>())
        return menus;
    for (const AccessibleElement& menu : ChildrenOf(*layer, menuBar.value<AccessibleElement>(), kMaximumMenuItems))
        menus.push_back(MenuItem(*layer, menu, 1));
    return menus;
}

QVResult<std::vector<DesktopControl>> AccessibleControls(qint64 processIdentifier, const std::optional<QString>& title)
{
    const auto layer = Accessibility::CurrentShared();
    if (layer->Name() == QLatin1String("none"))
        return QVFailure(Unavailable());
    const AccessibleElement application = layer->ApplicationElement(processIdentifier);
    if (application.IsEmpty())
        return QVFailure(QStringLiteral("Process %1 offers no accessibility elements").arg(processIdentifier));
    const QVariant windows = layer->CopyAttributeValue(application, QStringLiteral("AXWindows"));
    std::vector<DesktopControl> controls;
    if (windows.typeId() != QMetaType::QVariantList)
        return controls;
    for (const QVariant& window : windows.toList())
    {
        const AccessibleElement element = window.value<AccessibleElement>();
        if (title && StringOf(*layer, element, QStringLiteral("AXTitle")) != *title)
            continue;
        CollectControls(*layer, element, 0, controls);
        break;
    }
    return controls;
}

} // namespace Platform
