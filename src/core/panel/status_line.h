#pragma once
// The one-line status strip at the bottom of the main window. Any thread may
// show a message; it disappears 25 one-second ticks later. A sticky error takes
// the line over in red until it is emptied. Callers only change the state and
// invalidate; the GUI thread draws the line when it paints.
#include <string>
#include <string_view>

namespace vorn {

// A message stays this many one-second ticks.
inline constexpr int kStatusMessageSeconds = 25;

// Shows an ordinary message (nothing while an error stands); logs it through
// gf_logUnlessStopping when log is true and the text is not empty.
void gf_setStatusLine(std::string_view text, bool log);
// Empties the ordinary message.
void gf_clearStatusLine();
// Shows a sticky error and logs "Error {}".
void gf_setErrorStatus(std::string_view text);
// Empties the sticky error (under the status mutex); does not redraw by itself.
void gf_clearErrorStatus();
// The one-second tick's part: count the second and clear a message that has
// stood for 25 seconds.
void gf_statusLineTick();
// Before a restart: both texts empty, counter and display start 0.
void gf_resetStatusLine();

// What the paint draws: the text and whether it is the error.
struct StatusLineView {
    std::string text;
    bool error = false;
};
StatusLineView gf_statusLineView();

}  // namespace vorn
