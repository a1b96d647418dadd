#include "EditorFields/FilterTextPopupMenuController.h"

#include <QRegularExpression>

#include "HIFramework/QVMenuItem.h"
#include "Utility/Text/FilterText.h"
#include "XCAF/XErrorHandler.h"

FilterTextPopupMenuController::FilterTextPopupMenuController(QVPopUpButton* button, FilterTextPopupMenuProtocol* owner,
                                                             QObject* parent)
    : QObject(parent), mOwner(owner), mButton(button)
{
    if (mButton)
        mButton->menu()->setDelegate(this);
}

FilterTextPopupMenuController::~FilterTextPopupMenuController()
{
    if (mButton && mButton->menu()->delegate() == this)
        mButton->menu()->setDelegate(nullptr);
}

void FilterTextPopupMenuController::setInitialAction(int32_t filter)
{
    mAction = filter;
    if (!mButton)
        return;
    const QString title = FilterText::GetDescription(FilterText::Action(filter));
    if (mButton->menu()->delegate() == this)
        mButton->setItemTitles({title});
    else if (QVMenuItem* item = mButton->menu()->items().value(0))
        item->setTitle(title);
}

void FilterTextPopupMenuController::menuNeedsUpdate(QVMenu* menu)
{
    // Built once: the filters never change while the editor runs.
    menu->setDelegate(nullptr);
    menu->clear();
    menu->setAutoenablesItems(false);
    static const QRegularExpression split(QStringLiteral("^(.*?):(.*)$"), QRegularExpression::DotMatchesEverythingOption);
    const QString current = FilterText::Name(FilterText::Action(mAction));
    int selected = -1;
    for (const QString& line : FilterText::GetMenu())
    {
        if (line.isEmpty())
        {
            menu->addItem(QVMenuItem::separatorItem(menu));
            continue;
        }
        const QRegularExpressionMatch match = split.match(line);
        if (!match.hasMatch())
        {
            QVAssertFailed("false");
            continue;
        }
        QVMenuItem* item = menu->addItemWithTitle(match.captured(2), "doFilter:");
        item->setTarget(this);
        item->setRepresentedObject(match.captured(1));
        item->setEnabled(true);
        if (match.captured(1) == current)
            selected = int(menu->actions().size()) - 1;
    }
    if (mButton)
        mButton->selectItemAtIndex(selected);
}

void FilterTextPopupMenuController::doFilter(QObject* sender)
{
    auto* item = qobject_cast<QVMenuItem*>(sender);
    const QString name = item ? item->representedObject().toString() : QString();
    int32_t filter = 0;
    if (name.isEmpty())
        QVAssertFailed("value");
    else if (const std::optional<FilterText::Action> found = kFilterTextActions.Find(QStringView(name)))
        filter = int32_t(*found);
    else
        QVAssertFailed("false");
    mAction = filter;
    if (mOwner)
        mOwner->filterTextPopupMenuSelectAction(this, filter);
}
