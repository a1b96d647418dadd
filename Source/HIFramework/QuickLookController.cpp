#include "HIFramework/QuickLookController.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

namespace
{
QuickLookController*& Shared()
{
    static QuickLookController* shared = nullptr;
    return shared;
}
} // namespace

QuickLookController* QuickLookController::controller()
{
    return Shared();
}

QuickLookController* QuickLookController::controllerCreating()
{
    if (!Shared())
        Shared() = new QuickLookController();
    return Shared();
}

QuickLookController::QuickLookController()
{
    // A preview floats over the editor and leaves the keyboard where it is.
    mWindow = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    mWindow->setObjectName(QStringLiteral("QuickLook"));
    mWindow->setWindowTitle(QStringLiteral("Quick Look"));
    mWindow->setAttribute(Qt::WA_ShowWithoutActivating);
    mWindow->resize(256, 256);
    auto* layout = new QVBoxLayout(mWindow);
    mLabel = new QLabel(mWindow);
    mLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(mLabel);
}

QuickLookController::~QuickLookController()
{
    delete mWindow;
}

QWidget* QuickLookController::window() const
{
    return mWindow;
}

void QuickLookController::show()
{
    if (mWindow)
        mWindow->show();
}

void QuickLookController::close()
{
    if (Shared() == this)
        Shared() = nullptr;
    delete this;
}

void QuickLookController::setImage(const std::optional<QVImage>& image)
{
    mImage = image;
    if (!mLabel)
        return;
    if (!image || image->PointSize().isEmpty())
    {
        mLabel->setPixmap(QPixmap());
        return;
    }
    const QSizeF size = image->PointSize().scaled(QSizeF(240, 240), Qt::KeepAspectRatio);
    QImage canvas(size.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    // Images draw in bottom-up coordinates.
    painter.translate(0, canvas.height());
    painter.scale(1, -1);
    image->Draw(painter, QRectF(QPointF(0, 0), canvas.size()), QPainter::CompositionMode_SourceOver);
    painter.end();
    mLabel->setPixmap(QPixmap::fromImage(canvas));
}

void QuickLookController::setImage(const std::optional<QVImage>& image, int, float, float)
{
    setImage(image);
}
