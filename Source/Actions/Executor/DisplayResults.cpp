#include "Actions/Executor/DisplayResults.h"

#include <sys/stat.h>

#include <QFileInfo>
#include <QSaveFile>

#include "Actions/Executor/HDelayPreference.h"
#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Framework/HExecutorInterface.h"
#include "Defines/QVUserNotifications.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "MFramework/InsertText.h"
#include "MFramework/XClipboardDataSet.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVStyledText.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kDisplayKindKey = QStringLiteral("DisplayKind");
const QString kVariableKey = QStringLiteral("Variable");
const QString kSaveToPathKey = QStringLiteral("SaveToPath");
const QString kClipboardTargetPrefix = QStringLiteral("ClipboardTarget");

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The absolute path for a result file, or a failure text: whatever is there already (through a
// link) must be a file we may replace, never a folder or a device.
std::optional<QString> DestinationFor(const QString& pathText, QString* error)
{
    const std::optional<QString> path = FileReference::PathToActualPath(pathText);
    if (!path)
    {
        SetError(error, QVFormat("Failed failed to write file “%@” with error %@", pathText,
                                 QStringLiteral("the path is not absolute")));
        return std::nullopt;
    }
    struct stat info
    {
    };
    if (stat(path->toLocal8Bit().constData(), &info) == 0 && !S_ISREG(info.st_mode))
    {
        SetError(error, QVFormat("Failed because destination exists and is not a file “%@”", *path));
        return std::nullopt;
    }
    return path;
}

// Written beside the destination and renamed over it, so a reader never sees half a file.
bool WriteAtomically(const QString& path, const QByteArray& bytes, QString* systemError)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    {
        *systemError = file.errorString();
        return false;
    }
    return true;
}

// The format of a file extension, compared ignoring case; nullopt for any other.
std::optional<qvr::BitmapFileType> ImageTypeForExtension(const QString& extension)
{
    const QString lower = extension.toLower();
    if (lower == u"png")
        return qvr::BitmapFileType::PNG;
    if (lower == u"tif" || lower == u"tiff")
        return qvr::BitmapFileType::TIFF;
    if (lower == u"jpg" || lower == u"jpeg")
        return qvr::BitmapFileType::JPEG;
    if (lower == u"bmp")
        return qvr::BitmapFileType::BMP;
    if (lower == u"gif")
        return qvr::BitmapFileType::GIF;
    return std::nullopt;
}
} // namespace

void DisplayResults::Display(DisplayResultsKind kind, const QString& title, const QString& text)
{
    switch (kind)
    {
    case kDisplayResultsWindow:
        (void)HEngineWindows::Get().DisplayTextResults(title, QVStyledText::FromPlain(text));
        break;
    case kDisplayResultsBriefly:
        QVUserNotifications::Notify(title, text);
        break;
    case kDisplayResultsLarge:
    {
        const QUuid group = HExecutorInterface::Get().SafeGetThisExecutionGroup();
        (void)HEngineWindows::Get().DisplayLargeText(
            text, HDelayPreference::Get(HDelayPreference::LargeTextDisplay, group));
        break;
    }
    default:
        break;
    }
}

void DisplayResults::Display(DisplayResultsKind kind, const QString& title, const QVStyledText& text)
{
    if (kind == kDisplayResultsWindow)
        (void)HEngineWindows::Get().DisplayTextResults(title, text);
    else
        Display(kind, title, text.String());
}

std::unique_ptr<InsertText> DisplayResults::Display(DisplayResultsKind kind, const QUuid& executionGroup,
                                                    const VariableInstanceInformation& instance,
                                                    const QString& variableName, const ClipboardTarget& target,
                                                    const QString& path, const QString& title, const QString& text,
                                                    QString* error)
{
    if (error)
        error->clear();
    switch (kind)
    {
    case kDisplayResultsNone:
        return nullptr;
    case kDisplayResultsWindow:
    case kDisplayResultsBriefly:
    case kDisplayResultsLarge:
        Display(kind, title, text);
        return nullptr;
    case kDisplayResultsTyping:
    case kDisplayResultsPasting:
    {
        auto job = std::make_unique<InsertText>(ApplicationTarget(), executionGroup,
                                                uint8_t(kind == kDisplayResultsPasting ? 1 : 0), text);
        job->DoAction();
        return job;
    }
    case kDisplayResultsVariable:
        QVVariables::Set(instance, variableName, text, QVVariables::kFromEngineAction);
        return nullptr;
    case kDisplayResultsAppendVar:
        QVVariables::Append(instance, variableName, text, QVVariables::kFromEngineAction);
        return nullptr;
    case kDisplayResultsClipboard:
        (void)target.WriteClipboardDataSet(true, QVStyledText::FromPlain(text));
        return nullptr;
    case kDisplayResultsFile:
    {
        const std::optional<QString> destination = DestinationFor(path, error);
        if (!destination)
            return nullptr;
        QString systemError;
        if (!WriteAtomically(*destination, text.toUtf8(), &systemError))
            SetError(error, QVFormat("Failed failed to write file “%@” with error %@", *destination, systemError));
        return nullptr;
    }
    case kDisplayResultsAsynchronously:
        QVAssertFailed("false");
        return nullptr;
    }
    return nullptr;
}

DisplayResults::Data::Data(const Data& other)
    : mDefaultKind(other.mDefaultKind),
      mKind(other.mKind),
      mVariable(other.mVariable),
      mSavedTo(other.mSavedTo ? std::make_unique<SavedTo>(*other.mSavedTo) : nullptr)
{
}

DisplayResults::Data& DisplayResults::Data::operator=(const Data& other)
{
    if (this != &other)
    {
        mDefaultKind = other.mDefaultKind;
        mKind = other.mKind;
        mVariable = other.mVariable;
        mSavedTo = other.mSavedTo ? std::make_unique<SavedTo>(*other.mSavedTo) : nullptr;
    }
    return *this;
}

DisplayResults::Data::~Data() = default;

const DisplayResults::Data::SavedTo& DisplayResults::Data::Saved() const
{
    // Never destroyed: settings may outlive other statics at exit.
    static const auto* const none = new SavedTo();
    return mSavedTo ? *mSavedTo : *none;
}

void DisplayResults::Data::UpdateToDefaultValues(bool reset)
{
    mVariable.UpdateToDefaultValues(reset);
    // Only a result kept on a clipboard has a target worth resolving.
    if (mSavedTo)
        mSavedTo->clipboardTarget.UpdateToDefaultValues(reset);
}

DisplayResults::Data::SavedTo& DisplayResults::Data::SavedToChange()
{
    if (!mSavedTo)
        mSavedTo = std::make_unique<SavedTo>();
    return *mSavedTo;
}

std::unique_ptr<InsertText> DisplayResults::Data::DisplayResults(const QString& text, const QString& titleKey,
                                                                 QString* error) const
{
    const VariableInstanceInformation instance = VariableInstanceInformation::FromCurrent();
    QVAssertText(!instance.GetThisExecutionMacro().isNull(), "instance.GetThisExecutionMacro()");
    return ::DisplayResults::Display(mKind, HExecutorInterface::Get().SafeGetThisExecutionGroup(), instance,
                                     mVariable.GetName(), Saved().clipboardTarget, Saved().saveToPath,
                                     qvr::localized(titleKey), text, error);
}

void DisplayResults::Data::DisplayResults(const QVImage& image, QString* error) const
{
    if (error)
        error->clear();
    if (!KindCouldBeImage())
    {
        QVAssertFailed("KindCouldBeImage()");
        return;
    }
    if (mKind == kDisplayResultsClipboard)
    {
        (void)Saved().clipboardTarget.WriteClipboardDataSet(XClipboardDataSet::MakeShared(image));
        return;
    }
    const std::optional<QString> destination = DestinationFor(Saved().saveToPath, error);
    if (!destination)
        return;
    const QString extension = QFileInfo(*destination).suffix();
    const std::optional<qvr::BitmapFileType> type = ImageTypeForExtension(extension);
    if (!type)
    {
        SetError(error, QVFormat("Failed to save image with unknown format extension “%@”", extension));
        return;
    }
    const std::optional<QByteArray> bytes = qvr::dataRepresentationOfType(image, *type);
    if (!bytes)
    {
        SetError(error, QVFormat("Failed to get image to write to %@", *destination));
        return;
    }
    QString systemError;
    if (!WriteAtomically(*destination, *bytes, &systemError))
        SetError(error, QVFormat("Failed to write image to %@", *destination));
}

void DisplayResults::Data::AddMatchStrings(StringSearchee& searchee) const
{
    switch (mKind)
    {
    case kDisplayResultsVariable:
    case kDisplayResultsAppendVar:
        searchee.Add(mVariable.GetName());
        break;
    case kDisplayResultsClipboard:
        Saved().clipboardTarget.AddMatchStrings(searchee);
        break;
    case kDisplayResultsFile:
        searchee.Add(Saved().saveToPath);
        break;
    default:
        break;
    }
}

void DisplayResults::Data::SaveToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kDisplayKindKey, QString::fromLatin1(kDisplayResultsKindNames[mKind]));
    if (mKind == kDisplayResultsVariable || mKind == kDisplayResultsAppendVar)
        dictionary.insert(kVariableKey, mVariable.GetName());
    if (mKind == kDisplayResultsClipboard)
        Saved().clipboardTarget.SaveToDictionary(dictionary, kClipboardTargetPrefix);
    if (mKind == kDisplayResultsFile)
        dictionary.insert(kSaveToPathKey, Saved().saveToPath);
}

void DisplayResults::Data::InitializeFromDictionary(const QVariantMap& dictionary)
{
    mKind = kDisplayResultsKinds.Find(dictionary.value(kDisplayKindKey)).value_or(mDefaultKind);
    mVariable = PlistString(dictionary.value(kVariableKey)).value_or(QStringLiteral("VarName"));
    mSavedTo.reset();
    if (mKind == kDisplayResultsClipboard)
        SavedToChange().clipboardTarget.InitializeFromDictionary(dictionary, kClipboardTargetPrefix);
    if (std::optional<QString> path = PlistString(dictionary.value(kSaveToPathKey)))
        SavedToChange().saveToPath = std::move(*path);
}

bool DisplayResults::Data::operator==(const Data& other) const
{
    return mDefaultKind == other.mDefaultKind && mKind == other.mKind &&
           mVariable.GetName() == other.mVariable.GetName() &&
           Saved().clipboardTarget == other.Saved().clipboardTarget && Saved().saveToPath == other.Saved().saveToPath;
}

