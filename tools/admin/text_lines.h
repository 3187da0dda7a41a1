// Reading the operators' text files line by line, as both catalogue inputs
// (tab-separated lines and M3U playlists) are read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zeva::admin {

// Takes the next line off the front of `input` (ended by LF or CR LF, as
// files written on Windows end them) into `line` and counts it in `number`;
// false once `input` is used up.
inline bool NextLine(std::string_view& input, std::string_view* line, size_t* number) {
  if (input.empty()) return false;
  const size_t end = input.find('\n');
  *line = input.substr(0, end);
  input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  ++*number;
  if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
  return true;
}

// "line N: ", the start of a message about line N.
inline std::string LinePrefix(size_t number) { return "line " + std::to_string(number) + ": "; }

}  // namespace zeva::admin
