// A search field that completes what is typed (search terms, by default): the completion timer
// runs for every kind and opens the list whatever the automatic-completion setting says, and a
// modifier key tapped alone always types its glyph. It reports its edits as a plain text field
// does. Main thread only.
#pragma once

#include "HIFramework/QVTextField.h"
#include "Utility/Keyboard/InsertingModifiers.h"
#include "Utility/Text/Completions.h"

class CompletionPopup;
class QVKeyEvent;

class SearchFieldWithCompletions : public QVTextField
{
    Q_OBJECT
    Q_PROPERTY(QString completionFieldKindAsString READ completionFieldKindAsString WRITE setCompletionFieldKindAsString)
public:
    explicit SearchFieldWithCompletions(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~SearchFieldWithCompletions() override;

    Completions::FieldKind completionFieldKind() const { return mCompletionFieldKind; }
    void setCompletionFieldKind(Completions::FieldKind kind) { mCompletionFieldKind = kind; }
    QString completionFieldKindAsString() const { return Completions::KindToString(mCompletionFieldKind); }
    void setCompletionFieldKindAsString(const QString& kind) { mCompletionFieldKind = Completions::StringToKind(kind); }

    void qvr_startCompletionTimer(bool immediate);
    void qvr_stopCompletionTimer();
    bool completionTimerRunning() const;
    void qvr_doCompletion();
    CompletionPopup* completionPopup() const { return mPopup; }

    void flagsChanged(const QVKeyEvent& event) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Edited();
    void SelectionChanged();

    Completions::FieldKind mCompletionFieldKind = Completions::kFieldKindSearch;
    Modifiers::SupportInsertingModifiersData mInsertingModifiersData;
    CompletionPopup* mPopup = nullptr;
    qsizetype mNextInsertionIndex = 0;
    QVRange mSelectionBefore{0, 0};
};

// Lets a one-line field take Return and Tab as characters: they are typed into the text instead
// of ending the edit or moving the focus.
namespace TextFieldWithReturnsDelegate
{
void Install(QVTextField* field);
} // namespace TextFieldWithReturnsDelegate
