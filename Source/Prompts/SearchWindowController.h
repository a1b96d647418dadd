// The search window of the Search action: a small key window asking for a search text, with the
// title as a placeholder while the text is empty. Return opens the address made from the URL
// template with the text put, percent-encoded, in place of "%Search%" (any case); Escape or the
// window losing the keyboard closes it without searching. The action waits until it has closed.
// Main thread only.
#pragma once

#include <functional>
#include <memory>

#include <QPointer>
#include <QString>

#include "Actions/Framework/ActionObjectContainer.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWrappingTextField.h"
#include "HIFramework/QVWindowController.h"

class SearchWindowController : public QVWindowController
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* i_searchField READ searchField WRITE setSearchField)
    Q_PROPERTY(QVWrappingTextField* i_emptyLabel READ emptyLabel WRITE setEmptyLabel)
public:
    // Null where the window cannot be built (logged).
    static SearchWindowController* newSearchWindow();
    // The address a search for `text` opens: every "%Search%", ignoring case, replaced by the
    // percent-encoded text.
    static QString SearchURL(const QString& urlTemplate, const QString& text);
    // What the window hands the address to; the desktop's opener by default (tests).
    using OpenHook = std::function<void(const QString& url)>;
    static void SetOpenHookForTesting(OpenHook hook);

    SearchWindowController();
    ~SearchWindowController() override;

    void setTitle(const QString& title) { i_title = title; }
    QString title() const { return i_title; }
    void setURL(const QString& url) { i_url = url; }
    QString URL() const { return i_url; }
    void setDefaultSearch(const QString& text) { i_default = text; }
    QString defaultSearch() const { return i_default; }

    void Show();
    Q_INVOKABLE void doSearch(QObject* sender = nullptr);
    void setDisplay();
    bool IsComplete() const { return i_closed; }
    void Kill();
    void ActionDestroyed() { Kill(); }
    // The handle the action holds; it does not keep the window alive.
    std::unique_ptr<HEngineWindowController> NewHandle();

    QVTextField* searchField() const { return i_searchField; }
    void setSearchField(QVTextField* field) { i_searchField = field; }
    QVWrappingTextField* emptyLabel() const { return i_emptyLabel; }
    void setEmptyLabel(QVWrappingTextField* field) { i_emptyLabel = field; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowWillClose();

    QPointer<QVTextField> i_searchField;
    QPointer<QVWrappingTextField> i_emptyLabel;
    bool i_closed = false;
    QString i_title;
    QString i_url;
    QString i_default;
};
