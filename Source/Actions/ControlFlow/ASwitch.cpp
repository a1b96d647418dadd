#include "Actions/ControlFlow/ASwitch.h"

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Framework/HActionList.h"
#include "Platform/Platform.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kCaseEntriesKey = QStringLiteral("CaseEntries");

void AddDefaultCaseInEditor(HCaseEntryList& cases)
{
    // The editor always shows at least one case to fill in.
    if (Platform::IsEditorBuild() && cases.Count() == 0)
        cases.AppendEntry(std::make_unique<HCaseEntry>());
}
} // namespace

QV_DEFINE_ACTION_MAKER(ASwitch)
{
    Q_UNUSED(kind);
    return std::make_unique<ASwitch>();
}

ASwitch::ASwitch() : mCases(std::make_shared<HCaseEntryList>())
{
    AddDefaultCaseInEditor(*mCases);
}

const PlistFields<ASwitch>& ASwitch::Fields()
{
    // Its keys are the text source's and the cases, which the hooks read.
    static const PlistFields<ASwitch> fields{};
    return fields;
}

void ASwitch::SaveOtherKeys(QVariantMap& dictionary) const
{
    mSource.SaveToDictionary(dictionary, false);
    dictionary.insert(kCaseEntriesKey, mCases->CopyToPropertyList());
}

void ASwitch::LoadOtherKeys(const QVariantMap& dictionary)
{
    mSource.InitializeFromDictionary(dictionary, false);
    auto cases = std::make_shared<HCaseEntryList>();
    cases->LoadFromPropertyList(dictionary.value(kCaseEntriesKey));
    AddDefaultCaseInEditor(*cases);
    mCases = std::move(cases);
}

void ASwitch::CopyOtherMembers(const ASwitch& from)
{
    mSource = from.mSource;
    mCases = std::shared_ptr<HCaseEntryList>(from.mCases->Clone());
}

QString ASwitch::InternalGetActionDescriptionString() const
{
    const QString format = qvr::localized(QStringLiteral("qvSwitchActionName"));
    return QVFormat(format, mSource.GetActionDescriptionString().value_or(QString()));
}

float ASwitch::DoAction()
{
    mTracking.Release();
    const ActionTextResult result = mSource.GetSourceResult(mSource.WantsPlainText());
    for (qsizetype index = 0; index < mCases->Count(); ++index)
    {
        const HCaseEntry* entry = mCases->GetCaseEntry(index);
        if (!entry->GetCondition().ConditionMatches(result, entry->GetTestValue(), true, false))
            continue;
        mTracking.Start();
        HExecuteActionListManager::PrivateExecute(
            kDisplayHidden, QStringLiteral("Hide"), QStringLiteral("Hide"), QStringLiteral(""),
            QStringLiteral("Hide"), *entry->GetActionList(), mTracking.Get());
        break;
    }
    return 2;
}

bool ASwitch::IsActionCompleted()
{
    return !mTracking.IsExecuting();
}

void ASwitch::ActionAborted()
{
    mTracking.CancelAndClear();
}

void ASwitch::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mSource.AddMatchStrings(searchee);
    mCases->AddMatchStringsForConditions(searchee);
}

void ASwitch::DoForEverySubAction(const Block& block) const
{
    mCases->DoForEveryActionAndSubAction(block);
}

void ASwitch::AddMatchStringsForSubActions(StringSearchee& searchee) const
{
    mCases->AddMatchStringsForActions(searchee);
}

// ---- The editor's operations: nested lists are walked in their order.

bool ASwitch::IsEmptyOfActions() const
{
    // With two cases the cases themselves are content, even with no action in either.
    if (!mCases || mCases->Count() == 0)
        return true;
    if (mCases->Count() > 1)
        return false;
    const HCaseEntry* only = mCases->GetCaseEntry(0);
    return !only->GetActionList() || only->GetActionList()->IsEmpty();
}

std::optional<QStringList> ASwitch::ActionCouldBeRegExStrings() const
{
    QStringList strings;
    for (qsizetype index = 0; mCases && index < mCases->Count(); ++index)
        strings << mCases->GetCaseEntry(index)->CouldBeIntendedRegExStrings();
    return strings;
}

void ASwitch::UpdateForPasteOrAdd()
{
    EnsureUniqueActionUID();
    if (mCases)
        mCases->DoForEveryTopLevelAction([](HBaseAction& action) { action.UpdateForPasteOrAdd(); });
}

void ASwitch::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mSource.UpdateToDefaultValues(forNewAction);
    if (mCases)
        mCases->UpdateToDefaultValues(forNewAction);
}
