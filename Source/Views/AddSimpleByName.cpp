#include "Views/AddSimpleByName.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

#include "Actions/EngineControl/ASetNextEngineWindow.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Defines/QVOpen.h"
#include "HIFramework/EngineWindowHandling.h"
#include "HIFramework/QVApplication.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/ScreenInfo.h"
#include "HIFramework/PromptWindowPlacement.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Text/StringSearcher.h"
#include "Views/AddSimpleByNameRowView.h"
#include "Views/SpotlightLikeWindow.h"
#include "XCAF/XErrorHandler.h"

namespace
{
float gExpandedHeight = 0;

// Columns whose widths differ by less than this are the same: the list fills the window.
constexpr double kSameWidth = 0.0011920928955078125;
// The list column is narrower than the list by the row insets of the later system (the
// earlier system's 4 points are not used here).
constexpr double kColumnInset = 12;
// The later system's row layout: the icon and the name move this far left, the name grows
// twice as much.
constexpr double kCellShift = 4;
// Between a name and its trigger text.
constexpr double kTriggerGap = 10;
// A name longer than this is shown cut: a row shows one line of it at most.
constexpr qsizetype kLongestShownName = 500;

bool Contains(const AddSimpleByNameEntries& entries, const AddSimpleByNameEntry& entry)
{
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

bool Intersects(const AddSimpleByNameEntries& entries, const AddSimpleByNameEntries& others)
{
    return std::any_of(entries.begin(), entries.end(),
                       [&](const AddSimpleByNameEntry& e) { return Contains(others, e); });
}

// Rounded to the nearest whole point in single precision, halves away from zero.
float RoundPoint(float value)
{
    return std::round(value);
}

QString OneLine(const QString& text)
{
    qsizetype end = text.size();
    for (qsizetype i = 0; i < text.size(); ++i)
    {
        const QChar c = text.at(i);
        if (c == QChar('\n') || c == QChar('\r') || c == QChar(0x2028) || c == QChar(0x2029))
        {
            end = i;
            break;
        }
    }
    return text.left(std::min(end, kLongestShownName));
}

double TextWidth(const QVTextField* field, const QString& text)
{
    if (!field || !field->lineEdit())
        return 0;
    return QFontMetricsF(field->lineEdit()->font()).horizontalAdvance(text);
}

// Labels of the search row read as text, not as fields, and let what is under them show.
void MakeLabel(QVTextField* field)
{
    if (!field || !field->lineEdit())
        return;
    field->lineEdit()->setFrame(false);
    QPalette palette = field->lineEdit()->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    field->lineEdit()->setPalette(palette);
    field->setFocusPolicy(Qt::NoFocus);
    field->lineEdit()->setFocusPolicy(Qt::NoFocus);
    field->setAttribute(Qt::WA_TransparentForMouseEvents, true);
}
} // namespace

AddSimpleByName::AddSimpleByName() = default;

AddSimpleByName::~AddSimpleByName()
{
    if (mSearchController)
        mSearchController->Kill();
    // A window kept past its controller (a screenshot's) asks nothing more of it.
    if (mMatchingAnswers)
        mMatchingAnswers->setDataSource(nullptr);
}

float AddSimpleByName::ExpandedHeight()
{
    return gExpandedHeight;
}

QHash<QString, QString>& AddSimpleByName::InitialStrings()
{
    static QHash<QString, QString> strings;
    return strings;
}

bool AddSimpleByName::initAddSimpleByName()
{
    if (mLoaded)
        return window() != nullptr;
    mLoaded = true;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("AddSimpleByName"), this) || !window() ||
        !mSearchController || !mSearchField || !mMatchingAnswers || !mMatchingAnswersScroll || !mMainCell)
    {
        QVLog("always", "The pick-by-name window could not be built");
        return false;
    }
    return true;
}

void AddSimpleByName::awakeFromNib()
{
    QVWindow* shown = window();
    if (!shown)
        return;
    if (mSearchController)
    {
        mSearchController->setController(this, this);
        mSearchController->setSearchField(mSearchField);
        mSearchController->setEmptyLabel(mEmptyLabel);
        mSearchController->setAnswerLabel(mAnswerLabel);
        mSearchController->setMatchingAnswerLabel(mMatchingAnswerLabel);
    }
    for (QVTextField* label : {mEmptyLabel.data(), mAnswerLabel.data(), mMatchingAnswerLabel.data(),
                               mTitleDisplay.data(), mTitleInfo.data()})
        MakeLabel(label);
    for (QVTextField* label : {mEmptyLabel.data(), mAnswerLabel.data(), mMatchingAnswerLabel.data()})
        if (label)
            label->setTextColor(QColor(128, 128, 128));
    if (mSearchField && mSearchField->textEdit())
    {
        // The search row's type: large, as the one thing the window asks for.
        QFont font = mSearchField->font();
        font.setPixelSize(20);
        mSearchField->setFont(font);
        mSearchField->textEdit()->setFont(font);
        mSearchField->textEdit()->document()->setDocumentMargin(2);
        for (QVTextField* label : {mEmptyLabel.data(), mAnswerLabel.data()})
            if (label)
                label->setFont(font);
    }
    if (mMainCell)
        mMainCell->setHidden(true);
    if (mMatchingAnswers && mMatchingAnswersScroll)
    {
        mMatchingAnswersScroll->setDocumentView(mMatchingAnswers);
        mMatchingAnswers->setRowHeight(kRowHeight);
        mMatchingAnswers->setColumnInset(kColumnInset);
        mMatchingAnswers->setDataSource(this);
    }
    shown->installEventFilter(this);
    connect(shown, &QVWindow::didResignKey, this, [this] { windowDidResignKey(); });
}

bool AddSimpleByName::SetupWithNameInWindow(const QString& name, QWidget* editorWindow)
{
    QVAssertText(editorWindow != nullptr, "editorWindow");
    QVAssertText(editorWindow && editorWindow->window() && editorWindow->window()->isVisible(), "editorWindow.window");
    mEditorWindow = editorWindow;
    return SetupWithName(name, QString());
}

bool AddSimpleByName::SetupWithNameInField(const QString& name, QWidget* field)
{
    QVAssertText(field != nullptr, "field");
    QVAssertText(field && field->window() && field->window()->isVisible(), "field.window");
    mInField = field;
    return SetupWithName(name, QString());
}

QWidget* AddSimpleByName::editorWindow() const
{
    QVAssertText(mEditorWindow, "i_editorWindow");
    QVAssertText(!mInField, "!i_inField");
    return mEditorWindow;
}

QWidget* AddSimpleByName::inField() const
{
    QVAssertText(mInField, "i_inField");
    QVAssertText(!mEditorWindow, "!i_editorWindow");
    return mInField;
}

void AddSimpleByName::openWikiEntry(const AddSimpleByNameEntry& entry)
{
    if (entry && !entry->wikiURL().isEmpty())
        qvr::qvOpenURL(entry->wikiURL());
}

bool AddSimpleByName::SetupWithName(const QString& name, const QString& initialSearch)
{
    if (!initAddSimpleByName())
        return false;
    QVWindow* shown = window();
    mAllEntries = getAllEntries();
    shown->setWindowTitle(name);
    gExpandedHeight = float(shown->frame().height());

    QRectF screen;
    {
        ScreenInfo::ScopedScreenSnapshot snapshot;
        if (const auto display = ScreenInfo::Screen(ScreenInfo::kScreenMouse))
            screen = ScreenInfo::SaneWindowFrameToCocoaWindowFrame(ScreenInfo::ScreenFrame(*display));
    }
    const float width = windowWidth();
    const float x = RoundPoint(float(screen.x()) + float(screen.width()) * 0.5f - width * 0.5f);
    const float y = RoundPoint(float(screen.y()) + float(screen.height()) * 0.67f + gExpandedHeight * 0.5f) -
                    float(kCollapsedHeight);
    shown->setFrame(QRectF(x, y, width, kCollapsedHeight));

    adjustForColumnWidth();
    if (mSearchController)
        mSearchController->setEmptyLabelStringValue(emptyLabelStringValue().value_or(QString()));
    if (mMatchingAnswers)
    {
        mMatchingAnswers->setDoubleAction([this] { doDoubleClick(mMatchingAnswers); });
        mMatchingAnswers->setAllowsMultipleSelection(allowMultiple());
    }
    QString initial = initialSearch;
    if (initial.isEmpty())
        initial = InitialStrings().value(initialSearchSaveKey());
    if (mSearchController)
        mSearchController->SetupWithInitialSearchValue(initial);

    PromptWindowPlacement placement(shown, false);
    ASetNextEngineWindow::ExecuteActionOnWindow(placement);

    mShown = true;
    if (auto* spotlight = qobject_cast<SpotlightLikeWindow*>(shown))
        spotlight->makeKeyAndOrderFront(this);
    else
        EngineWindowHandling::ActivateAndMakeKey(shown);
    qvr::addWindowController(this);
    // A window opened by an action is the execution's last window; the editor's have none.
    if (!HExecuteActionListManager::SafeGetThisExecutionGroup().isNull())
        HExecuteActionListManager::SetExecutingLastWindowID(int64_t(shown->winId()));
    shown->makeKeyWindow();
    return true;
}

// ---- Hooks

AddSimpleByNameEntries AddSimpleByName::getAllEntries()
{
    QVAssertFailed("getAllEntries is overridden");
    return {};
}

QStringList AddSimpleByName::getOrderedMapping(const QString&)
{
    QVAssertFailed("getOrderedMapping: is overridden");
    return {};
}

void AddSimpleByName::addOrderedMapping(const QString&, const QString&)
{
    QVAssertFailed("addOrderedMapping:to: is overridden");
}

std::optional<QString> AddSimpleByName::emptyLabelStringValue()
{
    QVAssertFailed("emptyLabelStringValue is overridden");
    return std::nullopt;
}

QString AddSimpleByName::initialSearchSaveKey()
{
    return QString::fromLatin1(metaObject()->className());
}

void AddSimpleByName::setExtraDisplay(const AddSimpleByNameEntry& entry)
{
    if (!entry)
        return;
    if (mTitleDisplay)
        mTitleDisplay->setStringValue(OneLine(entry->byNameText()));
    if (mTitleInfo)
        mTitleInfo->setStringValue(entry->byNameInfo());
}

void AddSimpleByName::commitWithEntries(const AddSimpleByNameEntries& entries, bool edit)
{
    QVAssertText(entries.size() == 1, "[entries count] == 1");
    if (!entries.empty())
        commitWithEntry(entries.front(), edit);
}

void AddSimpleByName::commitWithEntry(const AddSimpleByNameEntry& entry, bool)
{
    commitWithEntry(entry);
}

void AddSimpleByName::commitWithEntry(const AddSimpleByNameEntry&)
{
    QVAssertFailed("commitWithEntry: is overridden");
}

// ---- Services

QString AddSimpleByName::searchValue() const
{
    return mSearchController ? mSearchController->searchValue() : QString();
}

AddSimpleByNameEntries AddSimpleByName::EntriesAtSelectedRows() const
{
    AddSimpleByNameEntries entries;
    if (!mMatchingAnswers)
        return entries;
    for (int row : mMatchingAnswers->selectedRowIndexes())
        if (row >= 0 && size_t(row) < mMatchingEntries.size())
            entries.push_back(mMatchingEntries[size_t(row)]);
    return entries;
}

AddSimpleByNameEntries AddSimpleByName::selectedEntries() const
{
    if (mNoResults || mMatchingEntries.empty())
        return {};
    return EntriesAtSelectedRows();
}

AddSimpleByNameTableCellView* AddSimpleByName::NewCell()
{
    if (!mMainCell)
        return nullptr;
    auto* cell = qobject_cast<AddSimpleByNameTableCellView*>(QVLayoutLoader::CopyView(mMainCell));
    if (cell)
    {
        cell->setHidden(false);
        for (QVTextField* field : {cell->textField(), cell->triggerField()})
            MakeLabel(field);
        if (QVTextField* trigger = cell->triggerField(); trigger && trigger->lineEdit())
            trigger->lineEdit()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return cell;
}

int AddSimpleByName::automaticWidth()
{
    std::unique_ptr<AddSimpleByNameTableCellView> cell(NewCell());
    QVTextField* field = cell ? cell->textField() : nullptr;
    if (mAllEntries.empty() || !field)
        return 200;
    double widest = 0;
    for (const AddSimpleByNameEntry& entry : mAllEntries)
    {
        field->setStringValue(OneLine(entry->byNameText()));
        widest = std::max(widest, field->fittingSize().width());
    }
    return int(std::clamp(widest + 40, 200.0, 900.0));
}

void AddSimpleByName::hideTitleDisplayAndInfo()
{
    if (mTitleDisplay)
        mTitleDisplay->setHidden(true);
    if (mTitleInfo)
        mTitleInfo->setHidden(true);
}

void AddSimpleByName::hideHelp()
{
    if (mHelp)
        mHelp->setHidden(true);
}

void AddSimpleByName::setHelpButtonText(const QString& text)
{
    if (mHelp)
        mHelp->setTitle(text);
}

void AddSimpleByName::moveHelpToBottom()
{
    if (!mHelp || !mHelp->superview())
        return;
    const QRectF frame = mHelp->frame();
    mHelp->setFrame(
        QRectF(frame.x(), mHelp->superview()->frame().height() - 40, frame.width(), frame.height()));
}

void AddSimpleByName::adjustForColumnWidth()
{
    if (!mColumnView1)
        return;
    const double column = columnWidth();
    const double d = column - mColumnView1->frame().width();
    const QRectF first = mColumnView1->frame();
    mColumnView1->setFrame(QRectF(first.x(), first.y(), first.width() + d, first.height()));
    if (std::abs(double(columnWidth()) - double(windowWidth())) < kSameWidth)
    {
        if (mColumnView2)
            mColumnView2->setHidden(true);
        if (mColumnView3)
            mColumnView3->setHidden(true);
        return;
    }
    if (mColumnView2)
        mColumnView2->setFrame(mColumnView2->frame().translated(d, 0));
    if (mColumnView3)
    {
        const QRectF third = mColumnView3->frame();
        mColumnView3->setFrame(QRectF(third.x() + d, third.y(), third.width() - d, third.height()));
    }
}

void AddSimpleByName::setFrameExpanded(bool expanded)
{
    QVWindow* shown = window();
    if (!shown)
        return;
    const QRectF frame = shown->frame();
    double height = frame.height();
    if (expanded && frame.height() < kExpandThreshold)
        height = gExpandedHeight;
    else if (!expanded && frame.height() > kExpandThreshold)
        height = kCollapsedHeight;
    else
        return;
    // Bottom-up: the top edge stays where it is.
    shown->setFrame(QRectF(frame.x(), frame.y() + frame.height() - height, frame.width(), height));
    if (mMatchingAnswers)
        mMatchingAnswers->tile();
    shown->update();
}

// ---- Ending

void AddSimpleByName::Abandon()
{
    if (mSearchController)
        mSearchController->Kill();
    Close();
}

void AddSimpleByName::Close()
{
    if (mSearchController)
        mSearchController->Kill();
    if (mClosing)
        return;
    mClosing = true;
    QVWindow* shown = window();
    if (!shown)
        return;
    if (auto* parent = qobject_cast<QVWindow*>(shown->parentWidget()))
        qvr::qvr_safeRemoveChildWindow(parent, shown);
    shown->orderOut(this);
    EngineWindowHandling::RemoveAndResetFrontWindow(shown);
    QPointer<AddSimpleByName> weak(this);
    QMetaObject::invokeMethod(
        this,
        [weak]
        {
            if (!weak)
                return;
            if (weak->mSearchController)
                weak->mSearchController->Kill();
            if (QVWindow* later = weak->window())
                later->close();
        },
        Qt::QueuedConnection);
}

void AddSimpleByName::windowWillClose()
{
    if (mWillCloseDone)
        return;
    mWillCloseDone = true;
    mClosing = true;
    if (mSearchController)
        mSearchController->Kill();
    if (QVWindow* shown = window())
        EngineWindowHandling::RemoveAndResetFrontWindow(shown);
    qvr::removeWindowController(this);
}

void AddSimpleByName::windowDidResignKey()
{
    // A pick-by-name window the user leaves is cancelled: another of our windows took the keys,
    // or the keyboard went elsewhere. A deactivation while the window still holds the X focus
    // came from a keyboard grab held for a moment, not from the user going elsewhere.
    if (!mShown || mClosing)
        return;
    if (!QVApplication::shared()->keyWindow() && EngineWindowHandling::HoldsKeyboardFocus(window()))
    {
        QVLog("EngineWindowHandling", "%@ stays open: it still holds the X focus", window()->windowTitle());
        return;
    }
    Abandon();
}

bool AddSimpleByName::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && event->type() == QEvent::Close)
        windowWillClose();
    return QVWindowController::eventFilter(watched, event);
}

// ---- Searching

void AddSimpleByName::spotlightLikeSearch(SpotlightLikeSearchController*, const QString& search)
{
    const QString searched = searchStringSearchComponent(search);
    const StringSearcher query(searched);
    const AddSimpleByNameEntries previous = selectedEntries();

    if (query.Useless())
    {
        if (showAllForUselessSearch())
            mMatchingEntries = mAllEntries;
    }
    else
    {
        mMatchingEntries.clear();
        for (const AddSimpleByNameEntry& entry : mAllEntries)
            if (entry->matches(query))
                mMatchingEntries.push_back(entry);
    }

    QStringList learned;
    if (sort())
    {
        learned = getOrderedMapping(searched);
        QHash<QString, qsizetype> rank;
        const qsizetype n = learned.size();
        for (qsizetype i = 0; i < n; ++i)
            if (!rank.contains(learned[i]))
                rank.insert(learned[i], n + 1 - i);
        std::vector<std::pair<AddSimpleByNameEntry, std::pair<qsizetype, QString>>> keyed;
        keyed.reserve(mMatchingEntries.size());
        for (const AddSimpleByNameEntry& entry : mMatchingEntries)
        {
            QString text = entry->byNameText();
            const qsizetype entryRank = rank.value(text, 0);
            keyed.push_back({entry, {entryRank, std::move(text)}});
        }
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b)
                         {
                             if (a.second.first != b.second.first)
                                 return a.second.first > b.second.first;
                             return QVLocalizedStandardCompare(a.second.second, b.second.second) < 0;
                         });
        for (size_t i = 0; i < keyed.size(); ++i)
            mMatchingEntries[i] = keyed[i].first;
    }

    AddSimpleByNameEntries selection;
    if (!mMatchingEntries.empty())
    {
        for (const AddSimpleByNameEntry& entry : previous)
            if (Contains(mMatchingEntries, entry))
                selection.push_back(entry);
        if (selection.empty())
            selection.push_back(mMatchingEntries.front());
        const bool reallyGood = allowReallyGoodMultiple();
        const auto choose = [&](const AddSimpleByNameEntries& better)
        {
            if (!better.empty() && !Intersects(selection, better))
                selection = reallyGood ? better : AddSimpleByNameEntries{better.front()};
        };
        if (sort() && !learned.isEmpty())
            selection = {mMatchingEntries.front()};
        else if (!query.HasSpecial())
        {
            AddSimpleByNameEntries prefixMatches;
            for (const AddSimpleByNameEntry& entry : mMatchingEntries)
                if (qvr::qvr_caseInsensitiveHasPrefix(entry->byNameText(), searched))
                    prefixMatches.push_back(entry);
            if (!prefixMatches.empty() && !Intersects(selection, prefixMatches))
                choose(prefixMatches);
            else
            {
                // The query is outside input: the pattern goes through the regex extension
                // with its time limit, and an invalid one matches nothing.
                QString pattern = searched;
                pattern.replace(QChar(' '), QStringLiteral(".*"));
                AddSimpleByNameEntries patternMatches;
                for (const AddSimpleByNameEntry& entry : mMatchingEntries)
                    if (qvr::isMatchedByRegex(entry->byNameText(), pattern, kQVRegexCaseInsensitive))
                        patternMatches.push_back(entry);
                choose(patternMatches);
            }
        }
    }

    mNoResults = mMatchingEntries.empty();
    if (mNoResults)
    {
        mIgnoreSelectionChange = true;
        if (mMatchingAnswers)
            mMatchingAnswers->reloadData();
        mIgnoreSelectionChange = false;
        setFrameExpanded(false);
        mSelectedEntries.clear();
        if (mSearchController)
            mSearchController->setDisplay();
        return;
    }
    mIgnoreSelectionChange = true;
    if (mMatchingAnswers)
    {
        // The scroller shows only while the rows are taller than the list, and the rows keep
        // clear of it.
        if (mMatchingAnswersScroll)
            mMatchingAnswersScroll->setHasVerticalScroller(double(mMatchingEntries.size()) * kRowHeight >
                                                           mMatchingAnswersScroll->frame().height());
        mMatchingAnswers->reloadData();
    }
    selectEntries(selection);
    mIgnoreSelectionChange = false;
    if (mSearchController)
        mSearchController->setDisplay();
    setFrameExpanded(true);
}

void AddSimpleByName::selectEntries(const AddSimpleByNameEntries& entries)
{
    mSelectedEntries = entries;
    if (!mMatchingAnswers)
        return;
    std::vector<int> rows;
    for (size_t i = 0; i < mMatchingEntries.size(); ++i)
        if (Contains(entries, mMatchingEntries[i]))
            rows.push_back(int(i));
    mMatchingAnswers->selectRowIndexes(rows, false);
    if (!rows.empty())
        mMatchingAnswers->scrollRowToVisible(rows.front());
}

void AddSimpleByName::spotlightLikeSearchClearMatch(SpotlightLikeSearchController*)
{
    mMatchingEntries.clear();
    mNoResults = false;
    setFrameExpanded(false);
}

std::optional<QString> AddSimpleByName::spotlightLikeSearchDisplayMatch(SpotlightLikeSearchController*)
{
    const AddSimpleByNameEntries selected = selectedEntries();
    if (selected.empty())
        return mNoResults ? std::optional<QString>(QStringLiteral("No Results")) : std::nullopt;
    if (selected.size() == 1)
        return OneLine(selected.front()->byNameText());
    return QStringLiteral("Multiple Results");
}

bool AddSimpleByName::spotlightLikeSearchHasMatch(SpotlightLikeSearchController*)
{
    return !selectedEntries().empty();
}

void AddSimpleByName::spotlightLikeSearchSetExtraDisplay(SpotlightLikeSearchController*)
{
    const AddSimpleByNameEntries selected = selectedEntries();
    if (selected.size() == 1)
        setExtraDisplay(selected.front());
}

bool AddSimpleByName::spotlightLikeSearchAllowMultiple(SpotlightLikeSearchController*)
{
    return allowMultiple();
}

// ---- Moving the selection

void AddSimpleByName::selectRow(int row, bool extend)
{
    if (!mMatchingAnswers || row < 0 || size_t(row) >= mMatchingEntries.size())
    {
        QVAssertFailedValue("row within the matching entries", row);
        return;
    }
    mMatchingAnswers->selectRowIndexes({row}, extend);
    mMatchingAnswers->scrollRowToVisible(row);
    mSelectedEntries = EntriesAtSelectedRows();
}

void AddSimpleByName::selectRowToRow(int first, int last, bool extend, int show)
{
    if (!mMatchingAnswers || first > last || first < 0 || size_t(last) >= mMatchingEntries.size())
    {
        QVAssertFailedValue("a range within the matching entries", first);
        return;
    }
    std::vector<int> rows;
    for (int row = first; row <= last; ++row)
        rows.push_back(row);
    mMatchingAnswers->selectRowIndexes(rows, extend);
    mMatchingAnswers->scrollRowToVisible(show);
    mSelectedEntries = EntriesAtSelectedRows();
}

void AddSimpleByName::spotlightLikeSearchMoveUp(SpotlightLikeSearchController*, bool extend)
{
    extend = extend && allowMultiple();
    if (mMatchingEntries.size() < 2 || !mMatchingAnswers)
        return;
    const std::vector<int> rows = mMatchingAnswers->selectedRowIndexes();
    if (rows.empty())
    {
        QVAssertFailed("a selected entry to move from");
        return;
    }
    const int i = rows.front();
    if (i > 0)
        selectRow(i - 1, extend);
    else if (!extend && rows.size() > 1)
        selectRow(0, false);
}

void AddSimpleByName::spotlightLikeSearchMoveDown(SpotlightLikeSearchController*, bool extend)
{
    extend = extend && allowMultiple();
    if (mMatchingEntries.size() < 2 || !mMatchingAnswers)
        return;
    const std::vector<int> rows = mMatchingAnswers->selectedRowIndexes();
    if (rows.empty())
    {
        QVAssertFailed("a selected entry to move from");
        return;
    }
    const int last = int(mMatchingEntries.size()) - 1;
    const int i = rows.back();
    if (i < last)
        selectRow(i + 1, extend);
    else if (!extend && rows.size() > 1)
        selectRow(last, false);
}

void AddSimpleByName::spotlightLikeSearchMoveToTop(SpotlightLikeSearchController*, bool extend)
{
    extend = extend && allowMultiple();
    if (mMatchingEntries.size() < 2 || !mMatchingAnswers)
        return;
    if (!extend)
    {
        selectRow(0, false);
        return;
    }
    const std::vector<int> rows = mMatchingAnswers->selectedRowIndexes();
    if (rows.empty())
    {
        QVAssertFailed("a selected entry to extend from");
        return;
    }
    if (rows.front() > 0)
        selectRowToRow(0, rows.front() - 1, true, 0);
}

void AddSimpleByName::spotlightLikeSearchMoveToBottom(SpotlightLikeSearchController*, bool extend)
{
    extend = extend && allowMultiple();
    if (mMatchingEntries.size() < 2 || !mMatchingAnswers)
        return;
    const int last = int(mMatchingEntries.size()) - 1;
    if (!extend)
    {
        selectRow(last, false);
        return;
    }
    const std::vector<int> rows = mMatchingAnswers->selectedRowIndexes();
    if (rows.empty())
    {
        QVAssertFailed("a selected entry to extend from");
        return;
    }
    if (rows.back() < last)
        selectRowToRow(rows.back(), last, true, last);
    selectRow(last, true);
}

void AddSimpleByName::spotlightLikeSearchPageUp(SpotlightLikeSearchController*)
{
    if (mMatchingEntries.size() >= 2 && mMatchingAnswers)
        qvr::qvr_scrollPageUp(mMatchingAnswers);
}

void AddSimpleByName::spotlightLikeSearchPageDown(SpotlightLikeSearchController*)
{
    if (mMatchingEntries.size() >= 2 && mMatchingAnswers)
        qvr::qvr_scrollPageDown(mMatchingAnswers);
}

void AddSimpleByName::spotlightLikeSearchScrollToBeginningOfDocument(SpotlightLikeSearchController*)
{
    if (mMatchingEntries.size() >= 2 && mMatchingAnswers)
        qvr::qvr_scrollToTop(mMatchingAnswers);
}

void AddSimpleByName::spotlightLikeSearchScrollToEndOfDocument(SpotlightLikeSearchController*)
{
    if (mMatchingEntries.size() >= 2 && mMatchingAnswers)
        qvr::qvr_scrollToBottom(mMatchingAnswers);
}

// ---- Committing and cancelling

void AddSimpleByName::spotlightLikeSearchCommit(SpotlightLikeSearchController* sender, bool edit)
{
    mCommitModifierFlags = sender ? sender->keyModifierFlags() : 0;
    simpleCommitWithEntries(selectedEntries(), edit);
}

void AddSimpleByName::spotlightLikeSearchCancel(SpotlightLikeSearchController*)
{
    Close();
}

void AddSimpleByName::simpleCommitWithEntries(const AddSimpleByNameEntries& entries, bool edit)
{
    const QString search = searchValue();
    Close();
    if (entries.empty())
        return;
    InitialStrings().insert(initialSearchSaveKey(), search);
    addOrderedMapping(search, entries.front()->byNameText());
    commitWithEntries(entries, edit);
}

void AddSimpleByName::doDoubleClick(QObject*)
{
    if (!mMatchingAnswers)
        return;
    const int row = mMatchingAnswers->clickedRow();
    if (row < 0 || size_t(row) >= mMatchingEntries.size())
        return;
    mCommitModifierFlags = QVEvent::CurrentModifierFlags();
    const bool edit = Modifiers::CocoaModifiersMeanEdit(mCommitModifierFlags);
    if (mMatchingAnswers->isRowSelected(row))
    {
        simpleCommitWithEntries(selectedEntries(), edit);
        return;
    }
    selectRow(row, false);
    simpleCommitWithEntries({mMatchingEntries[size_t(row)]}, edit);
}

void AddSimpleByName::doHelp(QObject*)
{
    helpEntries(selectedEntries());
}

void AddSimpleByName::helpEntries(const AddSimpleByNameEntries& entries)
{
    if (entries.size() == 1)
        qvr::qvOpenURL(entries.front()->wikiURL());
}

// ---- The list

int AddSimpleByName::numberOfRowsInTableView(QVTableView*)
{
    return int(mMatchingEntries.size());
}

QVTableRowView* AddSimpleByName::tableViewRowViewForRow(QVTableView*, int)
{
    return new AddSimpleByNameRowView;
}

QVView* AddSimpleByName::tableViewViewForRow(QVTableView*, int row, QVView* reuse)
{
    auto* cell = qobject_cast<AddSimpleByNameTableCellView*>(reuse);
    if (!cell)
        cell = NewCell();
    if (!cell)
        return nullptr;
    if (row < 0 || size_t(row) >= mMatchingEntries.size())
    {
        QVAssertFailedValue("row within the matching entries", row);
        return cell;
    }
    const AddSimpleByNameEntry& entry = mMatchingEntries[size_t(row)];
    QVTextField* text = cell->textField();
    QVImageView* image = cell->imageView();
    QVTextField* trigger = cell->triggerField();
    if (!text || !image || !trigger)
        return cell;
    // The later system's row insets, taken on every system here: once per cell.
    if (!cell->expandedBigSur)
    {
        image->setFrame(image->frame().translated(-kCellShift, 0));
        const QRectF frame = text->frame();
        text->setFrame(
            QRectF(frame.x() - kCellShift, frame.y(), frame.width() + 2 * kCellShift, frame.height()));
        trigger->setFrame(text->frame());
        cell->expandedBigSur = true;
        cell->setProperty("qvBaseTextFrame", text->frame());
    }
    // A reused cell starts again from the frames it had for an entry with an icon.
    const QRectF base = cell->property("qvBaseTextFrame").toRectF();
    text->setFrame(base);
    trigger->setFrame(base);
    text->setStringValue(OneLine(entry->byNameText()));
    if (const std::optional<QVImage> icon = entry->image())
    {
        image->setImage(icon);
        image->setHidden(false);
    }
    else
    {
        image->setImage(std::nullopt);
        image->setHidden(true);
        const double left = image->frame().x();
        text->setFrame(QRectF(left, base.y(), base.right() - left, base.height()));
        trigger->setFrame(text->frame());
    }
    if (const std::optional<QString> triggerText = entry->triggerText())
    {
        trigger->setHidden(false);
        trigger->setStringValue(*triggerText);
        if (!triggerText->isEmpty() && std::ceil(TextWidth(text, text->stringValue())) + kTriggerGap +
                                               std::ceil(TextWidth(trigger, *triggerText)) >
                                           text->frame().width())
            trigger->setStringValue(QString());
    }
    else
        trigger->setHidden(true);
    return cell;
}

void AddSimpleByName::tableViewSelectionDidChange(QVTableView*)
{
    if (mIgnoreSelectionChange)
        return;
    const AddSimpleByNameEntries now = EntriesAtSelectedRows();
    if ((now.empty() && mSelectedEntries.empty()) || now == mSelectedEntries)
    {
        if (mSearchController)
            mSearchController->selectFirstResponder();
        return;
    }
    mSelectedEntries = now;
    if (mSearchController)
    {
        mSearchController->selectAll();
        mSearchController->setDisplay();
    }
}
