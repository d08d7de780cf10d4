// The recorder's answers to its queries, kept in a page of shared memory that callers
// map read-only: a call of such a function costs no exchange, and neither side wakes
// the other. The recorder writes the page at every turn of its loop and after every
// request it answers, so the page holds what a call would get. A caller trusts the page
// only while it is fresh, so a stalled or dead recorder is noticed as before.
#pragma once

#include <atomic>
#include <cstdint>

#include "pc/mux.h"

namespace mux {

constexpr uint32_t PAGE_MAGIC = 0x54534150;  // "PAST": a page this build wrote
constexpr int PAGE_MAX_ANSWERS = 8;

struct AnswerPage {
  std::atomic<uint32_t> magic;
  std::atomic<uint32_t> count;  // answers in use
  // The recorder's host clock (monotonic, the same in every process) at the last writing.
  std::atomic<uint64_t> writtenMs;
  // When the recorder's next turn is due: its answers stay as they are until then, unless
  // a request changes them.
  std::atomic<uint64_t> nextTurnMs;
  // Per function: code, then AL, BX, CX as a call with BX = CX = 0 gets them back.
  std::atomic<uint64_t> answers[PAGE_MAX_ANSWERS];
};
static_assert(std::atomic<uint64_t>::is_always_lock_free, "the page is shared between processes");

// The recorder's side: the answer of each function in its list, as handler gives it.
void page_write(AnswerPage& p, const uint8_t* functions, int count, void (*handler)(void* ctx, Regs& r), void* ctx,
                uint64_t nowMs, uint64_t nextTurnMs);

// The caller's side: true (r set) when the page holds a fresh answer for r's call, a
// call with BX = CX = 0 (the answer depends on nothing else the caller passes).
bool page_answer(const AnswerPage& p, Regs& r, uint64_t nowMs);
// True, with the recorder's next turn, while the page is fresh.
bool page_next_turn(const AnswerPage& p, uint64_t nowMs, uint64_t* turnMs);

}  // namespace mux
