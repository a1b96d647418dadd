// Stand-in: text recognition through the outside OCR program (tesseract, with the language data
// the system has installed) only; platform recognition, downloaded language data and the OCR
// actions come with the screen and image actions.
//
// Made for one image and one language, it starts the recognition at once; the main thread
// polls IsOCRCompleted; destroying it stops the program. Where the program is not installed,
// the recognition fails at once with "Text recognition is not available on this system".
#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "Actions/Sources/AsyncNSTask.h"
#include "Actions/Framework/HBaseExecutionInfo.h"
#include "Utility/Images/QVImage.h"

class ActionImageSource;

class AOCRImageExecutionInfo : public HBaseExecutionInfo, public AsyncNSTaskInterface
{
public:
    AOCRImageExecutionInfo(const QString& language, const QVImage& image);
    ~AOCRImageExecutionInfo() override;

    bool IsOCRCompleted() const { return mCompleted; }
    // The recognised text once completed; none while running or after a failure.
    const std::optional<QString>& RecognisedText() const { return mText; }
    // Why the recognition failed, once completed; none when it succeeded.
    const std::optional<QString>& Failure() const { return mFailure; }

    // The language used when none is set: "eng".
    static QString DefaultLanguage();
    // The source's image in its clipboard form, or none with the reason in `error`.
    static std::optional<QVImage> ImageForSource(const ActionImageSource& source, QString& error);
    // The program run in place of tesseract (tests); empty: tesseract from the search path.
    static void SetRecognitionProgram(const QString& program);

    void FinishedWithData(AsyncNSTask& task, const QByteArray& output, const QByteArray& error) override;

private:
    void Fail(const QString& message);

    std::unique_ptr<AsyncNSTask> mTask;
    bool mCompleted = false;
    std::optional<QString> mText;
    std::optional<QString> mFailure;
};
