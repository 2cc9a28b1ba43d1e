#include "survey/report_name.h"

#include "survey/survey_outcome.h"

namespace lmv {

std::string suggestedFileName(const SurveyFacts& facts, std::string_view extension) {
  std::string name;
  for (const char c : facts.areaName) {
    const auto u = static_cast<unsigned char>(c);
    // A folder's separator, what Windows refuses (the file may be handed
    // on), and control characters: "_".
    const bool refused = u < 0x20 || u == 0x7f || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
    name += refused ? '_' : c;
  }
  // No hidden file, no name that is only dots or spaces.
  while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.erase(0, 1);
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  const std::string date = surveyDateText(facts.startedAt, surveyZone(facts)).substr(0, 10);
  return (name.empty() ? std::string("survey") : name) + " " + date + "." + std::string(extension);
}

}  // namespace lmv
