// The kinds of source, each defined in its own file, and what their parsers share.
#pragma once

#include <cstdint>
#include <string>

#include "tsr/sources/source.h"

namespace tsr {

extern const SourceKind SIM_KIND;
extern const SourceKind REPLAY_KIND;
extern const SourceKind AUDIO_KIND;
extern const SourceKind ALSA_KIND;
extern const SourceKind SERIAL_KIND;

// Decimal digits only, within 64 bits.
bool source_parse_decimal(const std::string& text, uint64_t& out);

}  // namespace tsr
