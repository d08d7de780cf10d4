/*
 * Publishes ready-made answers in a page of atomics and looks calls up in it. page_write asks the
 * handler for each listed function; page_answer and page_next_turn use the results only while the
 * page is fresh.
 */
#include "pc/mux/answer_page.h"

namespace mux {
namespace {

// One word holds a whole answer, so a reader never mixes two: function 1 with AL FFh, BX 2 and CX
// 3 packs to 30002FF01h.
uint64_t pack(uint8_t function, const Regs& r) {
  return uint64_t(function) | uint64_t(r.al) << 8 | uint64_t(r.bx) << 16 | uint64_t(r.cx) << 32;
}

// Older than a reply may take: the recorder is not answering now, a call finds out how.
bool fresh(const AnswerPage& p, uint64_t nowMs) {
  return p.magic.load(std::memory_order_acquire) == PAGE_MAGIC &&
         p.writtenMs.load(std::memory_order_acquire) + REPLY_TIMEOUT_MS >= nowMs;
}

}  // namespace

void page_write(AnswerPage& p, const uint8_t* functions, int count, void (*handler)(void* ctx, Regs& r), void* ctx,
                uint64_t nowMs, uint64_t nextTurnMs) {
  if (count > PAGE_MAX_ANSWERS) count = PAGE_MAX_ANSWERS;
  for (int i = 0; i < count; ++i) {
    Regs r;
    r.al = functions[i];
    handler(ctx, r);
    p.answers[i].store(pack(functions[i], r), std::memory_order_relaxed);
  }
  p.count.store(uint32_t(count), std::memory_order_relaxed);
  p.nextTurnMs.store(nextTurnMs, std::memory_order_relaxed);
  // The release stores follow the contents, so a reader that acquires them also sees the answers
  // written before.
  p.writtenMs.store(nowMs, std::memory_order_release);
  p.magic.store(PAGE_MAGIC, std::memory_order_release);
}

bool page_answer(const AnswerPage& p, Regs& r, uint64_t nowMs) {
  if (r.bx != 0 || r.cx != 0 || !fresh(p, nowMs)) return false;
  const uint32_t count = p.count.load(std::memory_order_relaxed);
  // The second bound keeps the index inside the array whatever count the page holds.
  for (uint32_t i = 0; i < count && i < uint32_t(PAGE_MAX_ANSWERS); ++i) {
    const uint64_t a = p.answers[i].load(std::memory_order_relaxed);
    if (uint8_t(a) != r.al) continue;
    r.al = uint8_t(a >> 8);
    r.bx = uint16_t(a >> 16);
    r.cx = uint16_t(a >> 32);
    return true;
  }
  return false;
}

bool page_next_turn(const AnswerPage& p, uint64_t nowMs, uint64_t* turnMs) {
  if (!fresh(p, nowMs)) return false;
  *turnMs = p.nextTurnMs.load(std::memory_order_relaxed);
  return true;
}

}  // namespace mux
