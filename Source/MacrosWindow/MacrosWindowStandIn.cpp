#include "MacrosWindow/MacrosWindowStandIn.h"

#include <algorithm>

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextBrowser>
#include <QTextDocument>

#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Descriptions/Macros/MacroSummaries.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "MacrosWindow/MacrosWindowChange.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSerializedObject.h"
#include "Views/ViewList.h"
#include "Views/ViewListItem.h"
#include "Views/ViewListProtocol.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
constexpr double kRowHeight = 22;
constexpr double kGroupIndent = 4;
constexpr double kMacroIndent = 24;
constexpr double kBoxWidth = 18;
} // namespace

// One row: a check box drawn in the row and the name after it. The box is drawn rather than a
// child widget so that a list of thousands of macros costs one widget per row.
class MacrosWindowRow : public ViewListItem
{
public:
    MacrosWindowRow(const QRectF& frame, const std::shared_ptr<ViewListItemProtocol>& controller, double indent,
                    bool group)
        : ViewListItem(frame, controller), mIndent(indent), mGroup(group)
    {
    }

    QString name;
    bool enabled = true;
    std::function<void()> boxClicked;

    void mouseDown(const QVMouseEvent& event) override
    {
        const double x = convertPointFromWindow(event.locationInWindow()).x();
        if (event.buttonNumber() == 0 && x >= mIndent && x < mIndent + kBoxWidth && boxClicked)
        {
            boxClicked();
            return;
        }
        ViewListItem::mouseDown(event);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ViewListItem::paintEvent(event);
        QPainter painter(this);
        QStyleOptionButton box;
        box.initFrom(this);
        box.rect = QRect(int(mIndent), (height() - 16) / 2, 16, 16);
        box.state = (enabled ? QStyle::State_On : QStyle::State_Off) | QStyle::State_Enabled;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);
        QFont font = painter.font();
        font.setBold(mGroup);
        painter.setFont(font);
        painter.setPen(palette().color(selected() ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(rect().adjusted(int(mIndent + kBoxWidth + 4), 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         name);
    }

private:
    double mIndent;
    bool mGroup;
};

class MacrosWindowRowController : public ViewListItemProtocol
{
public:
    ViewListItem* view() const override { return row; }
    std::optional<QString> viewListItemAccessibilityString() override { return row->name; }
    std::optional<QString> viewListItemAccessibilityRoleDescription() override
    {
        if (group)
            return row->enabled ? QStringLiteral("enabled macro group") : QStringLiteral("disabled macro group");
        return row->enabled ? QStringLiteral("enabled macro") : QStringLiteral("disabled macro");
    }
    std::optional<QString> viewListItemTypeAheadString() override { return row->name; }

    QString uid;
    bool group = false;
    MacrosWindowRow* row = nullptr;
};

class MacrosWindowStandInListOwner : public ViewListProtocol
{
public:
    explicit MacrosWindowStandInListOwner(MacrosWindowStandIn* window) : mWindow(window) {}
    void viewListDidSetSelection(ViewList*) override
    {
        if (mWindow)
            mWindow->SelectionChanged();
    }

private:
    QPointer<MacrosWindowStandIn> mWindow;
};

MacrosWindowActionsView::MacrosWindowActionsView(const QRectF& frame, QWidget* parent)
    : QVView(frame, parent), mBrowser(new QTextBrowser(this))
{
    mBrowser->setObjectName(QStringLiteral("macroActions"));
    mBrowser->setAccessibleName(QStringLiteral("Actions"));
    mBrowser->setOpenLinks(false);
    mBrowser->setGeometry(rect());
}

void MacrosWindowActionsView::resizeEvent(QResizeEvent* event)
{
    QVView::resizeEvent(event);
    mBrowser->setGeometry(rect());
}

MacrosWindowStandIn::MacrosWindowStandIn() = default;

MacrosWindowStandIn::~MacrosWindowStandIn()
{
    if (QVWindow* shown = window())
        delete shown;
}

void MacrosWindowStandIn::InstallClasses()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QVLayoutLoader::RegisterClass<MacrosWindowActionsView>();
    QVLayoutLoader::RegisterOwnerClass(MacrosWindowStandIn::staticMetaObject, [] { return new MacrosWindowStandIn; });
}

MacrosWindowStandIn* MacrosWindowStandIn::Create()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    InstallClasses();
    auto* controller = new MacrosWindowStandIn;
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("MacrosWindowStandIn"), controller) || !controller->window() ||
        !controller->mMacroScroll || !controller->mActionsView)
    {
        QVLog("always", "The macros window could not be built");
        delete controller;
        return nullptr;
    }
    controller->Reload();
    return controller;
}

void MacrosWindowStandIn::awakeFromNib()
{
    if (!mMacroScroll)
        return;
    mListOwner = std::make_shared<MacrosWindowStandInListOwner>(this);
    const QSizeF size = mMacroScroll->frame().size();
    mList = new ViewList(QRectF(QPointF(0, 0), size));
    mList->setObjectName(QStringLiteral("macroList"));
    mList->setAccessibleName(QStringLiteral("Macros"));
    mList->setForceFullWidth(true);
    mList->setDelegate(mListOwner);
    mMacroScroll->setDocumentView(mList);
}

QTextBrowser* MacrosWindowStandIn::actionsBrowser() const
{
    return mActionsView ? mActionsView->browser() : nullptr;
}

void MacrosWindowStandIn::Reload()
{
    if (!mList)
        return;
    QString selectedUID;
    if (ViewListItem* selected = mList->singleSelectedView())
        if (const auto controller = std::dynamic_pointer_cast<MacrosWindowRowController>(selected->controller()))
            selectedUID = controller->uid;
    for (const auto& row : mRows)
        row->row->setDestinationIncludeState(2);
    mList->swish(false);
    mRows.clear();

    std::vector<MMacroGroup*> groups;
    MMacroDomain::DoForEveryMacroGroup([&](MMacroGroup* group) { groups.push_back(group); });
    const auto byName = [](const auto* a, const auto* b) {
        const int order = a->GetName().compare(b->GetName(), Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a->GetUID() < b->GetUID();
    };
    std::sort(groups.begin(), groups.end(), byName);
    const double width = mList->frame().width();
    ViewListItem* reselect = nullptr;
    const auto addRow = [&](const MMacroSerializedObject& object, bool group) {
        auto controller = std::make_shared<MacrosWindowRowController>();
        controller->uid = object.GetUID();
        controller->group = group;
        controller->row = new MacrosWindowRow(QRectF(0, 0, width, kRowHeight), controller,
                                              group ? kGroupIndent : kMacroIndent, group);
        controller->row->name = object.GetName();
        controller->row->enabled = object.IsActive();
        controller->row->boxClicked = [this, row = QPointer<MacrosWindowRow>(controller->row)] {
            if (row)
                flagClicked(row);
        };
        controller->row->setDestinationIndex(int64_t(mRows.size()));
        mList->addViewListItem(controller->row);
        if (controller->uid == selectedUID)
            reselect = controller->row;
        mRows.push_back(std::move(controller));
    };
    for (MMacroGroup* group : groups)
    {
        addRow(*group, true);
        std::vector<MMacro*> macros;
        group->GetEveryMacro(macros);
        std::sort(macros.begin(), macros.end(), byName);
        for (const MMacro* macro : macros)
            addRow(*macro, false);
    }
    mList->swish(false, reselect);
    SelectionChanged();
}

void MacrosWindowStandIn::Refresh(const MacrosWindowChange& change)
{
    if (change.RebuildsLists() || change.Type() == kMacrosWindowChangeFavoriteActionsChanged)
    {
        Reload();
        if (change.IsDeletion())
            XNotificationCenter::PostApplicationInternalNotification(QStringLiteral("MacrosDeleted"));
    }
    if (!change.IsContentChange())
        return;
    // Each shown object is looked up in the record, so an object the committer left out stays
    // as it was until the next reload.
    for (const auto& row : mRows)
        if (const MMacroSerializedObject* object = MMacroSerializedObject::FindObjectByUID(row->uid);
            object && change.Objects().count(object))
        {
            row->row->name = object->GetName();
            row->row->enabled = object->IsActive();
            row->row->update();
        }
    if (!mShownMacroUID.isEmpty())
        SelectionChanged();
}

bool MacrosWindowStandIn::SelectObject(const QString& uid)
{
    if (!mList)
        return false;
    const auto it = std::find_if(mRows.begin(), mRows.end(), [&](const auto& row) { return row->uid == uid; });
    if (it == mRows.end())
        return false;
    mList->setSingleSelectedView((*it)->row);
    mList->showViewListItem((*it)->row);
    return true;
}

void MacrosWindowStandIn::flagClicked(QObject* sender)
{
    const auto it = std::find_if(mRows.begin(), mRows.end(), [&](const auto& row) { return row->row == sender; });
    if (it == mRows.end())
        return;
    MMacroSerializedObject* object = MMacroSerializedObject::FindObjectByUID((*it)->uid);
    if (!object)
        return;
    const bool enabled = !object->IsActive();
    object->SetIsActive(enabled);
    QVLog("MacrosWindow", "%@ %@", enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled"),
          object->GetName());
    const bool group = (*it)->group;
    const QString title = QStringLiteral("%1 Macro%2")
                              .arg(enabled ? QStringLiteral("Enable") : QStringLiteral("Disable"),
                                   group ? QStringLiteral(" Group") : QString());
    MacrosWindowInterface::NoteChange(
        title, MacrosWindowChange(MacrosWindowInterface::ChangedTypeOf(object), this, object));
}

QString MacrosWindowStandIn::SelectedUID() const
{
    if (mList)
        if (ViewListItem* selected = mList->singleSelectedView())
            if (const auto controller = std::dynamic_pointer_cast<MacrosWindowRowController>(selected->controller()))
                return controller->uid;
    return QString();
}

void MacrosWindowStandIn::SelectionChanged()
{
    ShowActionsOf(SelectedUID());
}

void MacrosWindowStandIn::ShowActionsOf(const QString& uid)
{
    QTextBrowser* browser = actionsBrowser();
    const MMacroSerializedObject* object = uid.isEmpty() ? nullptr : MMacroSerializedObject::FindObjectByUID(uid);
    const MMacro* macro = dynamic_cast<const MMacro*>(object);
    const MMacroGroup* group = dynamic_cast<const MMacroGroup*>(object);
    mShownMacroUID = macro ? uid : QString();
    if (!browser)
        return;
    // A screen reader names the macro or group the summary is of.
    browser->setAccessibleDescription(macro || group ? object->GetName() : QString());
    if (!macro && !group)
    {
        browser->clear();
        return;
    }
    browser->document()->setDefaultStyleSheet(HBaseActionDescription::SummaryStyleSheet());
    browser->setHtml(macro ? MacroSummaries::MacroDisplayHTML(*macro) : MacroSummaries::GroupDisplayHTML(*group));
}
