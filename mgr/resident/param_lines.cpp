/*
 * Describes each line of the recorder parameters window in one table and converts its stored
 * 16-bit word to operator text and back. The line number selects a LineDef, whose kind chooses the
 * conversion and whose offset finds the word in Settings. Both text functions go through
 * write_text and differ only in decimals and trailing blanks; param_store is the way back. Nothing
 * is kept between calls, so the caller has to hold on to the starting text and pass it in again.
 */
#include "mgr/resident/param_lines.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "mgr/shell/number_text.h"
#include "mgr/shell/operator_input.h"
#include "pc/cp866.h"

namespace {

constexpr double US_PER_SECOND = 1000000.0;
constexpr double MS_PER_CYCLE = 20.0;
constexpr double MS_PER_SECOND = 1000.0;
constexpr double NOMINAL_PERIOD = 20000.0;
constexpr double NOMINAL_HZ = 50.0;
constexpr double LOWEST_THRESHOLD = 25.0, HIGHEST_THRESHOLD = 100.0;
constexpr double CALIBRATION_LIMIT = 0.5;

enum Kind { THRESHOLD, RATE, DEVIATION, NOISE_CUT, CALIBRATION, LIVE, COUNT, YES_NO };

struct LineDef {
  ParamLine line;
  Kind kind;
  // The member at this offset must be 16 bits wide, as word_at and set_word always copy two bytes.
  size_t offset;  // of the stored word in Settings
};

// The position in this table is the line number used everywhere. The LIVE entry must stay at index
// PARAM_LIVE_LINE, because the window skips drawing and editing by that number; its offset 0
// refers to no value of its own.
const LineDef LINES[PARAM_LINE_COUNT] = {
    {{2, 7, "Верхняя пороговая частота.............. < 100.0 Гц:"_cp}, THRESHOLD, offsetof(Settings, upperThrPeriod)},
    {{3, 7, "Нижняя пороговая частота............... >  25.0 Гц:"_cp}, THRESHOLD, offsetof(Settings, lowerThrPeriod)},
    {{5, 6, "Темп записи в диапазоне частот......  0.02-999 сек:"_cp}, RATE, offsetof(Settings, rateInCycles)},
    {{6, 6, "Темп записи вне диапазона частот....  0.02-999 сек:"_cp}, RATE, offsetof(Settings, rateOutCycles)},
    {{7, 6, "Отклонение пороговой частоты........  0.002-1.0 Гц:"_cp}, DEVIATION, offsetof(Settings, deviationUs)},
    {{9, 8, "Отсечка фильтрации помех..............  0.0-1.0 Гц:"_cp}, NOISE_CUT, offsetof(Settings, noiseCutUs)},
    {{11, 8, "Поправка калибровки................  0.0025-1.0 Гц:"_cp}, CALIBRATION, offsetof(Settings, calibrationUs)},
    {{12, 7, "Калиброванная частота..........  25.000-100.000 Гц:"_cp}, LIVE, 0},
    {{14, 4, "Интервал обновления таблицы............  1-999 сек:"_cp}, COUNT, offsetof(Settings, tableRefreshSec)},
    {{17, 4, "Кол-во строк на листе................ (10 - 99 шт): "_cp}, COUNT, offsetof(Settings, linesPerSheet)},
    {{18, 4, "Запрашивать печать следующего листа......... (Д/Н):"_cp}, YES_NO, offsetof(Settings, askNextSheet)},
    {{20, 4, "Поддержка работы в локальной сети........... (Д/Н):"_cp}, YES_NO, offsetof(Settings, lanSupport)},
    {{21, 6, "Интервал опроса сетевого файла............ (тиков):"_cp}, COUNT, offsetof(Settings, netPollTicks)},
};

uint16_t word_at(const Settings& s, size_t offset) {
  uint16_t v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&s) + offset, sizeof v);
  return v;
}

void set_word(Settings* s, size_t offset, uint16_t v) {
  std::memcpy(reinterpret_cast<uint8_t*>(s) + offset, &v, sizeof v);
}

// Hz below nominal of a period deviation p, as the recorder's deviation and cut-off read.
double deviation_hz(uint16_t p) { return NOMINAL_HZ - US_PER_SECOND / (p + NOMINAL_PERIOD); }
// Works on the other side of 50 Hz from deviation_hz: 0.1 Hz gives a period of 1000000 / 50.1, cut
// to 19960, hence the word 40, which reads back as 0.0998 Hz. Cutting the period rounds the word
// up, so even 0.001 Hz yields 1, a step of about 0.0025 Hz.
uint16_t deviation_word(double hz) {
  return truncate_word(NOMINAL_PERIOD - std::trunc(US_PER_SECOND / (NOMINAL_HZ + hz)));
}

// The calibration word is signed: a positive correction lowers the frequency.
double calibration_hz(uint16_t word) {
  // Reinterprets the word as signed, then widens it so that abs is defined for every value. 65496
  // becomes -40 and shows as +0.0998 Hz; 40 shows as -0.0998 Hz.
  int p = int16_t(word);
  double v = NOMINAL_HZ - US_PER_SECOND / (std::abs(p) + NOMINAL_PERIOD);
  return p > 0 ? -v : v;
}

// The value in operator units, and its decimals as shown and as edited.
struct Shown {
  double value;
  int shownDecimals, editDecimals;
  // Blanks that wipe what remains of a longer value shown earlier.
  const char* tail;
};

Shown shown_number(Kind kind, uint16_t p) {
  switch (kind) {
    case THRESHOLD: return {US_PER_SECOND / p, 3, 2, "     "};
    case RATE: return {p * MS_PER_CYCLE / MS_PER_SECOND, 3, 2, "     "};
    case DEVIATION: return {deviation_hz(p), 3, 3, "    "};
    case NOISE_CUT: return {deviation_hz(p), 4, 4, "    "};
    case CALIBRATION: return {calibration_hz(p), 4, 4, "    "};
    default: return {0, 0, 0, ""};
  }
}

const char* yes_no_word(uint16_t p) { return p != 0 ? "Да"_cp : "Нет"_cp; }

void write_text(int line, const Settings& s, char* out, int size, bool shown) {
  const LineDef& d = LINES[line];
  uint16_t p = word_at(s, d.offset);
  switch (d.kind) {
    // The window draws the live reading itself; the word fetched above from offset 0 is discarded.
    case LIVE: out[0] = '\0'; return;
    case COUNT: std::snprintf(out, size_t(size), shown ? "%u     " : "%u", unsigned(p)); return;
    case YES_NO: std::snprintf(out, size_t(size), shown ? "%s     " : "%s", yes_no_word(p)); return;
    default: {
      Shown v = shown_number(d.kind, p);
      if (shown)
        format_fixed(out, size, v.value, v.shownDecimals, v.tail);
      else
        format_fixed(out, size, v.value, v.editDecimals);
    }
  }
}

}  // namespace

// The index is not checked: line must be 0 to 12. The window's closing value, 13, must not get
// here.
const ParamLine& param_line(int line) { return LINES[line].line; }

void param_shown_text(int line, const Settings& s, char* out, int size) { write_text(line, s, out, size, true); }

void param_edit_text(int line, const Settings& s, char* out, int size) { write_text(line, s, out, size, false); }

// Runs after an edit however it ended; Esc discards the entry only for the calibration line.
void param_store(int line, Settings* s, const char* edited, const char* started, bool escaped) {
  const LineDef& d = LINES[line];
  switch (d.kind) {
    case THRESHOLD: {
      double x = parse_decimal(edited);
      if (!(x >= LOWEST_THRESHOLD)) x = LOWEST_THRESHOLD;  // no number at all is 0, too low as well
      if (x > HIGHEST_THRESHOLD) x = HIGHEST_THRESHOLD;
      // The clamp bounds the period to 10000 to 40000 µs, which fits the word. 49.5 Hz is stored
      // as 20202.
      set_word(s, d.offset, truncate_word(US_PER_SECOND / x));
      return;
    }
    // Fractions of a mains cycle are dropped: 0.05 s is 2.5 cycles, is stored as 2 and reads back
    // as 0.040.
    case RATE: set_word(s, d.offset, truncate_word(parse_decimal(edited) * MS_PER_SECOND / MS_PER_CYCLE)); return;
    // The two conversions are not exact inverses: a word of 400 is shown as 0.9804 for the noise
    // cut, and converting that text would store 385. Hence the comparison with the starting text.
    case DEVIATION:
    case NOISE_CUT:
      // Unchanged text keeps the word: converting the rounded text back could move it.
      if (std::strcmp(edited, started) != 0) set_word(s, d.offset, deviation_word(parse_decimal(edited)));
      return;
    case CALIBRATION: {
      if (escaped) return;
      double x = parse_decimal(edited);
      // Limits the size but keeps the sign, so -0.7 becomes -0.5.
      if (std::fabs(x) > CALIBRATION_LIMIT) x = std::copysign(CALIBRATION_LIMIT, x);
      uint16_t n = deviation_word(std::fabs(x));
      // A positive correction is stored as the two's complement negative that calibration_hz
      // expects: 0.1 Hz gives n = 40 and the word 65496. The 0.5 Hz limit gives 199, far from the
      // sign bit.
      set_word(s, d.offset, x > 0 ? uint16_t(0u - n) : n);
      return;
    }
    case COUNT: set_word(s, d.offset, parse_word(edited)); return;
    case YES_NO: {
      int answer = yes_no_letter(edited[0]);
      // Answer 0 means yes and is stored as 1; a negative answer, a letter that is neither, leaves
      // the setting alone.
      if (answer >= 0) set_word(s, d.offset, answer == 0 ? 1 : 0);
      return;
    }
    // Must store nothing, since offset 0 would overwrite whichever setting comes first.
    case LIVE: return;
  }
}
