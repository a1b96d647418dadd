// The Display Image window: a floating window that shows a clipboard's picture, or its styled
// text when it holds no picture (on a light background when its colours need one; text that was
// plain follows the user's text size). Escape, space, full stop and Command-W close it. It
// stays open after the macro has ended, until the user closes it; each clipboard shown gets a
// window of its own. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QPointer>

#include "HIFramework/QVImageView.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindowController.h"
#include "Platform/QVResult.h"
#include "HIFramework/TextResultsTextView.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Text/QVStyledText.h"

class XClipboardDataSet;

class DisplayImageController : public QVWindowController
{
    Q_OBJECT
    Q_PROPERTY(QVImageView* i_image READ imageView WRITE setImageView)
    Q_PROPERTY(QVView* i_textScrollView READ textScrollView WRITE setTextScrollView)
    Q_PROPERTY(TextResultsTextView* i_textView READ textView WRITE setTextView)
public:
    // The most text a window shows: beyond it the text is cut and ends with a line "…".
    static constexpr qsizetype kMaximumLength = 10 * 1024 * 1024;

    // Main thread. The new window's number; 0 when the data set holds neither a picture nor
    // text (nothing is shown); a failure without a GUI application.
    static QVResult<int64_t> DisplayImageWithContents(const std::shared_ptr<XClipboardDataSet>& contents);
    // How many such windows are open (tests).
    static size_t OpenCount();

    DisplayImageController();
    ~DisplayImageController() override;

    void SetupWithImage(const std::optional<QVImage>& image, const std::optional<QVStyledText>& text);
    void updateAttributedString();
    // Shows `source` in `view` as a clipboard's text is shown in the engine's windows: its display
    // form, concealed on request, at the user's text size when it was plain, on a light background
    // when its colours need one. Whether it needed that background.
    static bool ShowStyledText(TextResultsTextView* view, const QVStyledText& source, bool conceal);
    void notificationLargeTextChanged003();
    // Whether the text shown needed the light background.
    bool ShowsTextBackground() const { return mNeedsBackground; }

    QVImageView* imageView() const { return i_image; }
    void setImageView(QVImageView* view) { i_image = view; }
    QVView* textScrollView() const { return i_textScrollView; }
    void setTextScrollView(QVView* view) { i_textScrollView = view; }
    TextResultsTextView* textView() const { return i_textView; }
    void setTextView(TextResultsTextView* view) { i_textView = view; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowWillClose();

    QPointer<QVImageView> i_image;
    QPointer<QVView> i_textScrollView;
    QPointer<TextResultsTextView> i_textView;
    std::optional<QVStyledText> i_sourceAttributedString;
    bool mNeedsBackground = false;
    bool mClosing = false;
};
