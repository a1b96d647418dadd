// The text results window: a titled window with a scrolling text view showing an action's
// result, plain (in the user's fixed-pitch font at the user's text size, following later changes
// of that size) or styled (its own fonts and colours, on a light background when its colours
// need one in dark mode). Return, Enter and Escape close it, and closing gives the front back to
// the program the user was in. Each result opens a window of its own that stays until the user
// closes it. Main thread only.
#pragma once

#include <QPointer>
#include <QString>

#include "HIFramework/QVWindowController.h"
#include "Platform/QVResult.h"
#include "HIFramework/TextResultsTextView.h"
#include "Utility/Text/QVStyledText.h"

class TextResultsWindowController : public QVWindowController
{
    Q_OBJECT
    Q_PROPERTY(TextResultsTextView* textView READ textView WRITE setTextView)
public:
    // The most text a window shows: beyond it the text is cut and ends with a line "…".
    static constexpr qsizetype kMaximumLength = 10 * 1024 * 1024;

    // Opens a new window; a failure where none can be built or shown.
    static QVResult<TextResultsWindowController*> DisplayWithTitle(const QString& title, const QString& text);
    static QVResult<TextResultsWindowController*> DisplayWithTitle(const QString& title, const QVStyledText& styledText);

    TextResultsWindowController();
    ~TextResultsWindowController() override;

    // Exactly one of the texts is given; the styled one wins when both are.
    void SetupWithTitle(const QString& titleKey, const QString* text, const QVStyledText* styledText);

    // The user's text size changed: a plain-text window takes the new size.
    void notificationLargeTextChanged001();
    Q_INVOKABLE void closeWindow(QObject* sender = nullptr);

    TextResultsTextView* textView() const { return i_textView; }
    void setTextView(TextResultsTextView* view) { i_textView = view; }
    // Whether the shown text is plain (its font follows the text size).
    bool ShowsPlainText() const { return mPlain; }
    bool IsClosing() const { return mClosing; }

    // The fixed-pitch font a plain result is shown in, at the user's text size.
    static QFont PlainFont();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowWillClose();

    QPointer<TextResultsTextView> i_textView;
    bool mPlain = false;
    bool mClosing = false;
};
