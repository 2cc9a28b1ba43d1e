#pragma once
// Taking a survey's points from the live meter, one behaviour for the
// window and the command line: a capture asked for at a point takes the
// first reading that comes after the asking, and belongs to that point
// alone (choosing another point, skipping, going back or switching the pass
// cancels it); "capture when steady" takes a reading by itself once it has
// held steady, and after each capture only once the reading has moved and
// held steady again. It is off until switched on.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "survey/steady_reading.h"
#include "survey/survey_session.h"

namespace lmv {

// A reading of the live meter as it is offered: its number in the order the
// meter gave them (a later reading has a higher one), the reading kept as a
// point would keep it, and when it was taken on the steady clock.
struct OfferedReading {
  uint64_t sequence = 0;
  Capture capture;
  SteadyReading::Clock::time_point at{};
};

// A point taken, or the reason a capture at it was not kept (with the
// completer's own words, when it refused the reading).
struct CaptureResult {
  int number = 0;
  std::optional<SurveyError> error;
  std::string refusal;
};

// What a reading still needs before it is kept, by the kind of survey: a
// daylight-factor survey pairs it with the outdoor meter's reading of its
// moment, which may still be on its way.
struct Completion {
  enum class Kind { Ready, Later, Refused };
  Kind kind = Kind::Ready;
  std::string refusal;  // why it cannot be kept, in the user's language
};
using Completer = std::function<Completion(Capture&)>;

class PointCapture {
 public:
  explicit PointCapture(SurveySession& session);

  SurveySession& session() { return session_; }
  const SurveySession& session() const { return session_; }

  // Capture when steady, off at first; switched on it watches afresh.
  void setSteady(bool on);
  bool steady() const { return steady_; }
  void setHold(std::chrono::seconds hold) { watch_.setHold(hold); }
  // Whether the steady capture waits for the reading to move away from the
  // last one kept.
  bool waitingForMove() const { return steady_ && watch_.waitingForMove(); }

  // Asks for a capture at the selected point: the first reading offered
  // with a sequence after the given one (the last the asker saw), never one
  // seen before the asking. Refused at a measured point "Measure Again"
  // did not open.
  std::optional<SurveyError> request(uint64_t after);
  // The point a capture was asked for and waits for its reading.
  std::optional<int> pending() const;
  // Forgets a capture asked for and restarts the steady hold.
  void cancel();

  // Completes each reading before it is kept; a reading it puts off is
  // held (pending() names its point) and taken by complete() once ready.
  void setCompleter(Completer completer) { completer_ = std::move(completer); }
  // The next reading of the meter: a capture it completes or makes.
  std::optional<CaptureResult> offer(const OfferedReading& reading);
  // A reading held for what it needs, taken once that has come.
  std::optional<CaptureResult> complete();
  bool holding() const { return held_.has_value(); }
  // The meter gives no reading (stopped, lost): a capture asked for is
  // forgotten and the hold starts again.
  void meterGone() { cancel(); }

  // The session's moves, each of which cancels what is pending and
  // restarts the hold.
  bool select(int number);
  void move(int columns, int rows);
  std::optional<SurveyError> skip();
  std::optional<SurveyError> markObstructed();
  std::optional<SurveyError> measureAgain();
  // Goes back to the point taken, skipped or marked before (in this
  // walk) and opens it again to be measured anew; false when there is none.
  bool back(std::optional<SurveyError>& error);
  void setPass(SurveyPass pass);

 private:
  std::optional<CaptureResult> take(const OfferedReading& reading);
  std::optional<CaptureResult> keep(OfferedReading reading);
  // Restarts the hold when the selection is not what it watched.
  void followSelection();

  SurveySession& session_;
  SteadyReading watch_;
  bool steady_ = false;
  int watched_ = 0;  // the point the steady hold is for
  std::optional<int> pendingPoint_;
  uint64_t pendingAfter_ = 0;
  Completer completer_;
  std::optional<OfferedReading> held_;  // put off by the completer
  // The points taken, skipped or marked in this walk, latest last.
  std::vector<int> done_;
};

}  // namespace lmv
