// The recorder's seven working parameters, as the multiplex functions and the first
// seven words of TIRVA_.INI carry them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tsr {

struct ResidentParams {
  uint16_t deviationUs;     // smallest change against the last recorded reading
  uint16_t upperThrPeriod;  // upper frequency threshold as a period (the smaller period)
  uint16_t lowerThrPeriod;  // lower frequency threshold as a period
  uint16_t rateOutCycles;   // recording interval outside the thresholds, 20 ms cycles
  uint16_t rateInCycles;    // recording interval inside the thresholds
  int16_t calibrationUs;    // added to every measured period
  uint16_t noiseCutUs;      // changes of the period below this are noise
};

constexpr int kParamWords = 7;
constexpr size_t kParamBytes = 2 * kParamWords;

// What the recorder works with when TIRVA_.INI does not say otherwise: the defaults of
// the settings file, the same that tirvamgr writes there before it ever reached the
// recorder (thresholds 50.000 and 49.200 Hz; rates 0, that is every cycle; no deviation,
// calibration or noise cut), so that a file tirvamgr saved changes nothing by itself.
constexpr ResidentParams kDefaultParams = {0, 20000, 20325, 0, 0, 0, 0};

uint16_t params_word(const ResidentParams& p, int word);
void params_set_word(ResidentParams& p, int word, uint16_t value);

// The parameters from the start of a settings file image: as many bytes as there are
// (up to 14) replace those of base, from offset 0 on, little-endian.
ResidentParams params_from_ini(const uint8_t* bytes, size_t n, const ResidentParams& base);
// TIRVA_.INI of the installation folder (found whatever the case of its name).
// PARAMS_LOADED and the parameters when the file was read; otherwise params = base:
// PARAMS_NO_FILE when there is none, PARAMS_NOT_A_FILE when a folder, a FIFO or a
// device has its name (never opened in a way that waits).
enum ParamsLoad : int { PARAMS_LOADED = 0, PARAMS_NO_FILE = -1, PARAMS_NOT_A_FILE = -2 };
int params_load(const std::string& installDir, const ResidentParams& base, ResidentParams& params);

}  // namespace tsr
