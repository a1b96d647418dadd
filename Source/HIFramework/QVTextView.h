// A multi-line text view: the inner plain-text edit fills the view and is the first responder
// while it is edited. Text views send no action; textDidChange reports the user's edits only.
#pragma once

#include <utility>

#include "HIFramework/QVView.h"

class QPlainTextEdit;

class QVTextView : public QVView
{
    Q_OBJECT
    Q_PROPERTY(QString string READ string WRITE setString)
    Q_PROPERTY(QString stringValue READ string WRITE setString)
    Q_PROPERTY(bool editable READ isEditable WRITE setEditable)
public:
    explicit QVTextView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    QString string() const;
    // Set by program: textDidChange stays quiet.
    void setString(const QString& text);
    bool isEditable() const;
    void setEditable(bool editable);
    QPlainTextEdit* textEdit() const { return mEdit; }
    bool acceptsFirstResponder() const override { return true; }

signals:
    void textDidChange();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Whether the characters changed since the last call: the edit also reports a new format
    // (a font, a margin, colouring) as a change of its text.
    bool takeTextChangedSinceReport() { return std::exchange(mTextChangedSinceReport, false); }

private:
    // Keeps a copy of the text as the document's changes leave it, so that a change is told
    // from a new format by its range alone, whatever the length of the whole text.
    void MirrorChange(int position, int removed, int added);

    QPlainTextEdit* mEdit;
    bool mSetting = false;
    QString mMirror;
    bool mTextChangedSinceSignal = false;
    bool mTextChangedSinceReport = false;
};
