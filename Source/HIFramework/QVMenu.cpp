#include "HIFramework/QVMenu.h"

#include "HIFramework/QVApplication.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVSelector.h"

namespace
{
const QByteArray kValidateMenuItem = QByteArrayLiteral("validateMenuItem:");

// The receiver's answer to validateMenuItem:, or none when it does not implement it.
std::optional<bool> AskValidation(QObject* receiver, QVMenuItem* item)
{
    const QMetaMethod method = QVSelector::Find(receiver, kValidateMenuItem);
    if (!method.isValid() || method.returnMetaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    const QMetaType parameter = method.parameterMetaType(0);
    if (!(parameter.flags() & QMetaType::PointerToQObject) ||
        (parameter.metaObject() && !item->metaObject()->inherits(parameter.metaObject())))
        return std::nullopt;
    // QObject is the first base of QVMenuItem, so the pointer is the same for either type.
    QObject* argument = item;
    bool valid = false;
    const QByteArray typeName = method.parameterTypeName(0);
    if (!method.invoke(receiver, Qt::DirectConnection, Q_RETURN_ARG(bool, valid),
                       QGenericArgument(typeName.constData(), &argument)))
        return std::nullopt;
    return valid;
}
} // namespace

QVMenu::QVMenu(const QString& title, QWidget* parent) : QMenu(title, parent)
{
    connect(this, &QMenu::aboutToShow, this, &QVMenu::AboutToShow);
    connect(this, &QMenu::aboutToHide, this, [this] {
        if (mDelegate)
            mDelegate->menuDidClose(this);
    });
}

QList<QVMenuItem*> QVMenu::items() const
{
    QList<QVMenuItem*> result;
    for (QAction* action : actions())
        if (auto* item = qobject_cast<QVMenuItem*>(action))
            result << item;
    return result;
}

QVMenuItem* QVMenu::addItem(QVMenuItem* item)
{
    if (!item->parent())
        item->setParent(this);
    addAction(item);
    return item;
}

QVMenuItem* QVMenu::addItemWithTitle(const QString& title, const QByteArray& action, const QString& keyEquivalent)
{
    return addItem(new QVMenuItem(title, action, keyEquivalent, this));
}

void QVMenu::removeItem(QVMenuItem* item)
{
    removeAction(item);
    if (item->parent() == this)
        item->deleteLater();
}

QVMenuItem* QVMenu::itemWithTag(int64_t tag) const
{
    for (QVMenuItem* item : items())
        if (item->tag() == tag)
            return item;
    return nullptr;
}

QVMenuItem* QVMenu::itemWithTitle(const QString& title) const
{
    for (QVMenuItem* item : items())
        if (item->title() == title)
            return item;
    return nullptr;
}

bool QVMenu::ValidateItem(QVMenuItem* item)
{
    if (item->hasSubmenu())
        return true;
    if (item->action().isEmpty())
        return false;
    QObject* receiver = QVApplication::shared()->targetForAction(item->action(), item->target(), item);
    if (!receiver)
        return false;
    return AskValidation(receiver, item).value_or(true);
}

void QVMenu::update()
{
    for (QVMenuItem* item : items())
        if (!item->isSeparator())
            item->setEnabled(ValidateItem(item));
}

void QVMenu::AboutToShow()
{
    mModifiersAtOpening = QVEvent::CurrentModifierFlags();
    if (mDelegate)
        mDelegate->menuNeedsUpdate(this);
    if (mAutoenables)
        update();
}
