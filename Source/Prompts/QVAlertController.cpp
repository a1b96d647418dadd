#include "Prompts/QVAlertController.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QEvent>
#include <QShortcut>

#include "HIFramework/EngineWindowHandling.h"
#include "HIFramework/QVImageView.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/QVIconRegistry.h"
#include "Platform/Clock.h"
#include "HIFramework/PromptWindowPlacement.h"
#include "XCAF/XErrorHandler.h"

// What the action learns of the alert, kept past the controller.
struct QVAlertController::Outcome
{
    QPointer<QVAlertController> controller;
    bool closed = false;
    int resultButton = 0;
    QString button1;
    QString button2;
};

namespace
{
QString TrimmedAlertText(const QString& text)
{
    return text.trimmed();
}

// Held by the action: the controller's answers while it lives, the last ones after.
class AlertWindowHandle final : public HAlertWindowController
{
public:
    explicit AlertWindowHandle(std::shared_ptr<void> outcome, std::function<bool()> complete,
                               std::function<int()> result, std::function<QString(int)> text,
                               std::function<void()> destroy)
        : mOutcome(std::move(outcome)), mComplete(std::move(complete)), mResult(std::move(result)),
          mText(std::move(text)), mDestroy(std::move(destroy))
    {
    }
    bool IsComplete() override { return mComplete(); }
    void ActionDestroyed() override { mDestroy(); }
    int ResultButton() override { return mResult(); }
    QString Button1Text() override { return mText(1); }
    QString Button2Text() override { return mText(2); }

private:
    std::shared_ptr<void> mOutcome;
    std::function<bool()> mComplete;
    std::function<int()> mResult;
    std::function<QString(int)> mText;
    std::function<void()> mDestroy;
};
} // namespace

QVAlertController::QVAlertController()
    : PromptWindowController(QVPreferences::kAlert_LocationID, FrontOnClose::Leave),
      mOutcome(std::make_shared<Outcome>())
{
    mOutcome->controller = this;
}

QVAlertController::~QVAlertController() = default;

namespace
{
struct AlertBuiltAhead
{
    bool keep = false;
    bool scheduled = false;
    QPointer<QVAlertController> alert;
};

AlertBuiltAhead& BuiltAhead()
{
    static AlertBuiltAhead ahead;
    return ahead;
}
} // namespace

QVAlertController* QVAlertController::BuildFromLayout()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    auto* controller = new QVAlertController;
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("EngineAlert"), controller) || !controller->window() ||
        !controller->mTitleView || !controller->mExplanationView || !controller->mButton1 || !controller->mButton2)
    {
        QVLog("always", "The alert window could not be built");
        delete controller;
        return nullptr;
    }
    return controller;
}

QVAlertController* QVAlertController::newAlertController()
{
    QVAlertController* controller = BuiltAhead().alert;
    BuiltAhead().alert = nullptr;
    if (!controller)
        controller = BuildFromLayout();
    if (!controller)
        return nullptr;
    controller->mPlaceAsDialog = qvr::WindowPositionFromPref(QVPreferences::kAlert_LocationID).height() <= 1;
    qvr::SetWindowPositionFromPref(controller->window(), QVPreferences::kAlert_LocationID);
    return controller;
}

void QVAlertController::KeepOneBuiltAhead(bool keep, double delay)
{
    QVAssertMainThread();
    AlertBuiltAhead& ahead = BuiltAhead();
    ahead.keep = keep;
    if (!keep)
    {
        delete ahead.alert.data();
        ahead.alert = nullptr;
        return;
    }
    BuildOneAhead(delay);
}

void QVAlertController::BuildOneAhead(double delay)
{
    AlertBuiltAhead& ahead = BuiltAhead();
    if (!ahead.keep || ahead.alert || ahead.scheduled)
        return;
    ahead.scheduled = true;
    // Later, from the run loop: never in the way of the window that is showing or closing now.
    Platform::Clock::Get().After(
        delay,
        []
        {
            AlertBuiltAhead& later = BuiltAhead();
            later.scheduled = false;
            if (!later.keep || later.alert)
                return;
            later.alert = BuildFromLayout();
            if (QVWindow* window = later.alert ? later.alert->window() : nullptr)
            {
                window->ensurePolished();
                window->winId();
            }
        });
}

void QVAlertController::awakeFromNib()
{
    QVWindow* shown = window();
    if (!shown)
        return;
    mLayoutTitle = shown->windowTitle();
    // The alert built ahead lives hidden from start-up, listed to screen readers by its title.
    shown->setWindowTitle(QVFormat(mLayoutTitle, QStringLiteral("Quavrel")));
    // The engine's icon, as a desktop dialog shows its program's.
    if (auto* icon = shown->findChild<QVImageView*>(QStringLiteral("icon")))
        icon->setImage(QVIconRegistryImageWithName(QVIconRegistry::kQuavrel));
    // A floating panel: above the other programs' windows, and left showing when another
    // program comes forward (a tool window never hides with its program).
    shown->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
    shown->setWindowModality(Qt::NonModal);
    shown->setAttribute(Qt::WA_ShowWithoutActivating, false);
    shown->installEventFilter(this);
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter})
    {
        auto* shortcut = new QShortcut(QKeySequence(key), shown);
        connect(shortcut, &QShortcut::activated, this, [this] { button1Pressed(mButton1); });
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), shown);
    connect(escape, &QShortcut::activated, this,
            [this]
            {
                if (mButton2 && !mButton2->isHidden())
                    button2Pressed(mButton2);
            });
}

void QVAlertController::setTitle(const std::optional<QString>& title)
{
    if (title && mTitleView)
        mTitleView->setStringValue(TrimmedAlertText(*title));
}

QString QVAlertController::title() const
{
    return mTitleView ? mTitleView->stringValue() : QString();
}

void QVAlertController::setExplanation(const std::optional<QString>& explanation)
{
    if (!mExplanationView)
        return;
    if (explanation)
        mExplanationView->setStringValue(TrimmedAlertText(*explanation));
    QVWindow* shown = window();
    if (!shown)
        return;
    const QRectF field = mExplanationView->frame();
    const double needed = mExplanationView->HeightForWidth(mExplanationView->stringValue(), field.width());
    qvr::qvr_resizeWindowHeightBy(shown, float(needed - field.height()));
    qvr::MoveWindowOntoScreen(shown);
}

QString QVAlertController::explanation() const
{
    return mExplanationView ? mExplanationView->stringValue() : QString();
}

void QVAlertController::setButton1Text(const std::optional<QString>& text)
{
    if (!text || !mButton1)
        return;
    mButton1->setTitle(TrimmedAlertText(*text));
    resizeButtons();
}

QString QVAlertController::button1Text() const
{
    return mButton1 ? mButton1->title() : mOutcome->button1;
}

void QVAlertController::setButton2Text(const std::optional<QString>& text)
{
    if (!text || !mButton2)
        return;
    if (text->isEmpty())
    {
        mButton2->setHidden(true);
        mButton2->setTitle(QString());
    }
    else
    {
        mButton2->setTitle(TrimmedAlertText(*text));
        mButton2->setHidden(false);
    }
    resizeButtons();
}

QString QVAlertController::button2Text() const
{
    return mButton2 ? mButton2->title() : mOutcome->button2;
}

namespace
{
QVAlertController::ButtonMetrics& AlertButtonMetrics()
{
    static QVAlertController::ButtonMetrics metrics;
    return metrics;
}

bool& AlertButtonMetricsMeasured()
{
    static bool measured = false;
    return measured;
}
} // namespace

QVAlertController::ButtonMetrics QVAlertController::MeasuredButtonMetrics()
{
    return AlertButtonMetrics();
}

void QVAlertController::resizeButtons()
{
    if (!mButton1 || !mButton2 || !mButton1->superview())
        return;
    ButtonMetrics& metrics = AlertButtonMetrics();
    const QRectF first = mButton1->frame();
    const QRectF second = mButton2->frame();
    const double superWidth = mButton1->superview()->frame().width();
    // Measured from the layout as built, before any title changed it, and kept: a later alert
    // must not take its measures from a window an earlier one stretched.
    if (!AlertButtonMetricsMeasured())
    {
        AlertButtonMetricsMeasured() = true;
        metrics.minimumWidth = std::ceil(first.width());
        metrics.rightDistance = std::ceil(superWidth - first.right());
        metrics.gap = std::ceil(first.left() - second.right());
    }
    const double width1 = std::max(std::floor(mButton1->fittingSize().width()), metrics.minimumWidth);
    const double width2 = std::max(std::floor(mButton2->fittingSize().width()), metrics.minimumWidth);
    const double left1 = superWidth - metrics.rightDistance - width1;
    mButton1->setFrame(QRectF(left1, first.y(), width1, first.height()));
    mButton2->setFrame(QRectF(left1 - metrics.gap - width2, second.y(), width2, second.height()));
}

void QVAlertController::Show()
{
    QVWindow* shown = window();
    if (!shown)
        return;
    shown->setWindowTitle(QVFormat(mLayoutTitle, QStringLiteral("Quavrel")));
    if (mPlaceAsDialog)
        qvr::PlaceWindowAsDialog(shown);
    if (mNextEngineWindow.isValid())
    {
        PromptWindowPlacement placement(shown, false);
        ASetNextEngineWindow::ExecuteActionOnWindow(placement, mNextEngineWindow);
    }
    mShown = true;
    qvr::addWindowController(this);
    EngineWindowHandling::OrderFrontAndTakeFocus(shown);
}

void QVAlertController::button1Pressed(QObject*)
{
    PressButton(1);
}

void QVAlertController::button2Pressed(QObject*)
{
    PressButton(2);
}

void QVAlertController::PressButton(int button)
{
    if (mClosed)
        return;
    mResultButton = button;
    mOutcome->resultButton = button;
    // The block may show another window or end the macro: the alert is out of the way first.
    const std::function<void()> action = button == 1 ? mButton1Action : mButton2Action;
    Kill();
    if (action)
        action();
}

bool QVAlertController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && event->type() == QEvent::Close && !mClosed)
    {
        WindowWillClose();
        return false;
    }
    return QVWindowController::eventFilter(watched, event);
}

void QVAlertController::WindowWillClose()
{
    mClosed = true;
    mOutcome->closed = true;
    mOutcome->button1 = button1Text();
    mOutcome->button2 = button2Text();
    EndWindow();
    BuildOneAhead(0);
}

std::unique_ptr<HAlertWindowController> QVAlertController::NewHandle()
{
    const std::shared_ptr<Outcome> outcome = mOutcome;
    return std::make_unique<AlertWindowHandle>(
        outcome, [outcome] { return outcome->closed; }, [outcome] { return outcome->resultButton; },
        [outcome](int button)
        {
            if (QVAlertController* controller = outcome->controller)
                return button == 1 ? controller->button1Text() : controller->button2Text();
            return button == 1 ? outcome->button1 : outcome->button2;
        },
        [outcome]
        {
            if (QVAlertController* controller = outcome->controller)
                controller->ActionDestroyed();
        });
}
