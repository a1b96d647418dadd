#include "ClipboardSwitcher/ClipboardSwitcherViewListItemController.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QPlainTextEdit>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include "Defines/LargeText.h"
#include "HIFramework/QVImageView.h"
#include "HIFramework/QVKeyBindings.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVProgressIndicator.h"
#include "HIFramework/QVTextView.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/RenameContainerFocusRing.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/QVIconDrawings.h"
#include "MFramework/QVIconRegistry.h"
#include "MFramework/XClipboardHistory.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearcher.h"
#include "Utility/Tokens/CachedLazyCleanLocale.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
// The source that Clipboard Transfer gives a clipboard that came from another computer.
const QString kRemoteClipboardSource = QStringLiteral("com.apple.is-remote-clipboard");
// 2016-01-03 12:00:00 UTC in seconds after 2001-01-01: older dates are not worth showing.
constexpr double kOldestShownDate = 473515200;
constexpr double kSecondsFrom1970To2001 = 978307200;
// The row view's size before the list gives it its width.
const QRectF kInitialRowFrame(0, 0, 480, 96);
// A row changes its own height only by at least this much, so repeated layouts settle.
constexpr double kHeightTolerance = 0.25;
constexpr double kMaximumPreviewHeight = 150;

// Pools of widgets of rows that stopped showing, for the next rows that show.
std::vector<QPointer<XiblessLabelView>> gIndexInfoViews;
std::vector<QPointer<XiblessLabelView>> gDateInfoViews;
std::vector<QPointer<XiblessLabelView>> gSizeInfoViews;
std::vector<QPointer<QVPopUpButton>> gActionPopupButtonViews;

const QVColor& SendingStateNormalColor()
{
    static const QVColor color = NamedColors::SystemColor(SystemColorID::labelColor);
    return color;
}

const QVColor& SendingStateFailedColor()
{
    static const QVColor color = NamedColors::SystemColor(SystemColorID::systemRedColor);
    return color;
}

const QVColor& InfoColor()
{
    static const QVColor color = NamedColors::SystemColor(SystemColorID::secondaryLabelColor);
    return color;
}

QFont BoldFont(double points)
{
    QFont font = QVIconSystemFont(points);
    font.setBold(true);
    return font;
}

QFont InfoFont()
{
    return QVIconSystemFont(LargeText::Scale(11));
}

QVLabelTextAttributes TitleAttributes()
{
    QVLabelTextAttributes attributes;
    attributes.font = BoldFont(LargeText::Scale(11));
    attributes.foregroundColor = NamedColors::SystemColor(SystemColorID::labelColor);
    return attributes;
}

QVLabelTextAttributes InfoAttributes(QVTextAlignment alignment)
{
    QVLabelTextAttributes attributes;
    attributes.font = InfoFont();
    attributes.foregroundColor = InfoColor();
    attributes.paragraphStyle = QVParagraphStyle{alignment, 0};
    return attributes;
}

// What the layout needs of the text size, worked out again only when the text size changed (a
// list of 999 rows lays each out at least once).
struct RowMetrics
{
    int largeText = 0;
    double icon = 16;
    double gap = 4;
    QVLabelTextAttributes title;
    double infoHeight = 0;
};

const RowMetrics& Metrics()
{
    static RowMetrics metrics;
    const int largeText = LargeText::Get();
    if (metrics.largeText != largeText)
    {
        metrics.largeText = largeText;
        metrics.icon = LargeText::ScaleRound(16);
        metrics.gap = LargeText::ScaleRound(4);
        metrics.title = TitleAttributes();
        metrics.infoHeight =
            qvr::RoundedUpSize(XiblessLabelView::DrawingSize(
                                   QVAttributedString{QStringLiteral("System Clipboard"), InfoAttributes(QVTextAlignment::Left)}))
                .height();
    }
    return metrics;
}

XiblessLabelView* TakeOrMakeInfoView(std::vector<QPointer<XiblessLabelView>>& pool, const QString& text,
                                     QVTextAlignment alignment)
{
    while (!pool.empty())
    {
        QPointer<XiblessLabelView> view = pool.back();
        pool.pop_back();
        if (view)
        {
            // A pooled label keeps its settings; only its text is the new row's.
            view->setStringValue(text);
            return view;
        }
    }
    return XiblessLabelView::xiblessLabelViewWithFrame(QRectF(), text, InfoAttributes(alignment));
}

void ReturnToPool(std::vector<QPointer<XiblessLabelView>>& pool, QPointer<XiblessLabelView>& view)
{
    if (!view)
        return;
    view->hide();
    view->setParent(nullptr);
    pool.push_back(view);
    view = nullptr;
}

bool IsTitleItem(const QAction* action)
{
    return action && action->property("qvr_isCSVLICtitleItem").toBool();
}

void RemoveAllButTitleItems(QVMenu* menu)
{
    for (QAction* action : menu->actions())
        if (!IsTitleItem(action))
        {
            menu->removeAction(action);
            // A chosen item's action still runs after its menu closed: both go later.
            if (QMenu* submenu = action->menu())
                submenu->deleteLater();
            action->deleteLater();
        }
}

QVPopUpButton* MakeActionPopupButton()
{
    auto* button = new QVPopUpButton(QRectF(0, 0, 16, 16));
    button->setPullsDown(true);
    button->setBordered(false);
    button->setRefusesFirstResponder(true);
    button->setImage(QVIconRegistryGearImage(false, false, GearInsideColor::kGearEmpty));
    QVMenuItem* title = button->menu()->addItemWithTitle(QStringLiteral("Title Item"), QByteArray());
    title->setProperty("qvr_isCSVLICtitleItem", true);
    return button;
}

QString FromICU(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

std::optional<QVImage> KindIcon(int kind)
{
    int number = 147;
    switch (kind)
    {
    case 0: number = 129; break;
    case 1: number = 130; break;
    case 2: number = 46; break;
    default: break;
    }
    return QVIconRegistryImageWithName(QVIconRegistry(number));
}
} // namespace

// ---- Creation

ClipboardSwitcherViewListItemController::ClipboardSwitcherViewListItemController(
    const std::shared_ptr<ClipboardSwitcherRowOwner>& owner, bool history)
    : i_displayingHistory(history), i_viewListController(owner)
{
}

std::shared_ptr<ClipboardSwitcherViewListItemController> ClipboardSwitcherViewListItemController::initWithViewListController(
    const std::shared_ptr<ClipboardSwitcherRowOwner>& owner, const std::shared_ptr<XClipboardDataSet>& xclip,
    int historyIndex)
{
    return Make(owner, xclip, nullptr, true, historyIndex);
}

std::shared_ptr<ClipboardSwitcherViewListItemController> ClipboardSwitcherViewListItemController::initWithViewListController(
    const std::shared_ptr<ClipboardSwitcherRowOwner>& owner, const std::shared_ptr<CSClipboardDataSet>& csclip)
{
    return Make(owner, nullptr, csclip, false, -1);
}

std::shared_ptr<ClipboardSwitcherViewListItemController> ClipboardSwitcherViewListItemController::Make(
    const std::shared_ptr<ClipboardSwitcherRowOwner>& owner, const std::shared_ptr<XClipboardDataSet>& xclip,
    const std::shared_ptr<CSClipboardDataSet>& csclip, bool history, int historyIndex)
{
    QVAssertText(xclip || csclip, "xclip or csclip");
    if (!xclip && !csclip)
        return nullptr;
    std::shared_ptr<ClipboardSwitcherViewListItemController> row(
        new ClipboardSwitcherViewListItemController(owner, history));
    row->configureViews();
    if (xclip)
        row->setXclipboardDataSet(xclip);
    else
        row->setCsclipboardDataSet(csclip);
    if (historyIndex >= 0)
    {
        QVAssertText(history, "i_displayingHistory");
        if (history)
            row->setDisplayStateFromHistoryIndex(historyIndex);
    }
    else
        QVAssertText(!history, "!i_displayingHistory");
    row->displayState();
    if (owner)
        if (ViewList* list = owner->clipboardViewList())
            list->addViewListItem(row->i_view);
    return row;
}

ClipboardSwitcherViewListItemController::~ClipboardSwitcherViewListItemController()
{
    XNotificationCenter::RemoveApplicationInternalObserver(this);
    unrealise();
    if (i_view)
    {
        i_view->realisationChanged = nullptr;
        // A row out of any list belongs to its controller.
        if (!i_view->viewList())
            delete i_view.data();
    }
    delete mContextualMenu.data();
}

void ClipboardSwitcherViewListItemController::configureViews()
{
    i_view = new ClipboardViewListItem(kInitialRowFrame);
    QPointer<ClipboardSwitcherViewListItemController> self(this);
    // Made when first asked for: a list of many rows carries no menus.
    i_view->contextualMenuProvider = [self]() -> QVMenu* { return self ? self->contextualMenu() : nullptr; };
    i_view->realisationChanged = [self](bool realised) {
        if (!self)
            return;
        if (realised)
            self->realise();
        else
            self->unrealise();
    };
    mIndexText = QString::number(i_view->viewIndex());
    i_view->setController(shared_from_this());
    showGearState(false);
}

void ClipboardSwitcherViewListItemController::realise()
{
    if (mRealised || !i_view)
        return;
    mRealised = true;
    // The row's own controller is set by the list's owner; the row view answers for it.
    if (!i_displayingHistory)
        i_titleView = XiblessLabelView::xiblessLabelViewWithFrame(QRectF(), mTitleText, TitleAttributes());
    i_displayView = new ClipboardDisplayView();
    i_displayView->setContent(&i_display);
    i_view->setClipboardDisplayView(i_displayView);
    if (i_displayingHistory)
    {
        QVLabelTextAttributes mark;
        mark.font = BoldFont(LargeText::Scale(18));
        mark.foregroundColor = SendingStateNormalColor();
        mark.paragraphStyle = QVParagraphStyle{QVTextAlignment::Center, 0};
        i_sendStateView = XiblessLabelView::xiblessLabelViewWithFrame(QRectF(), QStringLiteral(u"\u27B9"), mark);
        i_sendingNowView = new QVProgressIndicator();
        i_sendingNowView->setIndeterminate(true);
    }
    UpdateInfo();
    i_indexInfoView = TakeOrMakeInfoView(gIndexInfoViews, mIndexText, QVTextAlignment::Left);
    i_dateInfoView = TakeOrMakeInfoView(gDateInfoViews, mDateText, QVTextAlignment::Center);
    i_sizeInfoView = TakeOrMakeInfoView(gSizeInfoViews, mSizeText, QVTextAlignment::Right);
    i_appIconView = new QVImageView();
    i_kindIconView = new QVImageView();
    i_appIconView->setImage(mAppIcon);
    i_kindIconView->setImage(mKindIcon);
    while (!gActionPopupButtonViews.empty() && !i_actionPopupButton)
    {
        i_actionPopupButton = gActionPopupButtonViews.back();
        gActionPopupButtonViews.pop_back();
    }
    if (!i_actionPopupButton)
        i_actionPopupButton = MakeActionPopupButton();
    QVAssertText(i_actionPopupButton->menu(), "i_actionPopupButton.menu");
    i_actionPopupButton->menu()->setDelegate(this);
    connect(i_actionPopupButton, &QVPopUpButton::willPopUp, this,
            &ClipboardSwitcherViewListItemController::actionGearMenuPopupButtonWillPopUp);

    for (QVView* view : std::initializer_list<QVView*>{i_titleView, i_displayView, i_sendStateView, i_sendingNowView,
                                                       i_indexInfoView, i_dateInfoView, i_sizeInfoView, i_appIconView,
                                                       i_kindIconView, i_actionPopupButton})
        if (view)
        {
            i_view->addSubview(view);
            view->show();
        }
    sizeTextViews();
    if (i_titleView)
        i_titleView->setStringValue(mTitleText);
    showGearState(true);
    showDisplayState();
    layoutViews();
}

void ClipboardSwitcherViewListItemController::unrealise()
{
    if (!mRealised)
        return;
    abortRename();
    mRealised = false;
    ReturnToPool(gIndexInfoViews, i_indexInfoView);
    ReturnToPool(gDateInfoViews, i_dateInfoView);
    ReturnToPool(gSizeInfoViews, i_sizeInfoView);
    if (i_actionPopupButton)
    {
        disconnect(i_actionPopupButton, nullptr, this, nullptr);
        RemoveAllButTitleItems(i_actionPopupButton->menu());
        i_actionPopupButton->menu()->setDelegate(nullptr);
        i_actionPopupButton->hide();
        i_actionPopupButton->setParent(nullptr);
        gActionPopupButtonViews.push_back(i_actionPopupButton);
        i_actionPopupButton = nullptr;
    }
    if (i_view)
        i_view->setClipboardDisplayView(nullptr);
    delete i_titleView.data();
    delete i_displayView.data();
    delete i_sendStateView.data();
    delete i_sendingNowView.data();
    delete i_appIconView.data();
    delete i_kindIconView.data();
    delete i_titleEditViewContainer.data();
}

size_t ClipboardSwitcherViewListItemController::PooledInfoViewCount()
{
    auto live = [](const std::vector<QPointer<XiblessLabelView>>& pool) {
        return size_t(std::count_if(pool.begin(), pool.end(), [](const auto& view) { return !view.isNull(); }));
    };
    return live(gIndexInfoViews) + live(gDateInfoViews) + live(gSizeInfoViews);
}

size_t ClipboardSwitcherViewListItemController::PooledActionButtonCount()
{
    return size_t(std::count_if(gActionPopupButtonViews.begin(), gActionPopupButtonViews.end(),
                                [](const auto& view) { return !view.isNull(); }));
}

// ---- Showing a clipboard

void ClipboardSwitcherViewListItemController::setXclipboardDataSet(const std::shared_ptr<XClipboardDataSet>& set)
{
    QVAssertText(set, "newClipboardDataSet");
    if (!set)
        return;
    if (i_display.setXclipboardDataSet(set) && i_displayView)
        i_displayView->update();
    didSetClipboard();
}

void ClipboardSwitcherViewListItemController::setCsclipboardDataSet(const std::shared_ptr<CSClipboardDataSet>& set)
{
    QVAssertText(set, "newClipboardDataSet");
    if (!set)
        return;
    if (i_display.setCsclipboardDataSet(set) && i_displayView)
        i_displayView->update();
    didSetClipboard();
}

void ClipboardSwitcherViewListItemController::didSetClipboard()
{
    const std::shared_ptr<XClipboardDataSet> contents = i_display.xclipboardDataSet();
    QVAssertText(contents, "i_displayView.xclipboardDataSet");
    if (!contents)
        return;
    abortRename();
    const QString name = i_display.clipboardDataSetName().value_or(QString());
    mTitleText = name.isEmpty() ? QStringLiteral("UNKNOWN") : name;
    if (i_titleView)
    {
        i_titleView->setStringValue(mTitleText);
        i_titleView->show();
    }
    mInfoStale = true;
    if (mRealised)
        ShowInfo();
    layoutViews();
}

void ClipboardSwitcherViewListItemController::UpdateInfo() const
{
    if (!mInfoStale)
        return;
    const std::shared_ptr<XClipboardDataSet> contents = i_display.xclipboardDataSet();
    if (!contents)
        return;
    mInfoStale = false;
    const QString source = contents->GetSourceBundleID();
    if (source == kRemoteClipboardSource)
        mAppIcon = QVIconRegistryImageWithName(QVIconRegistry::kGenericNetwork);
    else
        mAppIcon = QVIconRegistryImageWithApplicationBundleID(source, contents->GetSourcePath());
    mKindIcon = KindIcon(i_display.clipboardDataKind());
    mSizeText = contents->GetExtendedDisplaySize(ClipboardSwitcherDisplayViewKind(i_display.clipboardDataKind()));
    mDateText = stringForDate(contents->GetDate());
}

void ClipboardSwitcherViewListItemController::ShowInfo()
{
    UpdateInfo();
    if (i_appIconView)
        i_appIconView->setImage(mAppIcon);
    if (i_kindIconView)
        i_kindIconView->setImage(mKindIcon);
    if (i_sizeInfoView)
        i_sizeInfoView->setStringValue(mSizeText);
    if (i_dateInfoView)
        i_dateInfoView->setStringValue(mDateText);
}

std::optional<QString> ClipboardSwitcherViewListItemController::triggerValue() const
{
    if (const std::shared_ptr<CSClipboardDataSet> named = i_display.csclipboardDataSet())
        return named->GetClipboardTriggerValue();
    if (const std::shared_ptr<XClipboardDataSet> contents = i_display.xclipboardDataSet())
        return contents->GetClipboardTriggerValue();
    return std::nullopt;
}

QString ClipboardSwitcherViewListItemController::stringForDate(const QDateTime& date)
{
    const double absolute = double(date.toMSecsSinceEpoch()) / 1000.0 - kSecondsFrom1970To2001;
    if (!date.isValid() || absolute < kOldestShownDate)
        return QStringLiteral("-");
    static std::unique_ptr<icu::SimpleDateFormat> formatter = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale = CachedLazyCleanLocale(false).Locale();
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        icu::UnicodeString pattern = U_SUCCESS(status) ? generator->getBestPattern(u"yyyyMMMMd", status)
                                                       : icu::UnicodeString(u"MMMM d, y");
        if (U_FAILURE(status))
        {
            status = U_ZERO_ERROR;
            pattern = icu::UnicodeString(u"MMMM d, y");
        }
        auto made = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    if (!formatter)
        return QStringLiteral("-");
    icu::UnicodeString text;
    formatter->format(UDate(double(date.toMSecsSinceEpoch())), text);
    return FromICU(text);
}

// ---- History marks

void ClipboardSwitcherViewListItemController::setDisplayStateFromHistoryIndex(int index)
{
    i_ignoreDisplayState = true;
    i_displayStateNeedsUpdate = false;
    setFavorite(XClipboardHistory::IsFavorite(index));
    setSending(XClipboardHistory::IsSending(index));
    setSendingNow(XClipboardHistory::IsSendingNow(index));
    setSent(XClipboardHistory::IsSent(index));
    setSendingFailed(XClipboardHistory::IsSendingFailed(index));
    setReceived(XClipboardHistory::IsReceived(index));
    i_ignoreDisplayState = false;
    if (i_displayStateNeedsUpdate)
        displayState();
}

#define QV_SEND_SETTER(Setter, member)                                                                                 \
    void ClipboardSwitcherViewListItemController::Setter(bool value)                                                   \
    {                                                                                                                  \
        if (member == value)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        displayState();                                                                                                \
    }
QV_SEND_SETTER(setSending, i_sending)
QV_SEND_SETTER(setSendingNow, i_sendingNow)
QV_SEND_SETTER(setSent, i_sent)
QV_SEND_SETTER(setSendingFailed, i_sendingFailed)
QV_SEND_SETTER(setReceived, i_received)
#undef QV_SEND_SETTER

void ClipboardSwitcherViewListItemController::displayState()
{
    i_displayStateNeedsUpdate = true;
    if (i_ignoreDisplayState)
        return;
    ++mDisplayStateCount;
    mSpinnerRunning = i_sendingNow;
    mSendMarkFailed = false;
    if (i_sendingNow)
        mSendMarkText.clear();
    else if (i_sendingFailed)
    {
        mSendMarkText = QStringLiteral("!");
        mSendMarkFailed = true;
    }
    else if (i_sending)
        mSendMarkText = QStringLiteral(u"\u27B9");
    else if (i_received)
        mSendMarkText = QStringLiteral(u"\u2709");
    else if (i_sent)
        mSendMarkText = QStringLiteral(u"\u279A");
    else
        mSendMarkText.clear();
    showDisplayState();
    i_displayStateNeedsUpdate = false;
}

void ClipboardSwitcherViewListItemController::showDisplayState()
{
    if (i_sendStateView)
    {
        i_sendStateView->setHidden(mSendMarkText.isEmpty());
        if (!mSendMarkText.isEmpty())
        {
            i_sendStateView->setStringValue(mSendMarkText);
            i_sendStateView->setColor(mSendMarkFailed ? SendingStateFailedColor() : SendingStateNormalColor());
        }
    }
    if (i_sendingNowView)
    {
        i_sendingNowView->setHidden(!mSpinnerRunning);
        if (mSpinnerRunning)
            i_sendingNowView->startAnimation(nullptr);
        else
            i_sendingNowView->stopAnimation(nullptr);
    }
}

void ClipboardSwitcherViewListItemController::setFavorite(bool favorite)
{
    i_favorite = favorite;
    showGearState(false);
}

void ClipboardSwitcherViewListItemController::showGearState(bool always)
{
    const int state = i_favorite ? 2 : 0;
    const bool changed = i_gearCell.extraState() != state;
    i_gearCell.setExtraState(state);
    // A gear from the pool shows the last row's state until it is drawn for this one.
    if (i_actionPopupButton && (changed || always))
        i_actionPopupButton->setImage(
            QVIconRegistryGearImage(i_gearCell.timeoutState() != 0, i_gearCell.timeoutState() == 2,
                                    GearInsideColor(state)));
}

// ---- Fonts and layout

void ClipboardSwitcherViewListItemController::sizeTextViews()
{
    const QFont bold = BoldFont(LargeText::Scale(11));
    if (i_titleView)
        i_titleView->setFont(bold);
    if (i_titleEditView)
        i_titleEditView->setFont(bold);
    if (i_sendStateView)
        i_sendStateView->setFont(BoldFont(LargeText::Scale(18)));
    for (XiblessLabelView* label : {i_indexInfoView.data(), i_dateInfoView.data(), i_sizeInfoView.data()})
        if (label)
            label->setFont(InfoFont());
}

void ClipboardSwitcherViewListItemController::largeTextChanged()
{
    sizeTextViews();
    if (i_display.largeTextChanged() && i_displayView)
        i_displayView->update();
    layoutViews();
}

ClipboardSwitcherViewListItemController::Layout
ClipboardSwitcherViewListItemController::layoutForWidth(double W) const
{
    Layout layout;
    const RowMetrics& metrics = Metrics();
    const double b = metrics.icon;
    const double c = metrics.gap;
    double top = 6;
    if (!i_displayingHistory)
    {
        const double titleHeight =
            qvr::RoundedUpSize(XiblessLabelView::DrawingSize(QVAttributedString{mTitleText, metrics.title})).height();
        layout.title = QRectF(12, 6, W - 40, titleHeight);
        top = titleHeight + 8;
    }
    const double i = top + c;
    layout.appIcon = QRectF(10, i, b, b);
    layout.kindIcon = QRectF(b + c + 10, i, b, b);
    const double g = i_displayingHistory ? i : 6;
    layout.gear = QRectF(W - 7 - b, g, b, b);
    const double x = 2 * b + 2 * c + 10;
    const double desired = i_display.displayAttributedString() || i_display.displayingImage()
                               ? i_display.desiredHeight()
                               : 0;
    const double height = desired < layout.kindIcon.height() ? layout.kindIcon.height()
                                                             : std::min(desired, kMaximumPreviewHeight);
    layout.preview = QRectF(x, i - 2, W - x - (b + g + c), height);
    const double infoTop = layout.preview.top() + layout.preview.height() + 8;
    const std::shared_ptr<ClipboardSwitcherRowOwner> switcher = owner();
    if (switcher && switcher->infoDisplayed())
    {
        // Every index text is one line of the same font.
        const double infoHeight = metrics.infoHeight;
        layout.info = QRectF(10, infoTop - 2, W - 20, infoHeight);
        layout.bottom = infoTop - 2 + infoHeight + 8;
    }
    else
        layout.bottom = infoTop;
    layout.sendMarkFromRight = QPointF(28, g - 4);
    layout.spinner = QRectF(W - 30 - b, g, b, b);
    return layout;
}

namespace
{
// The least space between two texts of the information line.
constexpr double kInfoTextGap = 8;

double InfoTextWidth(const QString& text)
{
    return qvr::RoundedUpSize(XiblessLabelView::DrawingSize(QVAttributedString{text, InfoAttributes(QVTextAlignment::Left)}))
        .width();
}
} // namespace

QRectF ClipboardSwitcherViewListItemController::dateFrameOnLine(const QRectF& line) const
{
    const double left = line.left() + InfoTextWidth(mIndexText) + kInfoTextGap;
    const double right = line.right() - InfoTextWidth(sizeText()) - kInfoTextGap;
    const double half = InfoTextWidth(dateText()) / 2;
    if (line.center().x() - half >= left && line.center().x() + half <= right)
        return line;
    return QRectF(left, line.y(), std::max(0.0, right - left), line.height());
}

double ClipboardSwitcherViewListItemController::ColumnsWidth()
{
    // Samples of each column: the first row's index, a date in the longest month, and the size
    // of a text clipboard of a few lines (longer ones leave the date less room).
    const double index = InfoTextWidth(QStringLiteral("System Clipboard"));
    const double date = InfoTextWidth(stringForDate(QDateTime(QDate(2026, 9, 30), QTime(12, 0), Qt::UTC)));
    const double size = InfoTextWidth(QVFormat("%lu / %lu / %lu / %@", 999ul, 99ul, 9ul, qvr::qvr_stringWithSize(999)));
    return 20 + date + 2 * (std::max(index, size) + kInfoTextGap);
}

void ClipboardSwitcherViewListItemController::layoutViews()
{
    if (!i_view)
        return;
    const Layout layout = layoutForWidth(i_view->bounds().width());
    applyLayout(layout);
    setRowHeight(layout.bottom);
}

void ClipboardSwitcherViewListItemController::applyLayout(const Layout& layout)
{
    if (!mRealised)
        return;
    if (i_titleView)
    {
        i_titleView->setFrame(layout.title);
        i_titleView->setAutoresizingMask(QVView::WidthSizable | QVView::MaxYMargin);
    }
    if (i_titleEditViewContainer)
        i_titleEditViewContainer->setFrame(layout.title);
    for (auto [view, frame] : {std::pair<QVView*, QRectF>{i_appIconView, layout.appIcon},
                               std::pair<QVView*, QRectF>{i_kindIconView, layout.kindIcon}})
        if (view)
        {
            view->setFrame(frame);
            view->setAutoresizingMask(QVView::MaxXMargin | QVView::MaxYMargin);
        }
    if (i_actionPopupButton)
    {
        i_actionPopupButton->setFrame(layout.gear);
        i_actionPopupButton->setAutoresizingMask(QVView::MinXMargin | QVView::MaxYMargin);
    }
    if (i_displayView)
    {
        i_displayView->setFrame(layout.preview);
        i_displayView->setAutoresizingMask(QVView::WidthSizable | QVView::HeightSizable);
    }
    const bool info = !layout.info.isEmpty();
    for (XiblessLabelView* label : {i_indexInfoView.data(), i_dateInfoView.data(), i_sizeInfoView.data()})
        if (label)
        {
            label->setHidden(!info);
            if (info)
            {
                label->setFrame(label == i_dateInfoView ? dateFrameOnLine(layout.info) : layout.info);
                label->setAutoresizingMask(QVView::WidthSizable | QVView::MinYMargin);
            }
        }
    if (i_sendStateView)
        i_sendStateView->positionFromRight(float(layout.sendMarkFromRight.x()), float(layout.sendMarkFromRight.y()));
    if (i_sendingNowView)
    {
        i_sendingNowView->setFrame(layout.spinner);
        i_sendingNowView->setAutoresizingMask(QVView::MinXMargin | QVView::MaxYMargin);
    }
}

void ClipboardSwitcherViewListItemController::setRowHeight(double bottom)
{
    const double height = std::round(bottom);
    const QRectF frame = i_view->frame();
    if (std::abs(frame.height() - height) < kHeightTolerance)
        return;
    const bool autoresizes = i_view->autoresizesSubviews();
    i_view->setAutoresizesSubviews(false);
    i_view->setFrame(QRectF(frame.topLeft(), QSizeF(frame.width(), height)));
    i_view->setAutoresizesSubviews(autoresizes);
}

// ---- Search

void ClipboardSwitcherViewListItemController::setDestinationIncludeStateBasedOnSearch(const StringSearcher& searcher,
                                                                                      bool alwaysIncludeImages)
{
    if (!i_view)
        return;
    if (searcher.Useless() || (alwaysIncludeImages && i_display.displayingImage()))
    {
        i_view->setDestinationIncludeState(0);
        return;
    }
    StringSearchee searchee;
    if (const std::optional<QString>& name = i_display.clipboardDataSetName())
        searchee.Add(*name);
    if (const std::optional<QVStyledText>& text = i_display.fullAttributedString())
        searchee.Add(text->String());
    i_view->setDestinationIncludeState(searcher.Matches(searchee) ? 0 : 1);
}

// ---- Renaming

void ClipboardSwitcherViewListItemController::doRename()
{
    QVAssertText(!i_displayingHistory, "!i_displayingHistory");
    if (i_displayingHistory || !i_view)
        return;
    i_abortRename = false;
    if (!mRealised)
        realise();
    if (!i_titleEditViewContainer)
    {
        const QRectF frame = layoutForWidth(i_view->bounds().width()).title;
        i_titleEditViewContainer = new RenameContainerFocusRing(frame);
        i_titleEditView = new QVTextView(QRectF(QPointF(0, 0), frame.size()));
        i_titleEditView->setAutoresizingMask(QVView::WidthSizable | QVView::HeightSizable);
        i_titleEditViewContainer->addSubview(i_titleEditView);
        i_titleEditViewContainer->setAutoresizingMask(QVView::WidthSizable | QVView::MaxYMargin);
        i_view->addSubview(i_titleEditViewContainer);
        i_titleEditView->textEdit()->installEventFilter(this);
    }
    layoutViews();
    i_titleEditView->setFont(BoldFont(LargeText::Scale(11)));
    i_titleEditView->setString(mTitleText);
    i_titleEditView->setEditable(true);
    i_titleEditView->textEdit()->selectAll();
    i_titleEditViewContainer->show();
    i_titleEditView->show();
    mRenaming = true;
    if (QVWindow* window = i_view->qvWindow())
    {
        window->makeFirstResponder(i_titleEditView);
        connect(window, &QVWindow::didResignKey, this, &ClipboardSwitcherViewListItemController::completeRename,
                Qt::UniqueConnection);
    }
    i_titleEditView->textEdit()->setFocus(Qt::OtherFocusReason);
    QPointer<ClipboardSwitcherViewListItemController> self(this);
    XNotificationCenter::AddApplicationInternalObserver(
        this,
        [self](const XNotification&) {
            if (!self || !self->i_titleEditView || !self->i_view)
                return;
            const QVWindow* window = self->i_view->qvWindow();
            if (window && window->firstResponder() != self->i_titleEditView.data())
                self->completeRename();
        },
        QString::fromLatin1(kFirstResponderSwitcherChangedNotification));
    if (i_titleView)
        i_titleView->hide();
}

void ClipboardSwitcherViewListItemController::abortRename()
{
    i_abortRename = true;
    if (!mRenaming)
        return;
    mRenaming = false;
    if (i_titleEditViewContainer)
        i_titleEditViewContainer->hide();
    XNotificationCenter::RemoveApplicationInternalObserver(this);
    if (i_view)
        if (QVWindow* window = i_view->qvWindow())
            disconnect(window, &QVWindow::didResignKey, this, &ClipboardSwitcherViewListItemController::completeRename);
    if (i_titleView)
        i_titleView->show();
}

void ClipboardSwitcherViewListItemController::completeRename()
{
    if (i_displayingHistory || i_abortRename || !mRenaming || !i_titleEditViewContainer ||
        i_titleEditViewContainer->isHidden())
    {
        abortRename();
        return;
    }
    const QString text = i_titleEditView ? i_titleEditView->string() : QString();
    abortRename();
    titleChanged(text);
}

void ClipboardSwitcherViewListItemController::titleChanged(const QString& title)
{
    QVAssertText(!i_displayingHistory, "!i_displayingHistory");
    if (i_displayingHistory)
        return;
    const std::shared_ptr<CSClipboardDataSet> shown = i_display.csclipboardDataSet();
    QVAssertText(shown, "i_displayView.csclipboardDataSet");
    if (!shown)
        return;
    const std::shared_ptr<CSClipboardDataSet> clip = CSClipboardDomain::GetClipDataSetByUID(shown->GetUID());
    // A named clipboard that left the store is renamed nowhere: never another by the same UID.
    QVAssertText(clip == shown, "clip == i_displayView.csclipboardDataSet");
    if (clip != shown)
        return;
    clip->SetDisplayName(title);
    mTitleText = title;
    if (i_titleView)
        i_titleView->setStringValue(title);
    abortRename();
    if (i_titleView)
        i_titleView->show();
    CSClipboardDomain::SaveClipData(QStringLiteral("EngineSwitcher"));
}

bool ClipboardSwitcherViewListItemController::eventFilter(QObject* watched, QEvent* event)
{
    if (i_titleEditView && watched == static_cast<QObject*>(i_titleEditView->textEdit()))
    {
        if (event->type() == QEvent::KeyPress)
        {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QByteArray command = qvr::TextCommandForKey(key->key(), key->modifiers());
            if (command == "insertNewline:" || command == "insertParagraphSeparator:" || command == "insertLineBreak:" ||
                command == "insertNewlineIgnoringFieldEditor:")
            {
                completeRename();
                if (const std::shared_ptr<ClipboardSwitcherRowOwner> switcher = owner())
                    if (ViewList* list = switcher->clipboardViewList())
                        if (QVWindow* window = list->qvWindow())
                        {
                            window->makeFirstResponder(list);
                            list->setFocus(Qt::OtherFocusReason);
                        }
                return true;
            }
            if (command == "cancelOperation:" || command == "cancel:")
            {
                abortRename();
                return true;
            }
        }
        else if (event->type() == QEvent::FocusOut && mRenaming)
        {
            // The field ended editing: what it holds is the new name.
            completeRename();
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- ViewListItemProtocol

std::optional<QString> ClipboardSwitcherViewListItemController::viewListItemTypeAheadString()
{
    if (!i_displayingHistory)
        return mTitleText;
    // A concealed clipboard types ahead by what it shows, never by its secret.
    if (i_display.concealed())
        return i_display.displayAttributedString() ? std::optional(i_display.displayAttributedString()->String())
                                                   : std::nullopt;
    if (const std::optional<QVStyledText>& text = i_display.fullAttributedString())
        return text->String().left(ClipboardDisplayContent::kMaximumDrawnLength);
    return std::nullopt;
}

std::optional<QString> ClipboardSwitcherViewListItemController::viewListItemAccessibilityString()
{
    QString text;
    if (!i_displayingHistory)
        text = mTitleText;
    else if (const std::optional<QVStyledText>& shown = i_display.displayAttributedString())
        text = shown->String().left(200);
    return text;
}

void ClipboardSwitcherViewListItemController::viewListItemDidDoubleClick()
{
    const std::shared_ptr<ClipboardSwitcherRowOwner> switcher = owner();
    if (!switcher)
        return;
    if (ViewList* list = switcher->clipboardViewList())
        switcher->doActionOnViews(list->selectedViews());
}

void ClipboardSwitcherViewListItemController::viewListItemDidOptionClick()
{
    if (i_display.clearConcealed() && i_displayView)
        i_displayView->update();
    layoutViews();
}

std::optional<QVView*> ClipboardSwitcherViewListItemController::viewListItemHitTest(const QPointF& point,
                                                                                   QVView* hitView)
{
    for (QWidget* widget = hitView; widget && widget != i_view; widget = widget->parentWidget())
        if (qobject_cast<QVPopUpButton*>(widget) || qobject_cast<QVTextView*>(widget))
            return static_cast<QVView*>(widget);
    if (i_view && i_view->frame().contains(point))
        return static_cast<QVView*>(i_view.data());
    return static_cast<QVView*>(nullptr);
}

void ClipboardSwitcherViewListItemController::viewListItemDidSetViewIndex(uint64_t index)
{
    mIndexText = index == 1 ? QStringLiteral("System Clipboard") : QString::number(qint64(index) - 1);
    if (i_indexInfoView)
        i_indexInfoView->setStringValue(mIndexText);
}
