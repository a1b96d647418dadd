#include "MFramework/XAXMenuItemElement.h"

#include <functional>
#include <mutex>

#include "MFramework/XApplicationIdentifier.h"
#include "Utility/Files/QVPathExtension.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Text/QVTitleMatching.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"

using Platform::Accessibility;
using Platform::AccessibleElement;

namespace
{
// Other applications' trees are outside input: a menu nested deeper than this, or a parent
// chain longer than that (a cycle), ends the walk.
constexpr int kMaximumMenuDepth = 32;
constexpr int kMaximumParents = 64;
// A whole walk of a big application takes well under a second; an application that stops
// answering makes each of its calls wait about a second, and the caller stops waiting here.
constexpr int kWalkWaitSeconds = 20;

const QString kApplicationPlaceholder = QStringLiteral("APPLICATION");

// Runs `job` where the accessibility layer's reads are direct calls, among the layer's reads so
// that a long search already running there lets it in, and waits for it. A walk abandoned after
// the bound sees `cancelled` and stops at its next step.
template <typename T> T RunWalk(std::function<T(const std::atomic<bool>& cancelled)> job, T fallback)
{
    const std::shared_ptr<Accessibility> layer = Accessibility::CurrentShared();
    struct Shared
    {
        std::mutex mutex;
        std::optional<T> result;
        std::atomic<bool> cancelled{false};
    };
    auto shared = std::make_shared<Shared>();
    const bool finished = layer->RunAsRead(
        [shared, layer, job = std::move(job)]
        {
            T result = job(shared->cancelled);
            std::lock_guard lock(shared->mutex);
            shared->result = std::move(result);
        },
        kWalkWaitSeconds);
    std::lock_guard lock(shared->mutex);
    if (!finished || !shared->result)
    {
        shared->cancelled = true;
        QVLog("MenuItem", "Menu walk abandoned after %d seconds", kWalkWaitSeconds);
        return fallback;
    }
    return std::move(*shared->result);
}

// The entries of AXChildren as they are (elements or not); nullopt when there is none.
std::optional<QVariantList> RawChildren(const XAXUIElement& element)
{
    return element.CopyAttributeValueAsArray(QStringLiteral("AXChildren"));
}

std::optional<AccessibleElement> AsElement(const QVariant& value)
{
    if (value.typeId() != qMetaTypeId<AccessibleElement>())
        return std::nullopt;
    AccessibleElement element = value.value<AccessibleElement>();
    return element.IsEmpty() ? std::nullopt : std::optional(element);
}

std::optional<QString> TitleOf(const XAXUIElement& element)
{
    return element.CopyAttributeValueAsString(QStringLiteral("AXTitle"), std::nullopt);
}

// Every occurrence of the placeholder becomes the front application's name. Main thread: the
// running-applications list lives there.
QString SubstituteApplication(const QString& text)
{
    if (!text.contains(kApplicationPlaceholder))
        return text;
    const std::optional<QVRRunningApplication> front = XRunningApplicationsList::GetApplication(1);
    if (!front)
        return text;
    const QString name = qvr::qvr_nameWithoutAppSuffix(XApplicationIdentifier(*front).GetName());
    return QString(text).replace(kApplicationPlaceholder, name);
}

struct PathComponent
{
    QString title; // after the substitution
    std::optional<QString> description;
};

PathComponent MakeComponent(const QString& component)
{
    PathComponent made;
    // Taken before the substitution: the brackets name a description, not a title.
    if (component.size() >= 3 && component.startsWith(QLatin1Char('[')) &&
        component.endsWith(QLatin1Char(']')))
        made.description = component.mid(1, component.size() - 2);
    made.title = SubstituteApplication(component);
    return made;
}

std::optional<AccessibleElement> FindChildByTitle(const XAXUIElement& parent, const PathComponent& component)
{
    QVLog("MenuItem", "CopyElementWithTitleFromChildren %@", component.title);
    // The children are read one at a time up to the match: a path names one item of each menu,
    // and every child read is a call to the application.
    Accessibility& layer = Accessibility::Current();
    const qsizetype count =
        parent.IsEmpty() ? -1 : layer.AttributeValueCount(parent.Element(), QStringLiteral("AXChildren"));
    for (qsizetype index = 0; index < count; ++index)
    {
        const std::optional<QVariantList> entries =
            parent.CopyAttributeValues(QStringLiteral("AXChildren"), index, 1);
        if (!entries || entries->isEmpty())
            break;
        const std::optional<AccessibleElement> child = AsElement(entries->first());
        if (!child)
            continue;
        const XAXUIElement element(*child);
        if (const std::optional<QString> title = TitleOf(element))
        {
            if (qvr::vaguelyEqualToString(*title, component.title))
                return child;
        }
        else if (component.description)
        {
            const std::optional<QString> description =
                element.CopyAttributeValueAsString(QStringLiteral("AXDescription"), std::nullopt);
            if (description && qvr::equalToStringIgnoringDotDotDot(*description, *component.description))
                return child;
        }
    }
    return std::nullopt;
}

struct Search
{
    CopyMenuItemMatchStyle style;
    QString text;
    uint32_t modifiers;
    const std::atomic<bool>& cancelled;

    bool Matches(const XAXMenuItemElement& item, const QString& title) const
    {
        switch (style)
        {
        case kCMI_Title:
            return qvr::equalToStringAllowingOrAndIgnoringDotDotDot(title, text);
        case kCMI_TitleContaining:
            return qvr::containsStringIgnoringDotDotDot(title, text);
        case kCMI_TitleMatching:
            return qvr::isMatchedByRegex(title, text);
        case kCMI_Shortcut:
        {
            uint32_t itemModifiers = 0;
            QString shortcut;
            return item.GetMenuKeyShortcut(itemModifiers, shortcut) && itemModifiers == modifiers &&
                   shortcut.compare(text, Qt::CaseInsensitive) == 0;
        }
        }
        return false;
    }

    std::optional<AccessibleElement> FromChildren(const QVariantList& children, int depth) const
    {
        QVLog("MenuItem", "CopyElementWithFromChildren %d %@ %08X %@", int(style), text, modifiers,
              qint64(children.size()));
        if (depth > kMaximumMenuDepth || cancelled)
            return std::nullopt;
        Accessibility::Current().YieldToReads();
        for (const QVariant& entry : children)
        {
            const std::optional<AccessibleElement> child = AsElement(entry);
            if (!child)
                continue;
            const XAXMenuItemElement item(*child);
            const std::optional<QVariantList> grandchildren = RawChildren(item);
            if (grandchildren && !grandchildren->isEmpty())
            {
                const QString title = TitleOf(item).value_or(QString());
                QVLog("MenuItem", "CopyElementWithFromChildren Child Enter %@", title);
                const std::optional<AccessibleElement> found = FromChildren(*grandchildren, depth + 1);
                QVLog("MenuItem", "CopyElementWithFromChildren Child Exit %@",
                      found ? TitleOf(XAXUIElement(*found)).value_or(QString()) : title);
                if (found)
                    return found;
                continue;
            }
            const std::optional<QString> title = TitleOf(item);
            if (!title || !Matches(item, *title))
                continue;
            QVLog("MenuItem", "CopyElementWithFromChildren MATCH %@", *title);
            if (XErrorHandler::MaybeShouldLog("MenuItem"))
                item.DumpAttribues();
            return child;
        }
        return std::nullopt;
    }
};

AccessibleElement CopyMenuItemWith(const AccessibleElement& menuBar, CopyMenuItemMatchStyle style,
                                   const QString& title, uint32_t modifiers)
{
    const QString text = style == kCMI_Shortcut ? title : SubstituteApplication(title);
    QVLog("MenuItem", "CopyMenuItemWith matchStyle %d inTitle %@ inModifiers %08X title %@", int(style),
          title, modifiers, text);
    const AccessibleElement found = RunWalk<AccessibleElement>(
        [menuBar, style, text, modifiers](const std::atomic<bool>& cancelled) -> AccessibleElement
        {
            // Where the system puts a menu of its own before the application's, the searches
            // leave it out unless MenuConditionIncludesAppleMenu asks for it. Here every menu of
            // the bar is the application's, so there is nothing to leave out.
            const std::optional<QVariantList> children = RawChildren(XAXUIElement(menuBar));
            if (!children)
                return {};
            const Search search{style, text, modifiers, cancelled};
            return search.FromChildren(*children, 0).value_or(AccessibleElement());
        },
        {});
    QVLog("MenuItem", "CopyElementWithFromChildren exit with %@",
          found.IsEmpty() ? QStringLiteral("(null)") : XAXUIElement(found).Description());
    QVLog("MenuItem", "CopyMenuItemWith %@",
          found.IsEmpty() ? QStringLiteral("(null)") : XAXUIElement(found).Description());
    return found;
}

void AddElementsFromChildren(const XAXUIElement& parent, const QStringList& prefix, int depth,
                             QList<QStringList>& paths, const std::atomic<bool>& cancelled)
{
    QVLog("MenuItem", "AddElementsFromChildren %@", prefix.join(QStringLiteral("➤")));
    if (cancelled)
        return;
    Accessibility::Current().YieldToReads();
    const std::optional<QVariantList> children = RawChildren(parent);
    if (!children)
        return;
    for (const QVariant& entry : *children)
    {
        const std::optional<AccessibleElement> child = AsElement(entry);
        if (!child)
            continue;
        const XAXUIElement item(*child);
        if (!item.GetIsEnabled(true))
            continue;
        const std::optional<QString> title = TitleOf(item);
        if (!title)
            continue;
        QStringList path = prefix;
        path << *title;
        const std::optional<QVariantList> grandchildren = RawChildren(item);
        const std::optional<AccessibleElement> menu =
            grandchildren && grandchildren->size() == 1 ? AsElement(grandchildren->first()) : std::nullopt;
        if (!menu)
            paths << path;
        else if (depth < kMaximumMenuDepth)
            AddElementsFromChildren(XAXUIElement(*menu), path, depth + 1, paths, cancelled);
    }
}

// The name of a key-equivalent glyph: the localised "MenuGlyph%02X", else its number.
QString GlyphName(qint64 glyph)
{
    const QString key = QVFormat("MenuGlyph%02X", glyph);
    const QString name = qvr::localized(key);
    return name != key ? name : QVFormat("0x%02X", glyph);
}

std::optional<qint64> IntegerOf(const QVariant& value)
{
    switch (value.typeId())
    {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::Double:
    {
        const double number = value.toDouble();
        if (!(number >= -9.2e18 && number <= 9.2e18))
            return std::nullopt;
        return qint64(number);
    }
    default:
        return std::nullopt;
    }
}
} // namespace

void XAXMenuItemElement::FixNoOutOfLineVirtualMethodIssue() {}

AccessibleElement XAXMenuItemElement::CopyMenuItemWithPath(const AccessibleElement& menuBar,
                                                           const QVariant& path)
{
    QStringList titles;
    if (path.typeId() == QMetaType::QStringList)
        titles = path.toStringList();
    else if (path.typeId() == QMetaType::QVariantList)
    {
        for (const QVariant& component : path.toList())
        {
            // A component that is no text matches nothing, so neither does the path.
            if (component.typeId() != QMetaType::QString)
                return {};
            titles << component.toString();
        }
    }
    else
        return {};
    QVLog("MenuItem", "CopyMenuItemWithPath %@", QVariant(titles));
    if (titles.isEmpty() || menuBar.IsEmpty())
        return {};
    std::vector<PathComponent> components;
    components.reserve(size_t(titles.size()));
    for (const QString& title : titles)
        components.push_back(MakeComponent(title));
    return RunWalk<AccessibleElement>(
        [menuBar, components](const std::atomic<bool>&) -> AccessibleElement
        {
            XAXUIElement parent(menuBar);
            for (size_t i = 0; i + 1 < components.size(); ++i)
            {
                const std::optional<AccessibleElement> found = FindChildByTitle(parent, components[i]);
                if (!found)
                    return {};
                const std::optional<QVariantList> children = RawChildren(XAXUIElement(*found));
                const std::optional<AccessibleElement> menu =
                    children && children->size() == 1 ? AsElement(children->first()) : std::nullopt;
                if (!menu)
                    return {};
                parent = *menu;
            }
            return FindChildByTitle(parent, components.back()).value_or(AccessibleElement());
        },
        {});
}

AccessibleElement XAXMenuItemElement::CopyMenuItemWithTitle(const AccessibleElement& menuBar,
                                                            const std::optional<QString>& title)
{
    QVAssertText(!menuBar.IsEmpty(), "menuBar");
    QVAssertText(title.has_value(), "title");
    if (menuBar.IsEmpty() || !title)
        return {};
    return CopyMenuItemWith(menuBar, kCMI_Title, *title, 0);
}

AccessibleElement XAXMenuItemElement::CopyMenuItemWithTitleContaining(const AccessibleElement& menuBar,
                                                                      const std::optional<QString>& title)
{
    QVAssertText(!menuBar.IsEmpty(), "menuBar");
    QVAssertText(title.has_value(), "title");
    if (menuBar.IsEmpty() || !title)
        return {};
    return CopyMenuItemWith(menuBar, kCMI_TitleContaining, *title, 0);
}

AccessibleElement XAXMenuItemElement::CopyMenuItemWithTitleMatching(const AccessibleElement& menuBar,
                                                                    const std::optional<QString>& title)
{
    QVAssertText(!menuBar.IsEmpty(), "menuBar");
    QVAssertText(title.has_value(), "title");
    if (menuBar.IsEmpty() || !title)
        return {};
    return CopyMenuItemWith(menuBar, kCMI_TitleMatching, *title, 0);
}

AccessibleElement XAXMenuItemElement::CopyMenuItemWithShortcut(const AccessibleElement& menuBar,
                                                               uint32_t modifiers,
                                                               const std::optional<QString>& shortcut)
{
    QVAssertText(!menuBar.IsEmpty(), "menuBar");
    QVAssertText(shortcut.has_value(), "shortcut");
    if (menuBar.IsEmpty() || !shortcut)
        return {};
    return CopyMenuItemWith(menuBar, kCMI_Shortcut, *shortcut, modifiers);
}

std::optional<QList<QStringList>> XAXMenuItemElement::FindAllMenuPaths(const AccessibleElement& menuBar)
{
    if (menuBar.IsEmpty())
        return std::nullopt;
    QList<QStringList> paths = RunWalk<QList<QStringList>>(
        [menuBar](const std::atomic<bool>& cancelled)
        {
            QList<QStringList> found;
            AddElementsFromChildren(XAXUIElement(menuBar), {}, 0, found, cancelled);
            return found;
        },
        {});
    if (paths.isEmpty())
        return std::nullopt;
    return paths;
}

std::optional<QStringList> XAXMenuItemElement::CopyPath() const
{
    if (IsEmpty())
        return std::nullopt;
    QStringList path;
    bool metMenuBar = false;
    XAXUIElement element(mElement);
    for (int step = 0; step <= kMaximumParents; ++step)
    {
        const std::optional<QString> role =
            element.CopyAttributeValueAsString(QStringLiteral("AXRole"), std::nullopt);
        if (!role)
            break;
        if (*role == QLatin1String("AXMenuBarItem") || *role == QLatin1String("AXMenuItem"))
        {
            if (const std::optional<QString> title = TitleOf(element))
                path.prepend(*title);
            else if (const std::optional<QString> description =
                         element.CopyAttributeValueAsString(QStringLiteral("AXDescription"), std::nullopt))
                path.prepend(QVFormat("[%@]", *description));
        }
        else if (*role == QLatin1String("AXMenuBar"))
            metMenuBar = true;
        const std::optional<AccessibleElement> parent =
            element.CopyAttributeValueAsElement(QStringLiteral("AXParent"));
        if (!parent)
            break;
        element = *parent;
    }
    if (!metMenuBar)
        return std::nullopt;
    return path;
}

uint32_t XAXMenuItemElement::GetMenuKeyModifiers() const
{
    const std::optional<qint64> read =
        IntegerOf(CopyAttributeValue(QStringLiteral("AXMenuItemCmdModifiers")));
    const quint64 flags = read && *read <= qint64(0xFFFFFFFF) ? quint64(*read) : 0;
    uint32_t modifiers = 0;
    if (flags & 1)
        modifiers |= 0x0200;
    if (flags & 2)
        modifiers |= 0x0800;
    if (flags & 4)
        modifiers |= 0x1000;
    if (!(flags & 8))
        modifiers |= 0x0100;
    return modifiers;
}

bool XAXMenuItemElement::GetMenuKeyCommand(uint32_t& modifiers, char16_t& character) const
{
    modifiers = 0;
    const std::optional<QString> key =
        CopyAttributeValueAsString(QStringLiteral("AXMenuItemCmdChar"), std::nullopt);
    if (!key || key->isEmpty())
        return false;
    character = key->at(0).unicode();
    modifiers = GetMenuKeyModifiers();
    return true;
}

bool XAXMenuItemElement::GetMenuKeyShortcut(uint32_t& modifiers, QString& shortcut) const
{
    modifiers = 0;
    const std::optional<QString> key =
        CopyAttributeValueAsString(QStringLiteral("AXMenuItemCmdChar"), std::nullopt);
    if (key && !key->isEmpty())
    {
        shortcut = *key;
        modifiers = GetMenuKeyModifiers();
        return true;
    }
    const std::optional<qint64> glyph = IntegerOf(CopyAttributeValue(QStringLiteral("AXMenuItemCmdGlyph")));
    if (glyph && *glyph >= 1 && *glyph <= 255)
    {
        shortcut = GlyphName(*glyph);
        modifiers = GetMenuKeyModifiers();
        return true;
    }
    return false;
}
