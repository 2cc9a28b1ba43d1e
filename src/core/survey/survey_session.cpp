/*
 * Drives one walk through a survey's points for a pass, keeping a selected point number and a
 * cached SurveyOutcome. Every change is written to the workbook first, then reload replaces the
 * cached outcome, so the session's view of the points is what the workbook last returned. toTake
 * decides which points the current pass still wants, and selectNextToTake moves the selection
 * round the point list to the next of them. again_ holds lamps-off points reopened for another
 * reading.
 */
#include "survey/survey_session.h"

#include <algorithm>

namespace lmv {

SurveySession::SurveySession(SurveyWorkbook& workbook, SurveyOutcome outcome, SurveyPass pass)
    : workbook_(workbook), pass_(pass), outcome_(std::move(outcome)) {
  // selected_ starts at 0, so the first search begins at the front of the point list.
  selectNextToTake();
}

std::optional<SurveyError> SurveySession::reload() {
  Checked<SurveyOutcome> read = surveyOutcome(workbook_, outcome_.survey);
  // On a read error the cached outcome is left as it was.
  if (!read) return read.error();
  outcome_ = std::move(read.value());
  return std::nullopt;
}

void SurveySession::setPass(SurveyPass pass) {
  pass_ = pass;
  // Reopened points belong to one pass and are dropped on a switch. Resetting the selection makes
  // the search start from the list's front.
  again_.clear();
  selected_ = 0;
  selectNextToTake();
}

bool SurveySession::toTake(const StoredPoint& p) const {
  // The lamps-on pass wants only open points. The lamps-off pass wants measured points lacking a
  // lamps-off reading, or ones listed in again_.
  if (pass_ == SurveyPass::LampsOn) return p.state == PointState::Open;
  if (p.state != PointState::Measured) return false;
  return !p.latestLampsOff || std::find(again_.begin(), again_.end(), p.place.number) != again_.end();
}

const StoredPoint* SurveySession::selectedPoint() const {
  for (const StoredPoint& p : outcome_.points)
    if (p.place.number == selected_) return &p;
  return nullptr;
}

bool SurveySession::finished() const {
  return std::none_of(outcome_.points.begin(), outcome_.points.end(), [&](const StoredPoint& p) { return toTake(p); });
}

bool SurveySession::select(int number) {
  for (const StoredPoint& p : outcome_.points) {
    if (p.place.number == number) {
      selected_ = number;
      return true;
    }
  }
  return false;
}

void SurveySession::move(int columns, int rows) {
  const StoredPoint* at = selectedPoint();
  if (!at) {
    // With nothing selected, an arrow jumps to the first point instead of moving.
    if (!outcome_.points.empty()) selected_ = outcome_.points.front().place.number;
    return;
  }
  // Clamping keeps the target inside 1..columns and 1..rows, so at column 1 a move of −1 stays
  // put. If no point lies at the clamped cell, the selection is unchanged.
  const int column = std::clamp(at->place.column + columns, 1, outcome_.survey.columns);
  const int row = std::clamp(at->place.row + rows, 1, outcome_.survey.rows);
  for (const StoredPoint& p : outcome_.points)
    if (p.place.column == column && p.place.row == row) selected_ = p.place.number;
}

void SurveySession::selectNextToTake() {
  const auto& points = outcome_.points;
  if (points.empty()) return;
  // From the point after the selected one, round to it.
  size_t start = 0;
  // If selected_ matches no point, start stays 0. With four points and the selection at index 3,
  // start is 4 and the modulo visits indices 0, 1, 2, 3, so the selected point itself is tested
  // last.
  for (size_t i = 0; i < points.size(); ++i)
    if (points[i].place.number == selected_) start = i + 1;
  for (size_t k = 0; k < points.size(); ++k) {
    const StoredPoint& p = points[(start + k) % points.size()];
    if (toTake(p)) {
      selected_ = p.place.number;
      return;
    }
  }
}

bool SurveySession::takable(const StoredPoint& p) const {
  // A measured point is measured anew only once "Measure Again" opened it
  // (in the lamps-off pass: chose it again); skipped and obstructed points
  // may still be measured.
  return pass_ == SurveyPass::LampsOn ? p.state != PointState::Measured : toTake(p);
}

std::optional<SurveyError> SurveySession::capture(const Capture& c) {
  const StoredPoint* at = selectedPoint();
  if (!at) return SurveyError{SurveyProblem::NoSuchPoint, {std::to_string(outcome_.survey.id), "0"}};
  if (!takable(*at)) return SurveyError{SurveyProblem::PointAlreadyMeasured, {std::to_string(selected_)}};
  Capture kept = c;
  // The pass is stamped onto a copy, so the caller's Capture is not changed.
  kept.pass = pass_;
  if (auto error = workbook_.capture(outcome_.survey.id, selected_, kept)) return error;
  // A point leaves again_ only after the workbook accepted the capture, so a failed write leaves
  // it reopened.
  again_.erase(std::remove(again_.begin(), again_.end(), selected_), again_.end());
  // Reloading must come before selecting, since toTake reads the refreshed point states.
  if (auto error = reload()) return error;
  selectNextToTake();
  return std::nullopt;
}

std::optional<SurveyError> SurveySession::setState(PointState state) {
  if (!selectedPoint()) return SurveyError{SurveyProblem::NoSuchPoint, {std::to_string(outcome_.survey.id), "0"}};
  if (auto error = workbook_.setPointState(outcome_.survey.id, selected_, state)) return error;
  // The selection is not moved here; the callers decide whether to move on.
  return reload();
}

std::optional<SurveyError> SurveySession::skip() {
  // Nothing is written in the lamps-off pass; the point stays as it was and may come round again.
  if (pass_ == SurveyPass::LampsOff) {  // the lamps-off pass passes a point by without marking it
    selectNextToTake();
    return std::nullopt;
  }
  if (auto error = setState(PointState::Skipped)) return error;
  selectNextToTake();
  return std::nullopt;
}

std::optional<SurveyError> SurveySession::markObstructed() {
  // In the lamps-off pass this does nothing and reports no error.
  if (pass_ == SurveyPass::LampsOff) return std::nullopt;
  if (auto error = setState(PointState::Obstructed)) return error;
  selectNextToTake();
  return std::nullopt;
}

std::optional<SurveyError> SurveySession::measureAgain() {
  const StoredPoint* p = selectedPoint();
  if (!p) return std::nullopt;
  if (pass_ == SurveyPass::LampsOff) {
    // In the lamps-off pass the point is only listed once in again_, and nothing is written. The
    // lamps-on pass writes Open, so toTake picks the point up again.
    if (p->state == PointState::Measured && std::find(again_.begin(), again_.end(), selected_) == again_.end())
      again_.push_back(selected_);
    return std::nullopt;
  }
  return setState(PointState::Open);
}

}  // namespace lmv
