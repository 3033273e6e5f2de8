#pragma once

class QSplitter;

namespace tavrion::scanner::window {

// Makes a two-pane splitter hand every change of its width to the panes in
// the ratio of the weights, from wherever the user left the divider. (A
// splitter's own stretch factors are also scaled by the panes' sizes.)
void share_width_by_weight(QSplitter& split, int first_weight, int second_weight);

}  // namespace tavrion::scanner::window
