#include "ActionEditors/Text/SearchVariableCaptureController.h"

#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/RyViewAnimation.h"
#include "Platform/Clock.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr double kCaptureResultsInterval = 1.0;
// Autoresizing: the width follows the list, the height stays.
constexpr uint32_t kCaptureRowAutoresizing = 34;

QString CaptureRowLabel(int position)
{
    return position == 0 ? QStringLiteral("All:") : QString::number(position) + u':';
}
} // namespace

// ---- A row ----

void SearchVariableCaptureEntryController::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(staticMetaObject, [] { return new SearchVariableCaptureEntryController; });
}

SearchVariableCaptureEntryController::SearchVariableCaptureEntryController() = default;

SearchVariableCaptureEntryController::~SearchVariableCaptureEntryController()
{
    // The row's view belongs to the list's view; it goes with the row.
    if (mView)
        delete mView.data();
}

std::unique_ptr<SearchVariableCaptureEntryController>
SearchVariableCaptureEntryController::Create(SearchVariableCaptureController* delegate, const QString& label)
{
    auto row = std::make_unique<SearchVariableCaptureEntryController>();
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("SearchVariableCaptureEntryView"), row.get()) || !row->mView ||
        !row->mVariable)
    {
        QVAssertFailed("row");
        return nullptr;
    }
    row->mDelegate = delegate;
    row->mView->setAutoresizingMask(kCaptureRowAutoresizing);
    row->mVariable->setTarget(row.get());
    row->mVariable->setAction(QByteArrayLiteral("doVariableChanged:"));
    if (row->mVariablePopUp)
        row->i_variablePopupMenuController =
            std::make_unique<VariablePopupMenuController>(row->mVariablePopUp, row->mVariable, row.get());
    row->setVariable(QString());
    row->setResult(QString());
    row->setLabel(label);
    return row;
}

QString SearchVariableCaptureEntryController::label() const
{
    return mLabel ? mLabel->stringValue() : QString();
}

void SearchVariableCaptureEntryController::setLabel(const QString& label)
{
    if (mLabel)
    {
        mLabel->setStringValue(label);
        mLabel->setAccessibleName(label);
    }
    // A screen reader names each row's controls by the row.
    const QString row = label.endsWith(u':') ? label.chopped(1) : label;
    if (mVariable)
        mVariable->setAccessibleName(QStringLiteral("Capture %1 Variable").arg(row));
    if (mVariablePopUp)
        mVariablePopUp->setAccessibleName(QStringLiteral("Capture %1 Variables").arg(row));
    if (mResult)
        mResult->setAccessibleName(QStringLiteral("Capture %1 Result").arg(row));
}

void SearchVariableCaptureEntryController::setVariable(const QString& name)
{
    i_variableValue = name;
    if (mVariable)
        mVariable->setStringValue(name);
}

QString SearchVariableCaptureEntryController::result() const
{
    return mResult ? mResult->stringValue() : QString();
}

void SearchVariableCaptureEntryController::SetMessage(const QString& message, bool isMessage)
{
    if (!mResult)
        return;
    mResult->setStringValue(message);
    mResult->setTextColor(isMessage ? NamedColors::textDull().Resolve() : NamedColors::textNormal().Resolve());
}

void SearchVariableCaptureEntryController::setResult(const QString& value)
{
    SetMessage(qvr::qvr_summaryText(value, kResultLength), false);
}

void SearchVariableCaptureEntryController::setResultIsNotAvailable(const QString& message)
{
    SetMessage(message, true);
}

void SearchVariableCaptureEntryController::setResultIsPasswordVariable()
{
    SetMessage(qvr::localized(u"kNoLiveDisplayPasswordVariables"_qs), true);
}

void SearchVariableCaptureEntryController::setResultIsNotAvailableInEditor()
{
    SetMessage(qvr::localized(u"kNotAvailableInEditor"_qs), true);
}

void SearchVariableCaptureEntryController::doVariableChanged(QObject*)
{
    // An empty name is accepted: that capture is not stored.
    const std::optional<QString> name = QVVariablesEditor::SetVariableFieldColor(
        mVariable, QVVariablesEditor::kColorDisallowIndex, QVVariablesEditor::kColorDisallowTextTokens,
        QVVariablesEditor::kColorSetLastSelected, QVVariablesEditor::kColorAllowEmpty);
    if (!name)
        return;
    i_variableValue = *name;
    if (mDelegate)
        mDelegate->searchVariableCaptureEntryControllerSetVariable(this, *name);
}

void SearchVariableCaptureEntryController::variablePopupMenuDidSetVariable(VariablePopupMenuController*)
{
    doVariableChanged(mVariable);
}

// ---- The list ----

SearchVariableCaptureController::SearchVariableCaptureController(QVView* view, SearchVariableCaptureProtocol* delegate)
    : mView(view), i_delegate(delegate)
{
    // The timer holds the list weakly and ends with it.
    QPointer<SearchVariableCaptureController> self(this);
    i_timer = Platform::Clock::Get().CreateMainTimer([self] {
        if (self)
            self->updateResults();
    });
    i_timer->Arm(kCaptureResultsInterval, kCaptureResultsInterval);
}

SearchVariableCaptureController::~SearchVariableCaptureController()
{
    if (i_timer)
        i_timer->Disarm();
}

int SearchVariableCaptureController::RowHeight()
{
    static const int height = [] {
        SearchVariableCaptureEntryController probe;
        if (!qvr::qvr_cachedNibNamed(QStringLiteral("SearchVariableCaptureEntryView"), &probe) || !probe.view())
            return 26;
        return int(probe.view()->frame().height());
    }();
    return height;
}

void SearchVariableCaptureController::setVariableList(const QStringList& names, int requiredCaptureCount)
{
    if (names.isEmpty())
    {
        QVAssertFailed("variableList.count > 0");
        return;
    }
    if (requiredCaptureCount == 0)
        SetRows(names, int(names.size()));
    else
        SetRows(names.mid(0, requiredCaptureCount), requiredCaptureCount);
}

void SearchVariableCaptureController::setRequiredCaptureCount(int required)
{
    if (required <= 0)
        return;
    SetRows(std::nullopt, required);
}

QStringList SearchVariableCaptureController::variableList() const
{
    QStringList names;
    for (const auto& row : i_variableControllers)
        names << row->variable();
    return names;
}

void SearchVariableCaptureController::SetRows(const std::optional<QStringList>& names, int required)
{
    if (required <= 0 || (names && names->size() != required))
        QVAssertFailed("required > 0 && (!names || names.count == required)");
    if (required <= 0 || !mView)
        return;
    const qsizetype wanted = std::max<qsizetype>(required, names ? names->size() : 0);
    while (i_previousVariables.size() < wanted)
        i_previousVariables << QString();
    if (names)
        for (size_t i = 0; i < i_variableControllers.size() && qsizetype(i) < names->size(); ++i)
            i_variableControllers[i]->setVariable(names->at(qsizetype(i)));
    const int height = RowHeight();
    const int current = rowCount();
    if (current < required)
    {
        for (int position = current; position < required; ++position)
        {
            auto row = SearchVariableCaptureEntryController::Create(this, CaptureRowLabel(position));
            if (!row)
                return;
            row->setVariable(names && position < names->size() ? names->at(position) : i_previousVariables.at(position));
            mView->addSubview(row->view());
            row->view()->setFrame(QRectF(0, position * height, mView->frame().width(), height));
            row->view()->show();
            i_variableControllers.push_back(std::move(row));
        }
        RyViewAnimation::setHeightBySlidingToHeight(required * height, mView, true);
        return;
    }
    if (current == required)
        return;
    RyViewAnimation::setHeightBySlidingToHeight(required * height, mView, true);
    for (int position = current - 1; position >= required; --position)
    {
        i_previousVariables[position] = i_variableControllers.back()->variable();
        i_variableControllers.pop_back();
    }
}

void SearchVariableCaptureController::searchVariableCaptureEntryControllerSetVariable(
    SearchVariableCaptureEntryController* row, const QString&)
{
    bool known = false;
    for (const auto& entry : i_variableControllers)
        known = known || entry.get() == row;
    if (!known)
    {
        QVAssertFailed("row");
        return;
    }
    if (i_delegate)
        i_delegate->searchVariableCaptureControllerSetVariableList(this, variableList());
}

void SearchVariableCaptureController::updateResults()
{
    if (!mView || qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(mView) || !i_delegate)
        return;
    switch (i_delegate->searchVariableCaptureControllerIsAvailable(this))
    {
    case 0:
    {
        const std::optional<QStringList> results = i_delegate->searchVariableCaptureControllerCurrentResults(this);
        for (int i = 0; i < rowCount(); ++i)
            row(i)->setResult(results && i < results->size() ? results->at(i) : QString());
        break;
    }
    case 2:
        for (const auto& entry : i_variableControllers)
            entry->setResultIsPasswordVariable();
        break;
    default:
        for (const auto& entry : i_variableControllers)
            entry->setResultIsNotAvailableInEditor();
        break;
    }
}
