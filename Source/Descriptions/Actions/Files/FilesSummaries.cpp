// The describers of the file actions that describe themselves: where a file goes, what is read
// or written and in which format, which parts of a path are captured, and the application a file
// opens with.
#include "Actions/Files/AFile.h"
#include "Actions/Files/AGetFileAttribute.h"
#include "Actions/Files/AOpen1File.h"
#include "Actions/Files/AReadFile.h"
#include "Actions/Files/ASetFileAttribute.h"
#include "Actions/Files/ASplitPath.h"
#include "Actions/Files/AWriteFile.h"
#include "Defines/QVVariables.h"
#include "Descriptions/Actions/Sources/SharedFieldDescriptions.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Descriptions/Macros/MacroSummaries.h"
#include "Descriptions/Template/TemplateEngine.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
class AFileDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AFile&>(action);
        static const QString text =
            QStringLiteral("\n {% if usedestination %}To: {{ destination | htmlencode }}<br />{% /if %}\n"
                           " {% if warning %}<strong>Warning: This can be very destructive. Use "
                           "caution.</strong><br />{% /if %}\n");
        // Creating a unique name writes it to a variable: that is where the result goes.
        const bool createUnique = self.GetOperation() == kFileOperationCreateUnique;
        const QString destination = createUnique ? self.GetOutputPath() : self.GetDestination();
        return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(
            text, {{QStringLiteral("destination"), destination.isNull() ? QString("") : destination},
                   {QStringLiteral("usedestination"), createUnique || self.UseDestination()},
                   {QStringLiteral("warning"), self.GetOperation() == kFileOperationRecursiveDelete}});
    }
};

// The read and attribute actions show the one path they work on.
template <class Action, const char* Lead> class PathDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        static const QString text =
            QStringLiteral("\n") + QLatin1String(Lead) + QStringLiteral(" {{ file | htmlencode }}<br />\n");
        return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(
            text, {{QStringLiteral("file"), Path(static_cast<const Action&>(action))}});
    }

private:
    static QString Path(const AReadFile& action) { return action.GetSource(); }
    static QString Path(const AGetFileAttribute& action) { return action.GetPath(); }
    static QString Path(const ASetFileAttribute& action) { return action.GetPath(); }
};
constexpr char kFileLead[] = "File:";
constexpr char kFromFileLead[] = "From file:";
using AReadFileDescription = PathDescription<AReadFile, kFileLead>;
using AGetFileAttributeDescription = PathDescription<AGetFileAttribute, kFromFileLead>;
using ASetFileAttributeDescription = PathDescription<ASetFileAttribute, kFileLead>;

class AWriteFileDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        return static_cast<const AWriteFile&>(action).GetActionDescriptionShortString();
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AWriteFile&>(action);
        static const QString text = QStringLiteral(
            "\n{{ text }}\nTo file: {{ file | htmlencode }}<br />\n"
            "With format {{ format | htmlencode }}{% if encoding %} ({{encoding}}){% /if %}.<br />\n");
        const int format = int(self.GetFormat());
        const int encoding = int(self.GetEncoding());
        const QString formatName = format >= 0 && format < int(std::size(kWriteFileFormatTypeNames))
                                       ? QString::fromLatin1(kWriteFileFormatTypeNames[format])
                                       : QString();
        QString encodingText("");
        if (self.GetFormat() == kWriteFileFormatPlainText && encoding >= 0 &&
            encoding < int(std::size(kWriteFileEncodingTypeNames)))
            encodingText = qvr::localized(QStringLiteral("WriteFileEncoding") +
                                          QString::fromLatin1(kWriteFileEncodingTypeNames[encoding]));
        return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(
            text, {{QStringLiteral("text"),
                    self.ProcessesText() ? SharedFieldDescriptions::GetDisplayHTMLContent(self.GetText())
                                         : QString("")},
                   {QStringLiteral("format"), qvr::localized(QStringLiteral("WriteFileFormat") + formatName)},
                   {QStringLiteral("encoding"), encodingText},
                   {QStringLiteral("file"), self.GetDestination()}});
    }
};

class ASplitPathDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ASplitPath&>(action);
        const QString names[] = {self.GetParentVariable(), self.GetFileNameVariable(),
                                 self.GetBaseNameVariable(), self.GetExtensionVariable()};
        if (std::none_of(std::begin(names), std::end(names),
                         [](const QString& name) { return QVVariables::ValidVariable(name).has_value(); }))
            return QStringLiteral("Capturing Nothing");
        static const QString text =
            QStringLiteral("\nCapturing:\n<ul class=\"VariableList\">\n"
                           "\t{% if parent %}<li>Parent path to {{ parent | htmlencode }}{% if abbreviate %} "
                           "(abbreviating with "
                           "tilde){% /if %}</li>{% /if %}\n"
                           "\t{% if name %}<li>File name to {{ name | htmlencode }}</li>{% /if %}\n"
                           "\t{% if base %}<li>Base name to {{ base | htmlencode }}</li>{% /if %}\n"
                           "\t{% if extension %}<li>Extension to {{ extension | htmlencode }}</li>{% /if %}\n"
                           "</ul>\n\n");
        // A name that is present but not valid still shows: the user sees what to fix.
        return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(
            text, {{QStringLiteral("parent"), names[0]},
                   {QStringLiteral("name"), names[1]},
                   {QStringLiteral("base"), names[2]},
                   {QStringLiteral("extension"), names[3]},
                   {QStringLiteral("abbreviate"), int(self.GetAbbreviateWithTilde())}});
    }
};

class AOpen1FileDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AOpen1File&>(action);
        if (self.IsDefaultApplication())
            return QString("");
        static const QString text =
            QStringLiteral("\n<span class=\"IconTitle\">With</span> {{ application }}<br />\n");
        return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(
            text,
            {{QStringLiteral("application"), MacroSummaries::ApplicationDisplayHTML(self.GetApplication())}});
    }
};
} // namespace

QV_DEFINE_ACTION_DESCRIPTION(AFile, AFileDescription)
QV_DEFINE_ACTION_DESCRIPTION(AReadFile, AReadFileDescription)
QV_DEFINE_ACTION_DESCRIPTION(AWriteFile, AWriteFileDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASplitPath, ASplitPathDescription)
QV_DEFINE_ACTION_DESCRIPTION(AGetFileAttribute, AGetFileAttributeDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASetFileAttribute, ASetFileAttributeDescription)
QV_DEFINE_ACTION_DESCRIPTION(AOpen1File, AOpen1FileDescription)
