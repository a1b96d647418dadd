#include "EditorFields/Popups/NamedClipboardPopupMenuController.h"

#include <array>

#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
struct SpecialClipboard
{
    const char16_t* uid;
    const char16_t* titleKey;
};
// In display-kind order.
constexpr std::array kSpecialClipboards = {
    SpecialClipboard{u"Screen", u"kNamedClipboardScreen"},
    SpecialClipboard{u"SystemClipboard", u"kNamedClipboardSystemClipboard"},
    SpecialClipboard{u"TriggerClipboard", u"kNamedClipboardTriggerClipboard"},
};

QString TitleForClipboard(const QString& uid)
{
    for (const SpecialClipboard& special : kSpecialClipboards)
        if (uid == QStringView(special.uid))
            return qvr::localized(QString::fromUtf16(special.titleKey));
    return qvr::localized(u"UnnamedClipboardName"_qs);
}
} // namespace

NamedClipboardPopupMenuController::NamedClipboardPopupMenuController(QVPopUpButton* button, QObject* parent)
    : QObject(parent), mButton(button)
{
    if (mButton)
        mButton->menu()->setDelegate(this);
}

NamedClipboardPopupMenuController::~NamedClipboardPopupMenuController()
{
    if (mButton && mButton->menu()->delegate() == this)
        mButton->menu()->setDelegate(nullptr);
}

void NamedClipboardPopupMenuController::setNamedClipboardUID(const QString& uid)
{
    mUID = uid;
    mConfigured = true;
    updateTitle();
}

void NamedClipboardPopupMenuController::updateTitle()
{
    if (!mConfigured || !mButton)
        return;
    mButton->setItemTitles({TitleForClipboard(mUID)});
    mButton->selectItemAtIndex(0);
    qvr::qvr_justResizePopUpButtonHorizontallyToFit(mButton);
}

void NamedClipboardPopupMenuController::menuNeedsUpdate(QVMenu* menu)
{
    menu->clear();
    menu->setAutoenablesItems(false);
    int selected = -1;
    bool any = false;
    for (size_t kind = 0; kind < kSpecialClipboards.size(); ++kind)
    {
        if (!mController || !mController->namedClipboardPopupMenuDisplay(this, int32_t(kind)))
            continue;
        const QString uid = QString::fromUtf16(kSpecialClipboards[kind].uid);
        QVMenuItem* item = menu->addItemWithTitle(TitleForClipboard(uid), "doSelectNamedClipboard:");
        item->setTarget(this);
        item->setRepresentedObject(uid);
        item->setEnabled(true);
        if (uid == mUID)
            selected = int(menu->items().size()) - 1;
        any = true;
    }
    if (selected < 0 && mConfigured)
    {
        if (any)
            menu->addItem(QVMenuItem::separatorItem(menu));
        QVMenuItem* item = menu->addItemWithTitle(TitleForClipboard(mUID), "doSelectNamedClipboard:");
        item->setTarget(this);
        item->setRepresentedObject(mUID);
        item->setEnabled(true);
        selected = int(menu->items().size()) - 1;
    }
    if (mButton)
        mButton->selectItemAtIndex(selected);
}

void NamedClipboardPopupMenuController::doSelectNamedClipboard(QObject* sender)
{
    auto* item = qobject_cast<QVMenuItem*>(sender);
    if (!item)
        return;
    mUID = item->representedObject().toString();
    mConfigured = true;
    if (mController)
        mController->namedClipboardPopupMenuSelectNamedClipboard(this, mUID);
}
