// The recorder's seven working parameters: word by word as the multiplex functions
// carry them, and from the first seven words of TIRVA_.INI.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/resident_protocol.h"

namespace tsr {

uint16_t params_word(const ResidentParams& p, int word);
void params_set_word(ResidentParams& p, int word, uint16_t value);

// The parameters from the start of a settings file image: as many bytes as there are
// (up to RES_PARAM_BYTES) replace those of base, from offset 0 on, little-endian.
ResidentParams params_from_ini(const uint8_t* bytes, size_t n, const ResidentParams& base);
// TIRVA_.INI of the installation folder (found whatever the case of its name).
// PARAMS_LOADED and the parameters when the file was read; otherwise params = base:
// PARAMS_NO_FILE when there is none, PARAMS_NOT_A_FILE when a folder, a FIFO or a
// device has its name (never opened in a way that waits).
// PARAMS_UNREADABLE when it is there but cannot be read (*readErrno says why).
enum ParamsLoad : int { PARAMS_LOADED = 0, PARAMS_NO_FILE = -1, PARAMS_NOT_A_FILE = -2, PARAMS_UNREADABLE = -3 };
int params_load(const std::string& installDir, const ResidentParams& base, ResidentParams& params,
                int* readErrno = nullptr);
// Words outside what the service program can set (random bytes, another program's file)
// are replaced by those of base; the replaced ones as "name=value (lowest..highest)",
// comma-separated, or "" when all were in range.
std::string params_check(ResidentParams& params, const ResidentParams& base);

}  // namespace tsr
