// The scrolling text view of the text results window: a read-only rich text edit that fills the
// view, so that styled results keep their fonts and colours and the user can select and copy.
#pragma once

#include "HIFramework/QVView.h"

class QTextEdit;

class TextResultsTextView : public QVView
{
    Q_OBJECT
public:
    explicit TextResultsTextView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    QTextEdit* textEdit() const { return mEdit; }
    bool acceptsFirstResponder() const override { return true; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTextEdit* mEdit;
};
