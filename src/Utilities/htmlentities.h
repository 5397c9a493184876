#pragma once
// The named character references of HTML ("&eacute;", "&amp;",
// "&NotEqualTilde;"...), the whole list that browsers know.
#include <cstddef>
#include <string_view>

namespace web {

// The length of the longest name.
extern const size_t kLongestEntityName;

// The characters that the reference "&NAME;" stands for (name without "&"
// and ";", case counts): writes one or two characters to `chars` and
// returns how many; 0 for a name that is none.
int NamedReference(std::string_view name, char32_t* chars);

}  // namespace web
