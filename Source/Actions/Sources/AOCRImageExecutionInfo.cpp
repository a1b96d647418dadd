#include "Actions/Sources/AOCRImageExecutionInfo.h"

#include <QRegularExpression>
#include <QStandardPaths>

#include "Actions/Sources/ActionImageSource.h"
#include "Actions/Sources/TempScriptHolder.h"
#include "MFramework/InsertText.h"
#include "MFramework/TesseractDownload.h"
#include "Platform/Desktop.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Utility/Text/QVStringExtension.h"
#include "XCAF/XErrorHandler.h"

const QString AOCRImageExecutionInfo::kSystemRecognizerLanguage = QStringLiteral("Apple Text Recognition");
const QString AOCRImageExecutionInfo::kFailedText = QStringLiteral("BAD");

namespace
{
// What the program says of every picture without a resolution: not worth a log line.
const QByteArray kResolutionWarning = "Warning: Invalid resolution 0 dpi. Using 70 instead.\n";
// The data the system's packages install for the system recogniser.
const QString kSystemLanguage = QStringLiteral("eng");

QString& RecognitionProgram()
{
    static QString program;
    return program;
}

QString ProgramPath()
{
    return RecognitionProgram().isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("tesseract"))
                                          : RecognitionProgram();
}

// A category folder and a plain file name: the language becomes a path and an argument, so
// nothing else may pass.
bool IsSafeLanguage(const QString& language)
{
    static const QRegularExpression form(QStringLiteral("\\A(Languages|Scripts|Custom)/[A-Za-z0-9_]+\\z"));
    return !language.contains(QLatin1Char('/')) || form.match(language).hasMatch();
}

QString NotAvailable()
{
    return Platform::DesktopNotAvailable(QStringLiteral("Text recognition"));
}

// Pictures from clipboards and captures were made from TIFF data already: encoding them again
// would cost more than the program's reading of a small picture.
QByteArray TIFFOf(const QVImage& image)
{
    const QByteArray encoded = image.EncodedData();
    if (encoded.startsWith(QByteArrayLiteral("II*\0")) || encoded.startsWith(QByteArrayLiteral("MM\0*")))
        return encoded;
    return qvr::qvr_compressedTIFFRepresentation(image);
}

// The system recogniser's form: every line with text, each followed by a line feed.
QString Lines(const QString& output)
{
    QString text;
    for (const QString& line : output.split(QLatin1Char('\n')))
    {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            text += trimmed + QLatin1Char('\n');
    }
    return text;
}
} // namespace

QString AOCRImageExecutionInfo::DefaultLanguage()
{
    return kSystemRecognizerLanguage;
}

bool AOCRImageExecutionInfo::IsAppleVision(const QString& language)
{
    return language == kSystemRecognizerLanguage;
}

void AOCRImageExecutionInfo::SetRecognitionProgram(const QString& program)
{
    RecognitionProgram() = program;
}

std::optional<QVImage> AOCRImageExecutionInfo::ImageForSource(const ActionImageSource& source, QString& error)
{
    // A capture and a picture kept in the macro are pictures already: the round trip through a
    // clipboard's encoded form would only cost time.
    if (source.GetType() == ActionImageSourceType::Screen)
    {
        // Asked here so that a screen that cannot be read says why.
        if (const auto screens = Platform::XDesktop::Current().Screens(); !screens)
        {
            error = screens.error();
            return std::nullopt;
        }
        QVResult<QVImage> captured = source.GetScreenArea().Capture(false, false, nullptr);
        if (!captured)
        {
            error = QStringLiteral("OCR Image cannot get target");
            return std::nullopt;
        }
        return std::move(captured).value();
    }
    if (source.GetType() == ActionImageSourceType::Image)
    {
        const std::optional<QVImage>& kept = source.GetImage();
        if (!kept)
        {
            error = QStringLiteral("OCR Image cannot get target");
            return std::nullopt;
        }
        // Decoded here, under the readers' allocation limit, so that a picture that cannot be
        // read fails now.
        if (!kept->HasPixels() || kept->PixelSize().isEmpty())
        {
            error = QStringLiteral("OCR Image cannot get target image");
            return std::nullopt;
        }
        return kept;
    }
    const std::shared_ptr<XClipboardDataSet> set = source.GetSourceResultClipboard(false, false, false);
    if (!set)
    {
        error = QStringLiteral("OCR Image cannot get target");
        return std::nullopt;
    }
    std::optional<QVImage> image = set->Image();
    if (!image)
        error = QStringLiteral("OCR Image cannot get target image");
    return image;
}

AOCRImageExecutionInfo::AOCRImageExecutionInfo(const QString& language, const QVImage& image)
    : mUsesVision(IsAppleVision(language))
{
    if (!mUsesVision)
    {
        if (!IsSafeLanguage(language))
        {
            QVLog("always", "OCR language “%@” names no data file", language);
            Fail(QStringLiteral("Language not available"));
            return;
        }
        mTessdata = TesseractFile::tesseractFileWithLanguage(language);
        QVAssertText(!mTessdata->parentPath().isEmpty(), "mTessdata.parentPath");
        QVAssertText(!mTessdata->shortLanguage().isEmpty(), "mTessdata.shortLanguage");
    }
    if (ProgramPath().isEmpty())
    {
        Fail(NotAvailable());
        return;
    }
    mTempImage = TempScriptHolder::WithContents(TIFFOf(image), QStringLiteral("OCRImage"), QStringLiteral("tiff"));
    if (!mTempImage->Path())
    {
        Fail(QStringLiteral("The image could not be handed to text recognition"));
        return;
    }
    if (mUsesVision)
    {
        StartTask();
        return;
    }
    mWaitingForDownload = mTessdata->downloading();
    if (!mTessdata->exists())
    {
        TesseractDownload::Download(mTessdata->fullLanguage());
        mWaitingForDownload = true;
    }
    else if (!mWaitingForDownload)
        StartTask();
}

AOCRImageExecutionInfo::~AOCRImageExecutionInfo()
{
    if (mTask)
    {
        mTask->SetReceiver(nullptr);
        mTask->Terminate();
    }
}

QString AOCRImageExecutionInfo::TemporaryImagePath() const
{
    return mTempImage && mTempImage->Path() ? *mTempImage->Path() : QString();
}

void AOCRImageExecutionInfo::StartTask()
{
    const QString program = ProgramPath();
    if (program.isEmpty())
    {
        Fail(NotAvailable());
        return;
    }
    QStringList arguments{*mTempImage->Path(), QStringLiteral("stdout")};
    if (mUsesVision)
        arguments << QStringLiteral("-l") << kSystemLanguage;
    else
        arguments << QStringLiteral("--tessdata-dir") << mTessdata->parentPath() << QStringLiteral("-l")
                  << mTessdata->shortLanguage();
    mTask = std::make_unique<AsyncNSTask>(this);
    // Macro variables are none of the program's business.
    mTask->SetIncludedVariables({});
    mTask->SetEnvironmentValue(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    mTask->Launch(program, arguments);
}

void AOCRImageExecutionInfo::Fail(const QString& message)
{
    mErrorText = message;
    mResultText = kFailedText;
    mResultReady = true;
}

void AOCRImageExecutionInfo::FinishedWithData(AsyncNSTask& task, const QByteArray& output, const QByteArray& error)
{
    const int status = task.TerminationStatus();
    task.SetReceiver(nullptr);
    mTask.reset();
    if (status < 0)
    {
        QVLog("always", "OCR program %@ could not be started", ProgramPath());
        Fail(NotAvailable());
        return;
    }
    if (!error.isEmpty() && error != kResolutionWarning)
        QVLog("always", "OCR Issue: %@", qvr::qvr_stringWithData(error));
    if (mUsesVision)
    {
        // The system recogniser reports its own failures; the program's are its exit status.
        if (status != 0 && output.isEmpty())
        {
            Fail(QVFormat("OCR Image text recognition error error %@", qvr::qvr_stringWithData(error).trimmed()));
            return;
        }
        mResultText = Lines(qvr::qvr_stringWithData(output));
    }
    else
        mResultText = qvr::qvr_stringWithData(output.isEmpty() ? error : output);
    mResultReady = true;
}

bool AOCRImageExecutionInfo::IsActionCompleted(OCRResultsReceiver* receiver)
{
    if (mWaitingForDownload)
    {
        if (mTessdata->downloading())
            return false;
        mWaitingForDownload = false;
        if (!mTessdata->ready())
        {
            Fail(QStringLiteral("Language not available"));
            return true;
        }
        StartTask();
    }
    if (mTask)
        return false;
    if (mErrorText || !receiver)
        return true;
    if (mResultReady && mResultText)
    {
        mPendingInsert = receiver->DisplayResults(*mResultText);
        mResultText.reset();
    }
    if (mPendingInsert && mPendingInsert->IsActionCompleted())
        mPendingInsert.reset();
    return !mPendingInsert;
}
