// The search field of a pick-by-name window. It searches once typing pauses for 0.3 seconds,
// shows the best match after the typed text (as an inline completion when the match begins
// with it, else as " – " and the match), turns the field's arrow, page, Return, Tab and Escape
// commands into calls on the window controller, and commits or cancels on a later turn of the
// main queue, so that the key event is over before the window closes.
//
// The layout makes it; the window controller hands it its field and labels and itself (held
// weakly, through SpotlightLikeSearchProtocol). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>

#include "Platform/Clock.h"

class QVTextField;
class QVTextView;
class SpotlightLikeSearchProtocol;

class SpotlightLikeSearchController : public QObject
{
    Q_OBJECT
public:
    // The delay of the search after the last key, a single-precision 0.3 as stored.
    static constexpr double kCompletionDelay = double(0.3f);

    SpotlightLikeSearchController();
    ~SpotlightLikeSearchController() override;

    // `owner` is the protocol's object; the controller holds it weakly.
    void setController(QObject* owner, SpotlightLikeSearchProtocol* protocol);
    void setSearchField(QVTextView* field);
    void setEmptyLabel(QVTextField* label) { mEmptyLabel = label; }
    void setAnswerLabel(QVTextField* label) { mAnswerLabel = label; }
    void setMatchingAnswerLabel(QVTextField* label) { mMatchingAnswerLabel = label; }
    QVTextView* searchField() const { return mSearchField; }
    QVTextField* emptyLabel() const { return mEmptyLabel; }
    QVTextField* answerLabel() const { return mAnswerLabel; }
    QVTextField* matchingAnswerLabel() const { return mMatchingAnswerLabel; }

    // Prepares the field with `initial` wholly selected and searches at once.
    void SetupWithInitialSearchValue(const QString& initial);
    void setEmptyLabelStringValue(const QString& text);
    QString searchValue() const;
    // Refreshes the labels and restarts the delayed search.
    void setDisplay();
    void selectAll();
    void selectFirstResponder();
    // Cancels the pending search; the window controller calls it on every close.
    void Kill();
    bool showAllForUselessSearch();
    bool completionPending() const;

    // The field's delegate: true when the command was handled here.
    bool textViewDoCommandBySelector(const QByteArray& command);
    void textDidChange();

    // The modifier flags (Cocoa) of the last key the field handled: for a commit, the key that
    // committed, which is gone by the time the queued commit reaches the controller.
    uint64_t keyModifierFlags() const { return mKeyModifierFlags; }

    // The system beep, replaceable so that tests can hear it.
    static void SetBeepHook(std::function<void()> hook);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SpotlightLikeSearchProtocol* Controller() const;
    void displaySearch();
    void doCompletion();
    void startCompletionTimer();
    void stopCompletionTimer();
    void Commit(bool edit);
    void ClearOrCancel();
    double TypedTextWidth(const QString& text) const;
    static void Beep();

    QPointer<QObject> mControllerObject;
    SpotlightLikeSearchProtocol* mController = nullptr;
    QPointer<QVTextView> mSearchField;
    // The field's editor as the filter sees it: compared without a cast, since the field's own
    // destructor still sends its editor events after its QVTextView part is gone.
    QPointer<QObject> mWatchedEdit;
    QPointer<QVTextField> mEmptyLabel;
    QPointer<QVTextField> mAnswerLabel;
    QPointer<QVTextField> mMatchingAnswerLabel;
    std::unique_ptr<Platform::ClockTimer> mCompletionTimer;
    std::optional<QString> mDisplayedSearch;
    uint64_t mKeyModifierFlags = 0;
};
