// The editor's own name on the session bus, com.tollmere.quavrel.editor: one editor per session.
// A second editor hands its request (activate, or a URL or file to open) to the first and exits.
#pragma once

#include <QString>

#include "MFramework/QVBusService.h"

inline const QString kEditorBusName = QStringLiteral("com.tollmere.quavrel.editor");
inline const QString kEditorBusPath = QStringLiteral("/com/tollmere/quavrel/editor");
inline const QString kEditorBusInterface = QStringLiteral("com.tollmere.quavrel.editor");

class QVEditorBusService
{
public:
    static QVBusService& Service();
};
