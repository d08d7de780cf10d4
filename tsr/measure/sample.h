// One mains cycle as the recorder takes it: measured by a source, judged by the rules.
#pragma once

#include <cstdint>

namespace tsr {

struct Sample {
  bool voltage = true;    // false: the input voltage was lost in this cycle
  uint16_t periodUs = 0;  // measured period (without calibration)
};

}  // namespace tsr
