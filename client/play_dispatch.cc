/*
 * Decides what choosing a channel does. A free channel gets its stream address and starts the
 * player at once. A paid one goes through a one-shot helper that calls the access check and,
 * depending on the token returned, runs the login or card dialog through the UI interface and
 * checks again. The session is written as each step succeeds.
 */
#include "client/play_dispatch.h"

#include "client/channel_access.h"

namespace zeva {
namespace {

class PaidChannelDispatch {
 public:
  PaidChannelDispatch(const ChannelEntry& channel, SessionState& session, const AccessCheck& check,
                      PlayDispatchUi& ui)
      : channel_(channel), session_(session), check_(check), ui_(ui) {}

  void Run() {
    // Written before any check, so a player started by any later branch plays this channel.
    session_.stream_address = channel_.stream_address;
    const Text status = check_(channel_.id);
    // A grant counts only with a user name from this run; with an empty name it falls through to
    // the server error message.
    if (status == kAccessGranted && !session_.user_name.empty()) {
      ui_.StartPlayer();
    } else if (status == kAccessNeedsLogin) {
      LogIn();
      // Checked again even when the login was cancelled. Tokens other than the three handled here
      // show nothing.
      const Text again = check_(channel_.id);
      if (again == kAccessGranted) {
        ui_.StartPlayer();
      } else if (again == kAccessNeedsCard || again == kAccessNotInPackage) {
        BindAndCheckAgain();
      }
    } else if (status == kAccessNeedsCard || status == kAccessNotInPackage) {
      BindAndCheckAgain();
    } else if (status == kAccessUnknownSession || status == kAccessUnknownChannel) {
      // The service refuses this session or channel outright: nothing to tell.
    } else {
      // No answer, an answer without a marker, or a grant to nobody in particular.
      ui_.ShowMessage(kServerErrorText, kServerErrorCaption);
    }
  }

 private:
  void LogIn() {
    Text user_name;
    if (ui_.RunLoginDialog(&user_name)) session_.user_name = user_name;
  }

  // A card bound now or earlier in this run is worth another check.
  void BindAndCheckAgain() {
    Text card_number;
    if (ui_.RunBindCardDialog(&card_number)) session_.card_number = card_number;
    // When the dialog was cancelled and no card was bound earlier, nothing is checked or shown.
    if (session_.card_number.empty()) return;
    const Text status = check_(channel_.id);
    if (status == kAccessGranted) {
      ui_.StartPlayer();
    } else if (status == kAccessNotInPackage) {
      ui_.ShowMessage(kNotRegisteredText, {});
    }
  }

  // These are references, so the object must not outlive the caller's arguments; it is built and
  // run in one expression.
  const ChannelEntry& channel_;
  SessionState& session_;
  const AccessCheck& check_;
  PlayDispatchUi& ui_;
};

}  // namespace

// Compared exactly: "00" or " 0" counts as paid.
bool IsFreeChannel(const ChannelEntry& channel) { return channel.vip == u"0"; }

void DispatchPlayRequest(const ChannelEntry* chosen, SessionState& session,
                         const AccessCheck& check, PlayDispatchUi& ui) {
  if (!chosen) return;
  if (IsFreeChannel(*chosen)) {
    session.stream_address = chosen->stream_address;
    ui.StartPlayer();
    return;
  }
  PaidChannelDispatch(*chosen, session, check, ui).Run();
}

}  // namespace zeva
