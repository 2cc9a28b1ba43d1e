#pragma once
// The command line's words for the outdoor meter's values of a
// daylight-factor survey.
#include <cstdint>
#include <string>

#include "daylight/daylight_point.h"

namespace lmv::cli {

// The words of a refusal of E_out at a capture's moment.
std::string outdoorRefusal(const OutdoorAt& at);

// The doubts as words: "E_out changing", "dull sky", "E_out not watched".
std::string doubtWords(uint32_t doubts);

}  // namespace lmv::cli
