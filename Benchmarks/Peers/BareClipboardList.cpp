// The bare peer of the clipboard row benchmark: a QListView of N entries with a
// QStyledItemDelegate that draws each entry's styled preview (Peers/ClipboardRowTexts.h) as a
// QTextDocument, on the offscreen platform with default settings, in a window showing 12 rows of
// the given height. For each round it scrolls a page further and repaints, timing that alone,
// and prints one line per round: the seconds it took. Never linked into anything of ours.
#include <cstdio>
#include <cstdlib>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTextDocument>

#include "ClipboardRowTexts.h"

namespace
{
class DocumentDelegate : public QStyledItemDelegate
{
public:
    explicit DocumentDelegate(int rowHeight) : mRowHeight(rowHeight) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), mRowHeight);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shown = option;
        initStyleOption(&shown, index);
        shown.text.clear();
        shown.widget->style()->drawControl(QStyle::CE_ItemViewItem, &shown, painter, shown.widget);
        QTextDocument document;
        QTextCursor cursor(&document);
        for (const auto& [text, colour] : ClipboardRowPieces(index.row()))
        {
            QTextCharFormat format;
            format.setForeground(colour);
            cursor.insertText(text, format);
        }
        document.setTextWidth(option.rect.width());
        painter->save();
        painter->translate(option.rect.topLeft());
        painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
        document.drawContents(painter, QRectF(0, 0, option.rect.width(), option.rect.height()));
        painter->restore();
    }

private:
    int mRowHeight;
};
} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 999;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 50;
    const int rowHeight = argc > 3 ? std::atoi(argv[3]) : 80;
    QStandardItemModel model;
    for (int i = 0; i < rows; ++i)
        model.appendRow(new QStandardItem());
    QListView view;
    DocumentDelegate delegate(rowHeight);
    view.setItemDelegate(&delegate);
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(480, 12 * rowHeight);
    view.show();
    QApplication::processEvents();
    const int pages = rows / 12;
    for (int round = 0; round < rounds; ++round)
    {
        QElapsedTimer timer;
        timer.start();
        view.scrollTo(model.index(((round + 1) % pages) * 12, 0), QAbstractItemView::PositionAtTop);
        view.viewport()->repaint();
        const qint64 nanoseconds = timer.nsecsElapsed();
        std::printf("%.9f\n", double(nanoseconds) / 1e9);
    }
    std::fflush(stdout);
    return 0;
}
