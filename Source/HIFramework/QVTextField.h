// A text field. Qt has no field editor: the inner line edit, a descendant of the field, is the
// first responder while the field is edited. The action goes out when the user ends an edit
// (Return or leaving the field) that changed the text.
#pragma once

#include <optional>

#include <QColor>

#include "HIFramework/QVControl.h"

class QLineEdit;

class QVTextField : public QVControl
{
    Q_OBJECT
    Q_PROPERTY(QString placeholderString READ placeholderString WRITE setPlaceholderString)
    Q_PROPERTY(bool editable READ isEditable WRITE setEditable)
public:
    explicit QVTextField(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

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

    QSizeF fittingSize() const override;

    QLineEdit* lineEdit() const { return mEdit; }
    bool acceptsFirstResponder() const override { return isEditable(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* mEdit;
    std::optional<QColor> mTextColor;
};
