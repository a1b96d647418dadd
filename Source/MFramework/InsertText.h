// Puts a text into the front (or a chosen) application: by pasting it through the system
// clipboard, or by typing it one UTF-16 unit at a time as simulated keystrokes. Owned by an
// action that polls it each executor tick; every keystroke waits for the one before it and its
// delay, so the keystroke delay preferences set the typing speed. With those delays at 0 nothing
// would wait between keystrokes, so runs of them go to the input queue as one step.
//
// Pasting always goes to the front application, with the desktop's paste keystroke.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QUuid>

#include "Utility/Scheduling/ThreadFinished.h"
#include "Utility/Text/QVStyledText.h"
#include "MFramework/ApplicationTarget.h"

class InsertText
{
public:
    // `mode` 0 types, any other value pastes.
    InsertText(const ApplicationTarget& target, const QUuid& group, uint8_t mode, const QString& text);
    // Pastes with the text's styles; types its characters.
    InsertText(const ApplicationTarget& target, const QUuid& group, uint8_t mode,
               const QVStyledText& styledText);
    // Only presses Left Arrow `leftArrowCount` times, to put the insertion point back inside an
    // inserted text.
    InsertText(const ApplicationTarget& target, const QUuid& group, uint64_t leftArrowCount);

    // Main thread, once.
    void DoAction();
    // Advances; true when done.
    bool IsActionCompleted();

    // The preference that types every character as a Unicode event is read once per process;
    // tests read it afresh.
    static void ResetForTesting();

private:
    void TypeNextCharacter();
    // With no keystroke delays, types the next run of keystrokes as one step; false when the
    // delays were not all 0 at the start.
    bool TypeRun();

    ApplicationTarget mTarget;
    QUuid mExecutionGroup;
    uint8_t mMode = 0;
    uint64_t mLeftArrows = 0;
    QString mText;
    std::optional<QVStyledText> mStyledText;
    ThreadFinishedActionToken mToken;
    double mWaitUntil = 0;
    int mState = 0;
    qsizetype mIndex = 0;
    uint32_t mPendingModifiers = 0;
    uint16_t mPendingKeyCode = 0;
    double mPasteDelay = 0;
    bool mTypeInRuns = false;
    int mRunsSent = 0;
};
