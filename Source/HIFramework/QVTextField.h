// A text field. Qt has no field editor: the inner line edit, a descendant of the field, is the
// first responder while the field is edited. The action goes out when the user ends an edit
// (Return or leaving the field) that changed the text.
#pragma once

#include <optional>

#include <QColor>

#include "HIFramework/QVControl.h"
#include "Utility/Text/QVRange.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

class QVTextField : public QVControl
{
    Q_OBJECT
    Q_PROPERTY(QString placeholderString READ placeholderString WRITE setPlaceholderString)
    Q_PROPERTY(bool editable READ isEditable WRITE setEditable)
    Q_PROPERTY(bool selectable READ isSelectable WRITE setSelectable)
public:
    explicit QVTextField(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~QVTextField() override;

    QVariant objectValue() const override;
    void setObjectValue(const QVariant& value) override;
    QString stringValue() const override;
    void setStringValue(const QString& value) override;

    // The text colour; none: the palette's.
    const std::optional<QColor>& textColor() const { return mTextColor; }
    void setTextColor(const std::optional<QColor>& color);

    QString placeholderString() const;
    void setPlaceholderString(const QString& text);
    bool isEditable() const;
    void setEditable(bool editable);
    // A field neither editable nor selectable is a label: it draws its text without a frame,
    // from its start, and a reader meets a read-only label, no Tab stop.
    bool isSelectable() const { return mSelectable; }
    void setSelectable(bool selectable);
    bool isLabel() const { return mLabel != nullptr; }

    QSizeF fittingSize() const override;

    QLineEdit* lineEdit() const { return mEdit; }
    bool acceptsFirstResponder() const override { return isEditable(); }

    // A field whose text wraps over lines as one paragraph (fields that grow with their text):
    // it is edited in a plain-text edit in field mode instead of the line edit, with no scroll
    // bars; Return ends the edit and Tab moves the focus on, as in a one-line field.
    void setWrapsAsParagraph(bool wraps);
    bool wrapsAsParagraph() const { return mParagraph != nullptr; }
    QPlainTextEdit* paragraphEdit() const { return mParagraph; }
    // The widget the text is edited in: the paragraph edit when wrapping, else the line edit.
    QWidget* textEditor() const;
    // The height the text needs at the field's width: from the paragraph edit's document when
    // wrapping, else one line with the line edit's margins.
    double ParagraphHeight() const;
    // The caret and selection of the editor, in UTF-16 units.
    qsizetype cursorPosition() const;
    QVRange selectedRange() const;
    void setSelectedRange(QVRange range);

signals:
    // The user changed the text (typing, pasting, deleting); never for text set by program.
    void textEdited();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The user ended an edit (Return, or the focus left): sends the action when the value changed.
    virtual void EditingEnded() { UserChangedValue(); }

private:
    void UpdateLabel();
    void KeepLabelShown();

    QLineEdit* mEdit;
    QLabel* mLabel = nullptr;
    bool mSelectable = true;
    QPlainTextEdit* mParagraph = nullptr;
    bool mSettingParagraph = false;
    std::optional<QColor> mTextColor;
};
