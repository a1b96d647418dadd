// A pop-up button: a button whose menu (a QVMenu) opens under it; choosing an item selects it
// and sends the button's action. Its value is the index of the selected item (-1 for none).
// Selecting by program sends nothing.
#pragma once

#include <optional>

#include <QFont>
#include <QPointer>
#include <QStringList>

#include "HIFramework/QVControl.h"
#include "Utility/Images/QVImage.h"

class QAction;
class QPushButton;
class QVMenu;
class QVMenuItem;

class QVPopUpButton : public QVControl
{
    Q_OBJECT
    Q_PROPERTY(QStringList itemTitles READ itemTitles WRITE setItemTitles)
    // Declared after the titles: a layout gives the tags of the items its titles made.
    Q_PROPERTY(QVariantList itemTags READ itemTags WRITE setItemTags)
    Q_PROPERTY(int indexOfSelectedItem READ indexOfSelectedItem WRITE selectItemAtIndex)
public:
    explicit QVPopUpButton(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    QVMenu* menu() const { return mMenu; }
    QStringList itemTitles() const;
    // Replaces the items with plain ones of these titles.
    void setItemTitles(const QStringList& titles);
    void addItemWithTitle(const QString& title);
    // The items' tags in menu order; setting gives the first items these tags (whole numbers).
    QVariantList itemTags() const;
    void setItemTags(const QVariantList& tags);
    // The selected item's tag, -1 with nothing selected.
    qint64 selectedTag() const;
    // Selects the first item of that tag; false (selection kept) when none has it.
    bool selectItemWithTag(qint64 tag);
    int indexOfSelectedItem() const { return mSelected; }
    QVMenuItem* selectedItem() const;
    QString titleOfSelectedItem() const;
    void selectItemAtIndex(int index);
    void selectItemWithTitle(const QString& title);

    QVariant objectValue() const override { return qint64(mSelected); }
    void setObjectValue(const QVariant& value) override { selectItemAtIndex(value.toInt()); }

    // Wide enough for the widest item's title, as the menu would show it.
    QSizeF fittingSize() const override;

    // Opens the menu, as a click does: a pull-down's under the button (or beside its preferred
    // edge), a pop-up's with the selected item over the button.
    Q_INVOKABLE void performClick(QObject* sender);

    // The edges of the button, in its own bottom-up coordinates, as layout files give them.
    enum RectEdge : int32_t
    {
        kMinXEdge = 0, // left
        kMinYEdge = 1, // bottom
        kMaxXEdge = 2, // right
        kMaxYEdge = 3, // top
    };
    // The edge the menu opens beside: always for a pull-down, and for a pop-up when its menu
    // would not fit on the screen with the selected item over the button. None: a pull-down opens
    // under the button and a pop-up is only moved onto the screen.
    std::optional<RectEdge> preferredEdge() const { return mPreferredEdge; }
    void setPreferredEdge(std::optional<RectEdge> edge) { mPreferredEdge = edge; }
    // Where the menu's top-left corner goes on the screen (the menu may still be moved onto it).
    QPoint MenuPosition() const;

    // Sizes the button to its selected title and moves the neighbours to its right by the change
    // (the pop-up extensions' resize); buttons that draw themselves fit otherwise.
    virtual void resizePopUpButtonHorizontallyToFit();

    // Pulling down: the first item is the button's title item, never shown in the menu, and
    // choosing an item leaves the selection alone (the menu holds commands, not values).
    bool pullsDown() const { return mPullsDown; }
    void setPullsDown(bool pullsDown) { mPullsDown = pullsDown; }
    // An image shown in place of the title; none shows the selected item's title.
    const std::optional<QVImage>& image() const { return mImage; }
    void setImage(const std::optional<QVImage>& image);
    // Unbordered: the face shows only while the pointer is over it or it is pressed.
    void setBordered(bool bordered);
    // A button that a click does not give the keyboard to, so the keys stay with the view that
    // had them (a row's gear, whose list and window go on taking the keys once the menu closes).
    void setRefusesFirstResponder(bool refuses);

signals:
    // The menu is about to open from the button, before its delegate fills it.
    void willPopUp();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowSelection();

    QPushButton* mButton;
    QVMenu* mMenu;
    int mSelected = -1;
    bool mPullsDown = false;
    std::optional<RectEdge> mPreferredEdge;
    // The item selected as it was chosen, so its action's own selection stands.
    QPointer<QAction> mChosenBeforeAction;
    std::optional<QVImage> mImage;
    // The last fitting size and what it was measured from: lists of rows ask every row's
    // button again on each rebuild, and measuring shapes every title.
    // What else the button's size hint depends on: its style, default and flat flags, icon.
    struct Face
    {
        const void* style = nullptr;
        int flags = 0;
        qint64 icon = 0;
        QSize iconSize;
        bool operator==(const Face&) const = default;
    };
    struct Fitting
    {
        QFont font;
        QString text;
        Face face;
        QStringList titles;
        QSizeF size;
    };
    Face ButtonFace() const;
    mutable std::optional<Fitting> mFitting;
};
