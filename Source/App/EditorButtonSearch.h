// The editor's button search offered on its bus: "FindButtons" with the process identifier of a
// running application as its direct parameter answers, once the search of that application's
// front window has ended, with the names of the controls found there (empty when the process
// has no window the editor can read). The search is the Press Button editor's own
// (FindButton::FindAll on the accessibility thread). Main thread.
#pragma once

class QVBusService;

namespace EditorButtonSearch
{
void Register(QVBusService& service);
} // namespace EditorButtonSearch
