#include "HIFramework/DisplayImageController.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include "MFramework/XClipboardDataSet.h"
#include "Platform/Desktop.h"
#include "Utility/Images/QVImageExtensions.h"
#include "XCAF/XErrorHandler.h"

namespace
{
std::vector<QPointer<QWidget>>& Open()
{
    static std::vector<QPointer<QWidget>> open;
    return open;
}

QWidget* NewWindow()
{
    auto* window = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Display Image"));
    return window;
}
} // namespace

QVResult<int64_t> DisplayImageController::DisplayImageWithContents(const std::shared_ptr<XClipboardDataSet>& contents)
{
    QVAssertMainThread();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QVFailure(Platform::DesktopNotAvailable(QStringLiteral("The image window")));
    if (!contents)
        return int64_t(0);
    QWidget* content = nullptr;
    QSize size;
    const bool hasImage = contents->HasImage();
    const bool hasText = !contents->PlainText().value_or(QString()).isEmpty();
    if (!hasImage && !hasText)
        return int64_t(0);
    if (const std::optional<QVImage> image = hasImage ? contents->Image() : std::nullopt)
    {
        const QImage pixels = qvr::copyAsImageRef(*image);
        if (pixels.isNull())
            return int64_t(0);
        auto* label = new QLabel;
        label->setPixmap(QPixmap::fromImage(pixels));
        content = label;
        size = pixels.size();
    }
    else if (const std::optional<QVStyledText> text = hasText ? contents->AttributedString(true) : std::nullopt;
             text && !text->String().isEmpty())
    {
        auto* label = new QLabel;
        label->setTextFormat(Qt::RichText);
        label->setText(text->HTMLString());
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setMargin(12);
        content = label;
        size = label->sizeHint();
    }
    if (!content)
        return int64_t(0);

    QWidget* window = NewWindow();
    auto* scroll = new QScrollArea(window);
    scroll->setWidget(content);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    // At its own size, up to most of the screen; larger contents scroll.
    const QRect available = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                              : QRect(0, 0, 1024, 768);
    window->resize(std::min(size.width() + 2, available.width() * 9 / 10),
                   std::min(size.height() + 2, available.height() * 9 / 10));
    window->move(available.center() - window->rect().center());
    window->show();
    window->raise();
    window->activateWindow();
    Open().emplace_back(window);
    return int64_t(window->winId());
}

size_t DisplayImageController::OpenCount()
{
    auto& open = Open();
    std::erase_if(open, [](const QPointer<QWidget>& window) { return window.isNull() || !window->isVisible(); });
    return open.size();
}
