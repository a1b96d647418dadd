// A menu item that never has a key equivalent: the editor's menus of another application's menu
// items and of macros show no shortcut and never react to one. Setting one is ignored.
#pragma once

#include "HIFramework/QVMenuItem.h"

class MenuItemWithoutKeyEquivalents : public QVMenuItem
{
    Q_OBJECT
public:
    explicit MenuItemWithoutKeyEquivalents(const QString& title = QString(),
                                           const QByteArray& action = QByteArray(),
                                           QObject* parent = nullptr);

    void setKeyEquivalent(const QString&) override {}
    void setKeyEquivalentModifierMask(uint64_t) override {}
};
