#include "Conditions/CBaseCondition.h"

#include <iterator>

#include "Defines/QVPreferences.h"
#include "Defines/QVWikiHelpData.h"

#include "Conditions/CActionResultCondition.h"
#include "Conditions/CAnyWindowCondition.h"
#include "Conditions/CApplicationCondition.h"
#include "Conditions/CButtonCondition.h"
#include "Conditions/CFrontWindowCondition.h"
#include "Conditions/CKeyCondition.h"
#include "Conditions/CLocationCondition.h"
#include "Conditions/CMenuCondition.h"
#include "Conditions/CModifiersCondition.h"
#include "Conditions/CUSBDeviceCondition.h"
#include "Conditions/CWirelessNetworkCondition.h"
#include "Conditions/CCalculationCondition.h"
#include "Conditions/CClipboardCondition.h"
#include "Conditions/CDiskCondition.h"
#include "Conditions/CEnvironmentVariableCondition.h"
#include "Conditions/CFileAttributeCondition.h"
#include "Conditions/CMacroCondition.h"
#include "Conditions/CMouseButtonCondition.h"
#include "Conditions/COCRCondition.h"
#include "Conditions/CPathCondition.h"
#include "Conditions/CPixelCondition.h"
#include "Conditions/CScreenImageCondition.h"
#include "Conditions/CScriptCondition.h"
#include "Conditions/CTextCondition.h"
#include "Conditions/CTypedStringCondition.h"
#include "Conditions/CVariableCondition.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kConditionTypeKey = QStringLiteral("ConditionType");

std::unique_ptr<CBaseCondition> MakeDefault(ConditionType type)
{
#define QV_MAKE_Class(Name, Class) std::make_unique<Class>()
    switch (type)
    {
#define QV_CONDITION_TYPE(Name, Class, Icon, Binding)                                                        \
    case ConditionType::Name:                                                                                \
        return QV_MAKE_##Binding(Name, Class);
#include "Conditions/CConditionTypes.def"
#undef QV_CONDITION_TYPE
    }
#undef QV_MAKE_Class
    return nullptr;
}
} // namespace

CBaseCondition::~CBaseCondition() = default;

void CBaseCondition::WriteWikiHelpData()
{
    if (!QVPreferences::Get(QVPreferences::kWriteHelpFilesID))
        return;
    QString text;
    for (int32_t type = 0; type < kConditionTypeCount; ++type)
        if (const std::unique_ptr<CBaseCondition> made = Create(static_cast<ConditionType>(type)))
            text += made->WikiName() + QLatin1Char('\n');
    QVPreferences::WriteWikiHelpData(QStringLiteral("Conditions.txt"), text);
}

std::unique_ptr<CBaseCondition> CBaseCondition::Create(ConditionType type, const QVariantMap* dictionary)
{
    if (!ConditionTypeIsValid(int32_t(type)))
        return nullptr;
    std::unique_ptr<CBaseCondition> condition = MakeDefault(type);
    if (condition && dictionary)
        condition->LoadSubclassFromDictionary(*dictionary);
    return condition;
}

std::unique_ptr<CBaseCondition> CBaseCondition::CreateFromPropertyList(const QVariant& value)
{
    if (!PlistIsDictionary(value))
        QVThrow(QStringLiteral("dictionary && dictionary->IsCorrectTypeID()"));
    const QVariantMap& dictionary = *static_cast<const QVariantMap*>(value.constData());
    const std::optional<QString> name = PlistString(dictionary.value(kConditionTypeKey));
    const std::optional<ConditionType> type = name ? ConditionTypeFromName(*name) : std::nullopt;
    if (!type)
        QVThrow(QStringLiteral("good"));
    return Create(*type, &dictionary);
}

QVariantMap CBaseCondition::CopyToPropertyList() const
{
    QVariantMap dictionary{{kConditionTypeKey, ConditionTypeName(GetConditionType())}};
    SaveSubclassToDictionary(dictionary);
    return dictionary;
}

int CBaseCondition::Compare(const CBaseCondition& other) const
{
    if (const int order =
            ConditionSupport::CompareValue(int32_t(GetConditionType()), int32_t(other.GetConditionType())))
        return order;
    return CompareWithSame(other);
}

void CBaseCondition::ConditionTestStart(ConditionExecutionSlot&)
{
    ConditionTestStart();
}

bool CBaseCondition::ConditionTestCompleted(ConditionExecutionSlot&)
{
    return ConditionTestCompleted();
}

void CBaseCondition::ConditionTestAbort(ConditionExecutionSlot&)
{
    ConditionTestAbort();
}

bool CBaseCondition::ConditionTrue(ConditionExecutionSlot&)
{
    return ConditionTrue();
}

QString CBaseCondition::TitleText(const char* prefix) const
{
    return qvr::localized(QLatin1StringView(prefix) + ConditionTypeName(GetConditionType()) +
                          QLatin1StringView("Title"));
}

QString CBaseCondition::GetConditionEditorDescription() const
{
    return TitleText("ce");
}

QString CBaseCondition::ConditionEditorFor(ConditionType type)
{
    static const char* const kPaneClasses[] = {
#define QV_CONDITION_TYPE(Name, Class, ...) #Class "Editor",
#include "Conditions/CConditionTypes.def"
#undef QV_CONDITION_TYPE
    };
    static_assert(std::size(kPaneClasses) == size_t(kConditionTypeCount));
    if (!ConditionTypeIsValid(int32_t(type)))
        return QString();
    return QString::fromLatin1(kPaneClasses[int32_t(type)]);
}

QString CBaseCondition::GetConditionTypeDescription() const
{
    return TitleText("c");
}

XIcon CBaseCondition::GetXIcon() const
{
    // One shared icon per type, built on first use.
    static XIcon icons[kConditionTypeCount];
    const auto index = int32_t(GetConditionType());
    if (!ConditionTypeIsValid(index))
        return XIcon(QVIconRegistry::kGenericDocument);
    if (!icons[index].Defined())
        icons[index] = XIcon(ConditionTypeIcon(GetConditionType()));
    return icons[index];
}

void CBaseCondition::AddMatchStrings(StringSearchee& searchee) const
{
    searchee.Add(GetConditionTypeDescription());
    searchee.Add(GetDescription());
}

QString CBaseCondition::WikiName() const
{
    QString name = GetConditionTypeDescription();
    name.remove(QStringLiteral(" Condition"));
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name;
}
