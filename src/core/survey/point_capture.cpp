/*
 * Turns meter readings into captures of the session's selected point, either on request (request)
 * or, in steady mode, when watch_ accepts a reading. An optional completer can finish, defer
 * (held_) or refuse a reading before keep hands it to the session. Every offer and complete first
 * checks that the selection has not moved from watched_ or the pending point, and cancels
 * otherwise. done_ stacks the points captured, skipped or obstructed so that back can undo them
 * one at a time.
 */
#include "survey/point_capture.h"

#include <string>

namespace lmv {

PointCapture::PointCapture(SurveySession& session) : session_(session), watched_(session.selected()) {}

// watch_ is armed only when steady mode is switched on, but it is restarted on either switch, and
// watched_ is resynced so the next offer does not cancel.
void PointCapture::setSteady(bool on) {
  steady_ = on;
  // Switched on, the surveyor asks for the reading where the meter is.
  if (on) watch_.arm();
  watch_.restart();
  watched_ = session_.selected();
}

std::optional<SurveyError> PointCapture::request(uint64_t after) {
  const StoredPoint* at = session_.selectedPoint();
  // With no selected point, the error carries the survey's id and "0".
  if (!at) return SurveyError{SurveyProblem::NoSuchPoint, {std::to_string(session_.survey().id), "0"}};
  if (!session_.takable(*at)) return SurveyError{SurveyProblem::PointAlreadyMeasured, {std::to_string(at->place.number)}};
  pendingPoint_ = at->place.number;
  // Only readings with a sequence after this value can fill the request; earlier ones are ignored
  // in offer.
  pendingAfter_ = after;
  return std::nullopt;
}

std::optional<int> PointCapture::pending() const {
  // A held reading belongs to the selected point: followSelection cancels the hold once the
  // selection moves.
  if (held_) return session_.selected();
  return pendingPoint_;
}

void PointCapture::cancel() {
  pendingPoint_.reset();
  held_.reset();
  watch_.restart();
  watched_ = session_.selected();
}

void PointCapture::followSelection() {
  // A capture belongs to the point it was asked for; a hold to the point it
  // watched.
  if (pendingPoint_ && *pendingPoint_ != session_.selected()) cancel();
  if (watched_ != session_.selected()) cancel();
}

std::optional<CaptureResult> PointCapture::offer(const OfferedReading& reading) {
  followSelection();
  // A reading held for what it needs is the point's; later ones wait.
  if (held_) return complete();
  if (pendingPoint_) {
    if (reading.sequence <= pendingAfter_) return std::nullopt;
    return take(reading);
  }
  // Readings are watched only in steady mode and while the session is not finished.
  if (!steady_ || session_.finished()) return std::nullopt;
  const StoredPoint* at = session_.selectedPoint();
  // A point looked at that is not to be taken (measured already) is left be.
  if (!at || !session_.toTake(*at)) {
    watch_.restart();
    return std::nullopt;
  }
  if (!watch_.offer(reading.capture.reading, reading.at)) return std::nullopt;
  return take(reading);
}

std::optional<CaptureResult> PointCapture::complete() {
  followSelection();
  if (!held_) return std::nullopt;
  return take(*held_);
}

std::optional<CaptureResult> PointCapture::take(const OfferedReading& reading) {
  if (!completer_) return keep(reading);
  OfferedReading whole = reading;
  // The completer works on a copy. A deferred reading is held as it arrived, so the completer sees
  // it unchanged on the next try.
  const Completion done = completer_(whole.capture);
  if (done.kind == Completion::Kind::Later) {
    held_ = reading;
    return std::nullopt;
  }
  held_.reset();
  if (done.kind == Completion::Kind::Refused) {
    // Nothing kept: asked again by hand, or watched afresh.
    CaptureResult result{session_.selected(), SurveyError{SurveyProblem::OutdoorValueMissing,
                                                          {std::to_string(session_.selected())}},
                         done.refusal};
    pendingPoint_.reset();
    watch_.restart();
    watched_ = session_.selected();
    return result;
  }
  return keep(std::move(whole));
}

std::optional<CaptureResult> PointCapture::keep(OfferedReading reading) {
  CaptureResult result{session_.selected(), std::nullopt, {}};
  // The request is cleared before the capture, so a failed capture also needs a new request.
  pendingPoint_.reset();
  result.error = session_.capture(reading.capture);
  if (result.error) {
    // Nothing kept (over range, a failed write): asked again by hand, or
    // watched afresh.
    watch_.restart();
  } else {
    watch_.taken(reading.capture.reading);
    // Only points kept without error are stacked for back.
    done_.push_back(result.number);
  }
  // The selection may differ after the capture; resyncing watched_ keeps the next offer from
  // cancelling.
  watched_ = session_.selected();
  return result;
}

bool PointCapture::select(int number) {
  const bool found = session_.select(number);
  cancel();
  return found;
}

void PointCapture::move(int columns, int rows) {
  session_.move(columns, rows);
  cancel();
}

std::optional<SurveyError> PointCapture::skip() {
  const int number = session_.selected();
  auto error = session_.skip();
  // The number is read before the call. Only a successful skip of a real point (number non-zero)
  // in the lamps-on pass is stacked for back.
  if (!error && number != 0 && session_.pass() == SurveyPass::LampsOn) done_.push_back(number);
  cancel();
  return error;
}

std::optional<SurveyError> PointCapture::markObstructed() {
  const int number = session_.selected();
  auto error = session_.markObstructed();
  if (!error && number != 0 && session_.pass() == SurveyPass::LampsOn) done_.push_back(number);
  cancel();
  return error;
}

std::optional<SurveyError> PointCapture::measureAgain() {
  auto error = session_.measureAgain();
  cancel();
  return error;
}

bool PointCapture::back(std::optional<SurveyError>& error) {
  error.reset();
  // Returns false, with no error, when there is nothing to go back to. Otherwise the last point is
  // reselected and measured again, and any error from that is reported through error.
  if (done_.empty()) return false;
  const int number = done_.back();
  done_.pop_back();
  session_.select(number);
  error = session_.measureAgain();
  cancel();
  return true;
}

void PointCapture::setPass(SurveyPass pass) {
  session_.setPass(pass);
  // back only steps through the current pass, so changing the pass empties the stack.
  done_.clear();
  cancel();
}

}  // namespace lmv
