#include "HIFramework/QVButton.h"

#include "HIFramework/AnimatingButtonCell.h"

#include <QCheckBox>
#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

QVButton::QVButton(const QRectF& frame, QWidget* parent) : QVControl(frame, parent)
{
    MakeButton();
}

QVButton::~QVButton() = default;

void QVButton::MakeButton()
{
    const QString title = mButton ? mButton->text() : QString();
    const bool checked = mButton && mButton->isChecked();
    delete mButton;
    if (mType == Switch)
        mButton = new QCheckBox(this);
    else if (mType == Radio)
        mButton = new QRadioButton(this);
    else
        mButton = new QPushButton(this);
    if (mType == PushOnPushOff)
        mButton->setCheckable(true);
    mButton->setText(title);
    mButton->setChecked(checked);
    mButton->setGeometry(rect());
    mButton->show();
    mButton->installEventFilter(this);
    // A cell shows the pressed and the on look: each change is a paint.
    connect(mButton, &QAbstractButton::pressed, this, [this] { update(); });
    connect(mButton, &QAbstractButton::released, this, [this] { update(); });
    connect(mButton, &QAbstractButton::toggled, this, [this] { update(); });
    // clicked is the user's alone: setChecked by program never emits it.
    connect(mButton, &QAbstractButton::clicked, this, [this] {
        if (mType == MomentaryPushIn)
            UserPerformedAction();
        else
            UserChangedValue();
    });
}

QString QVButton::title() const
{
    return mButton->text();
}

void QVButton::setTitle(const QString& title)
{
    mButton->setText(title);
}

void QVButton::setTitleBaselineOffset(double offset)
{
    mTitleBaselineOffset = offset;
    mButton->update();
}

void QVButton::PaintRaisedTitle()
{
    QStylePainter painter(mButton);
    QStyleOptionButton option;
    option.initFrom(mButton);
    option.text = mButton->text();
    option.icon = mButton->icon();
    option.iconSize = mButton->iconSize();
    option.state |= mButton->isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    if (mButton->isChecked())
        option.state |= QStyle::State_On;
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    option.rect.translate(0, -qRound(mTitleBaselineOffset));
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
}

void QVButton::setButtonType(int type)
{
    if (type == mType)
        return;
    mType = type;
    MakeButton();
}

int QVButton::state() const
{
    return mButton->isChecked() ? 1 : 0;
}

void QVButton::setState(int state)
{
    mButton->setChecked(state != 0);
    update();
    NoteValueSetByProgram();
}

QVariant QVButton::objectValue() const
{
    return qint64(state());
}

void QVButton::setObjectValue(const QVariant& value)
{
    setState(value.toInt());
}

void QVButton::performClick(QObject*)
{
    mButton->click();
}

void QVButton::resizeEvent(QResizeEvent* event)
{
    QVControl::resizeEvent(event);
    mButton->setGeometry(rect());
}

QSizeF QVButton::fittingSize() const
{
    return mButton->sizeHint();
}

void QVButton::setFlipped(bool flipped)
{
    mFlipped = flipped;
    update();
}

bool QVButton::isHighlighted() const
{
    return mButton->isDown();
}

void QVButton::setCell(std::unique_ptr<AnimatingButtonCell> cell)
{
    mCell = std::move(cell);
    update();
}

void QVButton::paintEvent(QPaintEvent*)
{
    if (!mCell)
        return;
    QPainter painter(this);
    // The cell draws in the view's own coordinates: bottom-up unless the button is flipped.
    if (!mFlipped)
    {
        painter.translate(0, height());
        painter.scale(1, -1);
    }
    mCell->drawWithFrame(painter, bounds(), this);
}

bool QVButton::eventFilter(QObject* watched, QEvent* event)
{
    // With a cell, the inner button keeps the state and the clicks but draws nothing.
    if (watched == mButton && event->type() == QEvent::Paint && mCell)
        return true;
    // Qt has no baseline offset for a push button's title: the button is drawn here, its title
    // raised.
    if (watched == mButton && event->type() == QEvent::Paint && mTitleBaselineOffset != 0 &&
        qobject_cast<QPushButton*>(mButton))
    {
        PaintRaisedTitle();
        return true;
    }
    return QVControl::eventFilter(watched, event);
}
