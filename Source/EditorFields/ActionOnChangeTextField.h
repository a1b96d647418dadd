// The one-line text box of every editor pane. Unlike a plain text field it tells its target
// about an edit only when the text really changed (each user edit, compared with the text last
// reported or set by the program), never hands out control characters, can grow in height with
// its content up to a limit (it then wraps its text as one paragraph), completes by the field
// kind its layout gives it, and can type modifier glyphs when a modifier key is tapped alone.
// The end of an edit sends nothing of its own. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "HIFramework/QVTextField.h"
#include "Utility/Keyboard/InsertingModifiers.h"
#include "Utility/Text/Completions.h"

class CompletionPopup;
class QVKeyEvent;

namespace Platform
{
class ClockTimer;
}

class ActionOnChangeTextField : public QVTextField
{
    Q_OBJECT
    Q_PROPERTY(QString completionFieldKindAsString READ completionFieldKindAsString WRITE setCompletionFieldKindAsString)
    Q_PROPERTY(bool supportInsertingModifiers READ supportInsertingModifiers WRITE setSupportInsertingModifiers)
    Q_PROPERTY(qint64 maximumResizeHeight READ maximumResizeHeight WRITE setMaximumResizeHeight)
public:
    explicit ActionOnChangeTextField(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~ActionOnChangeTextField() override;

    // Without the control characters U+0000–U+0008, U+000B, U+000C, U+000E–U+001F (tab, line
    // feed and carriage return stay).
    QString stringValue() const override;
    QVariant objectValue() const override { return stringValue(); }
    // Filtered the same way, and remembered as the last text: text set by program is never
    // reported back as a change.
    void setStringValue(const QString& value) override;
    void setObjectValue(const QVariant& value) override { setStringValue(value.toString()); }

    // Reports a change when the text differs from the one last reported or set.
    Q_INVOKABLE void doTextChangedAction();
    Q_INVOKABLE void doNothing(QObject*) {}
    // The insert-by-name commands: each opens its pick-by-name window for this field.
    Q_INVOKABLE void doInsertVariableByName(QObject* sender = nullptr);
    Q_INVOKABLE void doInsertTokenByName(QObject* sender = nullptr);
    Q_INVOKABLE void doInsertFunctionByName(QObject* sender = nullptr);
    Q_INVOKABLE void doInsertICUDateFieldByName(QObject* sender = nullptr);

    Completions::FieldKind completionFieldKind() const { return mCompletionFieldKind; }
    void setCompletionFieldKind(Completions::FieldKind kind) { mCompletionFieldKind = kind; }
    QString completionFieldKindAsString() const { return Completions::KindToString(mCompletionFieldKind); }
    void setCompletionFieldKindAsString(const QString& kind) { mCompletionFieldKind = Completions::StringToKind(kind); }

    bool supportInsertingModifiers() const { return mSupportInsertingModifiers; }
    void setSupportInsertingModifiers(bool support) { mSupportInsertingModifiers = support; }

    // Meant to be set once with a positive height: the field then wraps its text and grows up to
    // that height (never shrinking). Another call is an assertion, and the value is taken.
    qint64 maximumResizeHeight() const { return mMaximumResizeHeight; }
    void setMaximumResizeHeight(qint64 height);
    void adjustFrameSize();

    // The automatic-completion timer: 0.001 s when immediate, else 2.0 s; none for kind "None".
    void startCompletionTimer(bool immediate);
    void stopCompletionTimer();
    bool completionTimerRunning() const;
    // The timer fired: opens the list unless the kind is "None" or automatic completion is off.
    void doCompletion();
    // Opens the completion list now (Option-Escape); false when there is nothing to offer.
    bool complete();
    CompletionPopup* completionPopup() const { return mPopup; }

    // Told by the popup after a choice: "Variable%" chosen with Return or Tab opens the list
    // again, now for the name that follows.
    void insertCompletion(const QString& completion, QVRange range, int movement, bool isFinal);

    void flagsChanged(const QVKeyEvent& event) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The end of an edit reports nothing of its own: the target hears only of real changes.
    void EditingEnded() override {}

private:
    void AttachToEditor();
    void EditorTextEdited();
    void EditorSelectionChanged();
    void EditorFocusedIn();

    std::optional<QString> mLastString;
    qint64 mMaximumResizeHeight = 0;
    qsizetype mNextInsertionIndex = 0;
    Modifiers::SupportInsertingModifiersData mInsertingModifiersData;
    bool mSupportInsertingModifiers = false;
    Completions::FieldKind mCompletionFieldKind = Completions::kFieldKindUnset;
    CompletionPopup* mPopup = nullptr;
    QWidget* mAttachedEditor = nullptr;
    // The selection as it was before the edit that is being reported.
    QVRange mSelectionBefore{0, 0};
    std::unique_ptr<Platform::ClockTimer> mAdjustRetry;
};

// Removes the control characters that fields and views never hand out.
QString RemoveControlCharacters(const QString& text);
