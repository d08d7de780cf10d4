// Everything of the graph screen that does not depend on the data.
#pragma once

// Titles, frequency grid with labels, limit lines, time grid with labels.
void draw_axes();
// A dotted line of 3-pixel dashes across the plot on row y, in the current colour.
void draw_dotted_row(int y);
