// A text view whose Tab and Shift-Tab (or back tab), with no other modifier, move the selection
// of its delegate's list instead of typing, when the delegate takes them.
#pragma once

#include <optional>

#include "HIFramework/QVTextView.h"

class ScrollContainerBasicTextView;

// Each answer says whether the delegate handled the key; none: not implemented.
class ScrollContainerBasicTextViewProtocol
{
public:
    virtual ~ScrollContainerBasicTextViewProtocol() = default;
    virtual std::optional<bool> AdvanceSelection(ScrollContainerBasicTextView*) { return std::nullopt; }
    virtual std::optional<bool> RetreatSelection(ScrollContainerBasicTextView*) { return std::nullopt; }
};

class ScrollContainerBasicTextView : public QVTextView
{
    Q_OBJECT
public:
    explicit ScrollContainerBasicTextView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    ScrollContainerBasicTextViewProtocol* delegate() const { return mDelegate; }
    void setDelegate(ScrollContainerBasicTextViewProtocol* delegate) { mDelegate = delegate; }

    // True when the key was consumed; false: it goes on to the text view.
    bool HandleKeyDown(const QVKeyEvent& event);
    bool AdvanceSelection();
    bool RetreatSelection();

    Q_INVOKABLE void awakeFromNib();
    void awakeFromUnarchiving();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetTextInset();

    ScrollContainerBasicTextViewProtocol* mDelegate = nullptr;
};
