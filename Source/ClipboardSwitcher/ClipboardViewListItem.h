// The row view of the clipboard switcher: paints the selection (less the bottom point row, where
// the divider goes) and the divider, and hands its selection colour to its preview, only when the
// colour changed. Main thread only.
#pragma once

#include <functional>
#include <optional>

#include <QPointer>

#include "ClipboardSwitcher/ClipboardDisplayView.h"
#include "Views/ViewListItem.h"

class QVMenu;

class ClipboardViewListItem : public ViewListItem
{
    Q_OBJECT
public:
    // The divider's inset from each side.
    static constexpr double kDividerInset = 20;

    explicit ClipboardViewListItem(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    bool isFlipped() const override { return true; }

    ClipboardDisplayView* clipboardDisplayView() const { return i_clipboardDisplayView; }
    void setClipboardDisplayView(ClipboardDisplayView* view) { i_clipboardDisplayView = view; }

    void viewListDidChangeFirstResponder() override;
    void viewListWindowDidChangeKey() override;

    // The selection colour for the row's state now; none when not selected.
    std::optional<QVColor> fillColor() const;
    // How many times a colour was handed to the preview.
    int fillColorHandovers() const { return mHandovers; }

    // What paintEvent draws, for screens.
    void drawRect(QPainter& painter);

    // Gives the menu a right-click opens (it fills itself as it opens); none: no menu.
    std::function<QVMenu*()> contextualMenuProvider;

    // Told when the list starts (true) or stops (false) showing the row's widget.
    std::function<void(bool realised)> realisationChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::optional<QColor> i_lastFillColor;
    bool i_lastFillColorSet = false;
    QPointer<ClipboardDisplayView> i_clipboardDisplayView;
    int mHandovers = 0;
};
