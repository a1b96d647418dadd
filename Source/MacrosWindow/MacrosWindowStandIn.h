// Stand-in: the one macro window until the real one exists. A list of the macro groups, each
// followed by its macros (a check box per row: its title is the name, its state the enabled
// flag), and beside it the summary of the selected macro or group. Built from the layout
// "MacrosWindowStandIn". A click on a check box commits the flag through NoteChange. Main thread
// only; rows name their objects by UID, so a reload of the domain never leaves them dangling.
#pragma once

#include <memory>
#include <vector>

#include <QPointer>
#include <QString>

#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowController.h"
#include "Views/ViewList.h"
#include "Views/ViewListItem.h"

class QTextBrowser;
class QVButton;
class MacrosWindowRowController;
class MacrosWindowStandInListOwner;
struct MacrosWindowChange;

// The view beside the list: a read-only rich-text browser filling it.
class MacrosWindowActionsView : public QVView
{
    Q_OBJECT
public:
    explicit MacrosWindowActionsView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    QTextBrowser* browser() const { return mBrowser; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTextBrowser* mBrowser = nullptr;
};

class MacrosWindowStandIn : public QVWindowController
{
    Q_OBJECT
    Q_PROPERTY(QVScrollView* macroScroll READ macroScroll WRITE setMacroScroll)
    Q_PROPERTY(MacrosWindowActionsView* actionsView READ actionsView WRITE setActionsView)
public:
    MacrosWindowStandIn();
    ~MacrosWindowStandIn() override;

    // Registers the window's classes with the layout loader (once).
    static void InstallClasses();
    // The window built from its layout with the domain's groups and macros; null (logged) where
    // there is no GUI application or the layout cannot be built.
    static MacrosWindowStandIn* Create();

    // Rebuilds every row from the domain (after a load or a reload).
    void Reload();
    // Shows the committed change in the rows it touched.
    void Refresh(const MacrosWindowChange& change);
    // Selects the row of the macro or group with this UID, scrolled into view; false when no row
    // shows it.
    bool SelectObject(const QString& uid);

    // The UID of the one selected row; empty when none or several are selected.
    QString SelectedUID() const;

    ViewList* list() const { return mList; }
    QTextBrowser* actionsBrowser() const;
    // The UID whose actions the browser shows; empty when no macro is selected.
    const QString& shownMacroUID() const { return mShownMacroUID; }

    Q_INVOKABLE void awakeFromNib();
    // A row's check box: its state becomes the object's enabled flag.
    Q_INVOKABLE void flagClicked(QObject* sender);

    QVScrollView* macroScroll() const { return mMacroScroll; }
    void setMacroScroll(QVScrollView* view) { mMacroScroll = view; }
    MacrosWindowActionsView* actionsView() const { return mActionsView; }
    void setActionsView(MacrosWindowActionsView* view) { mActionsView = view; }

private:
    friend class MacrosWindowStandInListOwner;
    void SelectionChanged();
    void ShowActionsOf(const QString& uid);

    QPointer<QVScrollView> mMacroScroll;
    QPointer<MacrosWindowActionsView> mActionsView;
    QPointer<ViewList> mList;
    std::shared_ptr<MacrosWindowStandInListOwner> mListOwner;
    std::vector<std::shared_ptr<MacrosWindowRowController>> mRows;
    QString mShownMacroUID;
};
