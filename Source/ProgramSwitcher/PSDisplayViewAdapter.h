// One face for the two kinds of content the application switcher shows, so that its controller
// moves the selection and rebuilds without asking which it has: an icon array, whose selection
// the adapter keeps, or a cover-flow view, which keeps its own.
#pragma once

#include <QPointer>
#include <QSizeF>

class IconArrayBase;
class PSSwitcherApplicationList;
class QVCoverFlowView;
class QVView;

class PSDisplayViewAdapter
{
public:
    explicit PSDisplayViewAdapter(IconArrayBase* iconArray);
    explicit PSDisplayViewAdapter(QVCoverFlowView* coverFlow);

    QVView* view() const;
    bool isIconArray() const { return i_iconarray != nullptr; }
    bool isCoverFlow() const { return i_coverflow != nullptr; }
    bool shouldTypeAhead() const { return isCoverFlow(); }
    IconArrayBase* iconarray() const { return i_iconarray; }
    QVCoverFlowView* coverflow() const { return i_coverflow; }

    QSizeF GetDesiredSizeForAvailableSize(const QSizeF& available) const;
    void SetNeedsDisplay() const;

    void AdvanceSelection();
    void RetreatSelection();
    void MoveSelectionLeft();
    void MoveSelectionRight();
    void MoveSelectionLeftAllTheWay();
    void MoveSelectionRightAllTheWay();
    void MoveSelectionUp();
    void MoveSelectionDown();
    void MoveSelectionUpAllTheWay();
    void MoveSelectionDownAllTheWay();

    int selectionIndex() const;
    void setSelectionIndex(int index);

    // The list was replaced: show it with `index` selected. The names and the icons (made only
    // when the cover-flow view shows them) come from `nameAt` and `iconAt`.
    void Rebuilt(const PSSwitcherApplicationList& list, int index);

private:
    QPointer<IconArrayBase> i_iconarray;
    QPointer<QVCoverFlowView> i_coverflow;
    int i_selectionIndex = 0;
};
