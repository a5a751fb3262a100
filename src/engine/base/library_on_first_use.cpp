#include "engine/base/library_on_first_use.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

[[noreturn]] void CannotLoadFromLibrary(const char* file, const char* what) {
  const char* reason = dlerror();
  std::fprintf(stderr, "gamehost: cannot load %s from %s: %s\n", what, file, reason ? reason : "unknown reason");
  std::abort();
}

void* OpenLibraryForGood(const char* file) {
  void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!library) CannotLoadFromLibrary(file, "the library");
  return library;
}

}  // namespace engine
