// Every action type of the application, window, input, screen and image families: its summary
// as a new action and after its saved form is loaded again.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTextDocument>

#include "Actions/Framework/HActionTypeInfo.h"
#include "Actions/Framework/HBaseAction.h"
#include "Descriptions/HBaseActionDescription.h"

namespace
{
struct SweptType
{
    HActionType type;
    const char* family;
};

constexpr SweptType kAllTypes[] = {
#define QV_ACTION_TYPE(Name, Class, Reports, Kind, TitleKey, Icon, Badge, CanFail, Stops, TimeOut, Binding, Family) \
    {HActionType::Name, #Family},
#include "Actions/Framework/HActionTypes.def"
#undef QV_ACTION_TYPE
};

bool Swept(const SweptType& entry)
{
    const std::string family = entry.family;
    return family == "InterfaceControl" || family == "Screen" || family == "Images";
}

// The summary the editor shows with the action's number left out, which a loaded copy need not
// share.
QString SummaryOf(const HBaseAction& action)
{
    return HBaseActionDescription::ActionDisplayHTML(action);
}

void ExpectReadableSummary(const HBaseAction& action)
{
    const QString title = HBaseActionDescription::GetActionHTMLDescriptionString(action);
    EXPECT_FALSE(title.trimmed().isEmpty());
    const QString html = SummaryOf(action);
    EXPECT_TRUE(html.contains(QStringLiteral("class=\"Action%1\"").arg(HActionTypeName(action.GetActionType()))));
    for (const char* marker : {"{{", "{%", "%}", "}}", "Exception happeneded"})
        EXPECT_FALSE(html.contains(QLatin1String(marker))) << marker << " in " << html.toStdString();
    QTextDocument document;
    document.setHtml(html);
    const QString plain = document.toPlainText();
    EXPECT_TRUE(plain.contains(title.simplified())) << plain.toStdString();
    static const QRegularExpression rawKey(
        QStringLiteral("\\b(hk|qv|a)[A-Z][A-Za-z]+(Title|Format|HTML|_HTMLFormat)\\b|\\bFindImageSelection[A-Z]"));
    EXPECT_FALSE(rawKey.match(plain).hasMatch()) << plain.toStdString();
}

TEST(InterfaceImageSweep, EveryTypeOfTheFamiliesSummarisesNewAndLoaded)
{
    int swept = 0;
    for (const SweptType& entry : kAllTypes)
    {
        if (!Swept(entry))
            continue;
        SCOPED_TRACE(HActionTypeName(entry.type).toStdString());
        ++swept;
        const auto action = HBaseAction::CreateActionOfType(entry.type);
        ASSERT_TRUE(action);
        action->UpdateToDefaultValues(true);
        ExpectReadableSummary(*action);

        const QVariantMap saved = action->CopyToPropertyList();
        const auto loaded = HBaseAction::CreateFromPropertyList(saved);
        ASSERT_TRUE(loaded);
        ExpectReadableSummary(*loaded);
        EXPECT_EQ(HBaseActionDescription::GetActionHTMLDescriptionString(*loaded),
                  HBaseActionDescription::GetActionHTMLDescriptionString(*action));
        EXPECT_EQ(HBaseActionDescription::GetActionExtraHTML(*loaded), HBaseActionDescription::GetActionExtraHTML(*action));
    }
    // The three families are in the table (a renamed family would sweep nothing).
    EXPECT_GT(swept, 0);
}
} // namespace
