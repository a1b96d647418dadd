// A small utility window for finding the smallest set of clipboard types that must be ignored:
// the user copies the troublesome thing once, the window lists the types the clipboard reader
// kept with every non-system type ticked, and while it is open the ticked types are skipped on
// every clipboard read, so the user can untick, copy again and see whether the trouble comes
// back. One at most, held in a global reference while its window is open; it never takes the
// keyboard. Main thread.
#pragma once

#include <optional>
#include <set>

#include <QPointer>
#include <QStringList>

#include "HIFramework/QVWindowController.h"

class QCheckBox;
class QLabel;
class QPushButton;

class ClipboardFlavorDebuggingWindowController final : public QVWindowController
{
    Q_OBJECT
public:
    // A clipboard owner chooses how many types it offers: the list stops here.
    static constexpr int kMaxFlavors = 200;

    static void showClipboardFlavorDebuggingWindowController();
    // The open window's controller, or null.
    static ClipboardFlavorDebuggingWindowController* Current();
    // Forwarded to the open window; false, nothing and nil without one.
    static bool trackInitialBadFlavors();
    static void setInitialBadFlavors(const QStringList& types);
    static std::optional<std::set<QString>> debugIgnoreFlavors();

    // Types every clipboard carries, which start unticked.
    static bool IsSystemType(const QString& type);

    void Setup();
    void toggleFlavor(QCheckBox* checkbox);
    void copyFlavors();
    // The text the button puts on the clipboard.
    QString SelectedFlavorsText() const;
    void windowWillClose();

    bool tracking() const { return i_trackInitialBadFlavors; }
    void setTrackInitialBadFlavors(bool track) { i_trackInitialBadFlavors = track; }
    const std::set<QString>& selectedBadFlavors() const { return i_selectedBadFlavors; }
    QString instruction() const;
    QList<QCheckBox*> checkboxes() const;
    QPushButton* copyButton() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ClipboardFlavorDebuggingWindowController(QVWindow* window);
    void deliver(const QStringList& types);

    QPointer<QLabel> i_field;
    QPointer<QPushButton> i_copyFlavors;
    QStringList i_allFlavors;
    std::set<QString> i_selectedBadFlavors;
    bool i_trackInitialBadFlavors = true;
    bool mClosing = false;
};
