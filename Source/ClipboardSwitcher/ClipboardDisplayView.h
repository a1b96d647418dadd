// The preview of one clipboard switcher row: the clipboard's image scaled to fit, or a few lines
// of its text, concealed while the clipboard is marked concealed.
//
// What the preview shows (ClipboardDisplayContent) lives apart from the widget that draws it
// (ClipboardDisplayView): a history may hold 999 entries and every one has a row at once, but only
// the rows near the visible part of the list have widgets. The content decides kind, concealment
// and the drawn text once per change of contents; the widget only paints it. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include <QPointer>
#include <QSizeF>
#include <QString>

#include "HIFramework/QVView.h"
#include "MFramework/XClipboardDataSet.h"
#include "Utility/Colors/QVColor.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Text/QVStyledText.h"

class CSClipboardDataSet;
class QPainter;
class QTextDocument;

// The preview's kinds; 3 is anything that is neither text nor image.
inline constexpr int kClipboardDisplayKindOther = 3;

class ClipboardDisplayContent
{
public:
    // At most this many composed characters of a clipboard's text are ever laid out or drawn.
    static constexpr qsizetype kMaximumDrawnLength = 1000;
    // The box the drawn text is laid out in: wide enough that only line breaks end lines.
    static constexpr double kTextLayoutBox = 5000;

    ClipboardDisplayContent();
    ~ClipboardDisplayContent();
    ClipboardDisplayContent(const ClipboardDisplayContent&) = delete;
    ClipboardDisplayContent& operator=(const ClipboardDisplayContent&) = delete;

    // Empty pointers are refused ("newClipboardDataSet") and change nothing. Each answers whether
    // the drawn text or image was rebuilt.
    bool setXclipboardDataSet(const std::shared_ptr<XClipboardDataSet>& newClipboardDataSet);
    bool setCsclipboardDataSet(const std::shared_ptr<CSClipboardDataSet>& newClipboardDataSet);
    std::shared_ptr<XClipboardDataSet> xclipboardDataSet() const { return i_xclipboardDataSet; }
    std::shared_ptr<CSClipboardDataSet> csclipboardDataSet() const { return i_csclipboardDataSet; }
    // Lets go of both clipboards; what is drawn stays until the next set.
    void clearClipboardDataSet();
    XClipboardDataSet::Digest clipboardDataSetMD5() const;

    bool displayingImage() const { return i_smallDisplayImage.has_value(); }
    // The image's pixel size, else the size of the drawn text.
    QSizeF desiredSize() const;
    // Its height alone, which rows lay out by: the lines' spacing, without shaping the text.
    double desiredHeight() const;
    // Answers whether the drawn text changed.
    bool clearConcealed();
    bool largeTextChanged();
    void updateTextField();

    bool concealed() const { return pi_concealed; }
    void setConcealed(bool concealed) { pi_concealed = concealed; }
    int clipboardDataKind() const { return pi_clipboardDataKind; }
    const std::optional<QString>& clipboardDataSetUID() const { return pi_clipboardDataSetUID; }
    const std::optional<QString>& clipboardDataSetName() const { return pi_clipboardDataSetName; }
    const std::optional<QVStyledText>& fullAttributedString() const { return pi_fullAttributedString; }
    QSizeF clipboardImagePixelSize() const { return i_clipboardImagePixelSize; }

    // The drawn text is made when first needed (to draw, or to read it), not with the contents:
    // most rows of a long history are never drawn.
    const std::optional<QVStyledText>& displayAttributedString() const
    {
        BuildDisplay();
        return i_displayAttributedString;
    }
    bool displayAttributedStringNeedsBackground() const
    {
        BuildDisplay();
        return i_displayAttributedStringNeedsBackground;
    }
    const std::optional<QVImage>& smallDisplayImage() const { return i_smallDisplayImage; }
    // How many times the drawn text or image was asked to be rebuilt (for tests of "nothing
    // rebuilt").
    int rebuildCount() const { return mRebuildCount; }

    // The laid-out drawn text (made on first need, dropped with the text it shows).
    QTextDocument* document() const;

private:
    bool didSetClipboardSameData(bool same);
    void BuildDisplay() const;

    std::shared_ptr<XClipboardDataSet> i_xclipboardDataSet;
    std::shared_ptr<CSClipboardDataSet> i_csclipboardDataSet;
    mutable std::optional<QVStyledText> i_displayAttributedString;
    mutable bool i_displayAttributedStringNeedsBackground = false;
    mutable bool mDisplayStale = false;
    std::optional<QVImage> i_smallDisplayImage;
    QSizeF i_clipboardImagePixelSize;
    bool pi_concealed = false;
    int pi_clipboardDataKind = kClipboardDisplayKindOther;
    std::optional<QString> pi_clipboardDataSetUID;
    std::optional<QString> pi_clipboardDataSetName;
    std::optional<QVStyledText> pi_fullAttributedString;
    mutable std::unique_ptr<QTextDocument> mDocument;
    mutable std::optional<double> mTextWidth;
    mutable std::optional<double> mTextHeight;
    int mRebuildCount = 0;
};

class ClipboardDisplayView : public QVView
{
    Q_OBJECT
public:
    explicit ClipboardDisplayView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    bool isFlipped() const override { return true; }

    // The content drawn; the row's controller owns it and outlives the view.
    ClipboardDisplayContent* content() const { return mContent; }
    void setContent(ClipboardDisplayContent* content);

    // A colour is drawn behind text that needs a background at brightness 0.8 of its hue; none
    // while the row is not selected.
    void setSelectedBackgroundColor(const std::optional<QVColor>& color);
    const std::optional<QVColor>& selectedBackgroundColor() const { return i_selectedBackgroundColor; }

    // Where an image of `pixelSize` is drawn in `bounds`: scaled down to fit, never up, each side
    // and the centring offsets rounded to whole points.
    static QRectF ImageRect(const QSizeF& pixelSize, const QRectF& bounds);
    // The colour of the same hue, saturation and alpha at brightness 0.8.
    static QColor SelectionBrightness(const QColor& color);

    void draw(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ClipboardDisplayContent* mContent = nullptr;
    std::optional<QVColor> i_selectedBackgroundColor;
};
