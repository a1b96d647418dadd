#include "ViewListTestSupport.h"

namespace ViewListTest
{
ListWindow::ListWindow(const QStringList& titles, bool multiple, double height, double rowHeight)
    : window(QRectF(100, 100, 200, height))
{
    scrollView = new QVScrollView(QRectF(0, 0, 200, height));
    window.contentView()->addSubview(scrollView);
    list = new ViewList(QRectF(0, 0, 200, height));
    scrollView->setDocumentView(list);
    list->setAllowMultipleSelections(multiple);
    owner = std::make_shared<Owner>(&log);
    list->setDelegate(owner);
    for (const QString& title : titles)
    {
        auto controller = std::make_shared<RowController>(title, &log, rowHeight);
        controller->MakeRow(controller);
        list->addViewListItem(controller->view());
        controllers.push_back(controller);
    }
    Relayout(std::vector<int>(size_t(titles.size()), 0));
    log.clear();
}

ListWindow::~ListWindow()
{
    // The rows go with the window; their controllers must not outlive it holding them.
    list->setDelegate(nullptr);
}

std::vector<int> ListWindow::Numbers(const QList<ViewListItem*>& rows) const
{
    std::vector<int> numbers;
    for (ViewListItem* row : rows)
    {
        int number = 0;
        for (size_t i = 0; i < controllers.size(); ++i)
            if (controllers[i]->view() == row)
                number = int(i) + 1;
        numbers.push_back(number);
    }
    return numbers;
}

int ListWindow::Anchor() const
{
    ViewListItem* anchor = list->selectionAncor();
    return anchor ? Numbers({anchor}).front() : 0;
}

void ListWindow::Select(const std::vector<int>& rows, int anchor)
{
    QList<ViewListItem*> selection;
    for (int row : rows)
        selection.append(Row(row));
    list->setSelectedViews(selection);
    list->setSelectionAncor(anchor ? Row(anchor) : nullptr);
    log.clear();
}

void ListWindow::Relayout(const std::vector<int>& states, const std::optional<QList<ViewListItem*>>& select)
{
    for (size_t i = 0; i < states.size() && i < controllers.size(); ++i)
    {
        ViewListItem* row = controllers[i]->view();
        if (!row || !row->viewList())
            continue;
        row->setDestinationIncludeState(states[i]);
        row->setDestinationIndex(int64_t(i));
    }
    list->swish(false, select);
}
} // namespace ViewListTest
