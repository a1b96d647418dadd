// A label drawn from styled text, made in code only (never from a layout file). Its text has one
// set of attributes throughout: new text takes the attributes of the old text's start. Its
// coordinates are top-down.
#pragma once

#include <optional>

#include <QFont>
#include <QPointF>
#include <QString>

#include "HIFramework/QVView.h"
#include "Utility/Colors/QVColor.h"

struct QVTextShadow
{
    QColor color = QColor(0, 0, 0, 85);
    QPointF offset; // points, y downwards
    bool operator==(const QVTextShadow&) const = default;
};

// Text alignments, in the platform's numbering.
enum class QVTextAlignment : int
{
    Left = 0,
    Right = 1,
    Center = 2,
    Justified = 3,
    Natural = 4,
};

struct QVParagraphStyle
{
    QVTextAlignment alignment = QVTextAlignment::Natural;
    // 4: cut off at the end with an ellipsis; other modes wrap at words.
    int lineBreakMode = 0;
    bool operator==(const QVParagraphStyle&) const = default;
};

// The attributes of a label's text; an attribute that is not set is absent. (Not the styled
// text's attribute runs: a second type of one name would break the one-definition rule.)
struct QVLabelTextAttributes
{
    std::optional<QFont> font;
    std::optional<QVColor> foregroundColor;
    std::optional<QVTextShadow> shadow;
    std::optional<QVParagraphStyle> paragraphStyle;

    bool isEmpty() const { return !font && !foregroundColor && !shadow && !paragraphStyle; }
    // Sets every attribute that `other` has, keeping the rest.
    void add(const QVLabelTextAttributes& other);
};

struct QVAttributedString
{
    QString string;
    QVLabelTextAttributes attributes;
};

class XiblessLabelView : public QVView
{
    Q_OBJECT
public:
    explicit XiblessLabelView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    XiblessLabelView(const QRectF& frame, const std::optional<QVAttributedString>& attributedString,
                     QWidget* parent = nullptr);

    static XiblessLabelView* xiblessLabelViewWithFrame(const QRectF& frame, const QVAttributedString& text);
    static XiblessLabelView* xiblessLabelViewWithFrame(const QRectF& frame, const QString& string,
                                                       const QVLabelTextAttributes& attributes);
    static XiblessLabelView* xiblessLabelViewWithFrame(const QRectF& frame, const QString& string,
                                                       const std::optional<QFont>& font,
                                                       QVTextAlignment alignment,
                                                       const std::optional<QVColor>& color,
                                                       const std::optional<QVTextShadow>& shadow);
    static XiblessLabelView*
    xiblessLabelViewWithFrame(const QRectF& frame, const QString& string, const std::optional<QFont>& font,
                              const std::optional<QVColor>& color,
                              const std::optional<QVTextShadow>& shadow = std::nullopt);

    bool isFlipped() const override { return true; }

    // None when there is no text.
    std::optional<QString> stringValue() const;
    void setStringValue(const std::optional<QString>& string);
    const std::optional<QVAttributedString>& attributedStringValue() const { return i_attributedString; }
    void setAttributedStringValue(const std::optional<QVAttributedString>& text);
    // The attributes of the first character; none without text (an empty text has its own).
    std::optional<QVLabelTextAttributes> attributes() const;
    void replaceAttributes(const QVLabelTextAttributes& attributes);
    void addAttributes(const QVLabelTextAttributes& attributes);
    // Null (none) is refused with a debug assertion.
    void setFont(const std::optional<QFont>& font);
    void setColor(const std::optional<QVColor>& color);

    // The drawn size of the text, each side rounded up to whole points.
    QSizeF desiredSize() const;
    // Sizes the label to its text and pins it `right` points from the superview's right edge at
    // y `top`, keeping that place as the superview resizes.
    void positionFromRight(float right, float top);

    // The size the text draws at.
    static QSizeF DrawingSize(const QVAttributedString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QVAttributedString> i_attributedString;
};

namespace qvr
{
// Each side rounded up to a whole number in single precision.
QSizeF RoundedUpSize(const QSizeF& size);
} // namespace qvr
