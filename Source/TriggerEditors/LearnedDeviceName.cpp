#include "TriggerEditors/LearnedDeviceName.h"

#include <QGuiApplication>
#include <QLineEdit>

#include <algorithm>

#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/WirelessNetwork.h"

namespace LearnedDeviceName
{
bool IsWaitingForName(const QVView* paneView, bool hasTrigger, const QWidget* field)
{
    if (!paneView || !field || !hasTrigger || qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(paneView))
        return false;
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        return false;
    const auto* window = qobject_cast<const QVWindow*>(field->window());
    return window && qvr::qvr_isKeyWindow(window) && qvr::isOrOwnsFirstResponder(field);
}

QString Clean(const QString& name)
{
    QString clean;
    clean.reserve(std::min(name.size(), kLongest));
    for (const QChar c : name)
    {
        if (clean.size() == kLongest)
            break;
        if (c.category() != QChar::Other_Control)
            clean += c;
    }
    return clean;
}

void ShowSelected(QVTextField* field, const QString& name)
{
    field->setStringValue(name);
    if (QLineEdit* edit = field->lineEdit())
        edit->selectAll();
}
} // namespace LearnedDeviceName

void LearnedDeviceName::FillRememberedNetworksMenu(QVMenu* menu, QObject* target, const char* action)
{
    if (!menu)
        return;
    for (QVMenuItem* item : menu->items())
        if (item->tag() == 0)
            menu->removeItem(item);
    QStringList names = WirelessNetwork::ListRemembered().values();
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& name : names)
    {
        // Profile names are outside input: the menu shows them literally and bounded.
        auto* item = new QVMenuItem(QVMenuItem::LiteralTitle(Clean(name)), action, QString(), menu);
        item->setRepresentedObject(name);
        item->setTarget(target);
        item->setEnabled(true);
        menu->addItem(item);
    }
    if (names.isEmpty())
    {
        auto* none = new QVMenuItem(QStringLiteral("None Known"), QByteArray(), QString(), menu);
        none->setEnabled(false);
        menu->addItem(none);
    }
}
