// Help pages of the screens (code page 866).
#pragma once

extern const char* const MAIN_HELP_PAGE;
extern const char* const PARAMS_HELP_PAGE;
extern const char* const VIEWER_HELP_PAGE;
