// One reading of the text in a picture, for the OCR action and the OCR condition.
//
// Both recognisers run the tesseract program as a child process with one thread
// (OMP_THREAD_LIMIT=1: on a busy machine its own threads make it slower, not faster):
// - the system recogniser ("Apple Text Recognition") reads with the language data the system's
//   tesseract-ocr packages installed, and gives each line of text followed by a line feed;
// - a named language ("Languages/eng", "Scripts/Latin", "Custom/mine"; a bare name means
//   "Languages/eng") reads with the data file of that name in the application-support folder,
//   downloading it first when it is missing, and gives what the program prints.
//
// Made for one picture and one language, it starts at once; the main thread polls
// IsActionCompleted (with the action that disposes of the text, or without one). The picture
// goes to the program as a TIFF in a private folder, removed with this object; destroying it
// (completion, abort, time-out) also stops the program. Where the program is not installed,
// the reading fails with "Text recognition is not available on this system".
#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "Actions/Framework/HBaseExecutionInfo.h"
#include "Actions/Sources/AsyncNSTask.h"
#include "MFramework/TesseractFile.h"
#include "Utility/Images/QVImage.h"

class ActionImageSource;
class InsertText;
class TempScriptHolder;

// What the OCR action does with the text once it is read: typing and pasting return the job
// still running, which the reading polls until it is done.
class OCRResultsReceiver
{
public:
    virtual ~OCRResultsReceiver() = default;
    virtual std::unique_ptr<InsertText> DisplayResults(const QString& text) = 0;
};

class AOCRImageExecutionInfo : public HBaseExecutionInfo, public AsyncNSTaskInterface
{
public:
    // The language that picks the system recogniser.
    static const QString kSystemRecognizerLanguage; // "Apple Text Recognition"
    // What a failed reading reads as, without an action.
    static const QString kFailedText; // "BAD"

    AOCRImageExecutionInfo(const QString& language, const QVImage& image);
    ~AOCRImageExecutionInfo() override;
    AOCRImageExecutionInfo(const AOCRImageExecutionInfo&) = delete;
    AOCRImageExecutionInfo& operator=(const AOCRImageExecutionInfo&) = delete;

    // The language of new actions and conditions: the system recogniser.
    static QString DefaultLanguage();
    static bool IsAppleVision(const QString& language);
    // The source's image in its clipboard form, or none with the reason in `error`.
    static std::optional<QVImage> ImageForSource(const ActionImageSource& source, QString& error);
    // The program run in place of tesseract (tests); empty: tesseract from the search path.
    static void SetRecognitionProgram(const QString& program);

    // Advances the reading: starts the program once a download is done, then hands the text to
    // `receiver` and waits for the typing or pasting it started. Without a receiver, true as
    // soon as the text (or a failure) is there.
    bool IsActionCompleted(OCRResultsReceiver* receiver);
    bool IsOCRCompleted() { return IsActionCompleted(nullptr); }
    // Once completed without a receiver: the text, or "BAD" when the reading failed; none
    // before.
    const std::optional<QString>& RecognisedText() const { return mResultText; }
    // Why the reading failed; none when it did not.
    const std::optional<QString>& Failure() const { return mErrorText; }
    // The picture handed to the program (tests); empty once it has gone.
    QString TemporaryImagePath() const;

    void FinishedWithData(AsyncNSTask& task, const QByteArray& output, const QByteArray& error) override;

private:
    void StartTask();
    void Fail(const QString& message);

    std::unique_ptr<TempScriptHolder> mTempImage;
    std::unique_ptr<AsyncNSTask> mTask;
    std::unique_ptr<InsertText> mPendingInsert;
    std::optional<QString> mResultText;
    // Set once mResultText holds what the reading gave (so that a receiver is handed it once).
    bool mResultReady = false;
    std::optional<TesseractFile> mTessdata;
    bool mWaitingForDownload = false;
    bool mUsesVision = false;
    std::optional<QString> mErrorText;
};
