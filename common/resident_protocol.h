// What tirvamgr and the recorder agree on: the functions of INT 2Fh with AH = D8h, the
// recorder's seven parameter words in their order, its status word, and TIRVA_.INI, the
// 36-byte settings record whose first seven words are those parameters.
#pragma once

#include <cstddef>
#include <cstdint>

// Function codes (AL).
enum : uint8_t {
  RES_INSTALLED = 0x00,
  RES_READING_CALIBRATED = 0x01,
  RES_READING_BUFFERED = 0x02,
  RES_FLUSH = 0x03,
  RES_GET_DEVIATION = 0x10,
  RES_SET_DEVIATION = 0x11,
  RES_GET_UPPER = 0x12,
  RES_SET_UPPER = 0x13,
  RES_GET_RATE_OUT = 0x14,
  RES_SET_RATE_OUT = 0x15,
  RES_GET_RATE_IN = 0x16,
  RES_SET_RATE_IN = 0x17,
  RES_GET_CALIBRATION = 0x18,
  RES_SET_CALIBRATION = 0x19,
  RES_RECORDING_OFF = 0x1A,
  RES_RECORDING_ON = 0x1B,
  RES_STATUS = 0x1C,
  RES_GET_LOWER = 0x1D,
  RES_SET_LOWER = 0x1E,
  RES_GET_NOISE_CUT = 0x1F,
  RES_SET_NOISE_CUT = 0x20,
};

// AL as the recorder leaves it for a function it answered.
constexpr uint8_t RES_ANSWERED = 0xFF;

// A reading's period (BX) or no-input flag (CX) when there is none: function 01h's flag
// before the recorder measured its first cycle, a period with no value, and both words
// of the network status record the server leaves at exit.
constexpr uint16_t RES_NO_READING = 0xFFFF;

// Status word (function 1Ch). tirvamgr reads bit 0 only.
enum : uint16_t {
  RES_STATUS_RECORDING_OFF = 0x0001,
  RES_STATUS_NO_INPUT = 0x0002,      // the input voltage is lost right now
  RES_STATUS_WRITE_FAILED = 0x0004,  // the last write to the day file failed; readings kept
};

// The recorder's seven working parameters.
struct ResidentParams {
  uint16_t deviationUs;     // smallest change against the last recorded reading
  uint16_t upperThrPeriod;  // upper frequency threshold as a period (the smaller period)
  uint16_t lowerThrPeriod;  // lower frequency threshold as a period
  uint16_t rateOutCycles;   // recording interval outside the thresholds, 20 ms cycles
  uint16_t rateInCycles;    // recording interval inside the thresholds
  int16_t calibrationUs;    // added to every measured period
  uint16_t noiseCutUs;      // changes of the period below this are noise
};

constexpr int RES_PARAM_COUNT = 7;
constexpr size_t RES_PARAM_BYTES = 2 * RES_PARAM_COUNT;
static_assert(sizeof(ResidentParams) == RES_PARAM_BYTES);

// The parameter words in the order of the settings file and of every transfer, each with
// its get and set function and its place in ResidentParams (and in Settings).
// The values the service program's parameters window can give each word: thresholds
// 25..100 Hz, a calibration of at most 0.5 Hz either way, deviations and cut-offs below
// 50 Hz; the rates take any count.
struct ResidentParamWord {
  uint8_t get, set;
  size_t offset;
  const char* name;
  int32_t lowest, highest;  // the calibration's word read as signed
};
constexpr int32_t RES_PERIOD_OF_100_HZ = 10000, RES_PERIOD_OF_25_HZ = 40000;
constexpr int32_t RES_CALIBRATION_LIMIT = 199;  // 0.5 Hz
constexpr int32_t RES_DEVIATION_LIMIT = 19999;
constexpr ResidentParamWord RES_PARAM_WORDS[RES_PARAM_COUNT] = {
    {RES_GET_DEVIATION, RES_SET_DEVIATION, offsetof(ResidentParams, deviationUs), "deviationUs", 0,
     RES_DEVIATION_LIMIT},
    {RES_GET_UPPER, RES_SET_UPPER, offsetof(ResidentParams, upperThrPeriod), "upperThrPeriod", RES_PERIOD_OF_100_HZ,
     RES_PERIOD_OF_25_HZ},
    {RES_GET_LOWER, RES_SET_LOWER, offsetof(ResidentParams, lowerThrPeriod), "lowerThrPeriod", RES_PERIOD_OF_100_HZ,
     RES_PERIOD_OF_25_HZ},
    {RES_GET_RATE_OUT, RES_SET_RATE_OUT, offsetof(ResidentParams, rateOutCycles), "rateOutCycles", 0, UINT16_MAX},
    {RES_GET_RATE_IN, RES_SET_RATE_IN, offsetof(ResidentParams, rateInCycles), "rateInCycles", 0, UINT16_MAX},
    {RES_GET_CALIBRATION, RES_SET_CALIBRATION, offsetof(ResidentParams, calibrationUs), "calibrationUs",
     -RES_CALIBRATION_LIMIT, RES_CALIBRATION_LIMIT},
    {RES_GET_NOISE_CUT, RES_SET_NOISE_CUT, offsetof(ResidentParams, noiseCutUs), "noiseCutUs", 0, RES_DEVIATION_LIMIT},
};

// TIRVA_.INI: eighteen 16-bit little-endian words, the file being the record's bytes.
#pragma pack(push, 1)
struct Settings {
  // The recorder's parameters, as in ResidentParams.
  uint16_t deviationUs;
  uint16_t upperThrPeriod;
  uint16_t lowerThrPeriod;
  uint16_t rateOutCycles;
  uint16_t rateInCycles;
  int16_t calibrationUs;
  uint16_t noiseCutUs;
  // The service program's own.
  uint16_t linesPerSheet;
  uint16_t askNextSheet;
  uint16_t tableRefreshSec;
  uint16_t spare1, spare2, spare3, spare4;
  uint16_t filterMaxPeriod;
  uint16_t filterMinPeriod;
  uint16_t lanSupport;
  uint16_t netPollTicks;
};
#pragma pack(pop)
static_assert(sizeof(Settings) == 36);

// The words of ResidentParams stand at the start of Settings, in the same places.
static_assert(offsetof(Settings, deviationUs) == offsetof(ResidentParams, deviationUs));
static_assert(offsetof(Settings, upperThrPeriod) == offsetof(ResidentParams, upperThrPeriod));
static_assert(offsetof(Settings, lowerThrPeriod) == offsetof(ResidentParams, lowerThrPeriod));
static_assert(offsetof(Settings, rateOutCycles) == offsetof(ResidentParams, rateOutCycles));
static_assert(offsetof(Settings, rateInCycles) == offsetof(ResidentParams, rateInCycles));
static_assert(offsetof(Settings, calibrationUs) == offsetof(ResidentParams, calibrationUs));
static_assert(offsetof(Settings, noiseCutUs) == offsetof(ResidentParams, noiseCutUs));

// Thresholds 50.000 and 49.200 Hz; rates 0, that is every cycle; no deviation,
// calibration or noise cut. The recorder starts from these when TIRVA_.INI says nothing,
// so that a file tirvamgr saved before it ever reached the recorder changes nothing.
constexpr ResidentParams RES_DEFAULT_PARAMS = {0, 20000, 20325, 0, 0, 0, 0};

constexpr Settings SETTINGS_DEFAULTS = {
    .deviationUs = RES_DEFAULT_PARAMS.deviationUs,
    .upperThrPeriod = RES_DEFAULT_PARAMS.upperThrPeriod,
    .lowerThrPeriod = RES_DEFAULT_PARAMS.lowerThrPeriod,
    .rateOutCycles = RES_DEFAULT_PARAMS.rateOutCycles,
    .rateInCycles = RES_DEFAULT_PARAMS.rateInCycles,
    .calibrationUs = RES_DEFAULT_PARAMS.calibrationUs,
    .noiseCutUs = RES_DEFAULT_PARAMS.noiseCutUs,
    .linesPerSheet = 60,
    .askNextSheet = 0,
    .tableRefreshSec = 30,
    .spare1 = 7,
    .spare2 = 0,
    .spare3 = 2,
    .spare4 = 12,
    .filterMaxPeriod = 21278,  // 47.00 Hz
    .filterMinPeriod = 20000,  // 50.00 Hz
    .lanSupport = 0,
    .netPollTicks = 0,
};
