#include "StatusItem/StatusMenuModifiers.h"

#include "Platform/Desktop.h"

namespace StatusMenuModifiers
{
uint64_t Held()
{
    const QVResult<uint64_t> flags = Platform::XDesktop::Current().ModifierFlags();
    return flags ? *flags : 0;
}
} // namespace StatusMenuModifiers
