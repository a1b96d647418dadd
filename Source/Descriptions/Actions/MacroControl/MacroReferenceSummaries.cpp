// The describers of the actions that name macros or control the engine: their bodies show the
// parameters they pass, the macros they offer and where they place the next window.
#include "Actions/ControlFlow/AComment.h"
#include "Actions/ControlFlow/AExecuteMacro.h"
#include "Actions/ControlFlow/AExecuteSubroutine.h"
#include "Actions/EngineControl/AGetTouchBarSelection.h"
#include "Actions/EngineControl/ASearch.h"
#include "Actions/EngineControl/ASetNextEngineWindow.h"
#include "Actions/EngineControl/AShowPaletteOfMacros.h"
#include "Actions/MacroControl/AQuickMacro.h"
#include "Actions/MacroControl/ATriggerByName.h"
#include "Descriptions/Actions/Sources/SharedFieldDescriptions.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroSerializedObject.h"
#include "Platform/QVFormat.h"
#include "Triggers/TSubroutineTrigger.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
QString Encoded(const QString& text)
{
    return qvr::encodeHTML(text);
}

class AExecuteMacroDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AExecuteMacro&>(action);
        if (!self.GetUseParameter())
            return QString("");
        return QStringLiteral("With parameter: ") + Encoded(self.GetParameter()) + QStringLiteral("<br />\n");
    }
};

class AExecuteSubroutineDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AExecuteSubroutine&>(action);
        const MMacro* macro = MMacroSerializedObject::FindMacroByUID(self.GetMacroUID());
        const TSubroutineTrigger* trigger = macro ? macro->GetSubroutineTriggerFromMacro() : nullptr;
        const QStringList labels = trigger ? trigger->GetParameterLabels() : QStringList();
        const bool returnsValue = trigger && trigger->GetReturnsValue();
        QString html;
        if (!labels.isEmpty())
        {
            html += QStringLiteral("Parameters:<ul class=\"IconList\">\n");
            for (qsizetype index = 0; index < labels.size(); ++index)
                html += QStringLiteral("<li><span class=\"IconTitle\">") + Encoded(labels[index]) +
                        QStringLiteral(" : ") + Encoded(self.GetParameters().value(index)) +
                        QStringLiteral("</span></li>\n");
            html += QStringLiteral("</ul>\n");
        }
        const QString result = returnsValue ? self.GetResultVariable() : QString();
        if (!result.isEmpty())
            html += QStringLiteral("Save result to variable “") + Encoded(result) + QStringLiteral("”<br />\n");
        return html;
    }
};

class ATriggerByNameDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        return SharedFieldDescriptions::GetActionExtraHTML(static_cast<const ATriggerByName&>(action).GetMacrosAllowed(),
                                                           kMacrosAllowedDefaultAll);
    }
};

class AShowPaletteOfMacrosDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        return SharedFieldDescriptions::GetActionExtraHTML(
            static_cast<const AShowPaletteOfMacros&>(action).GetMacrosAllowed(), kMacrosAllowedDefaultNone);
    }
};

class AQuickMacroDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AQuickMacro&>(action);
        QString html;
        if (self.GetEnableRepeat())
            html += QStringLiteral("Enable key repeat.<br />\n");
        if (self.GetAddToMacroPalette())
            html += QStringLiteral("Add to global macro palette.<br />\n");
        if (self.GetAddToStatusMenu())
            html += QStringLiteral("Add to status menu.<br />\n");
        return html;
    }
};

class ASetNextEngineWindowDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const SetNextEngineWindowInfo info = static_cast<const ASetNextEngineWindow&>(action).GetInfo();
        QString label;
        QString text;
        switch (info.mAction)
        {
        case kSetNextEngineWindowMoveWindowTo:
        case kSetNextEngineWindowResizeWindowTo:
            label = QStringLiteral("To");
            text = QVFormat("%@ horizontally, %@ vertically.", info.mHorizontalNumber, info.mVerticalNumber);
            break;
        case kSetNextEngineWindowMoveAndResize:
            label = QStringLiteral("To");
            text = QVFormat("(%@,%@, %@,%@)", info.mHorizontalNumber, info.mVerticalNumber, info.mWidthNumber,
                            info.mHeightNumber);
            break;
        case kSetNextEngineWindowCenterWindowAt:
            label = QStringLiteral("At");
            text = QVFormat("%@ horizontally, %@ vertically.", info.mHorizontalNumber, info.mVerticalNumber);
            break;
        default:
            return QString("");
        }
        return label + QStringLiteral(": ") + Encoded(text) + QStringLiteral("<br />\n");
    }
};

class AGetTouchBarSelectionDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AGetTouchBarSelection&>(action);
        DisplayResults::Data data;
        data.SetKind(self.GetDisplayKind());
        data.SetVariable(self.GetVariable());
        data.SetSaveToPath(self.GetSaveToPath());
        const QString results = SharedFieldDescriptions::GetActionExtraResults(data);
        if (results.isEmpty())
            return QString("");
        return Encoded(results) + QStringLiteral("<br />\n");
    }
};

class ASearchDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ASearch&>(action);
        QString html = QStringLiteral("<span class=\"IconTitle\">Title: ") + Encoded(self.GetTitle()) +
                       QStringLiteral("<br />\nURL: ") + Encoded(self.GetURL()) + QStringLiteral("<br />\n");
        if (!self.GetDefault().isEmpty())
            html += QStringLiteral("Default: ") + Encoded(self.GetDefault()) + QStringLiteral("<br />\n");
        return html + QStringLiteral("</span>");
    }
};

class ACommentDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        return HBaseActionDescription::UserTextForHTML(static_cast<const AComment&>(action).GetStyledText(), false);
    }
};
} // namespace

QV_DEFINE_ACTION_DESCRIPTION(AExecuteMacro, AExecuteMacroDescription)
QV_DEFINE_ACTION_DESCRIPTION(AExecuteSubroutine, AExecuteSubroutineDescription)
QV_DEFINE_ACTION_DESCRIPTION(ATriggerByName, ATriggerByNameDescription)
QV_DEFINE_ACTION_DESCRIPTION(AShowPaletteOfMacros, AShowPaletteOfMacrosDescription)
QV_DEFINE_ACTION_DESCRIPTION(AQuickMacro, AQuickMacroDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASetNextEngineWindow, ASetNextEngineWindowDescription)
QV_DEFINE_ACTION_DESCRIPTION(AGetTouchBarSelection, AGetTouchBarSelectionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASearch, ASearchDescription)
QV_DEFINE_ACTION_DESCRIPTION(AComment, ACommentDescription)
