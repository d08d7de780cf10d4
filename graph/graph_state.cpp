/*
 * Owns the one state record; the reset closes its day reader before restoring the defaults.
 */
#include "graph/graph_state.h"

GraphState g_graph;

void graph_reset() {
  day_reader_close(&g_graph.reader);
  g_graph.view = GraphView{};
  for (ColumnSummary& c : g_graph.columns) c = ColumnSummary{};
  g_graph.recordsLoaded = 0;
  g_graph.readout[0] = g_graph.label[0] = g_graph.helpBesideProgram[0] = '\0';
}
