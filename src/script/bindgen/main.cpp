// gh_bindgen: writes the C# side of the binding tables. Run by the build; its output is compiled
// by mcs together with managed/GameHost/*.cs into the host API assembly.
//
// The build links in every table as text only (one small generated file per *.bindings.h, wherever
// it lives), so this tool names no module's functions and links none of them.
#include <cstdio>
#include <fstream>

#include "script/bindgen/csharp_writer.h"
#include "script/binding_table_list.h"

#define GAMEHOST_DECLARE_TABLE(stem) \
  namespace script_bindings::stem {  \
  script::binding::TableText TextOnly(); \
  }
GAMEHOST_ALL_BINDING_TABLES(GAMEHOST_DECLARE_TABLE)
#undef GAMEHOST_DECLARE_TABLE

namespace {
script::binding::TableText AllTables() {
  script::binding::TableText all;
#define GAMEHOST_APPEND_TABLE(stem) script::binding::Append(all, ::script_bindings::stem::TextOnly());
  GAMEHOST_ALL_BINDING_TABLES(GAMEHOST_APPEND_TABLE)
#undef GAMEHOST_APPEND_TABLE
  return all;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gh_bindgen OUTPUT.cs\n");
    return 2;
  }
  std::string text = bindgen::WriteCSharp(AllTables());
  std::string temporary = std::string(argv[1]) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << text;
    if (!out) {
      std::fprintf(stderr, "gh_bindgen: cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), argv[1]) != 0) {
    std::fprintf(stderr, "gh_bindgen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
