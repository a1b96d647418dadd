#include "HIFramework/QVMenuItem.h"

#include <algorithm>

#include "HIFramework/SetImage16x16.h"

#include <QKeySequence>

#include "HIFramework/QVApplication.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVMenu.h"
#include "Utility/Keyboard/Modifiers.h"

namespace
{
// The Qt key of a key-equivalent character; 0 for none.
int QtKeyOf(QChar character)
{
    const char16_t c = character.unicode();
    if (c >= 0xF704 && c <= 0xF726)
        return Qt::Key_F1 + (c - 0xF704);
    switch (c)
    {
    case 0xF700:
        return Qt::Key_Up;
    case 0xF701:
        return Qt::Key_Down;
    case 0xF702:
        return Qt::Key_Left;
    case 0xF703:
        return Qt::Key_Right;
    case 0xF728:
        return Qt::Key_Delete;
    case 0xF729:
        return Qt::Key_Home;
    case 0xF72B:
        return Qt::Key_End;
    case 0xF72C:
        return Qt::Key_PageUp;
    case 0xF72D:
        return Qt::Key_PageDown;
    case 0x7F:
    case 0x08:
        return Qt::Key_Backspace;
    case 0x0D:
        return Qt::Key_Return;
    case 0x03:
        return Qt::Key_Enter;
    case 0x09:
        return Qt::Key_Tab;
    case 0x1B:
        return Qt::Key_Escape;
    default:
        break;
    }
    if (c < 32)
        return 0;
    return character.toUpper().unicode();
}
} // namespace

QVMenuItem::QVMenuItem(const QString& title, const QByteArray& action, const QString& keyEquivalent, QObject* parent)
    : QAction(title, parent), mAction(action), mKeyModifiers(kCocoaCommand)
{
    connect(this, &QAction::triggered, this, &QVMenuItem::Choose);
    setKeyEquivalent(keyEquivalent);
}

QVMenuItem::~QVMenuItem() = default;

QString QVMenuItem::LiteralTitle(const QString& text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString title = text;
    title.replace(QLatin1Char('&'), QLatin1String("&&"));
    return title;
}

QString QVMenuItem::TitleWithoutMnemonics(const QString& title)
{
    if (!title.contains(QLatin1Char('&')))
        return title;
    QString read;
    read.reserve(title.size());
    for (qsizetype i = 0; i < title.size(); ++i)
    {
        if (title[i] == u'&' && i + 1 < title.size())
            ++i;
        read += title[i];
    }
    return read;
}

QVMenuItem* QVMenuItem::separatorItem(QObject* parent)
{
    auto* item = new QVMenuItem(QString(), QByteArray(), QString(), parent);
    item->setSeparator(true);
    return item;
}

void QVMenuItem::setState(int state)
{
    mState = state < 0 ? MixedState : state > 0 ? OnState : OffState;
    setCheckable(mState != OffState);
    setChecked(mState == OnState);
    UpdateStateImage();
}

void QVMenuItem::setOnStateImage(const std::optional<QVImage>& image)
{
    mOnStateImage = image;
    UpdateStateImage();
}

void QVMenuItem::setOffStateImage(const std::optional<QVImage>& image)
{
    mOffStateImage = image;
    UpdateStateImage();
}

void QVMenuItem::setMixedStateImage(const std::optional<QVImage>& image)
{
    mMixedStateImage = image;
    UpdateStateImage();
}

const std::optional<QVImage>& QVMenuItem::currentStateImage() const
{
    return mState == OnState ? mOnStateImage : mState == MixedState ? mMixedStateImage : mOffStateImage;
}

void QVMenuItem::UpdateStateImage()
{
    // Items that never had state images keep whatever icon they were given.
    mHasStateImages = mHasStateImages || mOnStateImage || mOffStateImage || mMixedStateImage;
    if (!mHasStateImages)
        return;
    if (const std::optional<QVImage>& image = currentStateImage())
        SetImage16x16(this, *image);
    else
        setIcon(QIcon());
}

void QVMenuItem::setKeyEquivalent(const QString& key)
{
    mKeyEquivalent = key;
    UpdateShortcut();
}

void QVMenuItem::setKeyEquivalentModifierMask(uint64_t flags)
{
    mKeyModifiers = flags;
    UpdateShortcut();
}

void QVMenuItem::UpdateShortcut()
{
    const int key = mKeyEquivalent.size() == 1 ? QtKeyOf(mKeyEquivalent.at(0)) : 0;
    if (!key)
    {
        // Most items have none; setting an empty shortcut again still costs a change round.
        if (!shortcut().isEmpty())
            setShortcut(QKeySequence());
        return;
    }
    uint64_t flags = mKeyModifiers;
    if (mKeyEquivalent.at(0).isUpper())
        flags |= kCocoaShift;
    setShortcut(QKeySequence(QKeyCombination(Qt::KeyboardModifiers(QVEvent::QtModifiersFromFlags(flags)), Qt::Key(key))));
}

void QVMenuItem::setAlternate(bool alternate)
{
    mAlternate = alternate;
    if (QVMenu* owner = menu())
        owner->UpdateAlternates();
}

QVMenu* QVMenuItem::submenu() const
{
    return qobject_cast<QVMenu*>(QAction::menu<QMenu*>());
}

void QVMenuItem::setSubmenu(QVMenu* menu)
{
    QAction::setMenu(menu);
}

void QVMenuItem::setIndentationLevel(int level)
{
    level = std::clamp(level, 0, kMaximumIndentationLevel);
    if (level == mIndentationLevel)
        return;
    mIndentationLevel = level;
    for (QObject* widget : associatedObjects())
        if (auto* shown = qobject_cast<QVMenu*>(widget))
            shown->NoteIndentation(this);
}

QVMenu* QVMenuItem::menu() const
{
    for (QObject* widget : associatedObjects())
        if (auto* menu = qobject_cast<QVMenu*>(widget))
            return menu;
    return nullptr;
}

void QVMenuItem::Choose()
{
    if (QVMenu* owner = menu())
        emit owner->itemWillSendAction(this);
    if (!mAction.isEmpty())
        SendAction(mAction, mTarget, this);
}
