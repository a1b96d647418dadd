#include "EditorFields/Rows/AddRemoveController.h"

#include <cmath>
#include <memory>

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/RyViewAnimation.h"
#include "XCAF/XErrorHandler.h"

AddRemoveController::AddRemoveController(QVView* view, AddRemoveProtocol* controller)
    : i_controller(controller), i_view(view),
      i_originalSize(view ? int64_t(std::trunc(view->bounds().height())) : 0)
{
}

AddRemoveController::~AddRemoveController() = default;

void AddRemoveController::setEntryListNeedAdd(bool needAdd, int addMode, bool animate)
{
    if (!i_controller)
        return;
    if (!i_view || qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(i_view))
        animate = false;
    RyViewAnimation::Animations animations;
    std::vector<std::unique_ptr<AddRemoveEntryController>> newEntries;
    std::vector<AddRemoveEntryController*> reusedOld;
    int64_t y = i_originalSize;
    const double width = i_view ? i_view->bounds().width() : 0;

    const int64_t count = i_controller->addRemoveControllerCountEntries(this);
    const int64_t rows = (needAdd && count == 0) ? 1 : count;
    for (int64_t i = 0; i < rows; ++i)
    {
        const int64_t current = i_controller->addRemoveControllerCountEntries(this);
        std::unique_ptr<AddRemoveEntryController>* old =
            i < int64_t(i_entryControllers.size()) && i_entryControllers[size_t(i)] ? &i_entryControllers[size_t(i)] : nullptr;
        bool reuse = false;
        if (i < current)
        {
            if (old && !i_controller->addRemoveControllerIsDifferentToIndex(this, old->get(), i))
            {
                i_controller->addRemoveControllerSetInfoToIndex(this, old->get(), i);
                reuse = true;
            }
        }
        else if (old && (*old)->canAdd() && !(*old)->hasInfo())
            reuse = true;

        AddRemoveEntryController* row = nullptr;
        if (reuse)
        {
            row = old->get();
            newEntries.push_back(std::move(*old));
            if (QVView* rowView = row->view())
                rowView->setFrame(QRectF(0, double(y - i_originalSize), width, rowView->frame().height()));
        }
        else
        {
            QPointer<QObject> responder;
            std::unique_ptr<AddRemoveEntryController> made = i_controller->addRemoveControllerEntryControllerForIndex(
                this, i < current ? i : AddRemoveProtocol::kNotFound, &responder);
            if (!made)
            {
                QVAssertFailed("theController");
                continue;
            }
            row = made.get();
            newEntries.push_back(std::move(made));
            // A row that fades in is drawn into its fading picture: it comes whole. The batch
            // puts its keys in place.
            if (animate && !row->viewIsBuilt() && RyViewAnimation::animationsMayRun())
                row->buildView(AddRemoveEntryController::KeyLoop::ByCaller);
            if (QVView* rowView = row->view())
            {
                rowView->setFrame(QRectF(0, double(y - i_originalSize), width, rowView->frame().height()));
                qvr::flipAutoresizingMask(rowView);
                rowView->setHidden(true);
                if (i_view)
                    i_view->addSubview(rowView);
                RyViewAnimation::addAnimationsForSettingHidden(false, rowView, responder.data(), animations);
            }
            if (old && (*old)->view())
                RyViewAnimation::addAnimationsForSettingHidden(true, (*old)->view(), animations);
        }

        switch (addMode)
        {
        case LastRowAdds:
            row->setCanAdd(i == rows - 1);
            break;
        case NoRowAdds:
            row->setCanAdd(false);
            break;
        case EveryRowAdds:
            row->setCanAdd(true);
            break;
        default:
            break;
        }
        if (QVView* rowView = row->view())
            y = int64_t(std::trunc(double(y) + rowView->bounds().height()));
    }
    for (size_t i = size_t(rows); i < i_entryControllers.size(); ++i)
        if (i_entryControllers[i] && i_entryControllers[i]->view())
            RyViewAnimation::addAnimationsForSettingHidden(true, i_entryControllers[i]->view(), animations);

    // What is left in the old array after the reused rows moved out is what the list drops.
    std::vector<std::unique_ptr<AddRemoveEntryController>> dropped;
    for (auto& entry : i_entryControllers)
        if (entry)
            dropped.push_back(std::move(entry));

    if (i_view)
        RyViewAnimation::addAnimationsForSlidingToHeight(int(y), i_view, animations);
    RyViewAnimation::processQVAnimations(animations, animate);

    i_entryControllers = std::move(newEntries);
    BuildRowsInSight();
    if (dropped.empty())
        return;
    // The dropped rows leave together: taking each out of the window on its own walks the
    // window's whole focus chain every time. They wait out of sight in a holder inside the same
    // window (a move that leaves the chain as it is) and are deleted where they are, each widget
    // unlinking only itself.
    QPointer<QWidget> holder;
    if (i_view)
    {
        holder = new QWidget(i_view->window());
        holder->setObjectName(QStringLiteral("qvDroppedRows"));
        holder->hide();
    }
    auto gone = std::make_shared<std::vector<AddRemoveEntryController*>>();
    gone->reserve(dropped.size());
    for (auto& entry : dropped)
    {
        entry->addRemoveEntryWasRemoved(holder);
        gone->push_back(entry.release());
    }
    // A row may be the one whose button asked for this update: they go once that press has been
    // handled.
    QMetaObject::invokeMethod(
        qApp,
        [gone, holder] {
            for (AddRemoveEntryController* row : *gone)
                delete row;
            delete holder.data();
        },
        Qt::QueuedConnection);
}

void AddRemoveController::BuildRowsInSight()
{
    // Rows whose widgets wait are built when drawn; those in sight now are built here, before
    // the window draws, so that the drawing finds them whole.
    if (!i_view)
        return;
    const QRectF visible = i_view->visibleRect();
    if (visible.isEmpty())
        return;
    bool built = false;
    for (const auto& entry : i_entryControllers)
        if (entry && !entry->viewIsBuilt() && entry->view() && entry->view()->frame().intersects(visible))
            built = entry->buildView(AddRemoveEntryController::KeyLoop::ByCaller) || built;
    if (!built)
        return;
    // Also while the window is hidden: its keys must be in order when it shows.
    if (QVWindow* window = i_view->qvWindow())
        window->recalculateKeyViewLoop();
}

void AddRemoveController::forEachEntryController(const std::function<void(AddRemoveEntryController*)>& block) const
{
    for (const auto& entry : i_entryControllers)
        block(entry.get());
}

AddRemoveEntryController* AddRemoveController::entryControllerAtIndex(int64_t index) const
{
    if (index < 0 || index >= countOfEntries())
    {
        QVAssertFailedValue("index < [i_entryControllers count]", index);
        return nullptr;
    }
    return i_entryControllers[size_t(index)].get();
}

int64_t AddRemoveController::indexOfEntry(const AddRemoveEntryController* entry) const
{
    for (size_t i = 0; i < i_entryControllers.size(); ++i)
        if (i_entryControllers[i].get() == entry)
            return int64_t(i);
    return AddRemoveProtocol::kNotFound;
}

std::vector<AddRemoveEntryController*> AddRemoveController::entryControllers() const
{
    std::vector<AddRemoveEntryController*> result;
    result.reserve(i_entryControllers.size());
    for (const auto& entry : i_entryControllers)
        result.push_back(entry.get());
    return result;
}
