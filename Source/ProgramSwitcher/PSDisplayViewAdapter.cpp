#include "ProgramSwitcher/PSDisplayViewAdapter.h"

#include "MFramework/PSSwitcherApplicationList.h"
#include "ProgramSwitcher/PSHUDController.h"
#include "Views/IconArrayBase.h"
#include "Views/QVCoverFlowView.h"

namespace
{
// The cover-flow view limits it to its last item.
constexpr int kAllTheWay = 99999;
constexpr double kCoverFlowItemHeight = 256;
} // namespace

PSDisplayViewAdapter::PSDisplayViewAdapter(IconArrayBase* iconArray) : i_iconarray(iconArray)
{
}

PSDisplayViewAdapter::PSDisplayViewAdapter(QVCoverFlowView* coverFlow) : i_coverflow(coverFlow)
{
}

QVView* PSDisplayViewAdapter::view() const
{
    if (i_iconarray)
        return i_iconarray;
    return i_coverflow;
}

QSizeF PSDisplayViewAdapter::GetDesiredSizeForAvailableSize(const QSizeF& available) const
{
    if (i_iconarray)
        return i_iconarray->GetDesiredSizeForAvailableSize(available);
    if (i_coverflow)
        return QSizeF(available.width(), i_coverflow->requiredHeightForItemHeight(kCoverFlowItemHeight));
    return {};
}

void PSDisplayViewAdapter::SetNeedsDisplay() const
{
    if (QVView* shown = view())
        shown->update();
}

void PSDisplayViewAdapter::AdvanceSelection()
{
    if (i_iconarray)
        i_iconarray->AdvanceSelection();
    else if (i_coverflow)
        i_coverflow->setSelectionIndex(i_coverflow->selectionIndex() + 1);
}

void PSDisplayViewAdapter::RetreatSelection()
{
    if (i_iconarray)
        i_iconarray->RetreatSelection();
    else if (i_coverflow)
        i_coverflow->setSelectionIndex(i_coverflow->selectionIndex() - 1);
}

void PSDisplayViewAdapter::MoveSelectionLeft()
{
    if (i_iconarray)
        i_iconarray->MoveSelectionLeft();
    else
        RetreatSelection();
}

void PSDisplayViewAdapter::MoveSelectionRight()
{
    if (i_iconarray)
        i_iconarray->MoveSelectionRight();
    else
        AdvanceSelection();
}

void PSDisplayViewAdapter::MoveSelectionLeftAllTheWay()
{
    if (i_iconarray)
        i_iconarray->MoveSelectionLeftAllTheWay();
    else if (i_coverflow)
        i_coverflow->setSelectionIndex(0);
}

void PSDisplayViewAdapter::MoveSelectionRightAllTheWay()
{
    if (i_iconarray)
        i_iconarray->MoveSelectionRightAllTheWay();
    else if (i_coverflow)
        i_coverflow->setSelectionIndex(kAllTheWay);
}

void PSDisplayViewAdapter::MoveSelectionUp()
{
    if (i_iconarray)
        i_iconarray->MoveSelectionUp();
}

void PSDisplayViewAdapter::MoveSelectionDown()
{
    if (i_iconarray)
        i_iconarray->MoveSelectionDown();
}

void PSDisplayViewAdapter::MoveSelectionUpAllTheWay()
{
    if (i_iconarray)
        i_iconarray->MoveSelectionUpAllTheWay();
}

void PSDisplayViewAdapter::MoveSelectionDownAllTheWay()
{
    if (i_iconarray)
        i_iconarray->MoveSelectionDownAllTheWay();
}

int PSDisplayViewAdapter::selectionIndex() const
{
    if (i_coverflow)
        return i_coverflow->selectionIndex();
    return i_selectionIndex;
}

void PSDisplayViewAdapter::setSelectionIndex(int index)
{
    if (i_coverflow)
    {
        i_coverflow->setSelectionIndex(index);
        return;
    }
    i_selectionIndex = index;
    SetNeedsDisplay();
}

void PSDisplayViewAdapter::Rebuilt(const PSSwitcherApplicationList& list, int index)
{
    if (i_iconarray)
    {
        i_selectionIndex = index;
        i_iconarray->Rebuilt();
        SetNeedsDisplay();
        return;
    }
    if (!i_coverflow)
        return;
    std::vector<QVCoverFlowView::Item> content;
    content.reserve(list.Count());
    for (size_t i = 0; i < list.Count(); ++i)
    {
        const XApplicationIdentifier application = list.At(i).identifier;
        const QString name = list.GetAppName(long(i));
        content.push_back({[application] { return PSHUDController::IconFor(application, 256); },
                           PSNameWithoutExtension(name)});
    }
    i_coverflow->setContent(std::move(content));
    i_coverflow->setSelectionIndex(index);
}
