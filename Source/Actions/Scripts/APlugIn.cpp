#include "Actions/Scripts/APlugIn.h"

#include <cstring>
#include <map>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "Actions/Files/AFile.h"
#include "Actions/Sources/TempScriptHolder.h"
#include "Defines/QVFileTypes.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVVariables.h"
#include "MFramework/XIcon.h"
#include "Platform/Workspace.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kFolderNameKey = QStringLiteral("PlugInFolderName");
const QString kParametersKey = QStringLiteral("PlugInParameters");
const QString kPlugInTrimResultsKey = QStringLiteral("TrimResultsNew");
const QString kPlugInIncludeStdErrKey = QStringLiteral("IncludeStdErr");
const QString kDescriptionFile = QStringLiteral("Quavrel Action.plist");
// A description is a few keys and parameter entries; anything larger is not one.
constexpr qint64 kDescriptionMaximumSize = 1024 * 1024;

struct DescriptionCache
{
    std::mutex mutex;
    std::map<QString, QVariantMap> byFolder;
};
DescriptionCache& Descriptions()
{
    static DescriptionCache cache;
    return cache;
}

struct IconCache
{
    std::mutex mutex;
    // A file that is no image is remembered as none.
    std::map<QString, std::optional<QVImage>> byPath;
};
IconCache& Icons()
{
    static IconCache cache;
    return cache;
}

// One path component that names a folder inside the plug-ins folder, never outside it.
bool IsPlainFolderName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(QLatin1Char('/')) &&
           !name.contains(QChar(0));
}

std::optional<QString> StringValue(const QVariantMap& dictionary, const QString& key)
{
    return PlistString(dictionary.value(key));
}

struct Parameter
{
    QString label;
    InformationParameterType type;
    std::optional<QString> defaultValue;
};

// The description's parameters in order; entries with problems are logged and left out.
std::vector<Parameter> Parameters(const QVariantMap& information, const QString& folderName)
{
    std::vector<Parameter> result;
    const QVariant listed = information.value(QStringLiteral("Parameters"));
    if (!listed.isValid())
        return result;
    const std::optional<QVariantList> entries = PlistArray(listed);
    if (!entries)
    {
        QVLog("always", "Invalid Parameters %@ for Plug In Action %@", listed, folderName);
        return result;
    }
    for (qsizetype index = 0; index < entries->size(); ++index)
    {
        const std::optional<QVariantMap> entry = PlistDictionary(entries->at(index));
        if (!entry)
        {
            QVLog("always", "Invalid Parameter Entry %d of parameters %@ for Plug In Action %@", int(index), listed,
                  folderName);
            continue;
        }
        const QVariant labelValue = entry->value(QStringLiteral("Label"));
        const std::optional<QString> label = PlistString(labelValue);
        if (!label)
        {
            QVLog("always", "Invalid Parameter Entry %d Label %@ for Plug In Action %@", int(index), labelValue,
                  folderName);
            continue;
        }
        if (!QVVariables::ValidVariable(*label))
        {
            QVLog("always", "Invalid Parameter Entry %d Label Format %@ for Plug In Action %@", int(index), *label,
                  folderName);
            continue;
        }
        const QVariant typeValue = entry->value(QStringLiteral("Type"));
        const std::optional<QString> typeName = PlistString(typeValue);
        InformationParameterType type = kInformationParameterINVALID;
        bool known = false;
        for (int value = 0; typeName && value < int(std::size(kInformationParameterTypesNames)); ++value)
            if (*typeName == QLatin1String(kInformationParameterTypesNames[value]))
            {
                type = InformationParameterType(value);
                known = true;
            }
        if (!known)
        {
            QVLog("always", "Invalid Parameter Entry %d Type %@ for Plug In Action %@", int(index), typeValue,
                  folderName);
            continue;
        }
        Parameter parameter{*label, type, std::nullopt};
        const QVariant defaultValue = entry->value(QStringLiteral("Default"));
        if (defaultValue.isValid())
        {
            parameter.defaultValue = PlistString(defaultValue);
            if (!parameter.defaultValue)
                QVLog("always", "Invalid Parameter Entry %d Default %@ for Plug In Action %@", int(index),
                      defaultValue, folderName);
        }
        result.push_back(std::move(parameter));
    }
    return result;
}
} // namespace

QV_DEFINE_ACTION_MAKER(APlugIn)
{
    Q_UNUSED(kind);
    return std::make_unique<APlugIn>();
}

QString APlugIn::PlugInsFolder()
{
    const QString folder = QDir(QVPreferences::FolderPath()).filePath(QStringLiteral("Quavrel Actions"));
    QDir().mkpath(folder);
    return folder;
}

void APlugIn::ClearCache()
{
    {
        std::lock_guard lock(Descriptions().mutex);
        Descriptions().byFolder.clear();
    }
    std::lock_guard lock(Icons().mutex);
    Icons().byPath.clear();
}

std::optional<QVariantMap> APlugIn::InformationForFolderName(const QString& folderName)
{
    // A new action names no folder yet: nothing to read, nothing to report.
    if (folderName.isEmpty())
        return std::nullopt;
    DescriptionCache& cache = Descriptions();
    std::lock_guard lock(cache.mutex);
    if (const auto found = cache.byFolder.find(folderName); found != cache.byFolder.end())
        return found->second;
    if (IsPlainFolderName(folderName))
    {
        const QVResult<QVariant> read = PlistReadFile(
            QDir(PlugInsFolder()).filePath(folderName + u'/' + kDescriptionFile), kDescriptionMaximumSize);
        if (const std::optional<QVariantMap> information = read ? PlistDictionary(*read) : std::nullopt)
        {
            cache.byFolder.emplace(folderName, *information);
            return information;
        }
    }
    QVLog("always", "Invalid Plug In Action with Name %@", folderName);
    return std::nullopt;
}

std::optional<QString> APlugIn::FileForKey(const QVariantMap& information, const QString& key) const
{
    static const QRegularExpression kFileName(QStringLiteral("^[A-Za-z0-9_]+(?:[.][A-Za-z0-9_]+)?$"));
    const QVariant value = information.value(key);
    if (!value.isValid())
        return std::nullopt;
    const std::optional<QString> name = PlistString(value);
    if (!name || !kFileName.match(*name).hasMatch())
    {
        QVLog("display", "Invalid File for key %@ contents %@ for Plug In Action %@", key, value, mFolderName);
        return std::nullopt;
    }
    return QDir(PlugInsFolder()).filePath(mFolderName + u'/' + *name);
}

QString APlugIn::Name() const
{
    const std::optional<QVariantMap> information = InformationForFolderName(mFolderName);
    if (information)
        if (const std::optional<QString> name = StringValue(*information, QStringLiteral("Name")))
            return *name;
    if (!mFolderName.isEmpty())
        QVLog("always", "Invalid Name %@ for Plug In Action %@",
              information ? information->value(QStringLiteral("Name")) : QVariant(), mFolderName);
    return mFolderName;
}

double APlugIn::DefaultTimeOutPeriodWithSettings() const
{
    if (const std::optional<QVariantMap> information = InformationForFolderName(mFolderName))
    {
        QVariant timeOut = information->value(QStringLiteral("Timeout"));
        if (!timeOut.isValid())
            timeOut = information->value(QStringLiteral("Time Out"));
        if (PlistIsNumber(timeOut))
            return PlistReal(timeOut).value_or(HBaseAction::DefaultTimeOutPeriodWithSettings());
    }
    return HBaseAction::DefaultTimeOutPeriodWithSettings();
}

QString APlugIn::GetLongScriptDisplayName() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvPlugInLongScriptName")), Name());
}

QString APlugIn::InternalGetActionDescriptionString() const
{
    const std::optional<QVariantMap> information = InformationForFolderName(mFolderName);
    const QString title = (information ? StringValue(*information, QStringLiteral("Title")) : std::nullopt).value_or(Name());
    const QVariantMap context{{QStringLiteral("Parameters"), mParameters}};
    return TokenText::GetResult(title, {.conceal = kYes, .context = &context});
}

QString APlugIn::GetToolTip() const
{
    const std::optional<QVariantMap> information = InformationForFolderName(mFolderName);
    if (!information)
        return QString();
    const std::optional<QString> author = StringValue(*information, QStringLiteral("Author"));
    const std::optional<QString> url = StringValue(*information, QStringLiteral("URL"));
    const std::optional<QString> help = StringValue(*information, QStringLiteral("Help"));
    if (!author && !url && !help)
        return QString();
    if (help && !author && !url)
        return *help;
    QString tip;
    if (author)
        tip += QVFormat("Author: %@\r", *author);
    if (url)
        tip += QVFormat("URL: %@\r", *url);
    if (help)
        tip += QVFormat("Help: %@\r", *help);
    tip.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return tip.trimmed();
}

XIcon APlugIn::GetActionXIcon() const
{
    const std::optional<QVariantMap> information = InformationForFolderName(mFolderName);
    const std::optional<QString> path = information ? FileForKey(*information, QStringLiteral("Icon")) : std::nullopt;
    if (!path)
        return HBaseAction::GetActionXIcon();
    IconCache& cache = Icons();
    std::lock_guard lock(cache.mutex);
    auto found = cache.byPath.find(*path);
    if (found == cache.byPath.end())
    {
        std::optional<QVImage> image;
        QFile file(*path);
        if (file.open(QIODevice::ReadOnly))
            image = QVImage::FromEncodedData(file.readAll());
        if (image)
            image = image->WithPointSize(QSizeF(32, 32));
        found = cache.byPath.emplace(*path, image).first;
    }
    return found->second ? XIcon(*found->second) : HBaseAction::GetActionXIcon();
}

void APlugIn::AddMatchStrings(StringSearchee& searchee) const
{
    AExecuteRootScript::AddMatchStrings(searchee);
    mDisplay.AddMatchStrings(searchee);
    for (const QVariant& value : mParameters)
        searchee.Add(PlistString(value).value_or(QString()));
}

const char* APlugIn::UnavailableRunner() const
{
    const std::optional<QVariantMap> information = InformationForFolderName(mFolderName);
    const std::optional<QString> script = information ? FileForKey(*information, QStringLiteral("Script")) : std::nullopt;
    return script && QVFileTypes::IsAppleScriptFilename(*script) ? "AppleScript" : nullptr;
}

std::unique_ptr<TempScriptHolder> APlugIn::GetTempScriptHolder()
{
    const std::optional<QVariantMap> information = InformationForFolderName(mFolderName);
    const std::optional<QString> script = information ? FileForKey(*information, QStringLiteral("Script")) : std::nullopt;
    if (!script)
        return nullptr;
    std::unique_ptr<TempScriptHolder> holder = TempScriptHolder::WithPath(*script);
    if (QVFileTypes::IsAppleScriptFilename(*script))
    {
        holder->SetShellCommand(QVFormat("%@ %@", QVPreferences::GetOSAScriptCommand(), holder->ShellQuotedPath()));
        mStripLineFeed = true;
        return holder;
    }
    // Only the user's own regular file is made executable, and the file itself is changed
    // through the descriptor: a link planted in its place is not followed.
    const int descriptor = ::open(QFile::encodeName(*script).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (descriptor >= 0)
    {
        struct stat status{};
        if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
            (status.st_mode & S_IXUSR) == 0)
            if (::fchmod(descriptor, (status.st_mode & 07777) | S_IRUSR | S_IXUSR) != 0)
                QVLog("always", "Could not make the plug-in script %@ executable", *script);
        ::close(descriptor);
    }
    // The shell hands the file (its $0) to the kernel: the path never becomes shell text.
    holder->SetShellCommand(QStringLiteral("exec \"$0\""));
    mStripLineFeed = false;
    return holder;
}

std::optional<QVariantMap> APlugIn::GetExecutionParameters() const
{
    if (mParameters.isEmpty())
        return std::nullopt;
    const std::optional<QVariantMap> information = InformationForFolderName(mFolderName);
    if (!information)
        return std::nullopt;
    const std::vector<Parameter> parameters = Parameters(*information, mFolderName);
    if (parameters.empty())
        return std::nullopt;
    QVariantMap result;
    for (const Parameter& parameter : parameters)
    {
        const QString value = PlistString(mParameters.value(parameter.label)).value_or(QString());
        switch (parameter.type)
        {
        case kInformationParameterINVALID:
            continue;
        case kInformationParameterTokenString:
        case kInformationParameterTokenText:
        case kInformationParameterHidden:
            // Password variables never reach a script's environment, through a token neither.
            result.insert(parameter.label, TokenText::GetResult(value, {.conceal = kYes}));
            break;
        case kInformationParameterCalculation:
            result.insert(parameter.label, Calculate::Calculate(value));
            break;
        case kInformationParameterString:
        case kInformationParameterText:
        case kInformationParameterCheckbox:
        case kInformationParameterPopupMenu:
            result.insert(parameter.label, value);
            break;
        }
    }
    return result;
}

void APlugIn::UpdateToDefaults()
{
    const std::optional<QVariantMap> information = InformationForFolderName(mFolderName);
    if (!information)
        return;
    for (const Parameter& parameter : Parameters(*information, mFolderName))
    {
        if (!parameter.defaultValue)
            continue;
        if (parameter.type == kInformationParameterHidden || !mParameters.contains(parameter.label))
            mParameters.insert(parameter.label, *parameter.defaultValue);
    }
}

void APlugIn::SaveToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kFolderNameKey, mFolderName);
    dictionary.insert(kParametersKey, mParameters);
    mDisplay.SaveToDictionary(dictionary);
    dictionary.insert(kPlugInTrimResultsKey, mTrimResults);
    dictionary.insert(kPlugInIncludeStdErrKey, mIncludeStdErr);
}

void APlugIn::InitializeFromDictionary(const QVariantMap& dictionary)
{
    const std::optional<QVariantMap> parameters = PlistDictionary(dictionary.value(kParametersKey));
    if (!parameters)
        throw XException(QStringLiteral("params"), __FILE__, __LINE__);
    mFolderName = PlistString(dictionary.value(kFolderNameKey)).value_or(QString());
    mParameters.clear();
    for (auto it = parameters->begin(); it != parameters->end(); ++it)
        if (const std::optional<QString> value = PlistString(it.value()))
            mParameters.insert(it.key(), *value);
    mDisplay.InitializeFromDictionary(dictionary);
    mTrimResults = PlistBool(dictionary.value(kPlugInTrimResultsKey)).value_or(true);
    mIncludeStdErr = PlistBool(dictionary.value(kPlugInIncludeStdErrKey)).value_or(true);
    UpdateToDefaults();
}

// ---- The editor's half: the catalogue, installing, and what the pane reads and writes.

APlugIn::APlugIn(const QString& folderName) : mFolderName(folderName)
{
    mDisplay.SetKind(GetInformationDefaultDisplayKind());
    UpdateToDefaults();
}

QStringList APlugIn::ListPlugIns()
{
    QStringList names;
    DIR* const folder = ::opendir(QFile::encodeName(PlugInsFolder()).constData());
    if (!folder)
        return names;
    const int folderDescriptor = ::dirfd(folder);
    const QByteArray descriptionFile = '/' + QFile::encodeName(kDescriptionFile);
    while (const dirent* entry = ::readdir(folder))
    {
        const char* raw = entry->d_name;
        if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0)
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
        {
            struct stat status{};
            isFolder = ::fstatat(folderDescriptor, raw, &status, 0) == 0 && S_ISDIR(status.st_mode);
        }
        if (!isFolder)
            continue;
        struct stat status{};
        if (::fstatat(folderDescriptor, (QByteArray(raw) + descriptionFile).constData(), &status,
                      AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const QString name = QFile::decodeName(raw);
        if (InformationForFolderName(name))
            names << name;
    }
    ::closedir(folder);
    return names;
}

bool APlugIn::UnzipLikelyContains(const QString& listing)
{
    return listing.contains(kDescriptionFile);
}

bool APlugIn::ImportUnzipped(const QString& path)
{
    const QString source = QDir::cleanPath(path);
    const QString name = QFileInfo(source).fileName();
    // Only a folder of the user's own, named by one plain component, is taken in: the name
    // becomes a folder of ours and a link would install something else than what was unpacked.
    struct stat status{};
    if (!IsPlainFolderName(name) || name.startsWith(u'.') ||
        ::lstat(QFile::encodeName(source).constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::geteuid())
    {
        QVLog("always", "Not importing %@: not a plug-in folder of this user", path);
        XErrorHandler::Alert(qvr::localized(QStringLiteral("Imported action is invalid")));
        return false;
    }
    const QString target = QDir(PlugInsFolder()).filePath(name);
    if (::lstat(QFile::encodeName(target).constData(), &status) == 0)
    {
        XErrorHandler::Alert(qvr::localized(QStringLiteral("Imported action already exists")));
        return false;
    }
    if (!Platform::RenameNoReplace(source, target))
    {
        // An unpacked folder on another file system is copied, links and all, then removed.
        const bool copied = errno == EXDEV && FileWork::CopyItem(source, target) && FileWork::RemoveItem(source, true);
        if (!copied)
        {
            QVAssertMessage(false, "the plug-in folder could not be moved");
            return false;
        }
    }
    if (InformationForFolderName(name))
    {
        XNotificationCenter::PostApplicationInternalNotification(kReloadThirdPartyActionsNotification);
        return true;
    }
    if (!Platform::MoveToTrash(target))
        (void)FileWork::RemoveItem(target, true);
    XErrorHandler::Alert(qvr::localized(QStringLiteral("Imported action is invalid")));
    return false;
}

std::vector<APlugIn::ParameterEntry> APlugIn::GetInformationParameterEntries() const
{
    std::vector<ParameterEntry> entries;
    if (const std::optional<QVariantMap> information = InformationForFolderName(mFolderName))
        for (const Parameter& parameter : Parameters(*information, mFolderName))
            entries.push_back({parameter.label, parameter.type});
    return entries;
}

bool APlugIn::HasShownParameterEntry() const
{
    const std::optional<QVariantMap> information = InformationForFolderName(mFolderName);
    const std::optional<QVariantList> entries =
        information ? PlistArray(information->value(QStringLiteral("Parameters"))) : std::nullopt;
    if (!entries)
        return false;
    for (const QVariant& element : *entries)
    {
        const std::optional<QVariantMap> entry = PlistDictionary(element);
        const std::optional<QString> type = entry ? PlistString(entry->value(QStringLiteral("Type"))) : std::nullopt;
        if (type != QStringLiteral("Hidden"))
            return true;
    }
    return false;
}

std::optional<QString> APlugIn::GetInformationParameterEntryMenu(qsizetype index) const
{
    const std::optional<QVariantMap> information = InformationForFolderName(mFolderName);
    const std::optional<QVariantList> entries =
        information ? PlistArray(information->value(QStringLiteral("Parameters"))) : std::nullopt;
    if (!entries || index < 0 || index >= entries->size())
        return std::nullopt;
    const std::optional<QVariantMap> entry = PlistDictionary(entries->at(index));
    const QVariant menu = entry ? entry->value(QStringLiteral("Menu")) : QVariant();
    if (!menu.isValid())
        return std::nullopt;
    if (const std::optional<QString> text = PlistString(menu))
        return text;
    QVLog("always", "Invalid Menu %@ of Parameter Entry %d for Plug In Action %@", menu, int(index), mFolderName);
    return std::nullopt;
}

std::optional<QString> APlugIn::GetInformationHelpURL() const
{
    const std::optional<QVariantMap> information = InformationForFolderName(mFolderName);
    return information ? StringValue(*information, QStringLiteral("HelpURL")) : std::nullopt;
}

DisplayResultsKind APlugIn::GetInformationDefaultDisplayKind() const
{
    const std::optional<QVariantMap> information = InformationForFolderName(mFolderName);
    const std::optional<QString> results = information ? StringValue(*information, QStringLiteral("Results")) : std::nullopt;
    if (!results)
        return kDisplayResultsNone;
    const QString first = results->section(u'|', 0, 0);
    for (int kind = 0; kind < kDisplayResultsKindCount; ++kind)
        if (first == QLatin1String(kDisplayResultsKindNames[kind]))
            return DisplayResultsKind(kind);
    return kDisplayResultsNone;
}

bool APlugIn::IsAllowedDisplayKind(DisplayResultsKind kind) const
{
    const std::optional<QVariantMap> information = InformationForFolderName(mFolderName);
    const std::optional<QString> results = information ? StringValue(*information, QStringLiteral("Results")) : std::nullopt;
    if (!results)
        return kind == kDisplayResultsNone;
    // A plain substring test, as descriptions have always been read: "AppendVariable" allows
    // Variable too.
    return int(kind) >= 0 && int(kind) < kDisplayResultsKindCount &&
           results->contains(QLatin1String(kDisplayResultsKindNames[int(kind)]));
}

int APlugIn::CountAllowedDisplayKind() const
{
    int count = 0;
    for (int kind = 0; kind < kDisplayResultsKindCount; ++kind)
        count += IsAllowedDisplayKind(DisplayResultsKind(kind)) ? 1 : 0;
    return count;
}

bool APlugIn::ShouldDisplayKind() const
{
    const int count = CountAllowedDisplayKind();
    return count >= 2 || (count == 1 && !IsAllowedDisplayKind(kDisplayResultsNone));
}

bool APlugIn::NeedDisplayKind() const
{
    const int count = CountAllowedDisplayKind();
    if (count >= 2)
        return true;
    if (count == 0)
        return false;
    switch (mDisplay.GetKind())
    {
    case kDisplayResultsVariable:
    case kDisplayResultsAppendVar:
    case kDisplayResultsClipboard:
    case kDisplayResultsFile:
        return true;
    default:
        return false;
    }
}

QString APlugIn::GetParameterValue(const QString& label) const
{
    const bool valid = QVVariables::ValidVariable(label).has_value();
    QVAssertMessage(valid, "QVVariables::ValidVariable(label)");
    if (!valid)
        return QString("");
    return PlistString(mParameters.value(label)).value_or(QString(""));
}

void APlugIn::SetParameterValue(const QString& label, const QString& value)
{
    QVAssertMessage(QVVariables::ValidVariable(label).has_value(), "QVVariables::ValidVariable(label)");
    QVariantMap values = mParameters;
    values.insert(label, value);
    mParameters = values;
}

void APlugIn::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mDisplay.UpdateToDefaultValues(forNewAction);
}
