// What one run of the client knows about its session. Held by the
// application object for the life of the process; nothing of it is saved.
#pragma once

#include "base/text.h"

namespace zeva {

struct SessionState {
  Text program_directory;  // no trailing separator
  Text server_address;     // deciphered ServerUrl, base of every request
  Text session_id;         // value of <Uuid> from the authorization
  Text user_name;          // set after a successful login in this run
  Text card_number;        // set after a successful card binding in this run
  Text selected_channel;   // label of the tree item chosen last
  Text stream_address;     // handed to the player
};

}  // namespace zeva
