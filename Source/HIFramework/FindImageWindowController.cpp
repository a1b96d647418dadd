#include "HIFramework/FindImageWindowController.h"

#include <QPainter>
#include <QVBoxLayout>

#include "HIFramework/FindImageMasterController.h"
#include "HIFramework/FloatingOverlayWindow.h"
#include "Platform/Clock.h"
#include "XCAF/XErrorHandler.h"

FindImageView::FindImageView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor FindImageView::BoxColor(uint8_t colorIndex, double alpha)
{
    QColor colour;
    switch (colorIndex)
    {
    case 0:
        colour = QColor::fromRgbF(0, 1, 0);
        break;
    case 1:
        colour = QColor::fromRgbF(0, 0.5, 0);
        break;
    default:
        colour = QColor::fromRgbF(1, 0.5, 0);
        break;
    }
    colour.setAlphaF(float(0.5 * alpha));
    return colour;
}

void FindImageView::paintEvent(QPaintEvent*)
{
    QVAssertMainThread();
    QWidget* top = window();
    const QRectF frame(top->geometry());
    QPainter painter(this);
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    for (const FindImageDisplayEntry& entry : FindImageMasterController::displayEntries())
    {
        if (!entry.rectangle.intersects(frame))
            continue;
        QVAssertText(entry.alpha >= 0, "i.alpha >= 0");
        if (entry.alpha < 0)
            continue;
        const QRectF box = entry.rectangle.translated(-frame.topLeft());
        painter.fillRect(box, BoxColor(entry.colorIndex, entry.alpha));
        const QString label = FindImageMasterController::Label(entry.fuzz, box.size());
        if (label.isEmpty())
            continue;
        QColor black(Qt::black);
        black.setAlphaF(entry.alpha);
        painter.setPen(black);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, label);
    }
}

FindImageWindowController::FindImageWindowController()
{
    auto* window = new FloatingOverlayWindow();
    window->setObjectName(QStringLiteral("FindImage"));
    // Frameless, so never shown; it lets tools and tests tell the overlay apart.
    window->setWindowTitle(QStringLiteral("Found Images"));
    auto* view = new FindImageView(window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    i_window = window;
    i_view = view;
}

FindImageWindowController::~FindImageWindowController()
{
    delete i_window.data();
}

void FindImageWindowController::SetupForScreen(QScreen* screen)
{
    QVAssertMainThread();
    i_forScreen = screen;
    i_lastUsed = Platform::Clock::Get().AbsoluteTime();
    i_forScreenFrame = QRectF(screen->geometry());
    setWindowFrame(i_forScreenFrame);
    FloatingOverlayWindow::ShowOnly(i_window, QRegion());
    i_window->show();
}

void FindImageWindowController::Redisplay(const std::vector<FindImageDisplayEntry>& entries)
{
    if (!i_window)
        return;
    const QRectF frame(i_window->geometry());
    QRegion boxes;
    for (const FindImageDisplayEntry& entry : entries)
        if (entry.rectangle.intersects(frame))
            boxes += entry.rectangle.translated(-frame.topLeft()).toAlignedRect();
    FloatingOverlayWindow::ShowOnly(i_window, boxes);
    if (i_view)
        i_view->update();
}

void FindImageWindowController::setWindowFrame(const QRectF& frame)
{
    if (i_window)
        i_window->setGeometry(frame.toAlignedRect());
}
