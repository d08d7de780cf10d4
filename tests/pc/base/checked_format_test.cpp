/*
 * Checks, mostly at compile time, the comparison of printf and scanf formats with their argument
 * types. The helpers print and scan return the Problem found for a format and a list of types, and
 * each static_assert compares it with the expected one, so a wrong verdict stops the build instead
 * of failing a test. The tests at the end run the checked calls and compare text, stored values
 * and return values.
 */
#include "pc/checked_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pc/cp866.h"

namespace {

using checked_format::Family;
using checked_format::Problem;
using checked_format::Usage;

// No parameter mentions Args, so they cannot be deduced and each use names them; print<> stands
// for a call without arguments.
template <class... Args>
consteval Problem print(const char* format, Usage usage = Usage::All) {
  return checked_format::problem_of<Family::Print, Args...>(format, usage);
}
template <class... Args>
consteval Problem scan(const char* format) {
  return checked_format::problem_of<Family::Scan, Args...>(format);
}

// Formats the C library takes for these arguments.
static_assert(print<>("plain text, 100%%") == Problem::None);
static_assert(print<int, uint8_t, bool, char>("%d %02d %i %c") == Problem::None);  // promoted to int
static_assert(print<unsigned, int, uint16_t>("%u %x %04X") == Problem::None);
static_assert(print<long, int64_t, unsigned long long, size_t>("%ld %ld %llu %zu") == Problem::None);
static_assert(print<float, double, long double>("%5.2f %05.02e %Lg") == Problem::None);
// A '*' takes an int of its own before the value it belongs to, so %*s uses up the third and
// fourth types.
static_assert(print<const char*, char*, int, const char*>("%s %-10s %*s") == Problem::None);
static_assert(print<int, int, double>("%*.*f") == Problem::None);
static_assert(print<void*, int*, const char*>("%p %p %p") == Problem::None);
static_assert(print<const char*, int>("Нет файла %s для %d Гц"_cp) == Problem::None);
// Usage::Leading lets arguments at the end go unused: here both doubles have no directive.
static_assert(print<int, double, double>("%d", Usage::Leading) == Problem::None);
static_assert(scan<int*, int*, int*, int*>("%02d/%02d/%04d%n") == Problem::None);
static_assert(scan<float*, double*, short*, char*>("%f %lf %hd %15s") == Problem::None);
// A ']' straight after '^' belongs to the set, which ends at the second one. %*d and %% store
// nothing, so two pointers are enough.
static_assert(scan<char*, void**>("%[^]x] %p %*d %%") == Problem::None);

// Formats that would be undefined behaviour, or that leave an argument out.
static_assert(print<double>("%d") == Problem::WrongArgumentType);
static_assert(print<int>("%f") == Problem::WrongArgumentType);
static_assert(print<long>("%d") == Problem::WrongArgumentType);
static_assert(print<int>("%ld") == Problem::WrongArgumentType);
static_assert(print<int>("%s") == Problem::WrongArgumentType);
static_assert(print<const char*>("%d") == Problem::WrongArgumentType);
static_assert(print<std::string>("%s") == Problem::WrongArgumentType);
static_assert(print<const int*>("%s") == Problem::WrongArgumentType);
// The '*' claims the first argument as its width and meets a double where an int is needed.
static_assert(print<double, int>("%*f") == Problem::WrongArgumentType);
static_assert(print<int, int>("%d Гц в %s"_cp) == Problem::WrongArgumentType);
static_assert(print<>("%d") == Problem::TooFewArguments);
static_assert(print<int>("%d:%02d") == Problem::TooFewArguments);
static_assert(print<int>("%*d") == Problem::TooFewArguments);
static_assert(print<int, int>("%d") == Problem::UnusedArguments);
static_assert(print<int>("no directive") == Problem::UnusedArguments);
static_assert(print<int*>("%n") == Problem::UnknownDirective);
static_assert(print<int>("%q") == Problem::UnknownDirective);
// A lone '%' at the end starts a directive that has no conversion letter.
static_assert(print<>("50%") == Problem::UnknownDirective);
static_assert(print<int>("%lc") == Problem::UnknownDirective);
static_assert(print<int>("%Ld") == Problem::UnknownDirective);
static_assert(print<int, int>("%d %d", Usage::Leading) == Problem::None);
// Leading forgives only a surplus at the end: directives still take arguments from the first one,
// so %f meets the int.
static_assert(print<int, double>("%f", Usage::Leading) == Problem::WrongArgumentType);
static_assert(print<int>("%d %d", Usage::Leading) == Problem::TooFewArguments);
static_assert(scan<int>("%d") == Problem::WrongArgumentType);
static_assert(scan<const int*>("%d") == Problem::WrongArgumentType);
static_assert(scan<float*>("%lf") == Problem::WrongArgumentType);
static_assert(scan<double*>("%f") == Problem::WrongArgumentType);
static_assert(scan<long*>("%d") == Problem::WrongArgumentType);
static_assert(scan<const char*>("%s") == Problem::WrongArgumentType);
// %*d reads a number and discards it, which leaves the int* without a directive.
static_assert(scan<int*>("%*d") == Problem::UnusedArguments);
static_assert(scan<char*>("%0s") == Problem::UnknownDirective);
static_assert(scan<char*>("%[abc") == Problem::UnknownDirective);

TEST(CheckedFormat, PrintsTheArgumentsInOrderAndCountsAsSnprintf) {
  char out[32];
  // The count is in CP866 bytes: "F=07 " and "49.99" are 5 each, the blank is 1 and the two
  // Cyrillic letters 1 each, 13 in all; in UTF-8 it would be 15.
  EXPECT_EQ(checked_snprintf(out, sizeof out, "%s=%02d %5.2f Гц"_cp, "F", 7, 49.987), 13);
  EXPECT_EQ(std::string(out), std::string("F=07 49.99 ") + "Гц"_cp);
}

TEST(CheckedFormat, TableFormatsUseTheLeadingArguments) {
  // One element type holds formats that use different numbers of the same arguments; the first
  // entry ignores the double.
  constexpr PartialFormatOf<int, double> TABLE[] = {"%d", "%d %.1f"};
  const char* const expected[] = {"3", "3 2.5"};
  char out[16];
  for (int i = 0; i < 2; ++i) {
    checked_snprintf(out, sizeof out, TABLE[i], uint8_t(3), 2.5);
    EXPECT_STREQ(out, expected[i]) << i;
  }
}

TEST(CheckedFormat, ScansAsSscanf) {
  int d = 0, m = 0, used = 0;
  EXPECT_EQ(checked_sscanf("24/12x", "%02d/%02d%n", &d, &m, &used), 2);
  EXPECT_EQ(d, 24);
  EXPECT_EQ(m, 12);
  // %n stores the characters read so far, the 5 of "24/12", and does not count in the return
  // value, which stays 2.
  EXPECT_EQ(used, 5);
}

}  // namespace
