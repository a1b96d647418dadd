#include "Preferences/PreferencesGeneralController.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QPixmap>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVView.h"
#include "StatusItem/StatusMenuIcon.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
// The set items; the layout's fixed items carry other tags and stay after them.
constexpr int64_t kSetItemTag = 0;
} // namespace

PreferencesGeneralController::PreferencesGeneralController() = default;

PreferencesGeneralController::~PreferencesGeneralController()
{
    toolbarViewWillHide();
}

QVView* PreferencesGeneralController::toolbarPaneView() const
{
    if (!mLoaded)
    {
        auto* self = const_cast<PreferencesGeneralController*>(this);
        self->mLoaded = true;
        qvr::qvr_cachedNibNamed(QStringLiteral("PreferencesGeneralController"), self);
    }
    return mView;
}

void PreferencesGeneralController::toolbarViewWillUnhide()
{
    toolbarPaneView();
    setupStatusMenuIconPopupButton();
    if (mStatusMenuIcon && !mWillPopUp)
        mWillPopUp = connect(mStatusMenuIcon, &QVPopUpButton::willPopUp, this,
                             &PreferencesGeneralController::statusMenuIconPopupButtonWillPopUp);
    if (!mIconChanged)
        mIconChanged = BlockNotificationObserver::blockNotificationObserver(
            QStringLiteral("QV_StatusMenuIconChanged"), [this] { setupStatusMenuIconPopupButton(); });
}

void PreferencesGeneralController::toolbarViewWillHide()
{
    disconnect(mWillPopUp);
    mWillPopUp = {};
    mIconChanged.reset();
}

void PreferencesGeneralController::RemoveSetItems()
{
    for (QVMenuItem* item : mStatusMenuIcon->menu()->items())
        if (item->tag() == kSetItemTag)
        {
            mStatusMenuIcon->menu()->removeItem(item);
            delete item;
        }
}

void PreferencesGeneralController::InsertSetItem(int index, const StatusMenuIconOptionEntry& entry)
{
    QVMenu* menu = mStatusMenuIcon->menu();
    auto* item = new QVMenuItem(entry.name, "doChooseStatusMenuIcon:", QString(), menu);
    item->setTag(kSetItemTag);
    item->setRepresentedObject(entry.name);
    item->setTarget(this);
    if (!entry.image.image.isNull())
    {
        const QImage image = entry.image.isTemplate
                                 ? StatusMenuIcon::Tinted(entry.image.image, QApplication::palette().color(QPalette::WindowText))
                                 : entry.image.image;
        item->setIcon(QIcon(QPixmap::fromImage(image.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
    }
    const QList<QVMenuItem*> items = menu->items();
    menu->insertAction(index < items.size() ? items[index] : nullptr, item);
}

void PreferencesGeneralController::setupStatusMenuIconPopupButton()
{
    if (!mStatusMenuIcon)
        return;
    RemoveSetItems();
    InsertSetItem(0, StatusMenuIcon::Current());
    mStatusMenuIcon->selectItemAtIndex(0);
}

void PreferencesGeneralController::statusMenuIconPopupButtonWillPopUp()
{
    if (!mStatusMenuIcon)
        return;
    RemoveSetItems();
    int index = 0, current = 0;
    for (const StatusMenuIconOptionEntry& entry : StatusMenuIcon::Options())
    {
        if (entry.current)
            current = index;
        InsertSetItem(index++, entry);
    }
    mStatusMenuIcon->selectItemAtIndex(current);
}

void PreferencesGeneralController::doChooseStatusMenuIcon(QObject* sender)
{
    const auto* item = qobject_cast<QVMenuItem*>(sender);
    if (!item)
        return;
    QVPreferences::Set(QVPreferences::kStatusMenuIconID, item->representedObject().toString());
    XNotificationCenter::PostNotification(QStringLiteral("QV_StatusMenuIconChanged"));
}
