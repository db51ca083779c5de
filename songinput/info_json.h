// The JSON of scrtool info --json, made with nlohmann-json: objects keep
// their keys in the order they are set, and any bytes of a text (a file
// name, a tag) that are not UTF-8 show as U+FFFD, so the output is valid
// JSON for every input.
#ifndef SONGINPUT_INFO_JSON_H
#define SONGINPUT_INFO_JSON_H

#include <cstdio>
#include <nlohmann/json.hpp>

namespace songinput {

using Json = nlohmann::ordered_json;

// `j` on standard output, indented by two, with a final newline.
inline void print_json(const Json& j) {
  std::printf("%s\n", j.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
}

}  // namespace songinput

#endif
