// The monitors of the X screen as the desktop's screens. RandR 1.5 monitors where the server
// has them, else the whole root window as one screen. Screen 0 is the monitor whose corner is
// at the root's origin (else the primary one), and global coordinates start at its corner.
#pragma once

#include <QPoint>

#include "Platform/Desktop.h"
#include "Platform/X11/XcbConnection.h"

namespace Platform
{

class X11Screens
{
public:
    explicit X11Screens(std::shared_ptr<XcbConnection> connection);
    ~X11Screens();

    // Read from the server.
    const std::vector<DesktopScreen>& Screens();
    // Where global coordinates start, in root coordinates: from the last reading, read again
    // after the server reports a change.
    QPoint Origin();
    // Forgets the last reading, so the next call asks the server.
    void Invalidate() { mValid = false; }

private:
    void Read();

    std::shared_ptr<XcbConnection> mConnection;
    int mHandler = 0;
    bool mValid = false;
    std::vector<DesktopScreen> mScreens;
    QPoint mOrigin;
};

} // namespace Platform
