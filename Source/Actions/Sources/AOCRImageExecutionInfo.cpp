#include "Actions/Sources/AOCRImageExecutionInfo.h"

#include <QRegularExpression>
#include <QStandardPaths>

#include "Actions/Sources/ActionImageSource.h"
#include "Actions/Sources/TempScriptHolder.h"
#include "Platform/Desktop.h"
#include "Utility/Text/QVStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
QString& RecognitionProgram()
{
    static QString program;
    return program;
}

// Language names as the program knows them ("eng", "deu+fra", "chi_sim"); anything else could
// be read by it as an option.
bool IsLanguageName(const QString& language)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_]+(\\+[A-Za-z0-9_]+)*$"));
    return pattern.match(language).hasMatch();
}
} // namespace

QString AOCRImageExecutionInfo::DefaultLanguage()
{
    return QStringLiteral("eng");
}

void AOCRImageExecutionInfo::SetRecognitionProgram(const QString& program)
{
    RecognitionProgram() = program;
}

std::optional<QVImage> AOCRImageExecutionInfo::ImageForSource(const ActionImageSource& source, QString& error)
{
    if (source.GetType() == ActionImageSourceType::Screen)
    {
        // Captured here so that a screen that cannot be read says why.
        if (const auto screens = Platform::XDesktop::Current().Screens(); !screens)
        {
            error = screens.error();
            return std::nullopt;
        }
        QVResult<QVImage> captured = source.GetScreenArea().Capture(false, false, nullptr);
        if (!captured)
        {
            error = captured.error();
            return std::nullopt;
        }
        return std::move(captured).value();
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
{
    const QString program = RecognitionProgram().isEmpty()
                                ? QStandardPaths::findExecutable(QStringLiteral("tesseract"))
                                : RecognitionProgram();
    if (program.isEmpty())
    {
        Fail(Platform::DesktopNotAvailable(QStringLiteral("Text recognition")));
        return;
    }
    if (!IsLanguageName(language))
    {
        Fail(QStringLiteral("Not an OCR language: ") + language);
        return;
    }
    std::unique_ptr<TempScriptHolder> file =
        TempScriptHolder::WithContents(image.EncodedData(), QStringLiteral("Quavrel-OCR"));
    if (!file->Path())
    {
        Fail(QStringLiteral("The image could not be handed to text recognition"));
        return;
    }
    const QString path = *file->Path();
    mTask = std::make_unique<AsyncNSTask>(this);
    mTask->SetTempScriptHolder(std::move(file));
    mTask->Launch(program, {path, QStringLiteral("stdout"), QStringLiteral("-l"), language});
}

AOCRImageExecutionInfo::~AOCRImageExecutionInfo()
{
    if (mTask)
        mTask->Terminate();
}

void AOCRImageExecutionInfo::Fail(const QString& message)
{
    QVLog("always", "OCR failed: %@", message);
    mFailure = message;
    mCompleted = true;
}

void AOCRImageExecutionInfo::FinishedWithData(AsyncNSTask& task, const QByteArray& output,
                                              const QByteArray& error)
{
    const int status = task.TerminationStatus();
    mTask.reset();
    if (status != 0)
    {
        const QString reason = qvr::qvr_stringWithData(error).trimmed();
        Fail(status < 0
                 ? Platform::DesktopNotAvailable(QStringLiteral("Text recognition"))
                 : QStringLiteral("text recognition ended with status %1: %2").arg(status).arg(reason));
        return;
    }
    mText = qvr::qvr_stringWithData(output);
    mCompleted = true;
}
