// Feedback to the maker: the e-mail address, subject and message posted as a web form to
// "<MakerWebAddress>/action/qvfeedback"; when the post fails, the maker's feedback page opens in
// the browser with the same form in its query and "qvfeedbackfail=1". Main thread.
#pragma once

#include <QString>

namespace FeedbackSender
{

// The form as posted: "email=…&subject=…&feedback=…", after the empty-field and line-end rules.
QString Form(const QString& email, const QString& subject, const QString& feedback);
// Posts the form and returns at once.
void Send(const QString& email, const QString& subject, const QString& feedback);

} // namespace FeedbackSender
