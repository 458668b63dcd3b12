// Shared utility routines: program folder and name, settings file, window
// geometry, messages, shell and file routines.
#pragma once
