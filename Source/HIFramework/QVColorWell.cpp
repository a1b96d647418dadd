#include "HIFramework/QVColorWell.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

#include "Utility/Colors/NamedColors.h"

namespace
{
QPointer<QVColorWell> gActiveWell;
}

QVColorWell::QVColorWell(const QRectF& frame, QWidget* parent) : QVControl(frame, parent)
{
}

QVColorWell::~QVColorWell()
{
    delete mChooser.data();
}

QColorDialog* QVColorWell::chooser() const
{
    return mChooser.data();
}

void QVColorWell::setColor(const QColor& color)
{
    mColor = color;
    NoteValueSetByProgram();
    update();
}

void QVColorWell::setColorName(const QString& name)
{
    if (const auto named = NamedColors::colorWithName(name))
    {
        mColorName = name;
        setColor(named->Resolve());
    }
}

void QVColorWell::activate(bool exclusive)
{
    if (exclusive && gActiveWell && gActiveWell != this)
        gActiveWell->deactivate();
    gActiveWell = this;
    mActive = true;
    if (!mChooser)
    {
        mChooser = new QColorDialog(mColor, window());
        mChooser->setOption(QColorDialog::ShowAlphaChannel);
        // colorSelected comes from the user's choice only.
        connect(mChooser, &QColorDialog::colorSelected, this, [this](const QColor& chosen) {
            mColor = chosen;
            update();
            UserChangedValue();
        });
        connect(mChooser, &QDialog::finished, this, [this] { mActive = false; });
    }
    mChooser->setCurrentColor(mColor);
    PresentChooser(mChooser);
    update();
}

void QVColorWell::PresentChooser(QColorDialog* chooser)
{
    chooser->open();
}

void QVColorWell::DismissChooser(QColorDialog* chooser)
{
    chooser->hide();
}

void QVColorWell::deactivate()
{
    mActive = false;
    if (gActiveWell == this)
        gActiveWell = nullptr;
    if (mChooser)
        DismissChooser(mChooser);
    update();
}

void QVColorWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(mActive ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid));
    painter.setBrush(palette().color(QPalette::Button));
    painter.drawRect(bounds);
    painter.fillRect(QRectF(rect()).adjusted(4, 4, -4, -4), mColor);
}

void QVColorWell::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isEnabled())
    {
        activate(true);
        event->accept();
        return;
    }
    QVControl::mousePressEvent(event);
}
