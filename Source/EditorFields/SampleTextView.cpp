#include "EditorFields/SampleTextView.h"

#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

#include "Actions/Clipboard/AApplyStyle.h"
#include "HIFramework/QVStyledTextDocument.h"
#include "HIFramework/RyViewAnimation.h"
#include "Platform/Clock.h"

namespace
{
const QString kSample = QStringLiteral("Sample Text");
constexpr double kInset = 4;
constexpr double kMinimumHeight = 20;
// Differences below this are measuring noise, not a change of content.
constexpr double kHeightTolerance = 0.0011920928955078125;
} // namespace

SampleTextView::SampleTextView(const QRectF& frame, QWidget* parent) : QVView(frame, parent) {}

SampleTextView::~SampleTextView() = default;

QVStyledText SampleTextView::attributedString() const
{
    return mString ? *mString : QVStyledText(kSample);
}

void SampleTextView::updateDisplayForAction(const AApplyStyle& action)
{
    QVStyledText sample(kSample);
    action.Apply(sample, true);
    setAttributedString(sample);
}

void SampleTextView::setAttributedString(const QVStyledText& sample)
{
    mString = sample.Copy();
    adjustFrameSize();
    QWidget::update();
}

double SampleTextView::NeededHeight() const
{
    QTextDocument document;
    document.setDocumentMargin(0);
    QVStyledTextDocument::SetDocument(document, attributedString());
    document.setTextWidth(99999);
    return std::max(kMinimumHeight, std::trunc(document.size().height() + 2 * kInset));
}

void SampleTextView::adjustFrameSize()
{
    if (RyViewAnimation::animationInProgress())
    {
        if (!mRetry)
            mRetry = Platform::Clock::Get().CreateMainTimer([this] { adjustFrameSize(); });
        mRetry->Arm(0.001, -1);
        return;
    }
    const double height = NeededHeight();
    if (std::abs(height - frame().height()) >= kHeightTolerance)
    {
        RyViewAnimation::Animations animations;
        RyViewAnimation::addAnimationsForSlidingToHeight(int(height), this, animations);
        RyViewAnimation::processQVAnimations(animations, false);
    }
}

void SampleTextView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds = QRectF(rect());
    painter.fillRect(bounds, Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
    QTextDocument document;
    document.setDocumentMargin(0);
    QVStyledTextDocument::SetDocument(document, attributedString());
    document.setTextWidth(bounds.width() - 2 * kInset);
    painter.translate(kInset, kInset);
    // Never cut vertically: the text may run past the bottom inset.
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, 0, bounds.width() - 2 * kInset, 9999);
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&painter, context);
}
