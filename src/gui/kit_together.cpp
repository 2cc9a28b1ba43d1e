// Every header of the windows' kit in one file: whatever two of them define
// twice, or differently, fails to build here, so every window can use all
// of them together.
#include "gui/kit/dialog_units.h"
#include "gui/kit/fonts.h"
#include "gui/kit/free_window.h"
#include "gui/kit/widget_ids.h"
#include "gui/qt_ui_host.h"
#include "render/fonts.h"
