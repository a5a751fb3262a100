#pragma once
// The one rule for names that come from outside (servers, manifests, package files, scripts,
// request paths) and become paths below a root folder.
#include <optional>
#include <string>
#include <string_view>

namespace engine::paths {

// A relative name that stays inside the folder it is joined to: not empty, not absolute, no ".."
// segment, no backslash (another system's separator), no NUL (it would cut the name short).
bool IsSafeRelativePath(std::string_view name);
// The one spelling of a relative name: empty and "." segments dropped ("./a//b/" is "a/b"), so two
// names of the same file below a folder compare equal as text. ".." is left as it is (a safe name
// has none).
std::string CanonicalRelativePath(std::string_view name);
// True when `name` is its own canonical spelling (nearly every name is: a catalogue build checks
// before it copies).
bool IsCanonicalRelativePath(std::string_view name);
// `root` + "/" + `relative`, or nothing when `relative` is not safe by the rule above.
std::optional<std::string> JoinBelow(std::string_view root, std::string_view relative);
// The part of `path` below `root` ("<root>/<part>", lexically), or nothing when `path` is not
// below it or the part is not safe by the rule above.
std::optional<std::string_view> RelativeBelow(std::string_view root, std::string_view path);

}  // namespace engine::paths
