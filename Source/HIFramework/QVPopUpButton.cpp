#include "HIFramework/QVPopUpButton.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "Utility/Images/QVImageExtensions.h"

QVPopUpButton::QVPopUpButton(const QRectF& frame, QWidget* parent)
    : QVControl(frame, parent), mButton(new QPushButton(this)), mMenu(new QVMenu(QString(), this))
{
    mButton->setGeometry(rect());
    // The items are chosen in the menu, never enabled by the responder chain.
    mMenu->setAutoenablesItems(false);
    connect(mButton, &QPushButton::clicked, this, [this] { performClick(nullptr); });
    // The chosen item is selected before its own action runs, which may select another.
    connect(mMenu, &QVMenu::itemWillSendAction, this, [this](QVMenuItem* item) {
        const int index = int(mMenu->actions().indexOf(item));
        if (index < 0 || mPullsDown)
            return;
        mSelected = index;
        mChosenBeforeAction = item;
        ShowSelection();
    });
    // triggered comes from the user's choice only.
    connect(mMenu, &QMenu::triggered, this, [this](QAction* action) {
        const int index = int(mMenu->actions().indexOf(action));
        if (index < 0 || mPullsDown)
            return;
        if (mChosenBeforeAction != action)
        {
            mSelected = index;
            ShowSelection();
        }
        mChosenBeforeAction = nullptr;
        UserChangedValue();
    });
}

QStringList QVPopUpButton::itemTitles() const
{
    QStringList titles;
    for (QAction* action : mMenu->actions())
        titles << action->text();
    return titles;
}

void QVPopUpButton::setItemTitles(const QStringList& titles)
{
    mMenu->clear();
    for (const QString& title : titles)
        addItemWithTitle(title);
    selectItemAtIndex(titles.isEmpty() ? -1 : 0);
}

void QVPopUpButton::addItemWithTitle(const QString& title)
{
    mMenu->addItemWithTitle(title, QByteArray());
    if (mSelected < 0)
        selectItemAtIndex(0);
}

QVariantList QVPopUpButton::itemTags() const
{
    QVariantList tags;
    for (QVMenuItem* item : mMenu->items())
        tags << qint64(item->tag());
    return tags;
}

void QVPopUpButton::setItemTags(const QVariantList& tags)
{
    const QList<QVMenuItem*> items = mMenu->items();
    for (qsizetype i = 0; i < tags.size() && i < items.size(); ++i)
    {
        // JSON numbers arrive as reals.
        const QVariant& tag = tags.at(i);
        if (tag.typeId() == QMetaType::Double || tag.typeId() == QMetaType::LongLong || tag.typeId() == QMetaType::Int)
            items.at(i)->setTag(qint64(tag.toDouble()));
    }
}

qint64 QVPopUpButton::selectedTag() const
{
    const QVMenuItem* item = selectedItem();
    return item ? item->tag() : -1;
}

bool QVPopUpButton::selectItemWithTag(qint64 tag)
{
    QVMenuItem* item = mMenu->itemWithTag(tag);
    if (!item)
        return false;
    selectItemAtIndex(int(mMenu->actions().indexOf(item)));
    return true;
}

QVMenuItem* QVPopUpButton::selectedItem() const
{
    const QList<QVMenuItem*> items = mMenu->items();
    return mSelected >= 0 && mSelected < items.size() ? items.at(mSelected) : nullptr;
}

QString QVPopUpButton::titleOfSelectedItem() const
{
    const QList<QAction*> actions = mMenu->actions();
    return mSelected >= 0 && mSelected < actions.size() ? actions.at(mSelected)->text() : QString();
}

void QVPopUpButton::selectItemAtIndex(int index)
{
    mSelected = index >= 0 && index < mMenu->actions().size() ? index : -1;
    ShowSelection();
    NoteValueSetByProgram();
}

void QVPopUpButton::selectItemWithTitle(const QString& title)
{
    selectItemAtIndex(int(itemTitles().indexOf(title)));
}

void QVPopUpButton::performClick(QObject*)
{
    emit willPopUp();
    if (mPullsDown)
    {
        // The title item stays in the menu as the button's, out of sight.
        const QList<QAction*> actions = mMenu->actions();
        if (!actions.isEmpty())
            actions.first()->setVisible(false);
        mMenu->popup(MenuPosition());
        return;
    }
    QAction* selected = mSelected >= 0 ? mMenu->actions().value(mSelected) : nullptr;
    const QPoint position = MenuPosition();
    // Over the button, the selected item lines up with it; beside an edge, the menu starts there.
    if (position == mButton->mapToGlobal(QPoint(0, 0)))
        mMenu->popup(position, selected);
    else
        mMenu->popup(position);
}

QPoint QVPopUpButton::MenuPosition() const
{
    const QRect button(mButton->mapToGlobal(QPoint(0, 0)), mButton->size());
    const auto beside = [&](RectEdge edge) {
        switch (edge)
        {
        case kMinXEdge:
            return QPoint(button.left() - mMenu->sizeHint().width(), button.top());
        case kMaxXEdge:
            return QPoint(button.left() + button.width(), button.top());
        case kMaxYEdge:
            return QPoint(button.left(), button.top() - mMenu->sizeHint().height());
        case kMinYEdge:
        default:
            return QPoint(button.left(), button.top() + button.height());
        }
    };
    if (mPullsDown)
        return beside(mPreferredEdge.value_or(kMinYEdge));
    if (!mPreferredEdge)
        return button.topLeft();
    // Over the button unless the screen has no room for the menu there.
    QScreen* screen = QGuiApplication::screenAt(button.center());
    if (!screen)
        screen = mButton->screen();
    QAction* selected = mSelected >= 0 ? mMenu->actions().value(mSelected) : nullptr;
    const int offset = selected ? mMenu->actionGeometry(selected).top() : 0;
    const QRect over(QPoint(button.left(), button.top() - offset), mMenu->sizeHint());
    if (!screen || screen->availableGeometry().contains(over))
        return button.topLeft();
    return beside(*mPreferredEdge);
}

void QVPopUpButton::resizePopUpButtonHorizontallyToFit()
{
    qvr::qvr_resizeSelectedTitleHorizontallyToFit(this);
}

void QVPopUpButton::ShowSelection()
{
    mButton->setText(mImage ? QString() : titleOfSelectedItem());
}

void QVPopUpButton::setImage(const std::optional<QVImage>& image)
{
    mImage = image;
    if (image)
    {
        mButton->setIcon(QIcon(QPixmap::fromImage(qvr::copyAsImageRef(*image))));
        mButton->setIconSize(mButton->size());
    }
    else
        mButton->setIcon(QIcon());
    ShowSelection();
}

void QVPopUpButton::setRefusesFirstResponder(bool refuses)
{
    mButton->setFocusPolicy(refuses ? Qt::NoFocus : Qt::StrongFocus);
}

void QVPopUpButton::setBordered(bool bordered)
{
    mButton->setFlat(!bordered);
}

void QVPopUpButton::resizeEvent(QResizeEvent* event)
{
    QVControl::resizeEvent(event);
    mButton->setGeometry(rect());
    if (mImage)
        mButton->setIconSize(mButton->size());
}

namespace
{
// A plain push button's size hint by its style, font, title and flags: lists of rows give many
// pop-ups the same titles, and each new button would shape its title again.
struct HintKey
{
    const void* style;
    QFont font;
    QString text;
    int flags;
    bool operator==(const HintKey& other) const
    {
        return style == other.style && flags == other.flags && text == other.text && font == other.font;
    }
};
size_t qHash(const HintKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.style, key.font, key.text, key.flags);
}

QSize PlainButtonHint(const QPushButton* button, const QFont& font, const QString& text, int flags)
{
    // A button with an icon or a menu of its own is measured as it is.
    if (!button->icon().isNull() || button->menu())
        return button->sizeHint();
    static QHash<HintKey, QSize> hints;
    HintKey key{button->style(), font, text, flags};
    if (const auto found = hints.constFind(key); found != hints.cend())
        return *found;
    // Titles come and go with what the lists show: the cache stays small.
    if (hints.size() >= 4096)
        hints.clear();
    const QSize hint = button->sizeHint();
    hints.insert(std::move(key), hint);
    return hint;
}
} // namespace

QVPopUpButton::Face QVPopUpButton::ButtonFace() const
{
    return Face{mButton->style(),
                (mButton->isDefault() ? 1 : 0) | (mButton->autoDefault() ? 2 : 0) | (mButton->isFlat() ? 4 : 0) |
                    (mButton->layoutDirection() == Qt::RightToLeft ? 8 : 0),
                // The face shows an icon only through setImage.
                mImage ? mButton->icon().cacheKey() : 0, mButton->iconSize()};
}

QSizeF QVPopUpButton::fittingSize() const
{
    const QFont font = mButton->font();
    const QString text = mButton->text();
    const Face face = ButtonFace();
    QStringList titles = itemTitles();
    if (mFitting && mFitting->face == face && mFitting->text == text && mFitting->titles == titles &&
        mFitting->font == font)
        return mFitting->size;
    const QSize hint = PlainButtonHint(mButton, font, text, face.flags);
    // Every item is the shown title (a pop-up holding only its current choice): the size hint
    // already fits it.
    const bool onlyTheShownTitle =
        !titles.isEmpty() && std::all_of(titles.cbegin(), titles.cend(), [&](const QString& title) { return title == text; });
    QSizeF size(hint);
    if (!onlyTheShownTitle)
    {
        const QFontMetricsF metrics(font);
        // The button's own margins: what its size hint adds to the shown title.
        const double chrome = hint.width() - metrics.horizontalAdvance(text);
        double widest = 0;
        for (const QString& title : titles)
            widest = std::max(widest, metrics.horizontalAdvance(title));
        size = QSizeF(std::ceil(chrome + widest), hint.height());
    }
    mFitting = Fitting{font, text, face, std::move(titles), size};
    return size;
}
