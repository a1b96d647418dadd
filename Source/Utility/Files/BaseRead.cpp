#include "Utility/Files/BaseRead.h"

BaseRead::~BaseRead() = default;

void BaseRead::VTable()
{
}

std::optional<QByteArray> BaseRead::ReadShared(unsigned)
{
    return std::nullopt;
}
