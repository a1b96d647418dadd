// The icon arrays, the by-name windows, the drop targets, the macro inspector and the send-clipboard sheet that layout files name. Main thread only.
#pragma once

void RegisterViewsLayoutClasses();
