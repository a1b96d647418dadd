// The sheet in which the user picks where to send clipboards: one row per known destination
// with its sending state, then a row to type a host (optionally with a port) and a check box
// for sending over HTTPS. Rows are copies of the template row of the layout
// "SendClipboardSheet"; the name field of row i has tag 10000 + i and its marker field
// 20000 + i, the typed-host row is row 0. Shown window-modal on its parent window; it ends with
// -1002 when it sent and -1000 when cancelled. Main thread only.
// The destinations come from SendClipboardSheetTable.
#pragma once

#include <functional>
#include <optional>

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include "HIFramework/QVButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindowController.h"

#include <QDialog>
class QVWindow;

// The one who shows the sheet: it queues the clipboards for the chosen destination and starts
// sending them.
class SendClipboardViewDelegate
{
public:
    virtual ~SendClipboardViewDelegate() = default;
    virtual void sendClipboardSheetSend(const QString& name) = 0;
    virtual void sendClipboardSheetDidClose() = 0;
};

class SendClipboardSheet : public QVWindowController
{
    Q_OBJECT
    Q_PROPERTY(QVView* mainView READ mainView WRITE setMainView)
    Q_PROPERTY(QVTextField* indicator1 READ indicator1 WRITE setIndicator1)
    Q_PROPERTY(QVTextField* field1 READ field1 WRITE setField1)
    Q_PROPERTY(QVTextField* indicator2 READ indicator2 WRITE setIndicator2)
    Q_PROPERTY(QVTextField* field2 READ field2 WRITE setField2)
    Q_PROPERTY(QVTextField* indicator3 READ indicator3 WRITE setIndicator3)
    Q_PROPERTY(QVTextField* field3 READ field3 WRITE setField3)
    Q_PROPERTY(QVButton* sendButton READ sendButton WRITE setSendButton)
    Q_PROPERTY(QVButton* cancelButton READ cancelButton WRITE setCancelButton)
    Q_PROPERTY(QVButton* secureButton READ secureButton WRITE setSecureButton)
public:
    static constexpr int kSentReturnCode = -1002;
    static constexpr int kCancelledReturnCode = -1000;

    SendClipboardSheet();
    ~SendClipboardSheet() override;

    // A sheet set up for `delegate`; null (logged) when the layout cannot be built. The caller
    // shows it with beginSheet.
    static SendClipboardSheet* newControllerWithDelegate(SendClipboardViewDelegate* delegate,
                                                         const QSet<QString>& sending, const QSet<QString>& sent);
    bool SetupWithDelegate(SendClipboardViewDelegate* delegate, const QSet<QString>& sending, const QSet<QString>& sent);
    // Shows the sheet on `parent`; `ended` hears the return code.
    void beginSheet(QVWindow* parent, std::function<void(int)> ended = nullptr);
    QDialog* sheet() const { return mSheet; }

    Q_INVOKABLE void sendClipboard(QObject* sender);
    Q_INVOKABLE void cancel(QObject* sender);
    Q_INVOKABLE void entryClicked(QObject* sender);
    void doTextChangedAction();

    // The selected row (-1 none, 0 the typed host) and the row views, for the sheet's callers
    // and tests.
    qint64 selection() const { return i_selection; }
    QVTextField* indicatorFieldForIndex(qint64 index) const;
    QVTextField* nameFieldForIndex(qint64 index) const;
    std::optional<QString> nameForIndex(qint64 index) const;
    // The three marker texts the layout holds: selection, sending, sent.
    static QString PointerMarker();
    static QString SendingMarker();
    static QString SentMarker();
    // Whether the typed-host text may be sent to.
    static bool IsAcceptableHost(const QString& text);

    QVView* mainView() const { return i_mainView; }
    void setMainView(QVView* view) { i_mainView = view; }
    QVTextField* indicator1() const { return i_indicator1; }
    void setIndicator1(QVTextField* f) { i_indicator1 = f; }
    QVTextField* field1() const { return i_field1; }
    void setField1(QVTextField* f) { i_field1 = f; }
    QVTextField* indicator2() const { return i_indicator2; }
    void setIndicator2(QVTextField* f) { i_indicator2 = f; }
    QVTextField* field2() const { return i_field2; }
    void setField2(QVTextField* f) { i_field2 = f; }
    QVTextField* indicator3() const { return i_indicator3; }
    void setIndicator3(QVTextField* f) { i_indicator3 = f; }
    QVTextField* field3() const { return i_field3; }
    void setField3(QVTextField* f) { i_field3 = f; }
    QVButton* sendButton() const { return i_sendButton; }
    void setSendButton(QVButton* b) { i_sendButton = b; }
    QVButton* cancelButton() const { return i_cancelButton; }
    void setCancelButton(QVButton* b) { i_cancelButton = b; }
    QVButton* secureButton() const { return i_secureButton; }
    void setSecureButton(QVButton* b) { i_secureButton = b; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setDestinationUI();
    void setSelectionIndex(qint64 index);
    void setIndicatorStringForIndex(qint64 index, const QString& text);
    void setEnables();
    void Clicked(QObject* sender, int clickCount);
    void EndSheet(int returnCode);
    void WatchClicks(QVTextField* field);

    SendClipboardViewDelegate* i_delegate = nullptr;
    QSet<QString> i_sending;
    QSet<QString> i_sent;
    qint64 i_selection = -1;
    QHash<qint64, QString> i_names;
    QVView* i_mainView = nullptr;
    QVTextField* i_indicator1 = nullptr;
    QVTextField* i_field1 = nullptr;
    QVTextField* i_indicator2 = nullptr;
    QVTextField* i_field2 = nullptr;
    QVTextField* i_indicator3 = nullptr;
    QVTextField* i_field3 = nullptr;
    QVButton* i_sendButton = nullptr;
    QVButton* i_cancelButton = nullptr;
    QVButton* i_secureButton = nullptr;

    QPointer<QDialog> mSheet;
    QPointer<QVWindow> mParent;
    QMetaObject::Connection mTextObserver;
    bool mEnded = false;
    // The click count of the mouse press being handled; 0 outside one.
    int mClickCount = 0;
};
