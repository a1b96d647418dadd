// The describers of the text actions that describe themselves: their title lines name what they
// read and how, and their bodies show the texts they search for and where the result goes.
#include "Actions/Text/AApplyTextFactory.h"
#include "Actions/Text/AFilter.h"
#include "Actions/Text/AInsertText.h"
#include "Actions/Text/ASearchRegEx.h"
#include "Actions/Text/ASearchReplace.h"
#include "Actions/Text/ASubstring.h"
#include "Descriptions/Actions/Sources/SharedFieldDescriptions.h"
#include "Descriptions/Actions/Text/TextSummaries.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

QString TextSummaries::ResultLine(const ActionTextDestination& destination)
{
    if (destination.GetSourceType() == ActionTextSourceType::kSource)
        return QString("");
    return qvr::encodeHTML(QVFormat(qvr::localized(QStringLiteral("qvActionTextSourceDestinationHTML")),
                                    destination.GetActionDescriptionString().value_or(QString("")))) +
           QStringLiteral(".<br />\n");
}

namespace
{
QString Quoted(const char* label, const QString& text)
{
    return QString::fromUtf8(label) + QStringLiteral("“") + qvr::encodeHTML(text) + QStringLiteral("”");
}

class AInsertTextDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AInsertText&>(action);
        const int kind = int(self.GetAction());
        static const char* const names[] = {"ByTyping",      "ByPasting",      "ByPastingStyles",
                                            "DisplayWindow", "DisplayBriefly", "DisplayLarge"};
        const QString name = kind >= 0 && kind < 6 ? QString::fromLatin1(names[kind]) : QStringLiteral("ByTyping");
        QString target("");
        if (self.GetAction() == kInsertTextByTyping && self.GetTarget().GetKind() != kApplicationTargetFront)
            target = QVFormat(qvr::localized(QStringLiteral("qvToTargetApplication")), self.GetTarget().GetDisplayName());
        return QVFormat(qvr::localized(QStringLiteral("aInsertTextHTML_") + name), target);
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        return SharedFieldDescriptions::GetDisplayHTMLContent(static_cast<const AInsertText&>(action).GetText());
    }
};

class ASearchReplaceDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ASearchReplace&>(action);
        const int kind = int(self.GetSearchType());
        const int which = int(self.GetWhich());
        const QString kindName = QString::fromLatin1(kSearchReplaceActionTypeNames[kind >= 0 && kind < 4 ? kind : 1]);
        const QString whichName = QString::fromLatin1(kSearchReplaceWhichTypeNames[which >= 0 && which < 3 ? which : 0]);
        return QVFormat(qvr::localized(QStringLiteral("SearchReplaceHTML%1ActionType").arg(kindName)),
                        self.Source().GetActionDescriptionString().value_or(QString("")),
                        qvr::localized(QStringLiteral("SearchReplaceHTML") + whichName));
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ASearchReplace&>(action);
        return QStringLiteral("<ul class=\"IconList\">\n<li>") + Quoted("Search for ", self.GetSearch()) +
               QStringLiteral("</li>\n<li>") + Quoted("Replace with ", self.GetReplace()) +
               QStringLiteral("</li>\n</ul>\n") + TextSummaries::ResultLine(self.Destination());
    }
};

class ASearchRegExDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ASearchRegEx&>(action);
        QString html = Quoted("Search for ", self.GetSearch()) + QStringLiteral("<br />\n");
        const QStringList captures = self.GetCaptures();
        if (!captures.isEmpty())
        {
            html += QStringLiteral("And capture to:<br />\n<ol class=\"VariableList\" start=\"0\">\n");
            for (const QString& capture : captures)
                html += QStringLiteral("<li>") +
                        (capture.isEmpty() ? QStringLiteral("<em>Ignored</em>") : qvr::encodeHTML(capture)) +
                        QStringLiteral("</li>\n");
            html += QStringLiteral("</ol>\n");
        }
        return html;
    }
};

class ASubstringDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ASubstring&>(action);
        const StringRangeType range = self.GetRangeType();
        QVAssertMessage(range != StringRangeType::kAll, "mStringRange != StringRangeType::kAll");
        const int kind = int(range);
        const QString name = QString::fromLatin1(kStringRangeTypeNames[kind >= 0 && kind < 6 ? kind : 4]);
        const QString format = qvr::localized(QStringLiteral("kSubstringRange") +
                                              (self.GetDelete() ? QStringLiteral("Delete") : QString()) + name);
        const bool two = range == StringRangeType::kRange || range == StringRangeType::kFromTo;
        const QString line = two ? QVFormat(format, self.GetFirst(), self.GetSecond()) : QVFormat(format, self.GetFirst());
        return qvr::encodeHTML(line) + QStringLiteral(".<br />\n") + TextSummaries::ResultLine(self.Destination());
    }
};

class AFilterDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        return TextSummaries::ResultLine(static_cast<const AFilter&>(action).Destination());
    }
};

class AApplyTextFactoryDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        return QVFormat(qvr::localized(QStringLiteral("qvApplyTextFactoryHTMLDescriptionTitleFormat")),
                        static_cast<const AApplyTextFactory&>(action).GetTarget().GetDisplayName());
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        return QStringLiteral("Text factory: ") +
               qvr::encodeHTML(static_cast<const AApplyTextFactory&>(action).GetFactory()) + QStringLiteral("<br />\n");
    }
};
} // namespace

QV_DEFINE_ACTION_DESCRIPTION(AInsertText, AInsertTextDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASearchReplace, ASearchReplaceDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASearchRegEx, ASearchRegExDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASubstring, ASubstringDescription)
QV_DEFINE_ACTION_DESCRIPTION(AFilter, AFilterDescription)
QV_DEFINE_ACTION_DESCRIPTION(AApplyTextFactory, AApplyTextFactoryDescription)
