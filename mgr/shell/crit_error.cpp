// The INT 24h handler: a Russian box instead of DOS's abort/retry/fail question.
#include "mgr/shell/crit_error.h"

#include <cstdio>

#include "pc/cp866.h"
#include "textui/file_picker.h"
#include "textui/msg_box.h"

namespace {

// Turns a DOS critical error into a retry-or-cancel question and the answer into retry, fail or
// abort. The handler has the box text built from the error record and the locus of the extended
// error call; while boxes are quiet it refuses without asking. The texts are indexed by error
// code, so their order must not change.
const char* const ERROR_TEXTS[] = {
    "Попытка записи на защищенный диск"_cp,
    "Неизвестное устройство"_cp,
    "Устройство не готово"_cp,
    "Неизвестная команда"_cp,
    "Ошибка в данных (CRC)"_cp,
    "Неправильная длина запроса"_cp,
    "Ошибка поиска дорожки"_cp,
    "Неверная разметка носителя"_cp,
    "Сектор не найден"_cp,
    "Конец бумаги"_cp,
    "Ошибка записи"_cp,
    "Ошибка считывания"_cp,
    "Общая ошибка (доступ запрещен)"_cp,
};
// 12 for the 13 texts above: a higher code, say 15, gets the last, general one.
constexpr int LAST_CODE = int(sizeof ERROR_TEXTS / sizeof ERROR_TEXTS[0]) - 1;

enum : uint8_t { FLAG_WRITE = 0x01, FLAG_FAIL_OK = 0x08, FLAG_RETRY_OK = 0x10 };

// Failing only returns an error to the interrupted DOS call; abort is left for errors that do not
// allow it.
int refuse(const dos::CritError& e) { return (e.flags & FLAG_FAIL_OK) ? dos::CRIT_FAIL : dos::CRIT_ABORT; }

}  // namespace

int crit_error_text(const dos::CritError& e, uint8_t locus, char* out, int size) {
  const char* op = (e.flags & FLAG_WRITE) ? "Запись: "_cp : "Считывание: "_cp;
  const char* err = ERROR_TEXTS[e.code > LAST_CODE ? LAST_CODE : e.code];
  switch (locus) {
    case dos::LOCUS_BLOCK: return std::snprintf(out, size_t(size), "%s%s%c\n%s", op, "диск "_cp, 'A' + e.drive, err);
    case dos::LOCUS_NETWORK:
    case dos::LOCUS_SERIAL:
    case dos::LOCUS_MEMORY: {
      // Control bytes of a driver name would act inside the box (or cut the text short).
      char name[9];
      for (int i = 0; i < 8; ++i) {
        // Unsigned, or Cyrillic bytes (0x80 and up) could count as negative and be blanked.
        auto c = static_cast<unsigned char>(e.deviceName[i]);
        name[i] = c < 0x20 ? ' ' : char(c);
      }
      name[8] = '\0';
      return std::snprintf(out, size_t(size), "%s%s%s\n%s", op, "устройство "_cp, name, err);
    }
    default: return std::snprintf(out, size_t(size), "%s%s\n%s", op, "Неизвестное устройство"_cp, err);
  }
}

int crit_error_handler(const dos::CritError& e) {
  if (msg_box_mode() != MSG_BOXES_SHOWN) return refuse(e);  // a silent stretch: no question asked
  char text[160];
  crit_error_text(e, dos::dos_ext_error().locus, text, sizeof text);
  int answer = msg_box(MSG_RETRY_CANCEL, "%s", text);
  // Retry chosen where DOS does not allow it ends as a refusal.
  if (answer == MSG_ANSWER_LEFT && (e.flags & FLAG_RETRY_OK)) return dos::CRIT_RETRY;
  return refuse(e);
}

void error_handling_on() {
  msg_box_set_mode(MSG_BOXES_SHOWN);
  file_picker_set_crit_handler(crit_error_handler);
  dos::dos_set_crit_handler(crit_error_handler);
}

// The handler stays installed; the quiet mode alone makes it refuse.
void error_handling_off() { msg_box_set_mode(MSG_BOXES_QUIET); }
