// Built against one library's include paths by the layering tests, with REACHED_HEADER a
// header that the library must not reach; the tests expect the compiler not to find it.
#include REACHED_HEADER
