#include "HIFramework/QVButton.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

QVButton::QVButton(const QRectF& frame, QWidget* parent) : QVControl(frame, parent)
{
    MakeButton();
}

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
    mButton->setText(title);
    mButton->setChecked(checked);
    mButton->setGeometry(rect());
    mButton->show();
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
