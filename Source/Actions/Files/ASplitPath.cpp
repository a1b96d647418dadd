#include "Actions/Files/ASplitPath.h"

#include <QDir>

#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Platform/QVFormat.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"

namespace
{
const QString kParentKey = QStringLiteral("Parent");
const QString kFileNameKey = QStringLiteral("FileName");
const QString kBaseNameKey = QStringLiteral("BaseName");
const QString kExtensionKey = QStringLiteral("Extension");

void SaveIfNamed(const VariableContainer& variable, QVariantMap& dictionary, const QString& key)
{
    if (!variable.GetName().isEmpty())
        variable.SaveToDictionary(dictionary, key);
}

QString AbbreviatedWithTilde(const QString& path)
{
    const QString home = QDir::cleanPath(QDir::homePath());
    if (home.isEmpty() || home == QLatin1String("/"))
        return path;
    if (path == home)
        return QStringLiteral("~");
    if (path.startsWith(home + u'/'))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}
} // namespace

QV_DEFINE_ACTION_MAKER(ASplitPath)
{
    Q_UNUSED(kind);
    return std::make_unique<ASplitPath>();
}

const PlistFields<ASplitPath>& ASplitPath::Fields()
{
    static const PlistFields<ASplitPath> fields{
        PlistKey<&ASplitPath::mPath>(QStringLiteral("Path"), QString(""), PlistWrite::Always),
        PlistKey<&ASplitPath::mAbbreviateWithTilde>(QStringLiteral("AbbreviateWithTilde"), false)
            .SavedWhen([](const ASplitPath& action) { return !action.mParent.GetName().isEmpty(); }),
    };
    return fields;
}

void ASplitPath::SaveOtherKeys(QVariantMap& dictionary) const
{
    SaveIfNamed(mParent, dictionary, kParentKey);
    SaveIfNamed(mFileName, dictionary, kFileNameKey);
    SaveIfNamed(mBaseName, dictionary, kBaseNameKey);
    SaveIfNamed(mExtension, dictionary, kExtensionKey);
}

void ASplitPath::LoadOtherKeys(const QVariantMap& dictionary)
{
    mParent.LoadFromDictionary(dictionary, kParentKey, QString(""));
    mFileName.LoadFromDictionary(dictionary, kFileNameKey, QString(""));
    mBaseName.LoadFromDictionary(dictionary, kBaseNameKey, QString(""));
    mExtension.LoadFromDictionary(dictionary, kExtensionKey, QString(""));
}

void ASplitPath::CopyOtherMembers(const ASplitPath& from)
{
    mParent = from.mParent;
    mFileName = from.mFileName;
    mBaseName = from.mBaseName;
    mExtension = from.mExtension;
}

void ASplitPath::SetVariables(const QString& parent, const QString& fileName, const QString& baseName,
                              const QString& extension)
{
    mParent = parent;
    mFileName = fileName;
    mBaseName = baseName;
    mExtension = extension;
}

QString ASplitPath::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvSplitPathTitleLongFormat")), mPath);
}

void ASplitPath::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mPath);
    searchee.Add(mParent.GetName());
    searchee.Add(mFileName.GetName());
    searchee.Add(mBaseName.GetName());
    searchee.Add(mExtension.GetName());
}

std::optional<ASplitPathResult> ASplitPath::GetCurrentResult() const
{
    const std::optional<QString> path = FileReference::PathToActualPath(mPath, QStringLiteral("/Nowhere"));
    if (!path || path->isEmpty())
        return std::nullopt;
    const qsizetype slash = path->lastIndexOf(u'/');
    QString parent = slash > 0 ? path->left(slash) : QStringLiteral("/");
    const QString fileName = path->mid(slash + 1);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A leading full stop starts a hidden name, not an extension.
    const bool hasExtension = dot > 0 && dot < fileName.size() - 1;
    ASplitPathResult result;
    result.SetParent(mAbbreviateWithTilde ? AbbreviatedWithTilde(parent) : parent);
    result.SetFileName(fileName);
    result.SetBaseName(hasExtension ? fileName.left(dot) : fileName);
    result.SetExtension(hasExtension ? fileName.mid(dot + 1) : QString());
    return result;
}

float ASplitPath::DoAction()
{
    const std::optional<ASplitPathResult> result = GetCurrentResult();
    if (!result)
    {
        ThisActionFailed(QVFormat("Split Path failed because with path %@", mPath));
        return 0;
    }
    const VariableInstanceInformation scope = VariableInstanceInformation::FromCurrent();
    const std::pair<const VariableContainer*, QString> parts[] = {{&mParent, result->GetParent()},
                                                                   {&mFileName, result->GetFileName()},
                                                                   {&mBaseName, result->GetBaseName()},
                                                                   {&mExtension, result->GetExtension()}};
    for (const auto& [variable, value] : parts)
        if (QVVariables::ValidVariable(variable->GetName()))
            QVVariables::Set(scope, variable->GetName(), value, QVVariables::kFromEngineAction);
    return 5;
}
