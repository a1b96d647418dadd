#include "HIFramework/ScrollContainerBasicTextView.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVEvent.h"
#include "Utility/Keyboard/Modifiers.h"

namespace
{
constexpr char16_t kTab = 9;
constexpr char16_t kBackTab = 25;
} // namespace

ScrollContainerBasicTextView::ScrollContainerBasicTextView(const QRectF& frame, QWidget* parent)
    : QVTextView(frame, parent)
{
    // The editor takes the keys; they pass here first.
    textEdit()->installEventFilter(this);
}

bool ScrollContainerBasicTextView::HandleKeyDown(const QVKeyEvent& event)
{
    const uint64_t flags = event.modifierFlags();
    if (flags & (kCocoaControl | kCocoaOption | kCocoaCommand))
        return false;
    const char16_t character = qvr::qvr_characterIgnoringModifiers(event);
    if (character == kBackTab)
        return RetreatSelection();
    if (character == kTab)
        return (flags & kCocoaShift) ? RetreatSelection() : AdvanceSelection();
    return false;
}

bool ScrollContainerBasicTextView::AdvanceSelection()
{
    return mDelegate ? mDelegate->AdvanceSelection(this).value_or(false) : false;
}

bool ScrollContainerBasicTextView::RetreatSelection()
{
    return mDelegate ? mDelegate->RetreatSelection(this).value_or(false) : false;
}

void ScrollContainerBasicTextView::awakeFromNib()
{
    SetTextInset();
}

void ScrollContainerBasicTextView::awakeFromUnarchiving()
{
    SetTextInset();
}

void ScrollContainerBasicTextView::SetTextInset()
{
    textEdit()->document()->setDocumentMargin(0);
    textEdit()->setContentsMargins(0, 2, 0, 2);
}

bool ScrollContainerBasicTextView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == textEdit() && event->type() == QEvent::KeyPress)
    {
        const auto key = QVKeyEvent::FromQt(*static_cast<QKeyEvent*>(event), qvWindow());
        if (key && HandleKeyDown(*key))
        {
            event->accept();
            return true;
        }
    }
    return QVTextView::eventFilter(watched, event);
}
