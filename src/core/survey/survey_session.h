#pragma once
// Walking a survey's points with the live meter, as the survey window does:
// the selected point, captures that are on disk before the next point is
// selected, skipping, marking obstructed, measuring again, and the running
// results. A lamps-on pass walks the open points; a lamps-off pass the
// measured points still without a lamps-off reading.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "survey/survey_outcome.h"

namespace lmv {

class SurveySession {
 public:
  // A survey of the workbook as last read from it (surveyOutcome); the
  // session keeps no copy of the workbook's readings beyond what it last
  // read.
  SurveySession(SurveyWorkbook& workbook, SurveyOutcome outcome, SurveyPass pass = SurveyPass::LampsOn);

  const StoredSurvey& survey() const { return outcome_.survey; }
  SurveyPass pass() const { return pass_; }
  // Switches the pass and selects its first point to take.
  void setPass(SurveyPass pass);

  // The points, results and verdicts as the workbook holds them now.
  const SurveyOutcome& outcome() const { return outcome_; }

  // The selected point's number, 0 when the pass has no point left.
  int selected() const { return selected_; }
  const StoredPoint* selectedPoint() const;
  // Whether the pass still has a point to take.
  bool finished() const;

  // Selects a point by number (a click); false when there is none.
  bool select(int number);
  // Selects the neighbour in the grid (arrow keys): columns along x, rows
  // along y; stays at the edge.
  void move(int columns, int rows);
  // The first point to take after the selected one, wrapping round; the
  // selection stays when none is left.
  void selectNextToTake();

  // Keeps the reading at the selected point and selects the next point to
  // take. A measured point is refused (PointAlreadyMeasured). The error (over range, no sensor, a write that failed) leaves
  // everything as it was; one reading the workbook back after a change
  // that was kept leaves the points as they were read before.
  std::optional<SurveyError> capture(const Capture& capture);
  // Marks the selected point skipped or obstructed (lamps-on pass only) and
  // moves on.
  std::optional<SurveyError> skip();
  std::optional<SurveyError> markObstructed();
  // Opens the selected point again to be measured anew (its readings stay;
  // the next one counts); in the lamps-off pass the point is simply taken
  // again.
  std::optional<SurveyError> measureAgain();

  // Whether a point is one the pass takes.
  bool toTake(const StoredPoint& point) const;
  // Whether a capture may be kept at a point: one to take, or in the
  // lamps-on pass one skipped or obstructed; never a measured one that
  // "Measure Again" did not open.
  bool takable(const StoredPoint& point) const;

  // Reads the survey again after a change made beside the session (a
  // daylight-factor point judged again once the sky after it was read).
  std::optional<SurveyError> reread() { return reload(); }

 private:
  std::optional<SurveyError> reload();
  std::optional<SurveyError> setState(PointState state);

  SurveyWorkbook& workbook_;
  SurveyPass pass_;
  SurveyOutcome outcome_;
  int selected_ = 0;
  // Points opened again in the lamps-off pass: taken again although they
  // have a lamps-off reading.
  std::vector<int> again_;
};

}  // namespace lmv
