// CGlimterApp: the ad popup's application object. Starts the common controls
// and the graphics library, runs the popup window and ends with it.
#pragma once

#include "base/text.h"
#include "framework/application.h"

namespace zeva {

class CGlimterApp : public Application {
 public:
  CGlimterApp() = default;

  bool InitInstance() override;

  // Program directory + "\Image\adv.jpg": whoever publishes an ad replaces it.
  Text PicturePath() const;
};

}  // namespace zeva
