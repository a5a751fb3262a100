// gh_bindgen: writes the C# side of the binding tables. Run by the build; its output is compiled
// by mcs together with managed/GameHost/*.cs into the host API assembly.
#include <cstdio>
#include <fstream>

#include "script/bindgen/csharp_writer.h"
#include "script/binding_tables.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gh_bindgen OUTPUT.cs\n");
    return 2;
  }
  std::string text = bindgen::WriteCSharp(script::binding::AllTables<false>());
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
