// The search field at the top of a long menu. It takes the keyboard focus as the menu opens, so
// typing filters at once, and hands the focus back to the menu when the user moves into the items
// with the arrow keys. Modifier presses reach the menu too, so its alternate items still swap
// while the field holds the focus. Main thread only.
#pragma once

#include <functional>

#include <QLineEdit>
#include <QPointer>

class MacroSelectionSearchField : public QLineEdit
{
    Q_OBJECT
public:
    explicit MacroSelectionSearchField(QWidget* parent = nullptr);

    // Up (true) or Down (false) was pressed; true when the owner moved into the menu.
    using ArrowHandler = std::function<bool(bool up)>;
    void setArrowHandler(ArrowHandler handler) { mArrowHandler = std::move(handler); }

    // Gives the focus back to what held it when the field was shown (the menu itself when that
    // was nothing inside the menu's window).
    void giveUpFirstResponder();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void PassModifiersToMenu(QKeyEvent* event);

    QPointer<QWidget> mRememberedFirstResponder;
    ArrowHandler mArrowHandler;
};
