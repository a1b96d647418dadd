// The multi-line text box of every editor pane: it reports each change of its text to its
// delegate (text set by program reports nothing), holds plain text in a preset font or styled
// text, never hands out control characters, grows its focus-ring container with its content up
// to a limit, completes by field kind, shows the field-kind badge while it has the focus, and
// gives keypad Enter and Option-Return to its delegate. Pastes are offered to the macro window
// first. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "HIFramework/QVTextView.h"
#include "EditorKit/ScriptFonts.h"
#include "Utility/Text/Completions.h"
#include "Utility/Text/QVStyledText.h"

class ActionOnChangeTextView;
class CompletionPopup;
class FieldKindDisplay;
class QVPopUpButton;
class ScrollContainerWithFocusRing;

namespace Platform
{
class ClockTimer;
}

class ActionOnChangeTextViewDelegate
{
public:
    virtual ~ActionOnChangeTextViewDelegate() = default;
    virtual void doTextChanged(ActionOnChangeTextView* view) = 0;
    // Keypad Enter: whether the delegate handled it (none: not implemented).
    virtual std::optional<bool> doEnterKey(ActionOnChangeTextView*) { return std::nullopt; }
    // Option-Return: whether the line ends with the continuation character "¬".
    virtual std::optional<bool> insertOptionReturnKey(ActionOnChangeTextView*) { return std::nullopt; }
};

class ActionOnChangeTextView : public QVTextView
{
    Q_OBJECT
    Q_PROPERTY(QString completionFieldKindAsString READ completionFieldKindAsString WRITE setCompletionFieldKindAsString)
    Q_PROPERTY(bool preserveSelectedRange READ preserveSelectedRange WRITE setPreserveSelectedRange)
    Q_PROPERTY(qint64 maximumResizeHeight READ maximumResizeHeight WRITE setMaximumResizeHeight)
public:
    explicit ActionOnChangeTextView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~ActionOnChangeTextView() override;

    ActionOnChangeTextViewDelegate* delegate() const { return mDelegate; }
    void setDelegate(ActionOnChangeTextViewDelegate* delegate) { mDelegate = delegate; }

    // The format plain text takes: at least two characters, the first one's font used.
    static QVStyledText DefaultTextFieldFormat();

    // Plain text: in the default format, in a given format, or in the script font.
    void setActionStringValue(const QString& text);
    void setActionStringValue(const QString& text, const QVStyledText& format);
    void setActionStringValueInScriptFont(const QString& text);
    // Plain text in the preferences' font of that kind of script or text.
    void setActionStringValue(const QString& text, QVPreferences::ScriptFontType type);
    // Plain mode only: the text takes the font of that kind, without a change report.
    void setScriptFontType(QVPreferences::ScriptFontType type);
    // The text without control characters (tab, line feed, carriage return kept).
    QString actionStringValue() const;
    // A plain text longer than this is shown cut and read-only: laying out a line of a million
    // characters holds the window for minutes. The view keeps the whole text as its value.
    static constexpr qsizetype kMaximumEditableLength = 100000;
    void setActionAttributedStringValue(const QVStyledText& text);
    QVStyledText actionAttributedStringValue() const;

    bool actionIsAttributed() const { return mActionIsAttributed; }
    // Turning styled off re-sets the text as plain in the default format; turning it on only
    // allows styling from then on.
    void setActionIsAttributed(bool attributed);
    // The pane's chooser: plain re-sets the text plainly, styled allows styling; both report.
    Q_INVOKABLE void doPlainText(QObject* sender = nullptr);
    Q_INVOKABLE void doStyledText(QObject* sender = nullptr);
    void update();
    bool isRichText() const { return mRichText; }
    void setRichText(bool rich);

    bool preserveSelectedRange() const { return mPreserveSelectedRange; }
    void setPreserveSelectedRange(bool preserve) { mPreserveSelectedRange = preserve; }
    void startPreserveSelectedRange();
    void restorePreserveSelectedRange();
    QVRange selectedRange() const;
    void setSelectedRange(QVRange range);

    // Reports the change to the delegate unless changes are ignored or the view is not shown.
    Q_INVOKABLE void doTextChangedAction();
    // The insert-by-name commands: each opens its pick-by-name window for this field.
    Q_INVOKABLE void doInsertVariableByName(QObject* sender = nullptr);
    Q_INVOKABLE void doInsertTokenByName(QObject* sender = nullptr);
    Q_INVOKABLE void doInsertFunctionByName(QObject* sender = nullptr);
    Q_INVOKABLE void doInsertICUDateFieldByName(QObject* sender = nullptr);

    Completions::FieldKind completionFieldKind() const { return mCompletionFieldKind; }
    void setCompletionFieldKind(Completions::FieldKind kind) { mCompletionFieldKind = kind; }
    QString completionFieldKindAsString() const { return Completions::KindToString(mCompletionFieldKind); }
    void setCompletionFieldKindAsString(const QString& kind) { mCompletionFieldKind = Completions::StringToKind(kind); }
    void startCompletionTimer(bool immediate);
    void stopCompletionTimer();
    bool completionTimerRunning() const;
    void doCompletion();
    bool complete();
    CompletionPopup* completionPopup() const { return mPopup; }
    void insertCompletion(const QString& completion, QVRange range, int movement, bool isFinal);

    // The width of the frame and the height of the laid-out text plus 8 points.
    QSizeF minSizeForContent() const;
    qint64 maximumResizeHeight() const { return mMaximumResizeHeight; }
    // Ignored once a limit is set.
    void setMaximumResizeHeight(qint64 height);
    void adjustFrameSize();
    // The container with the focus ring around the enclosing scroll view, if any.
    ScrollContainerWithFocusRing* focusRingContainer() const;

    // Offered to the macro window first; the normal paste runs only when it declines.
    Q_INVOKABLE void paste(QObject* sender = nullptr);

    FieldKindDisplay* fieldKindDisplay() const { return mFieldKindDisplay; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class IgnoreChanges;
    void SetPlain(const QString& text, const QVStyledText& format);
    void FocusedIn();
    void FocusedOut();
    void ContentsChanged();
    void CaretMoved();
    bool KeyPressed(QKeyEvent* event);
    void UpdateEnclosingViewDarkModeRequirements();
    void ShowContextMenu(const QPoint& globalPosition);

    ActionOnChangeTextViewDelegate* mDelegate = nullptr;
    qint64 mMaximumResizeHeight = 0;
    int32_t mIgnoreChanges = 0;
    bool mActionIsAttributed = false;
    // The whole of a text too long to edit, while the view shows its start.
    std::optional<QString> mUnshownText;
    bool mReadOnlyForLength = false;
    bool mRichText = false;
    QVRange mTemporarySelectedRange{0, 0};
    qsizetype mNextInsertionIndex = 0;
    QVRange mSelectionBefore{0, 0};
    FieldKindDisplay* mFieldKindDisplay = nullptr;
    bool mPreserveSelectedRange = false;
    // What the document holds, kept up by its changes: tells text edits from format changes.
    Completions::FieldKind mCompletionFieldKind = Completions::kFieldKindUnset;
    CompletionPopup* mPopup = nullptr;
    std::unique_ptr<Platform::ClockTimer> mAdjustRetry;
};
