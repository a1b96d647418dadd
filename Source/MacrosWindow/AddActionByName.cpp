#include "MacrosWindow/AddActionByName.h"

#include <map>
#include <set>

#include <QPainter>

#include "Actions/Scripts/APlugIn.h"
#include "Descriptions/HBaseActionDescription.h"
#include "HIFramework/QVViewExtensions.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Files/QVDataExtension.h"
#include "XCAF/XPropertyList.h"
#include "HIFramework/QVWindow.h"
#include "MacrosWindow/FavoriteActions.h"
#include "MacrosWindow/MacrosWindowChange.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MacrosWindow/NewAction.h"
#include "Utility/Keyboard/InsertingModifiers.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Prompts/UsageSortOrder.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
// Pictures of action lists by appearance and content digest, and the digests whose lists hold a
// plug-in action (their rows change when the plug-ins are read again).
std::map<std::pair<int32_t, uint64_t>, QVImage>& ActionViewImages()
{
    static std::map<std::pair<int32_t, uint64_t>, QVImage> images;
    return images;
}

std::set<uint64_t>& ActionViewPlugIns()
{
    static std::set<uint64_t> digests;
    return digests;
}

// The rows' pictures one below the other, the first at the top, as wide as the last.
QVImage StackedPicture(const std::vector<QVImage>& rows)
{
    if (rows.empty())
        return QVImage::Drawn(QSizeF(), [](QPainter&, const QRectF&) {});
    if (rows.size() == 1)
        return rows.front();
    double height = 0;
    for (const QVImage& row : rows)
        height += row.PointSize().height();
    const double width = rows.back().PointSize().width();
    return QVImage::Drawn(QSizeF(width, height), [rows, width, height](QPainter& painter, const QRectF& rect) {
        if (width <= 0 || height <= 0)
            return;
        // Images draw in unflipped coordinates: the top row ends at the rectangle's far edge.
        const double sx = rect.width() / width;
        const double sy = rect.height() / height;
        double top = 0;
        for (const QVImage& row : rows)
        {
            const double rowHeight = row.PointSize().height();
            row.Draw(painter, QRectF(rect.left(), rect.bottom() - (top + rowHeight) * sy, width * sx, rowHeight * sy),
                     QPainter::CompositionMode_SourceOver);
            top += rowHeight;
        }
    });
}
} // namespace

size_t AddActionByName::PictureCountForTesting()
{
    return ActionViewImages().size();
}

AddActionByName* AddActionByName::newAddActionByNameIn(const MacrosWindowSelector& editorWindow)
{
    auto* picker = new AddActionByName;
    if (!picker->initAddSimpleByName() || !picker->SetupInWindow(editorWindow))
    {
        delete picker;
        return nullptr;
    }
    return picker;
}

AddActionByName::~AddActionByName()
{
    XNotificationCenter::RemoveApplicationInternalObserver(this);
}

bool AddActionByName::SetupInWindow(const MacrosWindowSelector& editorWindow)
{
    mSelector = editorWindow;
    XNotificationCenter::AddApplicationInternalObserver(
        this, [this](const XNotification&) { Abandon(); }, QStringLiteral("QV_ReloadAllMacros"));
    return SetupWithNameInWindow(QStringLiteral("Insert Action By Name"), editorWindow.window());
}

AddSimpleByNameEntries AddActionByName::getAllEntries()
{
    AddSimpleByNameEntries entries;
    for (const std::shared_ptr<NewAction>& entry : NewAction::sortedArrayOfActions(NewAction::arrayOfAllUniqueActions()))
        entries.push_back(entry);
    return entries;
}

QStringList AddActionByName::getOrderedMapping(const QString& search)
{
    return UsageSortOrder::GetOrderedAddActionMapping(search);
}

void AddActionByName::addOrderedMapping(const QString& search, const QString& displayText)
{
    UsageSortOrder::AddActionMapping(search, displayText);
}

void AddActionByName::commitWithEntry(const AddSimpleByNameEntry& entry)
{
    const auto* chosen = dynamic_cast<const NewAction*>(entry.get());
    if (!chosen || !chosen->actions())
        return;
    const uint64_t flags = commitModifierFlags();
    if (Modifiers::CocoaModifiersMeanEdit(flags))
    {
        HBaseActionDescription::OpenWikiLink(*chosen->actions());
        return;
    }
    mSelector.addNewActionFromTemplateActions(chosen->actions(), Modifiers::AtBeforeOrAfterSelection(flags));
}

void AddActionByName::setExtraDisplay(const AddSimpleByNameEntry& entry)
{
    const auto* shown = dynamic_cast<const NewAction*>(entry.get());
    hideTitleDisplayAndInfo();
    moveHelpToBottom();
    setHelpButtonText(shown && shown->isFavoriteAction() ? QStringLiteral("Delete Favorite Action")
                                                         : QStringLiteral("Help"));
    static bool observing = false;
    if (!observing)
    {
        observing = true;
        static const int observer = 0;
        XNotificationCenter::AddApplicationInternalObserver(
            &observer,
            [](const XNotification&) {
                for (const uint64_t digest : ActionViewPlugIns())
                {
                    ActionViewImages().erase({0, digest});
                    ActionViewImages().erase({1, digest});
                }
                ActionViewPlugIns().clear();
            },
            APlugIn::kReloadThirdPartyActionsNotification);
    }
    if (!i_extraDisplayImageView && detailView())
    {
        // The picture goes below the help button where that now stands over the detail view
        // (the column is not flipped: its top edge is the frames' far edge).
        if (QVButton* button = help(); button && button->superview() == detailView()->superview() &&
                                        !button->superview()->isFlipped())
        {
            QRectF detail = detailView()->frame();
            const double below = button->frame().y() - 8;
            if (detail.y() + detail.height() > below && below > detail.y())
                detailView()->setFrame(QRectF(detail.x(), detail.y(), detail.width(), below - detail.y()));
        }
        auto* imageView = new QVImageView(detailView()->bounds().adjusted(10, 10, -10, -10));
        imageView->setImageAlignment(QVImageView::AlignTop);
        imageView->setAutoresizingMask(QVView::WidthSizable | QVView::HeightSizable);
        detailView()->addSubview(imageView);
        imageView->lower();
        // Made after the window showed: a new child stays hidden until told.
        imageView->setHidden(false);
        i_extraDisplayImageView = imageView;
    }
    if (!shown || !shown->actions() || !i_extraDisplayImageView)
        return;
    const QVResult<QByteArray> bytes = PlistToData(shown->actions()->CopyActionsToPropertyList(), PlistFormat::Binary);
    const uint64_t digest = qvr::md5i64(bytes ? *bytes : QByteArray());
    const std::pair<int32_t, uint64_t> key{NamedColors::aquaState(), digest};
    if (const auto found = ActionViewImages().find(key); found != ActionViewImages().end())
    {
        i_extraDisplayImageView->setImage(found->second);
        return;
    }
    const double width = i_extraDisplayImageView->bounds().width();
    std::vector<QVImage> rows;
    for (const std::unique_ptr<HBaseAction>& action : *shown->actions())
    {
        // A row made only to be drawn, as the macro's list would show the action.
        const std::shared_ptr<ActionViewListItemController> row =
            ActionViewListItemController::CreateForImageOnly(nullptr, action.get());
        ViewListItem* view = row ? row->view() : nullptr;
        if (!view)
        {
            QVAssertFailed("matchingActionViewListItemController");
            continue;
        }
        const QRectF frame = view->frame();
        view->setFrame(QRectF(frame.x(), frame.y(), width, frame.height()));
        rows.push_back(qvr::pdfImageWithSubviews(view));
        delete view;
    }
    const QVImage picture = StackedPicture(rows);
    bool plugIn = false;
    shown->actions()->DoForEveryActionAndSubAction(
        [&](HBaseAction& action) { plugIn = plugIn || dynamic_cast<APlugIn*>(&action) != nullptr; });
    ActionViewImages().insert_or_assign(key, picture);
    if (plugIn)
        ActionViewPlugIns().insert(digest);
    i_extraDisplayImageView->setImage(picture);
}

void AddActionByName::helpEntries(const AddSimpleByNameEntries& entries)
{
    const auto* favorite = entries.size() == 1 ? dynamic_cast<const NewAction*>(entries.front().get()) : nullptr;
    if (favorite && favorite->isFavoriteAction())
    {
        if (FavoriteActions::Delete(favorite->actions()))
            MacrosWindowInterface::NoteChange(QStringLiteral("Delete Favorite Action"),
                                              MacrosWindowChange(kMacrosWindowChangeFavoriteActionsChanged));
    }
    else
        AddSimpleByName::helpEntries(entries);
    Abandon();
}
