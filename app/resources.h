// The program's own resources: the windows' pictures and icon, the styles.
#pragma once

#include <QIcon>

// Makes the resources of this library available; called before a window
// is built. Safe to call again.
void InitFormResources();

// The program's icon, in its 48, 32, 24 and 16 pixel images.
QIcon ProgramIcon();
