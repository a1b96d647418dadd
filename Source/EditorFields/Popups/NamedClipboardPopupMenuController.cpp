#include "EditorFields/Popups/NamedClipboardPopupMenuController.h"

#include <algorithm>

#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVViewExtensions.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
std::function<std::shared_ptr<CSClipboardDataSet>()>& NewClipboardHook()
{
    static std::function<std::shared_ptr<CSClipboardDataSet>()> hook;
    return hook;
}

struct SpecialClipboard
{
    const char* uid;
    const char* titleKey;
    int32_t display;
    const char* assertion;
};

constexpr SpecialClipboard kSpecialClipboards[] = {
    {"Screen", "kNamedClipboardScreen", NamedClipboardPopupMenuProtocol::kDisplayScreen,
     "self.displayScreen"},
    {"SystemClipboard", "kNamedClipboardSystemClipboard",
     NamedClipboardPopupMenuProtocol::kDisplaySystemClipboard, "self.displaySystemClipboard"},
    {"TriggerClipboard", "kNamedClipboardTriggerClipboard",
     NamedClipboardPopupMenuProtocol::kDisplayTriggerClipboard, "self.displayTriggerClipboard"},
};
} // namespace

NamedClipboardPopupMenuController::NamedClipboardPopupMenuController(QVPopUpButton* button, QObject* owner,
                                                                     QObject* parent)
    : QObject(parent), mButton(button), i_controller(owner)
{
    QVAssertText(button, "[self.view isKindOfClass:[NSPopUpButton class]]");
    if (!mButton)
        return;
    qvr::qvr_setAutoresizeLeft(mButton);
    connect(mButton, &QVPopUpButton::willPopUp, this,
            &NamedClipboardPopupMenuController::popupButtonWillPopUp);
}

QVPopUpButton* NamedClipboardPopupMenuController::namedClipboardPopUpButton() const
{
    return mButton;
}

NamedClipboardPopupMenuProtocol* NamedClipboardPopupMenuController::Owner() const
{
    return dynamic_cast<NamedClipboardPopupMenuProtocol*>(i_controller.data());
}

bool NamedClipboardPopupMenuController::Displays(int32_t display) const
{
    NamedClipboardPopupMenuProtocol* owner = Owner();
    QVAssertText(owner, "i_controller");
    return owner && owner->namedClipboardPopupMenuDisplay(
                        const_cast<NamedClipboardPopupMenuController*>(this), display);
}

bool NamedClipboardPopupMenuController::displayScreen() const
{
    return Displays(NamedClipboardPopupMenuProtocol::kDisplayScreen);
}

bool NamedClipboardPopupMenuController::displaySystemClipboard() const
{
    return Displays(NamedClipboardPopupMenuProtocol::kDisplaySystemClipboard);
}

bool NamedClipboardPopupMenuController::displayTriggerClipboard() const
{
    return Displays(NamedClipboardPopupMenuProtocol::kDisplayTriggerClipboard);
}

void NamedClipboardPopupMenuController::ResizeToFit()
{
    if (mButton)
        qvr::qvr_justResizePopUpButtonHorizontallyToFit(mButton);
}

void NamedClipboardPopupMenuController::setNamedClipboardUID(const QString& uid)
{
    i_namedClipboardUID = uid;
    i_configured = true;
    updateTitle();
}

QVMenuItem* NamedClipboardPopupMenuController::menuItemForNamedClipboardUID(const QString& uid)
{
    QVAssertText(i_configured, "i_configured");
    auto* item = new QVMenuItem(QString(), "doSelectNamedClipboard:", QString());
    item->setTarget(this);
    item->setRepresentedObject(uid);
    for (const SpecialClipboard& special : kSpecialClipboards)
        if (uid == QLatin1String(special.uid))
        {
            // The current choice never vanishes from the closed pop-up, offered or not.
            QVAssertText(Displays(special.display), special.assertion);
            item->setTitle(qvr::localized(QString::fromLatin1(special.titleKey)));
            return item;
        }
    const std::shared_ptr<CSClipboardDataSet> clip = CSClipboardDomain::GetClipDataSetByUID(uid);
    item->setTitle(clip ? clip->GetDisplayName() : qvr::localized(QStringLiteral("UnnamedClipboardName")));
    return item;
}

QVMenuItem* NamedClipboardPopupMenuController::menuItemForNewNamedClipboard()
{
    auto* item = new QVMenuItem(qvr::localized(QStringLiteral("kNamedClipboardNewClipboard")),
                                "doSelectNewNamedClipboard:", QString());
    item->setTarget(this);
    return item;
}

void NamedClipboardPopupMenuController::resetMenu(QVMenu* menu)
{
    qvr::qvr_removeItemsMatching(menu, [](QVMenuItem*) { return true; });
    bool added = false;
    for (const SpecialClipboard& special : kSpecialClipboards)
        if (Displays(special.display))
        {
            QVMenuItem* item = menuItemForNamedClipboardUID(QString::fromLatin1(special.uid));
            item->setParent(menu);
            menu->addItem(item);
            added = true;
        }
    if (added)
        menu->addItem(QVMenuItem::separatorItem(menu));
}

void NamedClipboardPopupMenuController::updateTitle()
{
    if (!i_configured || !mButton)
        return;
    QVMenu* menu = mButton->menu();
    qvr::qvr_removeItemsMatching(menu, [](QVMenuItem*) { return true; });
    QVMenuItem* item = menuItemForNamedClipboardUID(i_namedClipboardUID);
    item->setParent(menu);
    menu->addItem(item);
    mButton->selectItemAtIndex(0);
    ResizeToFit();
}

void NamedClipboardPopupMenuController::popupButtonWillPopUp()
{
    QVAssertText(i_configured, "i_configured");
    if (!mButton)
        return;
    QVMenu* menu = mButton->menu();
    resetMenu(menu);
    const int first = int(menu->actions().size());
    QList<QVMenuItem*> clips;
    for (long index = 0; index < CSClipboardDomain::ClipListSize(); ++index)
    {
        const std::shared_ptr<CSClipboardDataSet> clip = CSClipboardDomain::GetClipDataSet(index);
        if (!clip)
        {
            QVAssertFailed("clip");
            continue;
        }
        clips << menuItemForNamedClipboardUID(clip->GetUID());
    }
    std::stable_sort(clips.begin(), clips.end(),
                     [](const QVMenuItem* a, const QVMenuItem* b)
                     { return QVLocalizedCaseInsensitiveCompare(a->title(), b->title()) < 0; });
    for (QVMenuItem* item : clips)
    {
        item->setParent(menu);
        menu->addItem(item);
    }
    menu->addItem(QVMenuItem::separatorItem(menu));
    QVMenuItem* add = menuItemForNewNamedClipboard();
    add->setParent(menu);
    menu->addItem(add);

    i_previousSelectedItem = first;
    if (!i_namedClipboardUID.isEmpty())
    {
        const QList<QAction*> actions = menu->actions();
        for (qsizetype index = 0; index < actions.size(); ++index)
        {
            auto* item = qobject_cast<QVMenuItem*>(actions[index]);
            if (item && !item->isSeparator() && item->action() == "doSelectNamedClipboard:" &&
                item->representedObject().toString() == i_namedClipboardUID)
            {
                i_previousSelectedItem = int(index);
                break;
            }
        }
    }
    mButton->selectItemAtIndex(i_previousSelectedItem);
    ResizeToFit();
}

void NamedClipboardPopupMenuController::doSelectNamedClipboard(QObject* sender)
{
    NamedClipboardPopupMenuProtocol* owner = Owner();
    QVAssertText(owner, "i_controller");
    ResizeToFit();
    if (mButton)
        mButton->repaint();
    // The chosen item, whether or not the button has taken it as its selection yet.
    auto* item = qobject_cast<QVMenuItem*>(sender);
    if (!item && mButton)
        item = mButton->selectedItem();
    if (!item)
        return;
    setNamedClipboardUID(item->representedObject().toString());
    if (owner)
        owner->namedClipboardPopupMenuSelectNamedClipboard(this, i_namedClipboardUID);
}

void NamedClipboardPopupMenuController::SetNewClipboardHook(std::function<std::shared_ptr<CSClipboardDataSet>()> hook)
{
    NewClipboardHook() = std::move(hook);
}

void NamedClipboardPopupMenuController::doSelectNewNamedClipboard(QObject*)
{
    NamedClipboardPopupMenuProtocol* owner = Owner();
    QVAssertText(owner, "i_controller");
    QVAssertText(i_configured, "i_configured");
    if (mButton)
        mButton->selectItemAtIndex(i_previousSelectedItem);
    ResizeToFit();
    if (!NewClipboardHook())
        QVLog("always", "The Clipboards preference pane is not available on this system");
    const std::shared_ptr<CSClipboardDataSet> clip = NewClipboardHook() ? NewClipboardHook()() : nullptr;
    if (!clip)
        return;
    setNamedClipboardUID(clip->GetUID());
    if (owner)
        owner->namedClipboardPopupMenuSelectNamedClipboard(this, i_namedClipboardUID);
}
