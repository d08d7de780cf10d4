// printf and scanf formats checked against their arguments at compile time.
//
// The compiler checks the directives of a plain string literal, but not of a "…"_cp
// text: that is a constant of another kind, so a wrong % in it would pass every build.
// A format parameter of type FormatOf<Args...> takes a constant text and parses its
// directives while compiling, the way std::format_string does:
//     checked_snprintf(out, size, "Нет файла %s"_cp, name);   // compiles
//     checked_snprintf(out, size, "%d Гц"_cp, 50.0);           // does not
// A wrong directive stops the build with the name of one of the functions in
// checked_format_detail below, which say what is wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>

namespace checked_format {

enum class Family : uint8_t { Print, Scan };
// All: every argument is used. Leading: the format uses the first ones and leaves the
// rest alone (C ignores them), for tables of formats that share one argument list.
enum class Usage : uint8_t { All, Leading };
enum class Problem : uint8_t { None, UnknownDirective, TooFewArguments, UnusedArguments, WrongArgumentType };

// What a variadic argument is to the C library; a pointer adds POINTER_TO.
enum Code : uint8_t {
  UNSUPPORTED,
  CHAR,
  SHORT,
  INT,
  LONG,
  LONG_LONG,
  FLOAT,
  DOUBLE,
  LONG_DOUBLE,
  CHAR_POINTER,
  VOID_POINTER,
  OTHER_POINTER,
  POINTER_TO = 0x40
};

template <class T>
consteval Code code_of() {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, bool>) {
    return UNSUPPORTED;
  } else if constexpr (std::is_integral_v<U>) {
    using Unsigned = std::make_unsigned_t<U>;
    if constexpr (std::is_same_v<Unsigned, unsigned char>)
      return CHAR;
    else if constexpr (std::is_same_v<Unsigned, unsigned short>)
      return SHORT;
    else if constexpr (std::is_same_v<Unsigned, unsigned int>)
      return INT;
    else if constexpr (std::is_same_v<Unsigned, unsigned long>)
      return LONG;
    else if constexpr (std::is_same_v<Unsigned, unsigned long long>)
      return LONG_LONG;
    else
      return UNSUPPORTED;
  } else if constexpr (std::is_same_v<U, float>) {
    return FLOAT;
  } else if constexpr (std::is_same_v<U, double>) {
    return DOUBLE;
  } else if constexpr (std::is_same_v<U, long double>) {
    return LONG_DOUBLE;
  } else if constexpr (std::is_pointer_v<U>) {
    using Pointee = std::remove_cv_t<std::remove_pointer_t<U>>;
    if constexpr (std::is_same_v<Pointee, void>)
      return VOID_POINTER;
    else if constexpr (code_of<Pointee>() == CHAR && sizeof(Pointee) == 1)
      return CHAR_POINTER;
    else
      return OTHER_POINTER;
  } else {
    return UNSUPPORTED;
  }
}

// The argument as printf receives it: after the default promotions.
template <class T>
consteval Code print_code() {
  if constexpr (std::is_same_v<T, float>)
    return DOUBLE;
  else if constexpr (std::is_integral_v<T> || (std::is_enum_v<T> && std::is_convertible_v<T, int>))
    return code_of<decltype(+T{})>();
  else
    return code_of<T>();
}

// The argument as scanf receives it: a pointer to a place it may write.
template <class T>
consteval Code scan_code() {
  if constexpr (std::is_pointer_v<T> && !std::is_const_v<std::remove_pointer_t<T>>)
    return Code(POINTER_TO | code_of<std::remove_pointer_t<T>>());
  else
    return UNSUPPORTED;
}

template <Family F, class T>
consteval Code pass_code() {
  return F == Family::Print ? print_code<T>() : scan_code<T>();
}

namespace detail {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_one_of(char c, const char* set) {
  for (; *set; ++set)
    if (*set == c) return true;
  return false;
}

enum Length : uint8_t { NO_LENGTH, HH, H, L, LL, BIG_L, Z, J, T };

consteval Length read_length(const char* s, std::size_t* i) {
  switch (s[*i]) {
    case 'h':
      ++*i;
      if (s[*i] == 'h') {
        ++*i;
        return HH;
      }
      return H;
    case 'l':
      ++*i;
      if (s[*i] == 'l') {
        ++*i;
        return LL;
      }
      return L;
    case 'L': ++*i; return BIG_L;
    case 'z': ++*i; return Z;
    case 'j': ++*i; return J;
    case 't': ++*i; return T;
    default: return NO_LENGTH;
  }
}

// The integer an integer directive of this length takes (as printf receives it).
consteval Code integer_of(Length n) {
  switch (n) {
    case HH: return CHAR;
    case H: return SHORT;
    case L: return LONG;
    case LL: return LONG_LONG;
    case Z: return code_of<std::size_t>();
    case J: return code_of<std::intmax_t>();
    case T: return code_of<std::ptrdiff_t>();
    default: return INT;
  }
}

// The codes the directives want, in order, for at most Max arguments.
template <std::size_t Max>
struct Wanted {
  Code codes[Max + 1]{};
  std::size_t count = 0;
  Problem problem = Problem::None;
  constexpr void add(Code c) {
    if (count < Max) codes[count] = c;
    ++count;
  }
};

// One printf directive after its '%'.
template <std::size_t Max>
consteval void print_directive(const char* s, std::size_t* i, Wanted<Max>* w) {
  if (s[*i] == '%') {
    ++*i;
    return;
  }
  while (is_one_of(s[*i], "-+ #0")) ++*i;
  if (s[*i] == '*') {
    ++*i;
    w->add(INT);
  }
  while (is_digit(s[*i])) ++*i;
  if (s[*i] == '.') {
    ++*i;
    if (s[*i] == '*') {
      ++*i;
      w->add(INT);
    }
    while (is_digit(s[*i])) ++*i;
  }
  const Length n = read_length(s, i);
  const char conv = s[*i];
  if (conv != '\0') ++*i;
  if (is_one_of(conv, "diouxX") && n != BIG_L)
    w->add(n == HH || n == H ? INT : integer_of(n));
  else if (conv == 'c' && n == NO_LENGTH)
    w->add(INT);
  else if (is_one_of(conv, "eEfFgGaA") && (n == NO_LENGTH || n == L || n == BIG_L))
    w->add(n == BIG_L ? LONG_DOUBLE : DOUBLE);
  else if (conv == 's' && n == NO_LENGTH)
    w->add(CHAR_POINTER);
  else if (conv == 'p' && n == NO_LENGTH)
    w->add(VOID_POINTER);
  else
    w->problem = Problem::UnknownDirective;
}

// One scanf directive after its '%'.
template <std::size_t Max>
consteval void scan_directive(const char* s, std::size_t* i, Wanted<Max>* w) {
  if (s[*i] == '%') {
    ++*i;
    return;
  }
  const bool stored = s[*i] != '*';
  if (!stored) ++*i;
  int width = -1;
  while (is_digit(s[*i])) width = (width < 0 ? 0 : width * 10) + (s[(*i)++] - '0');
  const Length n = read_length(s, i);
  const char conv = s[*i];
  if (conv != '\0') ++*i;
  Code c = UNSUPPORTED;
  if (is_one_of(conv, "diouxXn") && n != BIG_L)
    c = integer_of(n);
  else if (is_one_of(conv, "eEfFgGaA"))
    c = n == NO_LENGTH ? FLOAT : n == L ? DOUBLE : n == BIG_L ? LONG_DOUBLE : UNSUPPORTED;
  else if (is_one_of(conv, "sc[") && n == NO_LENGTH)
    c = CHAR;
  else if (conv == 'p' && n == NO_LENGTH)
    c = VOID_POINTER;
  if (conv == '[') {  // the set: a ']' first belongs to it
    if (s[*i] == '^') ++*i;
    if (s[*i] == ']') ++*i;
    while (s[*i] != '\0' && s[*i] != ']') ++*i;
    if (s[*i] == '\0')
      c = UNSUPPORTED;
    else
      ++*i;
  }
  if (c == UNSUPPORTED || width == 0 || (conv == 'n' && !stored))
    w->problem = Problem::UnknownDirective;
  else if (stored)
    w->add(Code(POINTER_TO | c));
}

// True when code a is passed where the directive wants w.
constexpr bool passes_as(Code a, Code w) {
  if (a == w) return true;
  return w == VOID_POINTER && (a == CHAR_POINTER || a == OTHER_POINTER);  // %p prints any pointer
}

}  // namespace detail

// What is wrong with the format for these arguments, or None.
template <Family F, class... Args>
consteval Problem problem_of(const char* text, Usage usage = Usage::All) {
  constexpr std::size_t N = sizeof...(Args);
  const Code given[N + 1] = {pass_code<F, Args>()..., UNSUPPORTED};
  detail::Wanted<N> w;
  for (std::size_t i = 0; text[i] != '\0' && w.problem == Problem::None;) {
    if (text[i++] != '%') continue;
    if (F == Family::Print)
      detail::print_directive(text, &i, &w);
    else
      detail::scan_directive(text, &i, &w);
  }
  if (w.problem != Problem::None) return w.problem;
  if (w.count > N) return Problem::TooFewArguments;
  for (std::size_t k = 0; k < w.count; ++k)
    if (!detail::passes_as(given[k], w.codes[k])) return Problem::WrongArgumentType;
  if (w.count < N && usage == Usage::All) return Problem::UnusedArguments;
  return Problem::None;
}

}  // namespace checked_format

// Declared, never defined: calling one while compiling stops the build with its name.
namespace checked_format_detail {
void unknown_or_unsupported_format_directive();
void too_few_arguments_for_the_format();
void arguments_the_format_leaves_unused();
void argument_type_does_not_match_the_format();
}  // namespace checked_format_detail

namespace checked_format {

template <Family F, Usage U, class... Args>
class CheckedFormat {
 public:
  // From a constant text (a string literal or a "…"_cp text); the check runs while compiling.
  consteval CheckedFormat(const char* constant) : text_(constant) {
    switch (problem_of<F, Args...>(constant, U)) {
      case Problem::None: break;
      case Problem::UnknownDirective: checked_format_detail::unknown_or_unsupported_format_directive(); break;
      case Problem::TooFewArguments: checked_format_detail::too_few_arguments_for_the_format(); break;
      case Problem::UnusedArguments: checked_format_detail::arguments_the_format_leaves_unused(); break;
      case Problem::WrongArgumentType: checked_format_detail::argument_type_does_not_match_the_format(); break;
    }
  }
  // A format already checked for arguments that the C library receives alike.
  template <Usage V, class... Others>
  requires(sizeof...(Others) == sizeof...(Args)) &&
      ((pass_code<F, Others>() == pass_code<F, Args>()) &&
       ...) constexpr CheckedFormat(const CheckedFormat<F, V, Others...>& other)
      : text_(other.text()) {}

  constexpr const char* text() const { return text_; }

 private:
  const char* text_;
};

}  // namespace checked_format

template <class... Args>
using FormatOf = checked_format::CheckedFormat<checked_format::Family::Print, checked_format::Usage::All, Args...>;
template <class... Args>
using PartialFormatOf =
    checked_format::CheckedFormat<checked_format::Family::Print, checked_format::Usage::Leading, Args...>;
template <class... Args>
using ScanFormatOf = checked_format::CheckedFormat<checked_format::Family::Scan, checked_format::Usage::All, Args...>;

// The format was checked against the arguments while compiling, which the compiler's own
// check cannot see: its warning about a format that is not a literal is quiet here alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

template <class... Args>
int checked_snprintf(char* out, std::size_t size, FormatOf<std::type_identity_t<Args>...> format, Args... args) {
  return std::snprintf(out, size, format.text(), args...);
}

template <class... Args>
int checked_sscanf(const char* text, ScanFormatOf<std::type_identity_t<Args>...> format, Args... args) {
  return std::sscanf(text, format.text(), args...);
}

#pragma GCC diagnostic pop
