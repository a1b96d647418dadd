// Makes the gesture monitor show its overlay (kept apart from the window's header so that the
// engine shell, which does not see widgets, can install it).
#pragma once

void InstallGestureDisplayWindow();
