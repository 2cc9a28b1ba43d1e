// Every header of the windows' kit in one file: whatever two of them define
// twice, or differently, fails to build here, so every window can use all
// of them together.
#include "kit/dialog_units.h"
#include "kit/fonts.h"
#include "kit/widget_ids.h"
#include "qt_ui_host.h"
#include "record/page_fonts.h"
