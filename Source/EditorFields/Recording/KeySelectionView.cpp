#include "EditorFields/Recording/KeySelectionView.h"

#include <cmath>
#include <mutex>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QPainter>

#include "EditorKit/EditorShell.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVWindow.h"
#include "MFramework/XIcon.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr double kCloseSize = 13;
constexpr double kCloseRightInset = 18; // 13 + 5
constexpr double kTextSize = 11;

// A button named by the text shown; its role description rides in the description, which is
// what a screen reader here reads after the role.
class AccessibleKeySelectionView final : public QAccessibleWidget
{
public:
    explicit AccessibleKeySelectionView(KeySelectionView* view) : QAccessibleWidget(view, QAccessible::Button) {}
    KeySelectionView* view() const { return static_cast<KeySelectionView*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        switch (t)
        {
        case QAccessible::Name:
            return view()->accessibilityLabel();
        case QAccessible::Description:
            return KeySelectionView::accessibilityRoleDescription();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            view()->accessibilityPerformPress();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* AccessibleKeySelectionFactory(const QString&, QObject* object)
{
    // Exactly the recording fields, whatever their subclass.
    if (auto* view = qobject_cast<KeySelectionView*>(object))
        return new AccessibleKeySelectionView(view);
    return nullptr;
}

std::function<bool()>& EngineIsRunningHook()
{
    static std::function<bool()> hook;
    return hook;
}

QImage ClearImage(const QVColor& tint)
{
    const std::optional<QVImage> close = XIcon(QVIconRegistry::kHUDClose).GetImageForDisplay();
    if (!close)
        return QImage();
    return qvr::copyAsImageRef(qvr::qvr_tintedImage(*close, tint));
}
} // namespace

KeySelectionView::KeySelectionView(const QRectF& frame, QWidget* parent) : QVControl(frame, parent)
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(AccessibleKeySelectionFactory); });
    setTag(-1);
    setFocusPolicy(Qt::StrongFocus);
    mSelf = std::shared_ptr<KeySelectionView>(this, [](KeySelectionView*) {});
}

void KeySelectionView::GiveUpFocusSoonWithoutEngine()
{
    if (EngineIsRunning())
        return;
    PerformCoalesced::Perform<KeySelectionView>(mSelf, QStringLiteral("stopBeingFirstResponder"), kNoEngineResignDelay,
                                                [](const std::shared_ptr<KeySelectionView>& view) {
                                                    view->resignFirstResponderIfFirst();
                                                });
}

KeySelectionView::~KeySelectionView()
{
    StopBeforeDestruction();
}

void KeySelectionView::StopBeforeDestruction()
{
    if (mStopped)
        return;
    mStopped = true;
    ObserveWindowKeyChanges(false);
    noteKeyAndFirstResponder(false);
}

const KeySelectionView::KSVColors& KeySelectionView::normalColors()
{
    static const KSVColors colors{NamedColors::ksvNormalFill(), NamedColors::ksvNormalStroke(),
                                  NamedColors::ksvNormalEnabled(), NamedColors::ksvNormalDisabled()};
    return colors;
}

const KeySelectionView::KSVColors& KeySelectionView::firstKeyColors()
{
    static const KSVColors colors{NamedColors::ksvFirstKeyFill(), NamedColors::ksvFirstKeyStroke(),
                                  NamedColors::ksvFirstKeyEnabled(), NamedColors::ksvFirstKeyDisabled()};
    return colors;
}

const KeySelectionView::KSVColors& KeySelectionView::firstColors()
{
    static const KSVColors colors{NamedColors::ksvFirstFill(), NamedColors::ksvFirstStroke(),
                                  NamedColors::ksvFirstEnabled(), NamedColors::ksvFirstDisabled()};
    return colors;
}

void KeySelectionView::setHasClearButton(bool hasClearButton)
{
    mHasClearButton = hasClearButton;
    update();
}

QRectF KeySelectionView::closeFrame() const
{
    const QRectF b = bounds();
    return QRectF(b.right() - kCloseRightInset, std::ceil(b.center().y() - kCloseSize / 2), kCloseSize, kCloseSize);
}

bool KeySelectionView::pointInCloseButton(const QPointF& point) const
{
    return mClearButtonShown && closeFrame().contains(point);
}

bool KeySelectionView::EngineIsRunning()
{
    if (EngineIsRunningHook())
        return EngineIsRunningHook()();
    const EditorShell* shell = EditorShell::Get();
    return shell && shell->isEngineRunning();
}

void KeySelectionView::SetEngineIsRunningHook(std::function<bool()> hook)
{
    EngineIsRunningHook() = std::move(hook);
}

bool KeySelectionView::isFirstResponder() const
{
    const QVWindow* window = qvWindow();
    return window && window->firstResponder() == this;
}

bool KeySelectionView::isKeyAndFirstResponder() const
{
    return isFirstResponder() && qvWindow()->isKeyWindow();
}

void KeySelectionView::resignFirstResponderIfFirst()
{
    if (isFirstResponder())
        qvWindow()->makeFirstResponder(nullptr);
}

bool KeySelectionView::accessibilityPerformPress()
{
    if (QVWindow* window = qvWindow())
        window->makeFirstResponder(this);
    return true;
}

bool KeySelectionView::becomeFirstResponder()
{
    ObserveWindowKeyChanges(true);
    update();
    // Told on the next turn of the loop as well as at the next draw: the window records its new
    // first responder once this returns, and a field given the focus inside a row that is
    // fading in may not draw again before the user types.
    QMetaObject::invokeMethod(
        this, [this] { noteKeyAndFirstResponder(isKeyAndFirstResponder()); }, Qt::QueuedConnection);
    return QVControl::becomeFirstResponder();
}

bool KeySelectionView::resignFirstResponder()
{
    // Gone with the focus, before the next draw: Qt gives a clicked field the focus before the
    // press reaches it, and a button drawn for the last focus must not take that first press.
    mClearButtonShown = false;
    ObserveWindowKeyChanges(false);
    noteKeyAndFirstResponder(false);
    update();
    return QVControl::resignFirstResponder();
}

void KeySelectionView::ObserveWindowKeyChanges(bool observe)
{
    disconnect(mBecameKey);
    disconnect(mResignedKey);
    if (!observe)
        return;
    if (QVWindow* window = qvWindow())
    {
        mBecameKey = connect(window, &QVWindow::didBecomeKey, this, [this] { WindowKeyChanged(); });
        mResignedKey = connect(window, &QVWindow::didResignKey, this, [this] { WindowKeyChanged(); });
    }
}

void KeySelectionView::WindowKeyChanged()
{
    // Told at once as well as at the next draw: a window that loses the key stops recording
    // even while it is covered and draws nothing.
    noteKeyAndFirstResponder(isKeyAndFirstResponder());
    update();
}

KeySelectionView::DrawString KeySelectionView::getDrawString() const
{
    QVAssertFailed("false");
    return {QStringLiteral("Bad"), false, false};
}

void KeySelectionView::noteKeyAndFirstResponder(bool) {}

void KeySelectionView::clearPressed()
{
    QVAssertFailed("false");
}

void KeySelectionView::paintEvent(QPaintEvent*)
{
    const bool first = isFirstResponder();
    const bool key = first && qvWindow()->isKeyWindow();
    noteKeyAndFirstResponder(first && key);

    // Qt's top-down coordinates; the insets are the same on every side.
    const QRectF b(QPointF(0, 0), bounds().size());
    const QRectF fillRect = b.adjusted(4, 4, -4, -4);
    const QRectF strokeRect = b.adjusted(2.6, 2.6, -2.6, -2.6);
    const QRectF textRect = fillRect.translated(0, 1);

    const DrawString shown = getDrawString();
    if (mPreviousTitle && *mPreviousTitle != shown.text)
    {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    mPreviousTitle = shown.text;

    mClearButtonShown = first && key;
    mLastColorSet = !first ? ColorSet::Normal : key ? ColorSet::FirstKey : ColorSet::First;
    const KSVColors& colors = !first ? normalColors() : key ? firstKeyColors() : firstColors();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(fillRect, colors.fill.Resolve());
    painter.setPen(QPen(colors.stroke.Resolve(), 1));
    painter.drawRect(strokeRect);

    QFont font = this->font();
    font.setPointSizeF(kTextSize);
    font.setItalic(shown.italic);
    painter.setFont(font);
    painter.setPen((shown.disabled ? colors.disabled : colors.enabled).Resolve());
    const QString text = QFontMetricsF(font).elidedText(shown.text, Qt::ElideMiddle, textRect.width());
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter, text);

    if (mClearButtonShown)
    {
        if (mClearButtonImage.isNull())
            mClearButtonImage = ClearImage(NamedColors::hudCloseBackground());
        if (mClearButtonDownImage.isNull())
            mClearButtonDownImage = ClearImage(NamedColors::hudCloseDownBackground());
        const QRectF close = closeFrame();
        const QRectF target(close.x(), b.height() - close.bottom(), close.width(), close.height());
        const QImage& image = mTrackClearButton && mInClearButton ? mClearButtonDownImage : mClearButtonImage;
        painter.drawImage(target, image);
    }
}

QPointF KeySelectionView::PointOf(const QVMouseEvent& event) const
{
    return convertPointFromWindow(event.locationInWindow());
}

void KeySelectionView::mouseDown(const QVMouseEvent& event)
{
    mTrackClearButton = false;
    mInClearButton = false;
    if (isFirstResponder())
    {
        if (pointInCloseButton(PointOf(event)))
        {
            mTrackClearButton = true;
            mInClearButton = true;
            update();
        }
        return;
    }
    // The first click on a field only focuses it.
    if (QVWindow* window = qvWindow())
        window->makeFirstResponder(this);
}

void KeySelectionView::Track(const QVMouseEvent& event)
{
    if (!mTrackClearButton)
        return;
    const bool inside = closeFrame().contains(PointOf(event));
    if (inside != mInClearButton)
    {
        mInClearButton = inside;
        update();
    }
}

void KeySelectionView::mouseDragged(const QVMouseEvent& event)
{
    Track(event);
}

void KeySelectionView::mouseUp(const QVMouseEvent& event)
{
    Track(event);
    const bool clear = mTrackClearButton && mInClearButton;
    mTrackClearButton = false;
    mInClearButton = false;
    if (clear)
        clearPressed();
    update();
}
