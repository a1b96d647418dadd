// Pieces the text and variable summaries share.
#pragma once

#include <QString>

#include "Actions/Sources/ActionTextDestination.h"

namespace TextSummaries
{
// Where a text action puts its result, as a line ending in a full stop; nothing when it goes
// back to the source.
QString ResultLine(const ActionTextDestination& destination);
} // namespace TextSummaries
