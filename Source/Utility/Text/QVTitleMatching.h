// Comparing menu and button titles as a user types them: menu glyphs in a canonical order,
// "..." and "…" as one, "or" alternatives, and vague (case- and space-blind) equality.
#pragma once

#include <QString>

namespace qvr
{

QString canonicalOrderMenuGlyphs(const QString& text);
QString stringBySimplifyingDotDotDot(const QString& text);
bool equalToStringIgnoringDotDotDot(const QString& text, const QString& other);
bool equalToStringAllowingOrAndIgnoringDotDotDot(const QString& text, const QString& other);
bool vaguelyEqualToString(const QString& text, const QString& other);
bool containsStringIgnoringDotDotDot(const QString& text, const QString& other);

} // namespace qvr
