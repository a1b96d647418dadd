#include "EditorKit/YellowAlertController.h"

#include <algorithm>
#include <utility>

#include "EditorKit/YellowAlert.h"

#include "Defines/QVOpen.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVViewExtensions.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// Kept away from every window until the banner has a window to go into.
constexpr double kOutOfSight = -100000;
} // namespace

YellowAlertController::YellowAlertController() = default;

YellowAlertController::~YellowAlertController()
{
    if (mView)
        delete mView.data();
}

void YellowAlertController::InstallClasses()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QVLayoutLoader::RegisterClass<YellowAlertBackground>();
    QVLayoutLoader::RegisterClass<YellowAlertResizingTextField>();
    QVLayoutLoader::RegisterOwnerClass(YellowAlertController::staticMetaObject, [] { return new YellowAlertController; });
}

bool YellowAlertController::Load()
{
    InstallClasses();
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("YellowAlertView"), this) || !mView || !i_text)
    {
        QVLog("always", "The banner could not be built");
        return false;
    }
    qvr::flipAutoresizingMask(mView);
    if (i_button)
        i_text->setCenterButton(i_button);
    return true;
}

void YellowAlertController::SetUp(const QString& message, const QString& buttonTitle)
{
    i_text->setStringValue(message);
    if (i_button)
    {
        if (!buttonTitle.isEmpty())
        {
            i_button->setTitle(buttonTitle);
            i_button->sizeToFit();
        }
        else
        {
            // In the banner's own (flipped) coordinates: from the field's bottom to the button's.
            const double distance = i_button->frame().bottom() - i_text->frame().bottom() - 4;
            const QRectF frame = mView->frame();
            mView->setFrameSize(QSizeF(frame.width(), frame.height() - distance));
            i_text->setCenterButton(nullptr);
            delete i_button.data();
        }
    }
    if (i_helpButton)
        i_helpButton->setHidden(i_helpURL.isEmpty());
}

void YellowAlertController::MoveToWindow()
{
    QVWindow* window = YellowAlert::FrontmostEditorWindow();
    QVView* content = window ? window->contentView() : nullptr;
    i_currentWindow = window;
    if (mPushedContent != content)
        PushContent(mPushedContent, -std::exchange(mPushed, 0.0));
    if (!content)
    {
        mView->setFrameOrigin(QPointF(kOutOfSight, kOutOfSight));
        mView->hide();
        return;
    }
    const QRectF bounds = content->bounds();
    const double height = mView->frame().height();
    const double width = bounds.width() - 2 * kInsetX;
    const double y = content->isFlipped() ? bounds.top() + kInsetY : bounds.bottom() - kInsetY - height;
    if (mView->superview() != content)
        content->addSubview(mView);
    mView->setFrame(QRectF(bounds.left() + kInsetX, y, width, height));
    i_text->adjustFrameSize();
    mView->show();
    mView->raise();
    const double room = mView->frame().height() + 2 * kInsetY;
    PushContent(content, room - mPushed);
    mPushedContent = content;
    mPushed = room;
}

void YellowAlertController::PushContent(QVView* content, double by)
{
    if (!content || by == 0)
        return;
    const bool flipped = content->isFlipped();
    for (QVView* view : content->subviews())
    {
        if (view == mView.data())
            continue;
        QRectF frame = view->frame();
        const uint32_t mask = view->autoresizingMask();
        if (mask & QVView::HeightSizable)
        {
            // Its top edge comes down; its bottom stays.
            frame.setHeight(std::max(0.0, frame.height() - by));
            if (flipped)
                frame.moveTop(frame.top() + by);
        }
        else if (mask & (flipped ? QVView::MaxYMargin : QVView::MinYMargin))
            // Held to the top: it moves down.
            frame.moveTop(frame.top() + (flipped ? by : -by));
        else
            continue;
        view->setFrame(frame);
    }
}

void YellowAlertController::Close()
{
    Kill();
}

void YellowAlertController::Kill()
{
    PushContent(mPushedContent, -std::exchange(mPushed, 0.0));
    if (mView)
    {
        mView->hide();
        mView->removeFromSuperview();
    }
    i_currentWindow = nullptr;
    if (YellowAlert::Current() == this)
        YellowAlert::Forget();
    // Not at once: a button of the view may be what asked.
    deleteLater();
}

void YellowAlertController::doButton(QObject*)
{
    // The block may show another banner, which has ended this one already.
    const std::function<void()> task = i_buttonTask;
    if (task)
        task();
    Close();
}

void YellowAlertController::doClose(QObject*)
{
    Close();
}

void YellowAlertController::doHelp(QObject*)
{
    if (!i_helpURL.isEmpty())
        qvr::qvOpenKeyedURL(i_helpURL);
}
