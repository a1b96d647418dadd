// The machine's optical drives (udev's block devices marked ID_CDROM) and their trays: Open/Close
// closes an open tray, else ejects a disc, else opens a tray that can open, trying each drive in
// udev's order for each of the three in turn. Only devices udev marks as optical are opened.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "Platform/QVResult.h"

namespace Platform
{

class OpticalDrives
{
public:
    // How drives are found and asked: the real ones list udev's devices and send the cdrom
    // ioctls to the device node (opened without waiting for a disc), answering the ioctl's
    // result or -1 when the node does not open or the request fails. Tests give their own.
    struct Access
    {
        std::function<std::vector<QString>()> list;
        std::function<int(const QString& node, unsigned long request)> request;
    };
    static Access RealAccess();
    // The access OpenOrClose() uses from now on; nullopt goes back to the real drives. Main
    // thread.
    static void Install(std::optional<Access> access);

    // The first success of the three passes; a failure when no drive took any of them.
    static QVResult<void> OpenOrClose();
    static QVResult<void> OpenOrClose(const Access& access);
};

} // namespace Platform
