// The completion list of a text field or view: a popup of the completions for the word before
// the caret, by the field's kind, opened by the automatic-completion timer or by Option-Escape.
// The popup only lists; the choice replaces the word itself, and the key that closed the popup
// becomes the text movement the owner hears of (Return 16, Tab 17, Escape 23, a click 0). Main
// thread only.
#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QStringList>

#include "Utility/Text/Completions.h"

class QCompleter;
class QStringListModel;
class QWidget;

namespace Platform
{
class ClockTimer;
}

// Whether a chosen completion starts a variable token, after which the list opens again for the
// name: "Variable%", or "%Variable%" as the words here keep their opening "%".
bool IsVariableTokenStart(const QString& completion);

class CompletionPopup final : public QObject
{
    Q_OBJECT
public:
    // Text movement codes of the key that closed the popup.
    enum Movement : int
    {
        kMovementOther = 0,
        kMovementReturn = 16,
        kMovementTab = 17,
        kMovementCancel = 23,
    };

    // What the popup works on: the owner's text, caret and word replacement.
    struct Editor
    {
        std::function<QString()> text;
        std::function<qsizetype()> caret;
        // Replaces `range` with `completion` as a user edit and puts the caret after it.
        std::function<void(QVRange range, const QString& completion)> replace;
        // Told after a choice: the completion, its new range, the movement, whether final.
        std::function<void(const QString& completion, QVRange range, int movement, bool isFinal)> inserted;
    };

    CompletionPopup(QWidget* editorWidget, Editor editor, QObject* parent);
    ~CompletionPopup() override;

    // Opens the list for the kind; false (nothing shown) when there is nothing to offer.
    bool Complete(Completions::FieldKind kind);
    bool IsOpen() const;
    void Close();
    // The entries of the open list.
    QStringList Entries() const;
    // Built on first use: a pane holds dozens of fields, and most never complete anything.
    QCompleter* completer();

    // The automatic-completion timer: 0.001 s when immediate, else 2.0 s; kind "None" starts
    // nothing. Runs on the clock, so tests move time by hand.
    void StartTimer(bool immediate, Completions::FieldKind kind, std::function<void()> fire);
    void StopTimer();
    bool TimerRunning() const;
    static constexpr double kImmediateDelay = 0.001;
    static constexpr double kTypingDelay = 2.0;

signals:
    // The list opened with these entries.
    void opened(const QStringList& entries);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Chosen(const QString& completion);
    void BuildCompleter();

    QPointer<QWidget> mEditorWidget;
    Editor mEditor;
    QCompleter* mCompleter = nullptr;
    QStringListModel* mModel = nullptr;
    QVRange mRange;
    int mMovement = kMovementOther;
    std::unique_ptr<Platform::ClockTimer> mTimer;
    std::function<void()> mFire;
};
