/*
 * Declares the blocking call that shows and edits the recorder's parameters.
 */
#pragma once

void params_window();
